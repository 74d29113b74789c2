#pragma once
// The program's pictures: hand-tag states on the board, tool-bar buttons and the window icon,
// drawn at run time so that nothing but the executable has to ship.

#include "data/TagState.h"

#include <QIcon>

namespace Icons {

enum class Tool { OpenBill, AddConsumption, Checkout, Catalogue, Members, Reminder, ShiftChange, Exit };

// 64×64 board picture of a hand tag in that state.
QIcon tagState(TagState state);
// 32×32 tool-bar picture.
QIcon toolbar(Tool tool);
// The window icon, from 16 to 256 pixels.
QIcon application();

} // namespace Icons
