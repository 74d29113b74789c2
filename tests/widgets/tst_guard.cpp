// What the cashier reads when an action fails: the Chinese message in the box, the driver's own
// words and the statement behind the box's details button.
#include "support/ModalCloser.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

#include <QMessageBox>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGuard : public QObject
{
    Q_OBJECT
private slots:
    void theBoxKeepsTheDetailsBehindItsButton();
    void aFailureShowsTheAdviceAndKeepsTheDriverWordsInTheDetails();
};

// The test reads the boxes as they appear. Index 0 is the error call and index 1 is the plain
// message, because the two prompt calls run in that order.
void TestGuard::theBoxKeepsTheDetailsBehindItsButton()
{
    struct Seen
    {
        QString text;
        QString details;
        QMessageBox::Icon icon;
    };
    QList<Seen> seen;
    // The callback gets every dialog that opens and keeps only QMessageBox ones. It records text,
    // detailed text and icon before the box goes away, so later checks compare what the cashier
    // saw.
    ModalCloser closer([&seen](QDialog *dialog) {
        if (const auto *box = qobject_cast<QMessageBox *>(dialog))
            seen.append({box->text(), box->detailedText(), box->icon()});
    });
    QtPrompt prompt;
    prompt.message(nullptr, u"数据库操作失败"_s, Prompt::Icon::Error, u"no such table: 流水\n\nselect * from 流水"_s);
    // With only a text argument the box defaults to the information icon and has no detailed text,
    // as the checks at the end confirm.
    prompt.message(nullptr, u"保存成功"_s);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).text, u"数据库操作失败"_s);
    QCOMPARE(seen.at(0).details, u"no such table: 流水\n\nselect * from 流水"_s);
    QCOMPARE(seen.at(0).icon, QMessageBox::Critical);
    QCOMPARE(seen.at(1).text, u"保存成功"_s);
    QCOMPARE(seen.at(1).details, QString()); // no details button at all
    QCOMPARE(seen.at(1).icon, QMessageBox::Information);
}

void TestGuard::aFailureShowsTheAdviceAndKeepsTheDriverWordsInTheDetails()
{
    TestDatabase t(u"sqlite"_s);
    ScriptedPrompt prompt;
    const QString statement = u"select * from 没有这张表"_s;
    // guard returns false when the wrapped work throws. Here the query names a missing table, so
    // the failure must be classed as a missing-table fault.
    QVERIFY(!guard(prompt, nullptr, [&] { t.db().query(Statement(statement)); }));
    QCOMPARE(prompt.shown, QStringList{DbError::advice(DbFault::MissingTable)});
    QCOMPARE(prompt.details.size(), 1);
    // The driver's message comes first in the details and the statement text last, so both halves
    // are checked separately.
    QVERIFY2(prompt.details.first().contains(u"no such table"_s), qPrintable(prompt.details.first()));
    QVERIFY2(prompt.details.first().endsWith(statement), qPrintable(prompt.details.first()));
}

QTEST_MAIN(TestGuard)
#include "tst_guard.moc"
