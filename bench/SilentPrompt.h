#pragma once
// What the benches give the screens they open for a prompt: a bench has nobody to answer a
// message box, so what would have been shown is printed.

#include "widgets/Prompt.h"

#include <QTextStream>

inline QTextStream &benchLog()
{
    static QTextStream log(stderr);
    return log;
}

class SilentPrompt : public Prompt
{
public:
    void message(QWidget *, const QString &text, Icon, const QString &details) override
    {
        benchLog() << QStringLiteral("[message] ") << text << Qt::endl;
        if (!details.isEmpty())
            benchLog() << details << Qt::endl;
    }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
    std::optional<QString> inputText(QWidget *, const QString &, const QString &, const QString &,
                                     bool) override
    {
        return std::nullopt;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
};

