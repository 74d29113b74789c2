/*
 * Runs a screen's actions and turns the two expected exception types into prompts: a Refusal
 * becomes a warning, and a DbError becomes an error with details. The returned flag tells whether
 * the action ran through.
 */
#include "Guard.h"

#include "db/DbError.h"
#include "db/Refusal.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"

bool guard(Prompt &prompt, QWidget *screen, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const Refusal &r) {
        prompt.message(screen, r.text(), Prompt::Icon::Warning);
    } catch (const DbError &e) {
        prompt.message(screen, e.message(), Prompt::Icon::Error, e.details());
    }
    return false;
}

bool guard(Prompt &prompt, QWidget *screen, const std::function<void()> &action,
           const std::function<void(const QString &field)> &focusField)
{
    QString field;
    // The inner catch only records the refused field and rethrows, so the message shows before
    // focusField runs. A DbError leaves field empty, so no box is focused.
    const bool done = guard(prompt, screen, [&] {
        try {
            action();
        } catch (const Refusal &r) {
            field = r.field();
            throw;
        }
    });
    if (!done && !field.isEmpty())
        focusField(field);
    return done;
}

void guard(Prompt &prompt, DataGrid *grid)
{
    // The grid is the connection's context, so the handler goes with the grid, while prompt is
    // captured by reference.
    QObject::connect(grid, &DataGrid::queryFailed, grid,
                     [&prompt, grid](const QString &message, const QString &details) {
                         prompt.message(grid->window(), message, Prompt::Icon::Error, details);
                     });
}
