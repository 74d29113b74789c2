// The catalogue and its item dialogs on every database kind: the presets of a new item, the
// boxes each dialog requires, the pinyin initials written with every save and found by the
// consumption screen's search, the bounds of price, rate and commission, a rename under open
// lines, and the printed item list read back from its PDF.
#include "setup/AddXmUt.h"
#include "setup/Pinyin.h"
#include "setup/XmUt.h"
#include "support/Fixtures.h"
#include "support/FormDriver.h"
#include "support/Rig.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace FormDriver;

namespace {

struct Rig : Fixtures::Rig
{
    using Fixtures::Rig::Rig;

    // Adds the item through the add dialog with the boxes typed as given.
    std::optional<qint64> add(const QList<std::pair<QString, QString>> &typed)
    {
        // The dialog lives on the stack and is gone when add returns, so only its saved row id
        // leaves the method. An empty optional means the save was refused after a prompt, and
        // nothing was written, as the bounds test counts.
        TAddXmFm dialog(ctx());
        dialog.show();
        for (const auto &[label, text] : typed)
            type(&dialog, label, text);
        click(&dialog, u"保存"_s);
        return dialog.savedRow();
    }
    // The stored columns as text: money in the system's form, the rate as a number.
    QString stored(qint64 row, const QString &column) const
    {
        // Every column is selected so that any column name can be asked for. A row deleted since
        // it was added reads "(gone)" instead of failing the test.
        Cursor c = db().query(Statement(u"select * from 商品项目库 where ID = "_s).integer(row));
        if (!c.next())
            return u"(gone)"_s;
        // Null is checked before any conversion so that a missing value is told apart from an
        // empty text or a zero.
        if (c.isNull(column))
            return u"(null)"_s;
        // Price and commission come back as money text, so the checks compare "98" or "0" whatever
        // the database kind stores underneath.
        if (column == u"单价"_s || column == u"提成金额"_s)
            return c.money(column).toString();
        // QString::number drops a trailing zero: a stored 1.0 reads "1", which is the rate preset,
        // and 0.8 reads "0.8".
        if (column == u"打折率"_s)
            return QString::number(c.real(column));
        return c.text(column);
    }
};

} // namespace

// Every test except pinyinInitials runs once per database kind. Each _data slot adds the kind rows
// that QFETCH(QString, kind) then reads.
class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void pinyinInitials_data();
    void pinyinInitials();
    void aNewItemWithOnlyItsNameTakesThePresets_data() { TestDatabase::addKindRows(); }
    void aNewItemWithOnlyItsNameTakesThePresets();
    void withoutItemTypesATypeMustBeTyped_data() { TestDatabase::addKindRows(); }
    void withoutItemTypesATypeMustBeTyped();
    void theEditDialogLeavesTheCommissionOptional_data() { TestDatabase::addKindRows(); }
    void theEditDialogLeavesTheCommissionOptional();
    void valuesOutsideTheirBoundsAreRefused_data() { TestDatabase::addKindRows(); }
    void valuesOutsideTheirBoundsAreRefused();
    void aRenameWaitsForTheOpenLinesOfTheOldName_data() { TestDatabase::addKindRows(); }
    void aRenameWaitsForTheOpenLinesOfTheOldName();
    void deleteAsksByNameAndPrintsToPdf_data() { TestDatabase::addKindRows(); }
    void deleteAsksByNameAndPrintsToPdf();
};

void TestCatalogue::pinyinInitials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Each Chinese character gives the first letter of its reading: 泰式按摩 becomes t s a m.
    QTest::newRow("massage") << u"泰式按摩"_s << u"tsam"_s;
    QTest::newRow("latin and digits kept") << u"可乐500ML"_s << u"kl500ml"_s;
    // The leading blank and the full-width brackets give nothing. The digits and Latin letters
    // stay, lowercased: " 足疗（60分钟）" becomes z l 6 0 f z.
    QTest::newRow("blanks and marks left out") << u" 足疗（60分钟）"_s << u"zl60fz"_s;
    // QString == treats a null string and an empty one as equal, so either result passes this row.
    QTest::newRow("empty") << QString() << QString();
}

void TestCatalogue::pinyinInitials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    // The global qualifier is needed because the slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::pinyinInitials(name), initials);
}

void TestCatalogue::aNewItemWithOnlyItsNameTakesThePresets()
{
    QFETCH(QString, kind);
    Rig r(kind);
    TAddXmFm dialog(r.ctx());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"增加消费项目"_s);
    // The type box is preset from the 商品项目类型 rows, as the next test shows by deleting them and
    // finding the box empty.
    QCOMPARE(text(&dialog, u"所属类型"_s), u"洗浴"_s);
    type(&dialog, u"项目名"_s, u"泰式按摩"_s);
    click(&dialog, u"保存"_s);
    // No prompt means that the name alone passes every check of the add dialog.
    QVERIFY(r.prompt.shown.isEmpty());
    // value() throws if the save was refused, which fails the test here.
    const qint64 row = dialog.savedRow().value();
    // Only the name was typed, so this check and the five after it read presets: price 1, rate 1,
    // commission 0, and 否 for both yes/no columns.
    QCOMPARE(r.stored(row, u"单价"_s), u"1"_s);
    QCOMPARE(r.stored(row, u"打折率"_s), u"1"_s);
    QCOMPARE(r.stored(row, u"提成金额"_s), u"0"_s);
    QCOMPARE(r.stored(row, u"是否需要服务"_s), u"否"_s);
    QCOMPARE(r.stored(row, u"是否允许打折"_s), u"否"_s);
    QCOMPARE(r.stored(row, u"所属类型"_s), u"洗浴"_s);
    // The initials are computed from the name when it is saved, as in the pinyinInitials table.
    QCOMPARE(r.stored(row, u"名称拼音"_s), u"tsam"_s);

    // Two items may share a name.
    QVERIFY(r.add({{u"项目名"_s, u"泰式按摩"_s}, {u"单价"_s, u"128.5"_s}}));
    // A count of 2 proves the second add was not refused as a duplicate name.
    QCOMPARE(Fixtures::count(r.db(), u"商品项目库"_s), 2);
}

void TestCatalogue::withoutItemTypesATypeMustBeTyped()
{
    QFETCH(QString, kind);
    Rig r(kind);
    // With no item types left, the type box has nothing to preset.
    r.db().execute(Statement(u"delete from 商品项目类型"_s));
    TAddXmFm dialog(r.ctx());
    dialog.show();
    QCOMPARE(text(&dialog, u"所属类型"_s), QString());
    type(&dialog, u"项目名"_s, u"可乐"_s);
    click(&dialog, u"保存"_s);
    // A blank type gives the one generic prompt, and the table stays empty.
    QCOMPARE(r.prompt.shown, QStringList{u"请把信息填写完整!"_s});
    QVERIFY(!dialog.savedRow());
    QCOMPARE(Fixtures::count(r.db(), u"商品项目库"_s), 0);

    type(&dialog, u"所属类型"_s, u"饮料"_s);
    type(&dialog, u"提成金额"_s, QString());
    click(&dialog, u"保存"_s); // adding needs the commission too
    // A second prompt, whose text is not checked, shows that the add dialog refuses a blank
    // commission.
    QCOMPARE(r.prompt.shown.size(), 2);
    QCOMPARE(Fixtures::count(r.db(), u"商品项目库"_s), 0);
    type(&dialog, u"提成金额"_s, u"2"_s);
    click(&dialog, u"保存"_s);
    // A typed type is stored even though it matches no row of the emptied 商品项目类型 table.
    QCOMPARE(r.stored(dialog.savedRow().value(), u"所属类型"_s), u"饮料"_s);
}

void TestCatalogue::theEditDialogLeavesTheCommissionOptional()
{
    QFETCH(QString, kind);
    Rig r(kind);
    // value() asserts that this add succeeded, since the row is needed below.
    const qint64 row = r.add({{u"项目名"_s, u"足疗"_s}, {u"提成金额"_s, u"20"_s}, {u"单价"_s, u"98"_s}}).value();
    TXmEditFm dialog(r.ctx(), row);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"修改项目"_s);
    // The edit dialog loads the stored row: price 98, with the type kept from the preset.
    QCOMPARE(text(&dialog, u"单价"_s), u"98"_s);
    QCOMPARE(text(&dialog, u"所属类型"_s), u"洗浴"_s);
    type(&dialog, u"提成金额"_s, QString());
    type(&dialog, u"项目名"_s, u"中药足疗"_s);
    click(&dialog, u"保存"_s);
    QVERIFY(r.prompt.shown.isEmpty());
    // An emptied commission is no commission, never the old one nor a null.
    QCOMPARE(r.stored(row, u"提成金额"_s), u"0"_s);
    // The initials follow the new name: 中药足疗 becomes zyzl.
    QCOMPARE(r.stored(row, u"名称拼音"_s), u"zyzl"_s);

    // A fresh dialog reads the row again. Emptying the price, unlike emptying the commission, is
    // refused, and the stored 98 stays.
    TXmEditFm again(r.ctx(), row);
    again.show();
    type(&again, u"单价"_s, QString());
    click(&again, u"保存"_s);
    // Exactly one prompt in total proves that the first edit's save showed none.
    QCOMPARE(r.prompt.shown, QStringList{u"请把信息填写完整!"_s});
    QCOMPARE(r.stored(row, u"单价"_s), u"98"_s);
}

void TestCatalogue::valuesOutsideTheirBoundsAreRefused()
{
    QFETCH(QString, kind);
    Rig r(kind);
    // A rate above 1 is refused.
    QVERIFY(!r.add({{u"项目名"_s, u"茶"_s}, {u"打折率"_s, u"1.5"_s}}));
    QCOMPARE(r.prompt.last(), u"打折率必须大于0且不大于1!"_s);
    // A rate of 0 is refused too, because the rate must be greater than 0. Its prompt is counted
    // below but not read.
    QVERIFY(!r.add({{u"项目名"_s, u"茶"_s}, {u"打折率"_s, u"0"_s}}));
    QVERIFY(!r.add({{u"项目名"_s, u"茶"_s}, {u"单价"_s, u"-5"_s}}));
    // Only the start of the message is compared, because the rest of it states the upper bound.
    QVERIFY(r.prompt.last().startsWith(u"单价必须在0到"_s));
    // A price that is not a number is also refused with a prompt.
    QVERIFY(!r.add({{u"项目名"_s, u"茶"_s}, {u"单价"_s, u"abc"_s}}));
    // Four refused adds gave four prompts, one each, and no row.
    QCOMPARE(r.prompt.shown.size(), 4);
    QCOMPARE(Fixtures::count(r.db(), u"商品项目库"_s), 0);
    // 0.8 lies inside (0, 1], so the add succeeds.
    QVERIFY(r.add({{u"项目名"_s, u"茶"_s}, {u"打折率"_s, u"0.8"_s}}));
}

void TestCatalogue::aRenameWaitsForTheOpenLinesOfTheOldName()
{
    QFETCH(QString, kind);
    Rig r(kind);
    const qint64 row = r.add({{u"项目名"_s, u"足疗"_s}, {u"单价"_s, u"98"_s}}).value();
    Fixtures::addRoomType(r.db(), u"大厅"_s);
    Fixtures::addTag(r.db(), u"A1"_s, u"大厅"_s, u"占用"_s);
    // This open line names the item 足疗. The tag added above is occupied.
    Fixtures::addLine(r.db(), u"A1"_s, u"A1"_s, u"足疗"_s, u"98"_s);

    TXmEditFm dialog(r.ctx(), row);
    dialog.show();
    type(&dialog, u"项目名"_s, u"泰式足疗"_s);
    type(&dialog, u"单价"_s, u"108"_s);
    click(&dialog, u"保存"_s);
    // The message counts the open lines that still use the old name, here 1.
    QCOMPARE(r.prompt.shown, QStringList{u"有1条未结帐的消费使用此项目名，请结帐后再改名!"_s});
    // A refused rename refuses the whole save: the dialog stays open, and neither the name nor the
    // new price is written.
    QVERIFY(dialog.isVisible());
    QCOMPARE(r.stored(row, u"项目名"_s), u"足疗"_s);
    QCOMPARE(r.stored(row, u"单价"_s), u"98"_s);

    // The price may change: the open line keeps the price it was added with.
    type(&dialog, u"项目名"_s, u"足疗"_s);
    // With the old name typed back, only the price changes, and the save goes through.
    click(&dialog, u"保存"_s);
    QCOMPARE(r.stored(row, u"单价"_s), u"108"_s);
    // Deleting every open line removes what blocked the rename.
    r.db().execute(Statement(u"delete from 手牌消费"_s));
    TXmEditFm later(r.ctx(), row);
    later.show();
    type(&later, u"项目名"_s, u"泰式足疗"_s);
    click(&later, u"保存"_s);
    QCOMPARE(r.stored(row, u"项目名"_s), u"泰式足疗"_s);
}

void TestCatalogue::deleteAsksByNameAndPrintsToPdf()
{
    QFETCH(QString, kind);
    // QFAIL instead of a skip makes a missing pdftotext count as a failure.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QFAIL("pdftotext is missing: scripts/setup.sh installs poppler-utils");
    Rig r(kind);
    r.add({{u"项目名"_s, u"足疗"_s}, {u"单价"_s, u"98"_s}, {u"所属类型"_s, u"足疗按摩"_s}});
    r.add({{u"项目名"_s, u"可乐"_s}, {u"单价"_s, u"5.5"_s}, {u"所属类型"_s, u"茶水饮料"_s}});
    // No type is typed, so 搓背 takes the preset type.
    r.add({{u"项目名"_s, u"搓背"_s}, {u"单价"_s, u"30"_s}});
    TXmFm list(r.ctx());
    list.show();
    QCOMPARE(list.windowTitle(), u"项目/商品库管理"_s);
    QCOMPARE(list.grid().totalCount(), 3);

    // Row 2 is 搓背, the third item added. The delete action works on the current row.
    list.grid().setCurrentRow(2);
    // The first confirmation is answered no.
    r.prompt.confirmAnswers = {false};
    Fixtures::childNamed<QAction>(&list, u"actDelete"_s)->trigger();
    // The question quotes the item name with a blank in front of it.
    QCOMPARE(r.prompt.last(), u"您是否要删除\" 搓背\""_s);
    // Declining leaves all three rows.
    QCOMPARE(list.grid().totalCount(), 3);
    r.prompt.confirmAnswers = {true};
    Fixtures::childNamed<QAction>(&list, u"actDelete"_s)->trigger();
    QCOMPARE(list.grid().totalCount(), 2);

    // QTemporaryDir removes the PDF when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"items.pdf"_s);
    const auto print = [&] { Fixtures::childNamed<QAction>(&list, u"actPrint"_s)->trigger(); };
    // The result lists the prompts shown while printing: exactly one, the print preview.
    QCOMPARE(Fixtures::printToPdf(print, r.prompt, pdf), QStringList{u"打印预览"_s});
    const QString printed = pdfText(pdf);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    // The check expects the title, today's date, the header and the rows run together in the order
    // they were added. 搓背 no longer appears, and the service column shows the preset 否.
    QVERIFY2(printed.contains(u"商品项目列表"_s + today + u"项目名单价所属类型是否需要服务足疗98足疗按摩否可乐5.5茶水饮料否"_s),
             qPrintable(printed));
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
