#pragma once
// Every message box, yes/no question, input box and file dialog of the program goes through this
// seam: the screens and the report preview ask it, the program answers with Qt's dialogs
// (QtPrompt, widgets/Prompt.h) and tests with scripted answers. It lies below the report engine
// and the screens alike and names a widget only as the parent a dialog opens over.

#include <QString>
#include <optional>

class QWidget;

class Prompt
{
public:
    enum class Icon { Information, Warning, Error };

    virtual ~Prompt() = default;

    // A message box. Details, when given, wait behind the box's details button: what a technician
    // needs (a driver's own words, the statement), kept out of the message the cashier reads.
    virtual void message(QWidget *parent, const QString &text, Icon icon = Icon::Information,
                         const QString &details = {}) = 0;
    // A question with the buttons Yes and No; true for Yes. Closing the box is No.
    // The box is captioned with the title, or with the application's name when empty.
    virtual bool confirm(QWidget *parent, const QString &question, const QString &title = {}) = 0;
    // A one-line input box; nothing when cancelled.
    virtual std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                             const QString &initial = {}, bool password = false) = 0;
    // File dialogs; an empty text when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
};
