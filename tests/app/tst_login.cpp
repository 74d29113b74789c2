// The login window: the operator list, the pre-filled default password, Enter, right and
// wrong passwords, and exactly one login record per successful login.
#include "app/LgUt.h"
#include "billing/Shifts.h"
#include "app/MainUt.h"
#include "db/PasswordHash.h"
#include "session/Attempts.h"
#include "support/Fixtures.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Builds a login window over a fresh sqlite test database that holds the default operator plus a
// cashier with only the Checkout permission.
struct LoginWindow
{
    LoginWindow() : t(u"sqlite"_s)
    {
        Permissions cashier;
        cashier.set(Permission::Checkout, true);
        // The cashier is added before the window is built, so the operator list it loads holds
        // both names.
        addOperator(t.db(), u"收银员"_s, u"8888"_s, cashier);
        RunState run = runState(t.db(), t.baseDir());
        // The run state is emptied of operator and permissions, so any operator or flag seen after
        // a click was put there by the login itself.
        run.CurrentOperator.clear();
        run.permissions = Permissions();
        prompt.inputAnswers = {u"200"_s}; // the float, when the login opens a shift
        window = std::make_unique<TLgFm>(std::move(run), prompt);
        window->show();
        // Waits until the window has first shown, because that showing fills the password box (see
        // the test on a password changed before it) and the tests read the box right away.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QComboBox *name() const { return window->findChild<QComboBox *>(u"ComboBox1"_s); }
    QLineEdit *password() const { return window->findChild<QLineEdit *>(u"Edit1"_s); }
    QPushButton *button(const QString &n) const { return window->findChild<QPushButton *>(n); }
    // Counts rows in the login record table; each successful login is expected to add exactly one.
    qint64 records() const { return count(t.db(), u"启动记录"_s); }

    // Members are destroyed in reverse order, so the window goes first while the database and the
    // prompt it uses still exist.
    TestDatabase t;
    ScriptedPrompt prompt;
    std::unique_ptr<TLgFm> window;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void loginWaitsForAnotherCountersWrite();
    void aPrefilledPasswordCountsOnlyWhileItsHashStands();
    void guessingAnOperatorsPasswordIsLimited();
    void listsOperatorsAndPrefillsTheDefault();
    void rightPasswordLogsInOnceAndHoldsTheFlags();
    void wrongPasswordStaysAndWritesNothing();
    void enterLogsInOnlyAfterThePasswordBoxHadFocus();
    void typedNameWorksLikeAChosenOne();
    void changedDefaultIsNotPrefilled();
    void aPasswordChangedBeforeTheFirstShowingIsNotPrefilled();
};

void TestLogin::listsOperatorsAndPrefillsTheDefault()
{
    LoginWindow l;
    // Only the default operator and the cashier exist, with the default first and selected, which
    // is why its password is pre-filled.
    QCOMPARE(l.name()->count(), 2);
    QCOMPARE(l.name()->itemText(0), u"超级管理员"_s);
    QCOMPARE(l.name()->itemText(1), u"收银员"_s);
    QCOMPARE(l.name()->currentText(), u"超级管理员"_s);
    QCOMPARE(l.password()->text(), u"1"_s);
    QCOMPARE(l.window->windowTitle(), u"测试系统"_s);
    QCOMPARE(l.password()->echoMode(), QLineEdit::Password);
}

void TestLogin::rightPasswordLogsInOnceAndHoldsTheFlags()
{
    LoginWindow l;
    l.name()->setEditText(u"收银员"_s);
    l.password()->setText(u"8888"_s);
    // The typed name is set as edit text rather than picked from the list, and the login still
    // resolves it to the cashier.
    QTest::mouseClick(l.button(u"Button1"_s), Qt::LeftButton);
    QVERIFY(l.window->mainWindow());
    QVERIFY(l.window->isHidden());
    QCOMPARE(l.window->run().CurrentOperator, u"收银员"_s);
    QVERIFY(l.window->run().has(Permission::Checkout));
    QVERIFY(!l.window->run().has(Permission::OpenBill));
    QCOMPARE(l.records(), 1);
    QCOMPARE(l.t.db().scalar(Statement(u"select 用户名 from 启动记录"_s)).toString(), u"收银员"_s);
    // The counter had no shift: the login opened one with the float counted into the drawer.
    QCOMPARE(l.prompt.shown, QStringList{u"备用金(元):"_s});
    QCOMPARE(l.t.db().scalar(Statement(u"select 营业员 || ' ' || 状态 || ' ' || count(*) from 班次 group by 营业员, 状态"_s))
                 .toString(),
             u"收银员 当班 1"_s);
    QCOMPARE(Shifts::current(l.t.db())->openingFloat, Money::fromUnits(200));
    // Closing the main window asks for confirmation, so a yes is queued first and the close goes
    // through.
    l.prompt.confirmAnswers = {true};
    l.window->mainWindow()->close();
}

void TestLogin::wrongPasswordStaysAndWritesNothing()
{
    LoginWindow l;
    l.name()->setEditText(u"收银员"_s);
    l.password()->setText(u"1"_s); // the default belongs to the other operator
    QTest::mouseClick(l.button(u"Button1"_s), Qt::LeftButton);
    QCOMPARE(l.prompt.shown, QStringList{u"用户名或者密码错误请重新输入！"_s});
    QVERIFY(!l.window->mainWindow());
    QCOMPARE(l.records(), 0);
    // After a refusal the password is left selected, so the next keystrokes replace it.
    QCOMPARE(l.password()->selectedText(), u"1"_s);
    QVERIFY(l.window->isVisible());

    // An operator that does not exist is refused the same way: a second message and still no
    // record.
    l.name()->setEditText(u"没有这个人"_s);
    l.password()->setText(u"8888"_s);
    QTest::mouseClick(l.button(u"Button1"_s), Qt::LeftButton);
    QCOMPARE(l.prompt.shown.size(), 2);
    QCOMPARE(l.records(), 0);
}

void TestLogin::enterLogsInOnlyAfterThePasswordBoxHadFocus()
{
    LoginWindow l;
    l.name()->setCurrentIndex(1); // no default password: the name box has the focus
    // Lays the window out again for the newly chosen operator, who has no pre-filled password.
    l.window->prepareForLogin();
    l.name()->setEditText(u"收银员"_s);
    l.name()->setFocus();
    // While the name box has focus, Login is not the default button, so Return reaches nothing.
    QVERIFY(!l.button(u"Button1"_s)->isDefault());
    QTest::keyClick(l.window.get(), Qt::Key_Return);
    QVERIFY(!l.window->mainWindow());
    QCOMPARE(l.records(), 0);

    l.password()->setFocus();
    // Focusing the password box makes Login the default button, so Return in that box presses it.
    QVERIFY(l.button(u"Button1"_s)->isDefault());
    l.password()->setText(u"8888"_s);
    QTest::keyClick(l.password(), Qt::Key_Return);
    QVERIFY(l.window->mainWindow());
    QCOMPARE(l.records(), 1);
    l.prompt.confirmAnswers = {true};
    l.window->mainWindow()->close();
}

void TestLogin::typedNameWorksLikeAChosenOne()
{
    LoginWindow l;
    // the pre-filled default with the first name, logged in by Enter at once
    QTest::keyClick(l.password(), Qt::Key_Return);
    QVERIFY(l.window->mainWindow());
    QCOMPARE(l.window->run().CurrentOperator, u"超级管理员"_s);
    QVERIFY(l.window->run().has(Permission::CancelBill));
    l.prompt.confirmAnswers = {true};
    l.window->mainWindow()->close();
}

void TestLogin::changedDefaultIsNotPrefilled()
{
    LoginWindow l;
    // Once the default operator is deleted and the window is laid out again, the cashier comes
    // first and gets no pre-filled password.
    l.t.db().execute(Statement(u"delete from 管理员 where 用户名="_s).text(u"超级管理员"_s));
    l.window->prepareForLogin();
    QCOMPARE(l.name()->currentText(), u"收银员"_s);
    QVERIFY(l.password()->text().isEmpty());
}

// The window begins checking the delivered password when it is built; a password changed before
// it first shows is checked again, not taken from that early answer.
void TestLogin::aPasswordChangedBeforeTheFirstShowingIsNotPrefilled()
{
    TestDatabase t(u"sqlite"_s);
    ScriptedPrompt prompt;
    // Both passes share one database. The first pass shows the default password unchanged. The
    // second pass changes its hash after the window is built but before it shows, so the box must
    // stay empty.
    for (const bool changed : {false, true}) {
        TLgFm window(runState(t.db(), t.baseDir()), prompt);
        if (changed)
            t.db().execute(Statement(u"update 管理员 set 密码="_s).text(PasswordHash::hash(u"2"_s))
                               .sql(u" where 用户名="_s).text(u"超级管理员"_s));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.findChild<QLineEdit *>(u"Edit1"_s)->text(), changed ? QString() : u"1"_s);
    }
}

// The login trusts the pre-filled password without deriving it again only while the operator's
// stored hash is the one it was checked against.
void TestLogin::aPrefilledPasswordCountsOnlyWhileItsHashStands()
{
    TestDatabase t(u"sqlite"_s);
    // A fresh database yields a verified default password, which is handed to logIn so the stored
    // hash is compared, not derived from the password again.
    const std::optional<Login::Verified> prefilled = Login::prefilledPassword(t.db());
    QVERIFY(prefilled.has_value());
    QCOMPARE(prefilled->password, u"1"_s);
    QVERIFY(Login::logIn(t.db(), u"超级管理员"_s, u"1"_s, QDateTime::currentDateTime(), prefilled));
    t.db().execute(Statement(u"update 管理员 set 密码="_s).text(PasswordHash::hash(u"2"_s))
                       .sql(u" where 用户名="_s).text(u"超级管理员"_s));
    // After the hash changes, the old verified password no longer logs in. The new password is
    // checked against the new hash and succeeds even though the same stale value is passed.
    QVERIFY(!Login::logIn(t.db(), u"超级管理员"_s, u"1"_s, QDateTime::currentDateTime(), prefilled));
    QVERIFY(Login::logIn(t.db(), u"超级管理员"_s, u"2"_s, QDateTime::currentDateTime(), prefilled));
}

void TestLogin::guessingAnOperatorsPasswordIsLimited()
{
    TestDatabase t(u"sqlite"_s);
    const QDateTime at(QDate(2026, 12, 9), QTime(9, 0));
    // Four failures at one-second steps return no login without throwing. The fifth, at +5 s,
    // throws LockedOut.
    for (int i = 0; i < 4; ++i)
        QVERIFY(!Login::logIn(t.db(), u"超级管理员"_s, u"wrong"_s, at.addSecs(i)));
    QVERIFY_THROWS_EXCEPTION(Attempts::LockedOut, Login::logIn(t.db(), u"超级管理员"_s, u"wrong"_s, at.addSecs(5)));
    // During the lockout even the right password throws, and no login record is written.
    QVERIFY_THROWS_EXCEPTION(Attempts::LockedOut, Login::logIn(t.db(), u"超级管理员"_s, u"1"_s, at.addSecs(60)));
    QCOMPARE(count(t.db(), u"启动记录"_s), 0);
    // 606 s after the start, which is 601 s after the fifth failure, the right password is
    // accepted again.
    QVERIFY(Login::logIn(t.db(), u"超级管理员"_s, u"1"_s, at.addSecs(5 + 601)));
}

// Another counter's write holds the file for a moment; a login meanwhile waits for it, as every
// other write does, instead of failing at once with "database is locked".
void TestLogin::loginWaitsForAnotherCountersWrite()
{
    TestDatabase t(u"sqlite"_s);
    std::atomic<bool> locked{false};
    std::thread other([&] {
        const QString name = u"other-counter"_s;
        {
            // The thread uses its own named connection. The inner scope destroys the query and the
            // connection before that name is removed.
            const Database d = Database::open(t.connectionString(), t.baseDir(), name);
            QSqlQuery q(d.handle());
            // Begin immediate takes the write lock at once and holds it for 700 ms until the
            // commit.
            q.exec(u"begin immediate"_s);
            // The flag is set only once the lock is held, so the login below starts against a
            // locked file.
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            q.exec(u"commit"_s);
        }
        Database::remove(name);
    });
    while (!locked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QElapsedTimer waited;
    waited.start();
    std::optional<Login::LoggedIn> in;
    QString failure;
    // A database error is caught and kept as text, so it is reported by the check below instead of
    // escaping the test.
    try {
        in = Login::logIn(t.db(), u"超级管理员"_s, u"1"_s, QDateTime::currentDateTime());
    } catch (const DbError &e) {
        failure = e.text();
    }
    // The thread is joined before any check, because a failed check returns early and destroying a
    // joinable std::thread terminates the program.
    other.join();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(in.has_value());
    // 300 ms is well below the 700 ms hold, which leaves slack for the time between the flag being
    // set and the timer starting.
    QVERIFY(waited.elapsed() >= 300); // it waited for the other counter
    QCOMPARE(count(t.db(), u"启动记录"_s), 1);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
