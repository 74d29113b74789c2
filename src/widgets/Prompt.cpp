/*
 * Implements the Prompt interface with Qt's standard dialogs. Each dialog runs modally over the
 * given parent and returns what the operator chose. Messages and the default confirm title share
 * one fixed caption.
 */
#include "Prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// The title of every message box.
QString caption()
{
    return QStringLiteral("管理系统");
}

} // namespace

void QtPrompt::message(QWidget *parent, const QString &text, Icon icon, const QString &details)
{
    // Information and Warning map directly; any other Icon value shows the critical icon.
    const QMessageBox::Icon shown = icon == Icon::Information ? QMessageBox::Information
                                    : icon == Icon::Warning   ? QMessageBox::Warning
                                                              : QMessageBox::Critical;
    QMessageBox box(shown, caption(), text, QMessageBox::Ok, parent);
    // Details fill the box's expandable section only when given, so a plain message has no details
    // button.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

bool QtPrompt::confirm(QWidget *parent, const QString &question, const QString &title)
{
    // No is the default button, so pressing Enter declines; only an explicit Yes returns true.
    return QMessageBox::question(parent, title.isEmpty() ? caption() : title, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::inputText(QWidget *parent, const QString &title, const QString &label,
                                           const QString &initial, bool password)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label,
                                               password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, which keeps it apart from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtPrompt::openFileName(QWidget *parent, const QString &caption, const QString &dir,
                               const QString &filter)
{
    // Returns an empty string when the operator cancels, as the save dialog below does too.
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtPrompt::saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                               const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}
