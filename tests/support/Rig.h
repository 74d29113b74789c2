#pragma once
// What a screen test works in: a fresh delivered database of one kind, a run logged in there as
// the delivered operator with every permission, the test's scripted prompt, and the context the
// screens are given. A test adds its rows and its own helpers by deriving from it.

#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <memory>

namespace Fixtures {

struct Rig
{
    explicit Rig(const QString &kind) : t(kind), run(runState(t.db(), t.baseDir())), screens(run, prompt) {}

    const Database &db() const { return t.db(); }
    // The run's permissions and texts may be changed until the screen reads them: the context
    // views the run, it holds no copy.
    const ScreenContext &ctx() const { return screens.context; }

    TestDatabase t;
    RunState run;
    ScriptedPrompt prompt;
    ScreenRig screens;
};

// One screen of the rig, made by the test with show(), and its controls found by their names.
template<class Form> struct ScreenTest : Rig
{
    using Rig::Rig;

    void show(std::unique_ptr<Form> made)
    {
        form = std::move(made);
        form->show();
    }
    template<class T> T *child(const QString &name) const { return childNamed<T>(form.get(), name); }
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    void click(const QString &name) const { FormDriver::press(form.get(), name); }
    void enter(const QString &name, const QString &text) const { FormDriver::enter(form.get(), name, text); }

    std::unique_ptr<Form> form;
};

} // namespace Fixtures
