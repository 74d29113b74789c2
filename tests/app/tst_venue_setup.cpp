// A venue set up from a delivered database on the real windows alone: a room type, a batch of
// tags, the catalogue, a waiter and a cashier who may only open bills and settle them; then
// the cashier logs in, opens a bill that is served and settled, and finds the rest disabled.
#include "admin/AdminUt.h"
#include "app/LgUt.h"
#include "app/MainUt.h"
#include "card/CardReader.h"
#include "session/Operators.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fixtures;

namespace {

// Walks every QAction below the widget and fires the first one whose text matches exactly and that
// is enabled, then stops. A matching but disabled action is passed over, so if none qualifies the
// test fails, naming the widget's objectName and the text that was sought.
void trigger(const QWidget *w, const QString &text)
{
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->text() == text && a->isEnabled()) {
            a->trigger();
            return;
        }
    }
    QFAIL(qPrintable(w->objectName() + u" has no enabled action "_s + text));
}

// One catalogue entry as it is typed into the add-item window. Every field is text because each
// one goes into a form box; service is "是" or "否".
struct Item
{
    QString name, price, commission, service;
};
// The catalogue branch of manager walks these by index, and the add-item branch reads the entry at
// that index. The massage price (168) and its commission are what the bill and the waiter's
// commission are later checked against.
const QList<Item> Items{{u"泰式按摩"_s, u"168"_s, u"30"_s, u"是"_s},
                        {u"可乐"_s, u"8"_s, u"0"_s, u"否"_s},
                        {u"搓澡"_s, u"25"_s, u"5"_s, u"是"_s}};

// What the manager does on each window the set-up opens.
void manager(QDialog *d)
{
    using namespace FormDriver;
    // This is shared between calls. The catalogue window sets it before each trigger, so the
    // add-item window handled during that trigger fills in the matching entry.
    static int item = 0;
    // Windows are told apart by their title alone, so each branch below answers exactly one window
    // of the set-up or of the billing flow.
    const QString title = d->windowTitle();
    if (title == u"手牌与包厢设置"_s) {
        // The room type is added before the tags, because the batch window below files its tags
        // under the room type 大厅.
        click(d, u"添加"_s); // the room types' button
        click(d, u"批量添加"_s);
    } else if (title == u"包厢设置"_s) {
        type(d, u"包厢类型:"_s, u"大厅"_s);
        type(d, u"门票价格:"_s, u"0"_s);
        type(d, u"容纳人数:"_s, u"1"_s);
        click(d, u"保存"_s);
    } else if (title == u"批量添加手牌"_s) {
        // Prefix SP with the numbers 1 to 20 inclusive gives twenty tags, SP1 to SP20. The later
        // counts of 20 and of SP20 rest on this.
        type(d, u"标记字符:"_s, u"SP"_s);
        type(d, u"起始数值:"_s, u"1"_s);
        type(d, u"终止数值:"_s, u"20"_s);
        type(d, u"包厢类型:"_s, u"大厅"_s);
        click(d, u"保存"_s);
    } else if (title == u"项目/商品库管理"_s) {
        for (item = 0; item < Items.size(); ++item)
            trigger(d, u"添加"_s);
    } else if (title == u"增加消费项目"_s) {
        const Item &i = Items.at(item);
        type(d, u"项目名"_s, i.name);
        type(d, u"单价"_s, i.price);
        type(d, u"提成金额"_s, i.commission);
        // A rate of 1 keeps the full price, so a single massage bills 168.
        type(d, u"打折率"_s, u"1"_s);
        type(d, u"是否需要服务"_s, i.service);
        click(d, u"保存"_s);
    } else if (title == u"服务生管理"_s) {
        trigger(d, u"添加"_s);
    } else if (title == u"服务生"_s) {
        type(d, u"服务生编号"_s, u"007"_s);
        type(d, u"服务生姓名"_s, u"李小红"_s);
        click(d, u"保存"_s);
    } else if (title == Operators::caption()) {
        // The cast is needed to reach box(), which maps a Permission to its check box. A window
        // with this caption that is not a TAdminFm fails here.
        auto *admin = qobject_cast<TAdminFm *>(d);
        QVERIFY(admin);
        click(d, u"添加"_s);
        type(d, u"用户名:"_s, u"收银员"_s);
        for (const Permission p : {Permission::OpenBill, Permission::Checkout}) {
            QCheckBox *b = admin->box(p);
            // Clicks six pixels in from the left at mid-height on each of the two permission
            // boxes, toggling OpenBill and Checkout for the new cashier.
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        }
        click(d, u"保存"_s);
        click(d, u"退出"_s);
    } else if (title == u"顾客开单"_s) {
        // Confirms opening the bill on the tag that is currently selected.
        QTest::mouseClick(childNamed<QPushButton>(d, u"openButton"_s), Qt::LeftButton);
    } else if (title == u"增加消费"_s) {
        auto *catalogue = childNamed<DataGrid>(d, u"catalogueGrid"_s);
        // Only rows the grid has already read are searched. If several rows carry the name, the
        // last one found stays current.
        for (int row = 0; row < catalogue->loadedRowCount(); ++row) {
            if (catalogue->value(row, u"项目名"_s).toString() == u"泰式按摩"_s)
                catalogue->setCurrentRow(row);
        }
        // A quantity of one keeps the line total equal to the unit price, 168, which the settled
        // bill is compared with.
        childNamed<QLineEdit>(d, u"quantityEdit"_s)->setText(u"1"_s);
        // The massage needs service, so adding it opens the waiter picker. That window is answered
        // by the 选择服务生 branch before the close click runs.
        QTest::mouseClick(childNamed<QPushButton>(d, u"addButton"_s), Qt::LeftButton);
        QTest::mouseClick(childNamed<QPushButton>(d, u"closeButton"_s), Qt::LeftButton);
    } else if (title == u"选择服务生"_s) {
        // Row 0 is the only waiter there is, 007 李小红.
        childNamed<DataGrid>(d, u"waiterGrid"_s)->setCurrentRow(0);
        QTest::mouseClick(childNamed<QPushButton>(d, u"chooseButton"_s), Qt::LeftButton);
    } else if (title == u"顾客结帐"_s) {
        // Cash is what the settled bill is expected to record as 现金支付.
        childNamed<QRadioButton>(d, u"RadioCash"_s)->setChecked(true);
        QTest::mouseClick(childNamed<QPushButton>(d, u"ButtonSettle"_s), Qt::LeftButton);
    }
}

} // namespace

class TestVenueSetup : public QObject
{
    Q_OBJECT
private slots:
    // One data row per kind of database, each fetched as kind.
    void aDeliveredDatabaseBecomesAWorkingVenue_data() { TestDatabase::addKindRows(); }
    void aDeliveredDatabaseBecomesAWorkingVenue();
};

void TestVenueSetup::aDeliveredDatabaseBecomesAWorkingVenue()
{
    QFETCH(QString, kind);
    TestDatabase t(kind);
    const Database &db = t.db();
    ScriptedPrompt prompt;
    // For as long as this object lives, every window opened during the run is handed to manager.
    ModalCloser windows(manager);

    // The delivered operator sets the venue up on his board.
    RunState managerRun = runState(db, t.baseDir());
    const std::unique_ptr<ReaderDevice> device = makeReaderDevice(managerRun.ini, t.baseDir());
    CardReader reader(*device, prompt);
    TMainFm setup(managerRun, prompt, reader);
    setup.show();
    // Looks the action up by its objectName on the given board, requires it to exist and be
    // enabled, and fires it.
    const auto use = [](const TMainFm &board, const QString &name) {
        auto *a = board.findChild<QAction *>(name);
        QVERIFY(a && a->isEnabled());
        a->trigger();
    };
    // Tags and room type first, then the catalogue, the waiters and the operators. Each action's
    // windows are answered by manager.
    for (const QString &entry : {u"actSpSet"_s, u"actXm"_s, u"actFwsGl"_s, u"actAdmin"_s})
        use(setup, entry);
    QCOMPARE(count(db, u"包厢类型"_s), 1);
    QCOMPARE(db.scalar(Statement(u"select count(*) from 手牌管理 where 所属包厢="_s).text(u"大厅"_s)).toInt(), 20);
    QCOMPARE(db.scalar(Statement(u"select count(*) from 手牌管理 where 手牌号码="_s).text(u"SP20"_s)).toInt(), 1);
    QCOMPARE(count(db, u"商品项目库"_s), 3);
    QCOMPARE(count(db, u"服务生管理"_s), 1);
    // Two operators: the one delivered with the database and the cashier added here.
    QCOMPARE(count(db, u"管理员"_s), 2);
    // Had the user name not reached the box before saving, the operators window would have shown
    // this message.
    QVERIFY(!prompt.shown.contains(u"用户名必须填写！"_s));

    // The cashier logs in with the default password.
    RunState loginRun = runState(db, t.baseDir());
    // The operator and permissions are cleared so that the login window, not the run state,
    // decides who is logged in and what he may do.
    loginRun.CurrentOperator.clear();
    loginRun.permissions = Permissions();
    TLgFm login(std::move(loginRun), prompt);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.findChild<QComboBox *>(u"ComboBox1"_s)->setEditText(u"收银员"_s);
    login.findChild<QLineEdit *>(u"Edit1"_s)->setText(Operators::defaultPassword());
    prompt.inputAnswers = {u"0"_s}; // no float in the drawer
    QTest::mouseClick(login.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    // The board that the login window opened for the cashier. It is null if the login did not
    // succeed.
    TMainFm *board = login.mainWindow();
    QVERIFY(board);
    QCOMPARE(login.run().CurrentOperator, u"收银员"_s);

    // Only opening and settling are the cashier's; so is changing his own password.
    for (const QString &allowed : {u"toolOpenBill"_s, u"toolCheckout"_s, u"actAdminChangePass"_s})
        QVERIFY2(board->findChild<QAction *>(allowed)->isEnabled(), qPrintable(allowed));
    // toolAddConsume is among the barred actions, which is why the serving below is done on the
    // manager's board.
    for (const QString &barred : {u"toolAddConsume"_s, u"toolXm"_s, u"toolMember"_s, u"actXm"_s, u"actSpSet"_s,
                                  u"actSetData"_s, u"actFwsGl"_s, u"actAdmin"_s, u"actDataClear"_s,
                                  u"actBackup"_s, u"actRestore"_s, u"actSysInfo"_s, u"actMemberType"_s})
        QVERIFY2(!board->findChild<QAction *>(barred)->isEnabled(), qPrintable(barred));
    // The query menu is checked through its menuAction, since a disabled menu is shown by that
    // action being disabled.
    QVERIFY(!board->findChild<QMenu *>(u"menuQuery"_s)->menuAction()->isEnabled());

    // selectTag returns whether the tag was found and selected on the board.
    QVERIFY(board->selectTag(u"SP1"_s));
    use(*board, u"toolOpenBill"_s);
    QCOMPARE(count(db, u"手牌开单"_s), 1);

    // Serving is not the cashier's: the manager's counter adds the massage with its waiter.
    setup.PageControl1Change(); // the tab read again, as a click on it does
    QVERIFY(setup.selectTag(u"SP1"_s));
    use(setup, u"toolAddConsume"_s);
    // The waiter's name on the line comes from the picker, not from the logged-in operator.
    QCOMPARE(db.scalar(Statement(u"select 服务生姓名 from 手牌消费 where 项目名="_s).text(u"泰式按摩"_s)).toString(),
             u"李小红"_s);

    QVERIFY(board->selectTag(u"SP1"_s));
    // Settling runs through the 顾客结帐 window, where manager picks cash. 谢谢光临！ is the prompt that
    // shows the settlement went through.
    use(*board, u"toolCheckout"_s);
    QVERIFY(prompt.shown.contains(u"谢谢光临！"_s));
    Cursor bill = db.query(Statement(u"select * from 结帐管理"_s));
    QVERIFY(bill.next());
    // 168 × quantity 1 × rate 1 gives 168.
    QCOMPARE(bill.money(u"消费金额"_s).toString(), u"168"_s);
    QCOMPARE(bill.text(u"结帐方式"_s), u"现金支付"_s);
    // The massage carries a commission, so settling records one under the serving waiter's number
    // 007.
    QCOMPARE(db.scalar(Statement(u"select 编号 from 服务生提成"_s)).toString(), u"007"_s);
    // Settling removes the open bill and puts the tag back to 可用.
    QCOMPARE(count(db, u"手牌开单"_s), 0);
    QCOMPARE(db.scalar(Statement(u"select 手牌状态 from 手牌管理 where 手牌号码="_s).text(u"SP1"_s)).toString(),
             u"可用"_s);

    // Two queued yes answers, taken in order by any confirmations the two closes raise.
    prompt.confirmAnswers = {true, true};
    board->close();
    setup.close();
}

QTEST_MAIN(TestVenueSetup)
#include "tst_venue_setup.moc"
