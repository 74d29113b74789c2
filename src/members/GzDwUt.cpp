/*
 * Manages the units allowed to buy on account: a list screen declared by a ListSpec, an add/edit
 * dialog for one unit, a repayment dialog and a per-period statement window. The list's editor,
 * delete rule and two extra actions point at the static entry functions here. Each of these builds
 * its dialog, runs it modally and returns a bool to the list. The repayment and statement windows
 * read the unit's name by its row id and then work by that name for the repayment, the ledger
 * query and the totals.
 */
#include "GzDwUt.h"

#include "billing/Payments.h"
#include "db/Refusal.h"
#include "widgets/Guard.h"
#include "widgets/PeriodPicker.h"
#include "widgets/PrintRows.h"
#include "widgets/Prompt.h"
#include "widgets/RecordForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TGzDwFm::TGzDwFm(const ScreenContext &ctx, QWidget *parent) : ListScreen(ctx, declaration(), parent) {}

// The limit and debt columns are declared with summed(); searching matches name, contact and
// phone, and deleting goes through UnitTable::remove for the chosen row.
ListSpec TGzDwFm::declaration()
{
    const QString &table = Accounts::Units;
    return {
        .objectName = u"TGzDwFm"_s,
        .caption = u"挂账单位管理"_s,
        .table = table,
        .columns = GridColumns(table)
                       .rowNumber()
                       .add(u"名称"_s, 160)
                       .add(u"联系人"_s, 80)
                       .add(u"联系电话"_s, 110)
                       .summed(u"挂账额度"_s, 90)
                       .summed(u"欠款"_s, 90)
                       .add(u"备注"_s, 160),
        .searchFields = {u"名称"_s, u"联系人"_s, u"联系电话"_s},
        .base = Accounts::UnitTable::listQuery(),
        .nameField = u"名称"_s,
        .editor = &TGzDwEditFm::edit,
        .deleteRule = [](const ScreenContext &ctx, qint64 row) { Accounts::UnitTable(ctx.db).remove(row); },
        .extras = {{u"actRepay"_s, u"挂账还款"_s, &TGzHkFm::repay},
                   {u"actStatement"_s, u"对帐单"_s, &TGzDzdFm::view}},
    };
}

// An empty rowNumber means adding a unit and a set one means editing it; the title, the load and
// save() all branch on it.
TGzDwEditFm::TGzDwEditFm(const ScreenContext &ctx, std::optional<qint64> rowNumber, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_rules(ctx.db), m_row(rowNumber)
{
    setObjectName(u"TGzDwEditFm"_s);
    setWindowTitle(rowNumber ? u"修改挂账单位"_s : u"添加挂账单位"_s);
    auto *form = new QFormLayout(this);
    m_form = new RecordForm(Accounts::Units, this);
    // Creates one line edit for a column, gives it the column as accessible name, adds it to the
    // form with "column:" as label and binds it to that same column.
    const auto box = [&](const QString &column, const QString &objectName) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(objectName);
        edit->setAccessibleName(column);
        form->addRow(column + u":"_s, edit);
        m_form->bind(column, edit, column);
        return edit;
    };
    box(u"名称"_s, u"EditName"_s);
    box(u"联系人"_s, u"EditContact"_s);
    box(u"联系电话"_s, u"EditTel"_s);
    box(u"挂账额度"_s, u"EditLimit"_s)->setPlaceholderText(u"0:不能挂账"_s);
    box(u"备注"_s, u"EditRemark"_s);
    auto *save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"ButtonSave"_s);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"ButtonExit"_s);
    // Keeps Exit from becoming the button that Enter presses; the same is done for the cancel,
    // print and exit buttons of the other windows.
    exit->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    form->addRow(buttons);
    if (m_row) {
        guard(m_ctx.prompt, this, [this] {
            // The row may have been deleted since the list was read; a failed load raises a
            // Refusal inside guard.
            if (!m_form->load(m_ctx.db, *m_row))
                throw Refusal(u"该挂账单位已被删除!"_s);
        });
    }
    connect(save, &QPushButton::clicked, this, &TGzDwEditFm::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TGzDwEditFm::save()
{
    const bool written = m_form->save(m_ctx.prompt, this, [this](const ColumnValues &values) {
        // A newly added unit's row number is stored, so afterwards m_row names the row that was
        // written.
        if (m_row)
            m_rules.change(*m_row, values);
        else
            m_row = m_rules.add(values);
    });
    if (written)
        accept();
}

bool TGzDwEditFm::edit(const ScreenContext &ctx, QWidget *parent, std::optional<qint64> rowNumber)
{
    TGzDwEditFm dialog(ctx, rowNumber, parent);
    return dialog.exec() == QDialog::Accepted;
}

TGzHkFm::TGzHkFm(const ScreenContext &ctx, qint64 unitRow, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"TGzHkFm"_s);
    setWindowTitle(u"挂账还款"_s);
    auto *unit = new QLabel(this);
    m_owedLabel = new QLabel(this);
    m_owedLabel->setObjectName(u"LabelOwed"_s);
    m_amountEdit = new QLineEdit(this);
    m_amountEdit->setObjectName(u"EditAmount"_s);
    m_amountEdit->setAccessibleName(u"还款金额"_s);
    m_methodBox = new QComboBox(this);
    m_methodBox->setObjectName(u"MethodBox"_s);
    m_methodBox->setAccessibleName(u"支付方式"_s);
    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"ButtonOk"_s);
    auto *cancel = new QPushButton(u"取消"_s, this);
    cancel->setObjectName(u"ButtonCancel"_s);
    cancel->setAutoDefault(false);
    auto *form = new QFormLayout(this);
    form->addRow(u"挂账单位:"_s, unit);
    form->addRow(u"欠款:"_s, m_owedLabel);
    form->addRow(u"还款金额:"_s, m_amountEdit);
    form->addRow(u"支付方式:"_s, m_methodBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    guard(m_ctx.prompt, this, [&] {
        // The unit's current debt is read once here; the label is not refreshed while the dialog
        // stays open.
        Cursor c = m_ctx.db.query(Statement(u"select 名称, 欠款 from 挂账单位 where id = "_s).integer(unitRow));
        if (!c.next())
            throw Refusal(u"该挂账单位已被删除!"_s);
        m_unit = c.text(u"名称"_s);
        m_owedLabel->setText(c.money(u"欠款"_s).toString());
        // A company repays with money, not with a member's card or another account.
        for (const Payments::Method &m : Payments::methods(m_ctx.db)) {
            // Of the configured payment methods, card and on-account kinds are left out, so the
            // box is empty when no other method exists.
            if (m.kind != Payments::Kind::Card && m.kind != Payments::Kind::OnAccount)
                m_methodBox->addItem(m.name);
        }
    });
    // Set outside guard, so the label shows whatever name was read, and stays empty when the row
    // was missing.
    unit->setText(m_unit);
    connect(ok, &QPushButton::clicked, this, &TGzHkFm::finish);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TGzHkFm::finish()
{
    // Parsed before guard; text that is not a valid amount gives nullopt, which becomes a Refusal
    // inside guard.
    const std::optional<Money> amount = Money::parse(m_amountEdit->text().trimmed());
    const bool done = guard(m_ctx.prompt, this, [&] {
        if (!amount)
            throw Refusal(u"还款金额必须是数字!"_s);
        // The repayment is recorded by unit name, with the chosen method's text, the current time
        // and the logged-in operator.
        Accounts::repay(m_ctx.db, m_unit, *amount, m_methodBox->currentText(), QDateTime::currentDateTime(),
                        m_ctx.session.operatorName());
    });
    // On failure the dialog stays open with focus back on the amount, ready for another try.
    if (done)
        accept();
    else
        m_amountEdit->setFocus();
}

bool TGzHkFm::repay(const ScreenContext &ctx, QWidget *parent, qint64 unitRow)
{
    TGzHkFm dialog(ctx, unitRow, parent);
    return dialog.exec() == QDialog::Accepted;
}

TGzDzdFm::TGzDzdFm(const ScreenContext &ctx, qint64 unitRow, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"TGzDzdFm"_s);
    resize(760, 520);
    guard(m_ctx.prompt, this, [&] {
        // Only the name is read here; the ledger and the totals are then queried by that name.
        m_unit = m_ctx.db.scalar(Statement(u"select 名称 from 挂账单位 where id = "_s).integer(unitRow)).toString();
    });
    setWindowTitle(u"对帐单 - "_s + m_unit);
    m_period = new PeriodPicker(this);
    m_period->setObjectName(u"periodPicker"_s);
    // The month so far: a company settles its account monthly.
    const QDate today = QDate::currentDate();
    // Example: opened on the 17th of a month, the period runs from that month's 1st to the 17th.
    m_period->setPeriod(Period(QDate(today.year(), today.month(), 1), today));
    auto *search = new QPushButton(u"查询"_s, this);
    search->setObjectName(u"searchButton"_s);
    auto *printButton = new QPushButton(u"打印"_s, this);
    printButton->setObjectName(u"printButton"_s);
    printButton->setAutoDefault(false);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"exitButton"_s);
    exit->setAutoDefault(false);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u"ledgerGrid"_s);
    m_grid->setAccessibleName(u"挂账记录"_s);
    m_grid->setDatabase(m_ctx.db);
    m_grid->setColumns(GridColumns(Accounts::Ledger)
                           .rowNumber()
                           .add(u"记录时间"_s, 150)
                           .add(u"类别"_s, 60)
                           .add(u"单据号"_s, 90)
                           .add(u"金额"_s, 90)
                           .add(u"支付方式"_s, 80)
                           .add(u"营业员"_s, 90));
    m_totals = new QLabel(this);
    m_totals->setObjectName(u"totalsValue"_s);
    m_totals->setAccessibleName(u"合计"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(m_period);
    top->addWidget(search);
    top->addWidget(printButton);
    top->addWidget(exit);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_totals);
    connect(search, &QPushButton::clicked, this, &TGzDzdFm::query);
    connect(printButton, &QPushButton::clicked, this, &TGzDzdFm::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    guard(m_ctx.prompt, m_grid);
    // The first query runs at once, so the window opens already listing the current month.
    query();
}

void TGzDzdFm::query()
{
    guard(m_ctx.prompt, this, [this] {
        const Period period = m_period->period();
        m_grid->setQuery(Accounts::statement(m_unit, period), u"记录时间"_s);
        m_totals->setText(Accounts::totalsText(Accounts::totals(m_ctx.db, m_unit, period)));
        // Recorded only after the grid and totals were both refreshed, so printing uses the period
        // actually shown, not whatever the picker has been changed to since.
        m_listed = period;
    });
}

void TGzDzdFm::print()
{
    guard(m_ctx.prompt, this, [this] {
        // Nothing is printed before a query has succeeded.
        if (!m_listed)
            return;
        // The heading is the unit's name, two spaces, then the listed period as "yyyy-MM-dd 至
        // yyyy-MM-dd".
        const QString heading = m_unit + u"  "_s + m_listed->first().toString(u"yyyy-MM-dd"_s) + u" 至 "_s +
                                m_listed->last().toString(u"yyyy-MM-dd"_s);
        const QString totals = m_totals->text();
        printRows(this, m_ctx.prompt, u":/report_templates/account_statement.json"_s, *m_grid, Accounts::Ledger,
                  [&](const QString &object, QString &text) {
                      if (object == u"Period"_s)
                          text = heading;
                      else if (object == u"Totals"_s)
                          text = totals;
                  });
    });
}

bool TGzDzdFm::view(const ScreenContext &ctx, QWidget *parent, qint64 unitRow)
{
    TGzDzdFm window(ctx, unitRow, parent);
    window.exec();
    // Always false, however the window closes: the statement only reads and prints.
    return false;
}
