#pragma once
// The Prompt seam (prompt/Prompt.h) and the program's own answer to it: Qt's dialogs.

#include "prompt/Prompt.h"

// The real dialogs, captioned with the application's title.
class QtPrompt : public Prompt
{
public:
    void message(QWidget *parent, const QString &text, Icon icon = Icon::Information,
                 const QString &details = {}) override;
    bool confirm(QWidget *parent, const QString &question, const QString &title = {}) override;
    std::optional<QString> inputText(QWidget *parent, const QString &title, const QString &label,
                                     const QString &initial = {}, bool password = false) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
};
