// The main window on the screen: tabs, board, counts, quick find, pop-up menu, tool bar,
// permissions, bill cancellation, exit and the close box.
#include "app/Board.h"
#include "app/MainUt.h"
#include "app/ScreenRegistry.h"
#include "card/CardReader.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAccessible>
#include <QDialog>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// One main window over a database with three room types and tags in every state.
class BoardWindow : public Rig
{
public:
    explicit BoardWindow(const Permissions &flags = Permissions::all()) : Rig(u"sqlite"_s)
    {
        const Database &db = t.db();
        addRoomType(db, u"大厅"_s);
        addRoomType(db, u"VIP"_s);
        addRoomType(db, u"空房型"_s);
        addTag(db, u"A1"_s, u"大厅"_s, u"可用"_s);
        addTag(db, u"A2"_s, u"大厅"_s, u"占用"_s);
        addTag(db, u"A3"_s, u"大厅"_s, u"预定"_s);
        addTag(db, u"A4"_s, u"大厅"_s, u"停用"_s);
        addTag(db, u"a2"_s, u"大厅"_s, u"占用"_s);
        addTag(db, u"V1"_s, u"VIP"_s, u"占用"_s);
        addTag(db, u"X1"_s, u"无房型"_s, u"可用"_s);
        const QDateTime at = QDateTime::currentDateTime().addSecs(-600);
        openBill(db, u"A2"_s, u"A2"_s, at);
        openBill(db, u"a2"_s, u"A2"_s, at);
        openBill(db, u"V1"_s, u"V1"_s, at);
        addLine(db, u"A2"_s, u"A2"_s, u"门票"_s, u"38"_s);
        addLine(db, u"a2"_s, u"A2"_s, u"茶水"_s, u"12"_s);
        addLine(db, u"V1"_s, u"V1"_s, u"门票"_s, u"0"_s);
        run.permissions = flags;
        window = std::make_unique<TMainFm>(run, prompt, *screens.reader);
        window->show();
    }
    ~BoardWindow() { window.reset(); }

    template<class T> T *child(const QString &name) const { return childNamed<T>(window.get(), name); }
    QString label(const QString &name) const { return child<QLabel>(name)->text(); }
    QAction *action(const QString &name) const { return child<QAction>(name); }
    QStringList boardTags() const
    {
        QStringList tags;
        auto *list = child<QListWidget>(u"ListView1"_s);
        for (int i = 0; i < list->count(); ++i)
            tags << list->item(i)->text();
        return tags;
    }
    void popup() const
    {
        emit child<QListWidget>(u"ListView1"_s)->customContextMenuRequested(QPoint());
    }

    std::unique_ptr<TMainFm> window;
    std::function<void(QDialog *)> act; // what a test does on the windows the board opens
    ModalCloser closer{[this](QDialog *d) {
        if (act)
            act(d);
    }}; // the screens the board opens, closed again at once unless act closes them
};

// The tags the board opened that screen on, in order.
QStringList openedOn(const QSignalSpy &requests, const QString &screen)
{
    QStringList tags;
    for (const QList<QVariant> &args : requests) {
        if (args.at(0).toString() == screen)
            tags << args.at(1).toString();
    }
    return tags;
}

QStringList enabledEntries(const TMainFm &w)
{
    QStringList names;
    for (QAction *a : w.findChildren<QAction *>()) {
        if (!a->objectName().isEmpty() && a->isEnabled())
            names << a->objectName();
    }
    for (QMenu *m : w.findChildren<QMenu *>()) {
        if (!m->objectName().isEmpty() && m->menuAction()->isEnabled())
            names << m->objectName();
    }
    names.sort();
    return names;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void showsTabsBoardCountsAndAllLines();
    void tabChangeLoadsThatRoomType();
    void quickFindSelectsOrWarns();
    void popupEnablingFollowsTheSelectedTag();
    void toolBarMessages();
    void checkoutOfANothingBillIsRefusedFromBothPaths();
    void doubleClickAsksForTheRightScreen();
    void eachPermissionDisablesExactlyItsEntries_data();
    void eachPermissionDisablesExactlyItsEntries();
    void aGreyedMenusItemsAreRefusedHoweverTriggered();
    void cancellationNeedsItsPermission();
    void cancellationFreesTheTagAndRecounts();
    void exitWritesTheExitTimeAndTheCloseBoxDoesNot();
    void closeBoxAnsweredNoKeepsTheWindow();
    void aLostDatabaseIsSaidAndTheBoardKeepsWorking();
};

void TestMainWindow::showsTabsBoardCountsAndAllLines()
{
    BoardWindow b;
    auto *tabs = b.child<QTabBar>(u"PageControl1"_s);
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(1), u"VIP"_s);
    QCOMPARE(b.boardTags(), (QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"a2"_s}));
    QCOMPARE(b.label(u"lblRoomType"_s), u"大厅"_s);
    QCOMPARE(b.label(u"lblTotal"_s), u"7"_s);
    QCOMPARE(b.label(u"lblOccupied"_s), u"3"_s);
    QCOMPARE(b.label(u"lblFree"_s), u"2"_s);
    QCOMPARE(b.label(u"lblReserved"_s), u"1"_s);
    QCOMPARE(b.label(u"lblDisabled"_s), u"1"_s);
    QCOMPARE(b.child<DataGrid>(u"DBGrid1"_s)->totalCount(), 3); // every open line after show
    QCOMPARE(b.window->windowTitle(), u"测试系统"_s);
    QVERIFY(!b.label(u"lblClock"_s).isEmpty());
}

void TestMainWindow::tabChangeLoadsThatRoomType()
{
    BoardWindow b;
    b.child<QTabBar>(u"PageControl1"_s)->setCurrentIndex(1);
    QCOMPARE(b.boardTags(), QStringList{u"V1"_s});
    QCOMPARE(b.window->activeRoomType(), u"VIP"_s);
    QCOMPARE(b.label(u"lblRoomType"_s), u"VIP"_s);
    b.child<QTabBar>(u"PageControl1"_s)->setCurrentIndex(2);
    QVERIFY(b.boardTags().isEmpty());
}

void TestMainWindow::quickFindSelectsOrWarns()
{
    BoardWindow b;
    auto *find = b.child<QLineEdit>(u"EditFind"_s);
    find->setText(u"a2"_s);
    emit find->returnPressed();
    QCOMPARE(b.window->selectedTag(), u"a2"_s);
    QCOMPARE(b.label(u"lblTagNumber"_s), u"a2"_s);
    QCOMPARE(b.label(u"lblState"_s), u"占用"_s);
    QCOMPARE(b.label(u"lblAmount"_s), u"12"_s);
    QCOMPARE(b.child<DataGrid>(u"DBGrid1"_s)->totalCount(), 1); // the tag's own lines
    QVERIFY(b.prompt.shown.isEmpty());

    for (const QString &missing : {u"V1"_s /* another tab */, u"A"_s, u"x"_s}) {
        find->setText(missing);
        emit find->returnPressed();
        QCOMPARE(b.prompt.last(), u"没有找到！注意字符大小写！"_s);
    }
    QCOMPARE(b.prompt.shown.size(), 3);
    QCOMPARE(b.window->selectedTag(), u"a2"_s);
}

void TestMainWindow::popupEnablingFollowsTheSelectedTag()
{
    BoardWindow b;
    const QStringList items{u"popOpenBill"_s, u"popAddConsume"_s, u"popCheckout"_s, u"popChangeState"_s,
                            u"popCancel"_s};
    const auto enabled = [&] {
        QString bits;
        for (const QString &name : items)
            bits += b.action(name)->isEnabled() ? u'1' : u'0';
        return bits;
    };
    // The menu enables what the board's rules allow for the selected tag's icon (tst_board).
    const auto allowed = [](std::optional<TagState> icon) {
        const Board::PopupItems items = Board::popupItems(icon, Permissions::all());
        QString bits;
        for (const bool on : {items.openBill, items.addConsumption, items.checkout, items.changeState, items.cancelBill})
            bits += on ? u'1' : u'0';
        return bits;
    };
    b.popup();
    QCOMPARE(enabled(), allowed(std::nullopt)); // nothing selected
    const QList<std::pair<QString, TagState>> tags{
        {u"A1"_s, TagState::Free}, {u"A2"_s, TagState::Occupied}, {u"A3"_s, TagState::Reserved}, {u"A4"_s, TagState::Disabled}};
    for (const auto &[tag, icon] : tags) {
        QVERIFY(b.window->selectTag(tag));
        QCOMPARE(b.window->selectedState(), std::optional<TagState>(icon));
        b.popup();
        QCOMPARE(enabled(), allowed(icon));
    }
    QVERIFY(!b.action(u"popReserve"_s)->isVisible());
}

// The tool buttons say what the board's rules answer for the selected tag (tst_board owns the
// words), open the screen the rules name, and do nothing where the rules say nothing.
void TestMainWindow::toolBarMessages()
{
    BoardWindow b;
    QSignalSpy opened(b.window.get(), &TMainFm::screenRequested);
    const std::optional<TagState> none;
    b.action(u"toolOpenBill"_s)->trigger();
    b.action(u"toolAddConsume"_s)->trigger();
    b.action(u"toolCheckout"_s)->trigger();
    QCOMPARE(b.prompt.shown, (QStringList{Board::openBillButton(none).message, Board::addConsumptionButton(none).message,
                                          Board::checkoutButton(none).message}));
    QCOMPARE(b.prompt.icons, QList<Prompt::Icon>(3, Prompt::Icon::Warning));

    b.prompt.shown.clear();
    b.window->selectTag(u"A1"_s);
    b.action(u"toolAddConsume"_s)->trigger();
    b.action(u"toolCheckout"_s)->trigger();
    b.action(u"toolOpenBill"_s)->trigger();
    QCOMPARE(b.prompt.shown, (QStringList{Board::addConsumptionButton(TagState::Free).message,
                                          Board::checkoutButton(TagState::Free).message}));
    QCOMPARE(openedOn(opened, u"TOpenDanFm"_s), QStringList{u"A1"_s});
    QCOMPARE(opened.size(), 1);

    b.prompt.shown.clear();
    b.window->selectTag(u"A2"_s);
    b.action(u"toolOpenBill"_s)->trigger();
    QCOMPARE(b.prompt.shown, QStringList{Board::openBillButton(TagState::Occupied).message});

    b.prompt.shown.clear();
    b.window->selectTag(u"A3"_s); // reserved: the tool button does nothing at all
    b.action(u"toolOpenBill"_s)->trigger();
    QVERIFY(b.prompt.shown.isEmpty());
    QCOMPARE(opened.size(), 1);

    b.action(u"toolReminder"_s)->trigger();
    QCOMPARE(b.prompt.last(), u"为了您的数据安全 请注意备份您的数据！"_s);
}

// A bill of nothing is not settled from the pop-up menu nor from the tool bar (it is cancelled);
// both read the amount as it stands when used, not as it stood at the last click.
void TestMainWindow::checkoutOfANothingBillIsRefusedFromBothPaths()
{
    BoardWindow b;
    QSignalSpy checkout(b.window.get(), &TMainFm::screenRequested);
    b.child<QTabBar>(u"PageControl1"_s)->setCurrentIndex(1);
    b.window->selectTag(u"V1"_s);
    b.popup();
    const QString refused = Board::popupCheckout(Money()).message; // tst_board owns the words
    b.action(u"popCheckout"_s)->trigger();
    QCOMPARE(b.prompt.last(), refused);
    b.prompt.shown.clear();
    b.action(u"toolCheckout"_s)->trigger();
    QCOMPARE(b.prompt.shown, QStringList{refused});
    QCOMPARE(checkout.size(), 0);
    // a line added since the click counts at once
    addLine(b.t.db(), u"V1"_s, u"V1"_s, u"茶水"_s, u"15"_s);
    b.action(u"toolCheckout"_s)->trigger();
    QCOMPARE(openedOn(checkout, u"TCheckOutFm"_s), QStringList{u"V1"_s});
    QCOMPARE(b.closer.captions, QStringList{u"顾客结帐"_s});
}

void TestMainWindow::doubleClickAsksForTheRightScreen()
{
    BoardWindow b;
    QSignalSpy requests(b.window.get(), &TMainFm::screenRequested);
    const auto open = [&] { return openedOn(requests, u"TOpenDanFm"_s); };
    const auto add = [&] { return openedOn(requests, u"TAddConsumeFm"_s); };
    auto *list = b.child<QListWidget>(u"ListView1"_s);
    b.window->selectTag(u"A2"_s);
    emit list->itemDoubleClicked(list->currentItem());
    QCOMPARE(add(), QStringList{u"A2"_s});
    b.window->selectTag(u"A1"_s);
    emit list->itemDoubleClicked(list->currentItem());
    QCOMPARE(open(), QStringList{u"A1"_s});
    // the state word comes from the table: a tag freed elsewhere opens a bill
    b.t.db().execute(Statement(u"update 手牌管理 set 手牌状态="_s).text(u"可用"_s).sql(u" where 手牌号码="_s).text(u"A2"_s));
    b.window->selectTag(u"A2"_s);
    emit list->itemDoubleClicked(list->currentItem());
    QCOMPARE(open(), (QStringList{u"A1"_s, u"A2"_s}));
    QCOMPARE(add(), QStringList{u"A2"_s});
    QCOMPARE(b.label(u"lblState"_s), u"可用"_s);
}

void TestMainWindow::eachPermissionDisablesExactlyItsEntries_data()
{
    QTest::addColumn<int>("permission");
    QTest::addColumn<QStringList>("gated");
    const auto row = [](Permission p, const QStringList &entries) {
        QTest::newRow(permissionColumn(p).toUtf8().constData()) << int(p) << entries;
    };
    row(Permission::Checkout, {u"toolCheckout"_s, u"popCheckout"_s});
    row(Permission::AddConsumption, {u"toolAddConsume"_s, u"popAddConsume"_s});
    row(Permission::OpenBill, {u"toolOpenBill"_s, u"popOpenBill"_s});
    row(Permission::Queries, {u"menuQuery"_s});
    row(Permission::Members, {u"toolMember"_s, u"actMember"_s, u"actMemberType"_s, u"actGzDw"_s});
    row(Permission::DataClear, {u"actDataClear"_s});
    row(Permission::AdminSettings, {u"actAdmin"_s, u"actSetData"_s, u"actZfFs"_s, u"actSysInfo"_s});
    row(Permission::MemberEnrol, {});
    row(Permission::MemberRecharge, {});
    row(Permission::Catalogue, {u"toolXm"_s, u"actXm"_s});
    row(Permission::Tags, {u"actSpSet"_s, u"actJfFa"_s});
    row(Permission::Waiters, {u"actFwsGl"_s});
    row(Permission::Backup, {u"actBackup"_s});
    row(Permission::Restore, {u"actRestore"_s});
    row(Permission::FreeBill, {});
    row(Permission::CancelBill, {});
    row(Permission::MoveBill,
        {u"actChangeTag"_s, u"actMerge"_s, u"actSplit"_s, u"popChangeTag"_s, u"popMerge"_s, u"popSplit"_s});
    row(Permission::ViewLog, {u"actCzRz"_s});
}

void TestMainWindow::eachPermissionDisablesExactlyItsEntries()
{
    QFETCH(int, permission);
    QFETCH(QStringList, gated);
    QStringList all;
    {
        BoardWindow full;
        all = enabledEntries(*full.window);
    }
    Permissions flags = Permissions::all();
    flags.set(Permission(permission), false);
    BoardWindow b(flags);
    const QStringList now = enabledEntries(*b.window);
    QStringList lost;
    for (const QString &name : all) {
        if (!now.contains(name))
            lost << name;
    }
    QStringList expected;
    for (const QString &name : gated) {
        if (all.contains(name)) // entries whose screens exist
            expected << name;
    }
    expected.sort();
    QCOMPARE(lost, expected);
    for (const QString &name : now)
        QVERIFY2(all.contains(name), qPrintable(name)); // nothing became enabled
}

// Without 营业查询 the menu is greyed, but its items stay enabled under it, and a voice-control
// tool presses them through the accessibility interface without opening the menu: every use of
// them is refused with a warning and opens nothing.
void TestMainWindow::aGreyedMenusItemsAreRefusedHoweverTriggered()
{
    const auto press = [](QMenu *menu, const QAction *item) {
        QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; m && i < m->childCount(); ++i) {
            QAccessibleInterface *c = m->child(i);
            if (c->text(QAccessible::Name) == item->text() && c->actionInterface()) {
                c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                return true;
            }
        }
        return false;
    };
    const QString refused = noPermissionMessage(Permission::Queries);
    Permissions flags = Permissions::all();
    flags.set(Permission::Queries, false);
    BoardWindow b(flags);
    QSignalSpy opened(b.window.get(), &TMainFm::screenRequested);
    auto *menu = b.child<QMenu>(u"menuQuery"_s);
    QVERIFY(!menu->menuAction()->isEnabled());
    const QList<QAction *> items = menu->actions();
    QCOMPARE(items.size(), 6);
    for (QAction *item : items) {
        b.prompt.shown.clear();
        b.prompt.icons.clear();
        QVERIFY2(press(menu, item), qPrintable(item->text()));
        item->trigger();
        QCOMPARE(b.prompt.shown, (QStringList{refused, refused}));
        QCOMPARE(b.prompt.icons, QList<Prompt::Icon>(2, Prompt::Icon::Warning));
    }
    QCOMPARE(opened.size(), 0);
    QVERIFY(b.closer.captions.isEmpty());
}

void TestMainWindow::cancellationNeedsItsPermission()
{
    Permissions flags = Permissions::all();
    flags.set(Permission::CancelBill, false);
    BoardWindow b(flags);
    b.window->selectTag(u"A2"_s);
    b.popup();
    QVERIFY(b.action(u"popCancel"_s)->isEnabled()); // enabled by state; the flag is tested when used
    b.action(u"popCancel"_s)->trigger();
    QCOMPARE(b.prompt.shown, QStringList{noPermissionMessage(Permission::CancelBill)});
    QCOMPARE(count(b.t.db(), u"手牌开单"_s), 3);
}

// The shop asks a second operator holding 撤单 to approve; the log names both.
void TestMainWindow::cancellationFreesTheTagAndRecounts()
{
    BoardWindow b;
    Permissions manager;
    manager.set(Permission::CancelBill, true);
    addOperator(b.t.db(), u"店长"_s, u"6666"_s, manager);
    b.window->selectTag(u"A2"_s);
    b.popup();
    b.action(u"popCancel"_s)->trigger(); // the approval window is cancelled: nothing happens
    QCOMPARE(b.closer.captions, QStringList{u"授权"_s});
    QCOMPARE(count(b.t.db(), u"手牌开单"_s), 3);
    b.act = [](QDialog *d) {
        childNamed<QComboBox>(d, u"approverBox"_s)->setCurrentText(u"店长"_s);
        childNamed<QLineEdit>(d, u"passwordEdit"_s)->setText(u"6666"_s);
        FormDriver::press(d, u"okButton"_s);
    };
    b.action(u"popCancel"_s)->trigger();
    QCOMPARE(b.prompt.shown, QStringList{Board::cancelledMessage()});
    QCOMPARE(b.t.db().scalar(Statement(u"select 营业员 || '/' || 授权人 from 操作日志 where 动作='撤单'"_s)).toString(),
             u"超级管理员/店长"_s);
    QCOMPARE(b.window->selectedState(), std::optional<TagState>(TagState::Free));
    QCOMPARE(b.label(u"lblOccupied"_s), u"1"_s); // a2 of the group is freed with it
    QCOMPARE(b.label(u"lblFree"_s), u"4"_s);
    // The details speak of the freed tag, not of the bill that was.
    QCOMPARE(b.label(u"lblState"_s), u"可用"_s);
    QCOMPARE(b.label(u"lblArrival"_s), u"0"_s);
    QCOMPARE(b.label(u"lblDeposit"_s), u"0"_s);
    QCOMPARE(b.label(u"lblAmount"_s), u"0"_s);
    QCOMPARE(b.child<DataGrid>(u"DBGrid1"_s)->loadedRowCount(), 0);
    QCOMPARE(count(b.t.db(), u"手牌开单"_s), 1); // V1's
    QCOMPARE(count(b.t.db(), u"手牌消费"_s), 1); // the group's lines went, V1's stays
}

void TestMainWindow::exitWritesTheExitTimeAndTheCloseBoxDoesNot()
{
    BoardWindow b;
    const std::optional<Login::LoggedIn> in = Login::logIn(b.t.db(), u"超级管理员"_s, u"1"_s, QDateTime::currentDateTime());
    QVERIFY(in.has_value());
    b.run.loginRecord = in->record;
    QSignalSpy closed(b.window.get(), &TMainFm::closed);
    b.prompt.confirmAnswers = {false};
    b.action(u"toolExit"_s)->trigger();
    QCOMPARE(closed.size(), 0);
    QCOMPARE(b.prompt.shown, QStringList{u"您是否要退出本系统?"_s});
    QVERIFY(b.t.db().scalar(Statement(u"select 退出时间 from 启动记录"_s)).isNull());

    b.prompt.confirmAnswers = {true};
    b.action(u"toolExit"_s)->trigger();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(b.prompt.shown.mid(1), (QStringList{u"您是否要退出本系统?"_s, u"谢谢使用！"_s}));
    QVERIFY(!b.t.db().scalar(Statement(u"select 退出时间 from 启动记录"_s)).isNull());

    BoardWindow other;
    QVERIFY(Login::logIn(other.t.db(), u"超级管理员"_s, u"1"_s, QDateTime::currentDateTime()).has_value());
    other.prompt.confirmAnswers = {true};
    QVERIFY(other.window->close());
    QCOMPARE(other.prompt.shown, QStringList{u"确认要退出吗?"_s});
    QCOMPARE(other.prompt.lastTitle, u"请确认"_s);
    QVERIFY(other.t.db().scalar(Statement(u"select 退出时间 from 启动记录"_s)).isNull());
}

void TestMainWindow::closeBoxAnsweredNoKeepsTheWindow()
{
    BoardWindow b;
    b.prompt.confirmAnswers = {false};
    QVERIFY(!b.window->close());
    QVERIFY(b.window->isVisible());
}

// With the database gone, nothing the operator does on the board lets a failure out of the window:
// each is said, the board keeps what it showed, and once the database is back everything works.
void TestMainWindow::aLostDatabaseIsSaidAndTheBoardKeepsWorking()
{
    BoardWindow b;
    auto *tabs = b.child<QTabBar>(u"PageControl1"_s);
    auto *list = b.child<QListWidget>(u"ListView1"_s);
    const QStringList hall = b.boardTags();
    QVERIFY(b.window->selectTag(u"A2"_s));
    const QString arrival = b.label(u"lblArrival"_s);
    QVERIFY(arrival != u"0"_s);

    b.t.goAway();
    const qsizetype told = b.prompt.shown.size();
    for (int i = 1; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCOMPARE(tabs->currentIndex(), 0); // the tab bar stays on the tags the board still shows
    }
    QCOMPARE(b.boardTags(), hall);
    QVERIFY(b.prompt.shown.size() > told);
    QVERIFY2(b.prompt.last().contains(u"数据库"_s), qPrintable(b.prompt.last()));

    b.window->selectTag(u"A1"_s); // its details cannot be read: the panel keeps A2's
    QCOMPARE(b.label(u"lblTagNumber"_s), u"A2"_s);
    QCOMPARE(b.label(u"lblArrival"_s), arrival);
    emit list->itemDoubleClicked(list->currentItem());
    b.popup();
    // Every entry of the registry, on an occupied and on a free tag; the commands that would start
    // another program or leave are left out.
    for (const QString &tag : {u"A2"_s, u"A1"_s}) {
        b.window->selectTag(tag);
        for (const ScreenEntry &entry : ScreenRegistry::entries()) {
            if (entry.command == BoardCommand::Help)
                continue;
            for (const BoardPlace &place : entry.places)
                b.action(place.objectName)->trigger();
        }
    }
    QVERIFY(b.window->isVisible());

    b.t.comeBack();
    tabs->setCurrentIndex(1);
    QCOMPARE(b.boardTags(), QStringList{u"V1"_s});
    QVERIFY(b.window->selectTag(u"V1"_s));
    QCOMPARE(b.label(u"lblTagNumber"_s), u"V1"_s);
    QCOMPARE(b.label(u"lblState"_s), u"占用"_s);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
