// The operator screen and the password screen on every database kind: the three states, what a
// new operator is stored with, the refused names, the delete rules, keeping an operator who may
// manage operators, and the old password checked against its hash.
#include "admin/AdminChangePassUt.h"
#include "admin/AdminUt.h"
#include "db/PasswordHash.h"
#include "session/Operators.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace FormDriver;

namespace {

// Adds helpers that read the 管理员 table directly, so tests check what was stored and not just what
// the screen shows.
struct Rig : Fixtures::Rig
{
    using Fixtures::Rig::Rig;

    qint64 operators() const { return Fixtures::count(db(), u"管理员"_s); }
    // Returns a null QVariant when no operator has the name, which tests use to prove a rename
    // left no row behind. 密码 and 用户名 are read as text and every other column as a boolean.
    QVariant stored(const QString &name, const QString &column) const
    {
        Cursor c = db().query(Statement(u"select * from 管理员 where 用户名="_s).text(name));
        if (!c.next())
            return {};
        if (column == u"密码"_s || column == u"用户名"_s)
            return c.text(column);
        return c.boolean(column);
    }
    // Each added operator gets the password 8888 and Checkout. AdminSettings is set as asked, and
    // every other permission keeps Permissions' default.
    void addOperator(const QString &name, bool admin) const
    {
        Permissions p;
        p.set(Permission::AdminSettings, admin);
        p.set(Permission::Checkout, true);
        Fixtures::addOperator(db(), name, u"8888"_s, p);
    }
};

struct Screen
{
    // The form is shown and exposed before any test acts, since simulated mouse clicks need a
    // mapped window.
    explicit Screen(Rig &r) : form(r.ctx())
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    void select(const QString &name)
    {
        auto *grid = form.findChild<DataGrid *>(u"operatorGrid"_s);
        // Searches only the rows loaded so far, and fails the test when the name is not among
        // them.
        for (int row = 0; row < grid->loadedRowCount(); ++row) {
            if (grid->value(row, u"用户名"_s).toString() == name) {
                grid->setCurrentRow(row);
                return;
            }
        }
        QFAIL("no such operator in the list");
    }
    // On the box itself: a short caption leaves the middle of its cell empty.
    void tick(Permission p)
    {
        QCheckBox *b = form.box(p);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    TAdminFm form;
};

} // namespace

class TestOperators : public QObject
{
    Q_OBJECT
private slots:
    // Each _data function adds one row per database kind, so every test runs once on each kind.
    void theThreeStatesGateTheButtonsAndBoxes_data() { TestDatabase::addKindRows(); }
    void theThreeStatesGateTheButtonsAndBoxes();
    void aNewOperatorGetsTheDefaultsAndTheHashedDefaultPassword_data() { TestDatabase::addKindRows(); }
    void aNewOperatorGetsTheDefaultsAndTheHashedDefaultPassword();
    void aNewOperatorIsStoredAsTheBoxesShowHoweverTicked_data() { TestDatabase::addKindRows(); }
    void aNewOperatorIsStoredAsTheBoxesShowHoweverTicked();
    void editingWritesTheBoxesAndKeepsThePassword_data() { TestDatabase::addKindRows(); }
    void editingWritesTheBoxesAndKeepsThePassword();
    void anEmptyOrTakenNameIsRefused_data() { TestDatabase::addKindRows(); }
    void anEmptyOrTakenNameIsRefused();
    void deleteRulesInTheirOrder_data() { TestDatabase::addKindRows(); }
    void deleteRulesInTheirOrder();
    void theLastOperatorWhoManagesOperatorsStays_data() { TestDatabase::addKindRows(); }
    void theLastOperatorWhoManagesOperatorsStays();
    void thePasswordChangeChecksTheOldOneAgainstTheHash_data() { TestDatabase::addKindRows(); }
    void thePasswordChangeChecksTheOldOneAgainstTheHash();
};

void TestOperators::theThreeStatesGateTheButtonsAndBoxes()
{
    QFETCH(QString, kind);
    Rig r(kind);
    Screen s(r);
    TAdminFm &f = s.form;
    QCOMPARE(f.windowTitle(), u"管理员管理 （新用户默认初始密码为：%1）"_s.arg(Operators::defaultPassword()));
    auto *name = qobject_cast<QLineEdit *>(box(&f, u"用户名:"_s));
    auto *rights = f.findChild<QGroupBox *>(u"permissionGroup"_s);
    // Browsing enables add, modify and delete and disables save, cancel, the name box and the
    // permission group. Editing and adding invert all of these, and exit stays enabled in every
    // state.
    const auto expect = [&](bool browsing) {
        for (const QString &b : {u"添加"_s, u"修改"_s, u"删除"_s})
            QCOMPARE(button(&f, b)->isEnabled(), browsing);
        for (const QString &b : {u"保存"_s, u"取消"_s})
            QCOMPARE(button(&f, b)->isEnabled(), !browsing);
        QCOMPARE(name->isEnabled(), !browsing);
        QCOMPARE(rights->isEnabled(), !browsing);
        QVERIFY(button(&f, u"退出"_s)->isEnabled());
    };
    QCOMPARE(f.state(), TAdminFm::State::Browsing);
    expect(true);
    // A fresh database shows 超级管理员 first, with FreeBill ticked.
    QCOMPARE(name->text(), u"超级管理员"_s);
    QVERIFY(f.box(Permission::FreeBill)->isChecked());

    click(&f, u"修改"_s);
    QCOMPARE(f.state(), TAdminFm::State::Editing);
    expect(false);
    type(&f, u"用户名:"_s, u"老板"_s);
    // Cancel restores the shown operator's name, not the one typed.
    click(&f, u"取消"_s);
    QCOMPARE(f.state(), TAdminFm::State::Browsing);
    expect(true);
    QCOMPARE(name->text(), u"超级管理员"_s);

    click(&f, u"添加"_s);
    QCOMPARE(f.state(), TAdminFm::State::Adding);
    expect(false);
    QCOMPARE(name->text(), QString());
    QVERIFY(!f.box(Permission::FreeBill)->isChecked());
    type(&f, u"用户名:"_s, u"夜班"_s);
    click(&f, u"退出"_s); // drops the pending operator
    // Exiting while adding shows only the restart message, accepts the dialog and stores nothing:
    // the count stays at 1.
    QCOMPARE(r.prompt.shown, QStringList{u"重启软件后,新的设置才能生效!"_s});
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(r.operators(), 1);
}

void TestOperators::aNewOperatorGetsTheDefaultsAndTheHashedDefaultPassword()
{
    QFETCH(QString, kind);
    Rig r(kind);
    Screen s(r);
    // The shown operator holds every flag: none of them may pass to the new one.
    click(&s.form, u"添加"_s);
    type(&s.form, u"用户名:"_s, u"收银员"_s);
    click(&s.form, u"保存"_s);
    // No message means the save went through quietly and the screen went back to browsing.
    QVERIFY(r.prompt.shown.isEmpty());
    QCOMPARE(s.form.state(), TAdminFm::State::Browsing);
    QCOMPARE(r.operators(), 2);
    for (int i = 0; i < PermissionCount; ++i)
        QCOMPARE(r.stored(u"收银员"_s, permissionColumn(Permission(i))).toBool(), false);
    const QString password = r.stored(u"收银员"_s, u"密码"_s).toString();
    // The stored password differs from the default yet verifies against it, so it was stored as a
    // hash.
    QVERIFY(password != Operators::defaultPassword());
    QVERIFY(PasswordHash::verify(Operators::defaultPassword(), password));
    QCOMPARE(qobject_cast<QLineEdit *>(box(&s.form, u"用户名:"_s))->text(), u"收银员"_s);

    // A box the operator ticked is written, and the boxes left unticked are stored unticked.
    click(&s.form, u"添加"_s);
    type(&s.form, u"用户名:"_s, u"前台"_s);
    // Only OpenBill is ticked, so its column alone should be true while the one for checkout stays
    // false.
    s.tick(Permission::OpenBill);
    click(&s.form, u"保存"_s);
    QCOMPARE(r.stored(u"前台"_s, u"来宾登记"_s).toBool(), true);
    QCOMPARE(r.stored(u"前台"_s, u"收银结算"_s).toBool(), false);
}

// A box ticked without a click, by the program or by an assistive tool's Toggle action, is stored
// as it shows, as a clicked one is.
void TestOperators::aNewOperatorIsStoredAsTheBoxesShowHoweverTicked()
{
    QFETCH(QString, kind);
    Rig r(kind);
    Screen s(r);
    click(&s.form, u"添加"_s);
    type(&s.form, u"用户名:"_s, u"前台"_s);
    QHash<QString, bool> shown;
    for (int i = 0; i < PermissionCount; ++i) {
        const Permission p = Permission(i);
        QCheckBox *b = s.form.box(p);
        if (!b) {
            // A permission without a box is not offered by the screen, so it is expected to be
            // stored false.
            shown.insert(permissionColumn(p), false); // not on the screen: the table's default
            continue;
        }
        // Permissions take turns by index: a remainder of 0 is ticked by the program, 1 by the
        // accessible Toggle action, and 2 is left alone. All three ways are therefore stored and
        // compared.
        if (i % 3 == 0) {
            b->setChecked(true);
        } else if (i % 3 == 1) {
            QAccessibleActionInterface *a = QAccessible::queryAccessibleInterface(b)->actionInterface();
            // Checks that the box offers Toggle before using it, so a missing action fails here
            // and not as a wrong stored value.
            QVERIFY(a && a->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            a->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY2(b->isChecked(), qPrintable(b->text()));
        }
        shown.insert(permissionColumn(p), b->isChecked());
    }
    click(&s.form, u"保存"_s);
    QVERIFY(r.prompt.shown.isEmpty());
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QVERIFY2(r.stored(u"前台"_s, it.key()).toBool() == it.value(), qPrintable(it.key()));
}

void TestOperators::editingWritesTheBoxesAndKeepsThePassword()
{
    QFETCH(QString, kind);
    Rig r(kind);
    // Added before the screen opens, so that it is in the grid's first load.
    r.addOperator(u"收银员"_s, false);
    const QString password = r.stored(u"收银员"_s, u"密码"_s).toString();
    Screen s(r);
    s.select(u"收银员"_s);
    QVERIFY(s.form.box(Permission::Checkout)->isChecked());
    QVERIFY(!s.form.box(Permission::CancelBill)->isChecked());
    click(&s.form, u"修改"_s);
    type(&s.form, u"用户名:"_s, u"夜班收银"_s);
    // Checkout starts ticked and CancelBill unticked, so each click turns its box the other way.
    s.tick(Permission::Checkout);
    s.tick(Permission::CancelBill);
    click(&s.form, u"保存"_s);
    QVERIFY(r.prompt.shown.isEmpty());
    // The old name is gone and the password is unchanged, so editing renamed the row rather than
    // adding one.
    QVERIFY(!r.stored(u"收银员"_s, u"用户名"_s).isValid());
    QCOMPARE(r.stored(u"夜班收银"_s, u"收银结算"_s).toBool(), false);
    QCOMPARE(r.stored(u"夜班收银"_s, u"撤单"_s).toBool(), true);
    QCOMPARE(r.stored(u"夜班收银"_s, u"密码"_s).toString(), password);
}

void TestOperators::anEmptyOrTakenNameIsRefused()
{
    QFETCH(QString, kind);
    Rig r(kind);
    r.addOperator(u"收银员"_s, false);
    Screen s(r);
    click(&s.form, u"添加"_s);
    click(&s.form, u"保存"_s);
    // An empty name is refused and the screen stays in the adding state.
    QCOMPARE(r.prompt.last(), u"用户名必须填写！"_s);
    QCOMPARE(s.form.state(), TAdminFm::State::Adding);

    // The login takes the first operator of a name: a second one could never log in.
    type(&s.form, u"用户名:"_s, u"收银员 "_s);
    click(&s.form, u"保存"_s);
    QCOMPARE(r.prompt.last(), u"用户名“收银员”已被其他操作员使用，请换一个用户名！"_s);
    QCOMPARE(s.form.state(), TAdminFm::State::Adding);
    QCOMPARE(r.operators(), 2);
    click(&s.form, u"取消"_s);

    s.select(u"超级管理员"_s);
    click(&s.form, u"修改"_s);
    type(&s.form, u"用户名:"_s, u"收银员"_s);
    click(&s.form, u"保存"_s);
    // Three messages: the empty name, the first clash and this one. The rename was not written.
    QCOMPARE(r.prompt.shown.size(), 3);
    QCOMPARE(s.form.state(), TAdminFm::State::Editing);
    QVERIFY(r.stored(u"超级管理员"_s, u"用户名"_s).isValid());

    // Keeping one's own name is no clash.
    type(&s.form, u"用户名:"_s, u"超级管理员"_s);
    click(&s.form, u"保存"_s);
    // No new message and back to browsing: the unchanged name saved without a clash.
    QCOMPARE(r.prompt.shown.size(), 3);
    QCOMPARE(s.form.state(), TAdminFm::State::Browsing);
}

void TestOperators::deleteRulesInTheirOrder()
{
    QFETCH(QString, kind);
    Rig r(kind);
    r.addOperator(u"收银员"_s, false);
    Screen s(r);
    s.select(u"超级管理员"_s);
    click(&s.form, u"删除"_s);
    QCOMPARE(r.prompt.shown, QStringList{u"超级管理员 用户不能删除！"_s});

    s.select(u"收银员"_s);
    // No answer is scripted, so the question is answered No and the count stays at 2.
    click(&s.form, u"删除"_s); // answered No
    QCOMPARE(r.prompt.last(), u"您是否要删除\" 收银员\""_s);
    QCOMPARE(r.operators(), 2);
    // One Yes is queued for the next question.
    r.prompt.confirmAnswers = {true};
    click(&s.form, u"删除"_s);
    QCOMPARE(r.operators(), 1);

    s.select(u"超级管理员"_s);
    click(&s.form, u"删除"_s);
    // Once 收银员 is deleted, 超级管理员 is the last operator; the message refuses the delete and the
    // count stays at 1.
    QCOMPARE(r.prompt.last(), u"至少留有一个管理员！！"_s);
    QCOMPARE(r.operators(), 1);
}

void TestOperators::theLastOperatorWhoManagesOperatorsStays()
{
    QFETCH(QString, kind);
    Rig r(kind);
    r.addOperator(u"经理"_s, true);
    r.addOperator(u"收银员"_s, false);
    Screen s(r);
    const QString lockOut = u"至少要有一个管理员拥有“管理员管理”权限，否则没有人能再管理操作员！"_s;

    // While the manager holds the flag too, the delivered operator may give it up.
    s.select(u"超级管理员"_s);
    click(&s.form, u"修改"_s);
    // The click unticks AdminSettings, since 超级管理员 starts with it.
    s.tick(Permission::AdminSettings);
    click(&s.form, u"保存"_s);
    QVERIFY(r.prompt.shown.isEmpty());
    QCOMPARE(r.stored(u"超级管理员"_s, u"管理员设置"_s).toBool(), false);

    // Now the manager is the last: neither deleted, with others left, nor stripped of it.
    s.select(u"经理"_s);
    r.prompt.confirmAnswers = {true};
    click(&s.form, u"删除"_s);
    // Refused before the question is asked, so the queued Yes is still unused and all three
    // operators remain.
    QCOMPARE(r.prompt.shown, QStringList{lockOut}); // refused before the question
    QCOMPARE(r.operators(), 3);

    click(&s.form, u"修改"_s);
    // The click unticks the manager's AdminSettings. The save is refused, the screen stays editing
    // and the flag stays stored.
    s.tick(Permission::AdminSettings);
    click(&s.form, u"保存"_s);
    QCOMPARE(r.prompt.last(), lockOut);
    QCOMPARE(s.form.state(), TAdminFm::State::Editing);
    QCOMPARE(r.stored(u"经理"_s, u"管理员设置"_s).toBool(), true);
    click(&s.form, u"取消"_s);

    // An operator without the flag is deleted as before.
    s.select(u"收银员"_s);
    // Answered by the Yes queued earlier and left unused by the refusal, so this delete goes
    // through.
    click(&s.form, u"删除"_s);
    QCOMPARE(r.operators(), 2);
}

void TestOperators::thePasswordChangeChecksTheOldOneAgainstTheHash()
{
    QFETCH(QString, kind);
    Rig r(kind);
    // The password screen opens for the operator who is logged in, 超级管理员.
    TAdminChangePassFm f(r.ctx());
    f.show();
    QCOMPARE(f.windowTitle(), u"更改密码"_s);
    QCOMPARE(f.findChild<QLabel *>(u"operatorName"_s)->text(), u"超级管理员"_s);
    QCOMPARE(qobject_cast<QLineEdit *>(box(&f, u"旧密码:"_s))->echoMode(), QLineEdit::Password);
    const QString before = r.stored(u"超级管理员"_s, u"密码"_s).toString();
    const auto guesses = [&] { return Fixtures::count(r.db(), u"密码错误"_s); };

    // The stored text itself is no password: only what it was made from.
    type(&f, u"旧密码:"_s, before);
    type(&f, u"新密码:"_s, u"5678"_s);
    type(&f, u"确认新密码:"_s, u"5678"_s);
    click(&f, u"保存"_s);
    QCOMPARE(r.prompt.shown, QStringList{u"旧密码输入错误！"_s});
    QCOMPARE(guesses(), 1);
    QCOMPARE(text(&f, u"新密码:"_s), u"5678"_s); // the boxes are kept

    // "1" is accepted as the old password, as the cleared count shows, so the refusal comes only
    // from the mismatched confirmation and nothing is written.
    type(&f, u"旧密码:"_s, u"1"_s);
    type(&f, u"确认新密码:"_s, u"5679"_s);
    click(&f, u"保存"_s);
    QCOMPARE(r.prompt.last(), u"两次输入的新密码不一致！"_s);
    QCOMPARE(r.stored(u"超级管理员"_s, u"密码"_s).toString(), before);
    QCOMPARE(guesses(), 0); // the right old password cleared the count

    type(&f, u"确认新密码:"_s, u"5678"_s);
    click(&f, u"保存"_s);
    QCOMPARE(r.prompt.last(), u"修改成功！"_s);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The new password is stored as a hash that verifies "5678" and not the old "1".
    const QString after = r.stored(u"超级管理员"_s, u"密码"_s).toString();
    QVERIFY(after != u"5678"_s);
    QVERIFY(PasswordHash::verify(u"5678"_s, after));
    QVERIFY(!PasswordHash::verify(u"1"_s, after));
}

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
