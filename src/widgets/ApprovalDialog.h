#pragma once
// The window "授权": a second operator approves an action the shop lists by choosing his name and
// typing his password (session/Approval).

#include "widgets/ScreenContext.h"

#include <QString>
#include <optional>

class QWidget;

// Asks for approval of `what` (the action, as the window names it). Returns the approver's name,
// or nothing when the window was cancelled. A wrong password keeps the window open and counts.
std::optional<QString> askApproval(const ScreenContext &ctx, QWidget *parent, const QString &what);
