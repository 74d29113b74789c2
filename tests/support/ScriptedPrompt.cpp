/*
 * A Prompt that shows nothing: each call appends its text to shown and answers from the front of
 * its queue, falling back to No, Cancel or an empty file name once the queue is empty.
 */
#include "ScriptedPrompt.h"

void ScriptedPrompt::message(QWidget *, const QString &text, Icon icon, const QString &detailText)
{
    // Only message appends to icons and details, so those two lists stay index-aligned, one entry
    // per message.
    shown.append(text);
    icons.append(icon);
    details.append(detailText);
}

bool ScriptedPrompt::confirm(QWidget *, const QString &question, const QString &title)
{
    shown.append(question);
    lastTitle = title;
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

std::optional<QString> ScriptedPrompt::inputText(QWidget *, const QString &, const QString &label,
                                                 const QString &, bool)
{
    shown.append(label);
    return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
}

QString ScriptedPrompt::openFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    shown.append(caption);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedPrompt::saveFileName(QWidget *, const QString &caption, const QString &, const QString &)
{
    shown.append(caption);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}
