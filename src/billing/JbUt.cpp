/*
 * Builds the hand-over dialog around one shift sheet held in m_sheet. The constructor reads the
 * sheet once, shows its lines read-only, shows the cash it expects, and leaves the cash box empty.
 * Each edit of the box recomputes the difference against that first reading. handOver reads the
 * sheet again, closes the shift with it inside guard, and only on success prints the new sheet
 * with the counted amount and accepts. print splits each sheet line into a label and a value and
 * shows them in the report preview.
 */
#include "JbUt.h"

#include "report/DataSet.h"
#include "report/ReportLayout.h"
#include "report/ReportPreviewUt.h"
#include "report/ReportTemplate.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/ValueLabel.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TJbFm::TJbFm(const ScreenContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_sheet(Shifts::sheet(ctx.db, QDateTime::currentDateTime()))
{
    setObjectName(u"TJbFm"_s);
    setWindowTitle(u"交班"_s);
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"sheetText"_s);
    m_text->setAccessibleName(u"交班表"_s);
    m_text->setReadOnly(true);
    // nullopt stands for the counted cash, since nothing has been typed yet.
    m_text->setPlainText(Shifts::sheetLines(m_sheet, std::nullopt).join(u'\n'));
    layout->addWidget(m_text, 1);

    auto *form = new QFormLayout;
    m_counted = new QLineEdit(this);
    m_counted->setObjectName(u"countedEdit"_s);
    m_counted->setAccessibleName(u"实点现金"_s);
    m_expected = new QLabel(this);
    m_expected->setObjectName(u"expectedLabel"_s);
    m_expected->setAccessibleName(u"应有现金"_s);
    // The expected cash comes from the first reading. It is not refreshed when handOver reads the
    // sheet again.
    setValueText(m_expected, m_sheet.expectedCash().toFixedString(2));
    m_difference = new QLabel(this);
    m_difference->setObjectName(u"differenceLabel"_s);
    m_difference->setAccessibleName(u"差额"_s);
    form->addRow(u"应有现金:"_s, m_expected);
    form->addRow(u"实点现金:"_s, m_counted);
    form->addRow(u"差额:"_s, m_difference);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *handOverButton = new QPushButton(u"交班"_s, this);
    handOverButton->setObjectName(u"handOverButton"_s);
    handOverButton->setDefault(true);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    buttons->addWidget(handOverButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_counted, &QLineEdit::textChanged, this, &TJbFm::countChanged);
    connect(handOverButton, &QPushButton::clicked, this, &TJbFm::handOver);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 620);
    m_counted->setFocus();
}

void TJbFm::countChanged()
{
    // If the text does not parse, the difference is left blank. Otherwise it is counted minus
    // expected, so typing 480 against an expected 500.00 shows -20.00.
    const std::optional<Money> counted = Money::parse(m_counted->text());
    setValueText(m_difference, counted ? (*counted - m_sheet.expectedCash()).toFixedString(2) : QString());
}

void TJbFm::handOver()
{
    // now is taken once, so the fresh sheet and the close carry the same time.
    const QString typed = m_counted->text().trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    bool done = guard(m_ctx.prompt, this, [&] {
        // The sheet is read again at the moment of hand-over: a bill may have been settled since
        // the window opened.
        m_sheet = Shifts::sheet(m_ctx.db, now);
        Shifts::close(m_ctx.db, m_sheet, typed, m_ctx.session.operatorName(), now);
    });
    // If the close did not complete, nothing is printed and the dialog stays open for another try.
    if (!done) {
        m_counted->setFocus();
        return;
    }
    // The print uses the sheet read at close time. An untyped or unparsable count passes nullopt.
    // A report error inside print is only shown as a message; the shift stays closed and the
    // dialog still accepts.
    print(Shifts::sheetLines(m_sheet, Money::parse(typed)));
    m_ctx.prompt.message(this, u"交班完毕,请下一位操作员登录."_s);
    accept();
}

// The sheet through the report preview, from which it is printed or saved.
void TJbFm::print(const QStringList &lines)
{
    DataSet data({{u"项目"_s, ColumnKind::Text}, {u"数值"_s, ColumnKind::Text}});
    for (const QString &line : lines) {
        // Each line is split at its first ": ", so "A: 12.00" becomes the row "A", "12.00".
        const qsizetype colon = line.indexOf(u": "_s);
        data.addRow({line.left(colon), line.mid(colon + 2)});
    }
    try {
        // Being static, the template loads on the first print only. If loading throws, the static
        // is left uninitialised and the next print tries to load it again.
        static const ReportTemplate sheetTemplate = ReportTemplate::load(u":/report_templates/shift_sheet.json"_s);
        TReportPreviewFm preview(layoutReport(sheetTemplate, data, QDateTime::currentDateTime()), m_ctx.prompt, this);
        preview.exec();
    } catch (const ReportError &error) {
        m_ctx.prompt.message(this, error.text(), Prompt::Icon::Error);
    }
}
