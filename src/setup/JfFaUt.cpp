/*
 * Builds the billing-scheme window in code, with scheme names on the left and, on the right, the
 * selected scheme's rules, its time-slot table and a trial box. Selecting a name loads that scheme
 * into the boxes through BillingSchemes. shown reads the boxes back into a TimePricing::Scheme,
 * which both save and tryOut use, so a trial prices the edits as they stand, saved or not. Every
 * database call runs inside guard. After an add, delete or save, reloadNames rebuilds the list and
 * selects the affected scheme.
 */
#include "JfFaUt.h"

#include "db/Refusal.h"
#include "setup/BillingSchemes.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Column indexes of the slot table. SlotColumns is the column count, used to size the table and to
// fill every cell of a new row.
enum SlotColumn { SlotName, SlotDays, SlotFrom, SlotTo, SlotPrice, SlotColumns };

// With autoDefault off the button does not become the dialog's default button, which the Enter key
// in a box would press.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Sets the object name and the accessible name and returns the same widget, so a widget can be
// created and named in one expression.
template<class W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

// A blank box counts as zero. Any other text that Money::parse rejects throws a Refusal whose
// field is the rule, e.g. "abc" in 封顶金额 gives "封顶金额必须是金额!".
Money amountIn(const QLineEdit *box, const QString &rule)
{
    const std::optional<Money> m = Money::parse(box->text().trimmed().isEmpty() ? u"0"_s : box->text());
    if (!m)
        throw Refusal(u"%1必须是金额!"_s.arg(rule), rule);
    return *m;
}

// The range runs from min up to 1440 minutes, one day. The unit and round-up boxes use a minimum
// of 1, while the first period may be 0.
QSpinBox *minutes(QWidget *parent, const QString &name, const QString &accessible, int min)
{
    auto *box = named(new QSpinBox(parent), name, accessible);
    box->setRange(min, 24 * 60);
    box->setSuffix(u" 分钟"_s);
    return box;
}

} // namespace

TJfFaFm::TJfFaFm(const ScreenContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(u"TJfFaFm"_s);
    setWindowTitle(u"计费方案设置"_s);
    auto *top = new QHBoxLayout(this);

    auto *left = new QVBoxLayout;
    m_names = named(new QListWidget(this), u"schemeList"_s, u"计费方案"_s);
    left->addWidget(m_names, 1);
    auto *listButtons = new QHBoxLayout;
    QPushButton *add = button(this, u"addButton"_s, u"添加"_s);
    QPushButton *remove = button(this, u"deleteButton"_s, u"删除"_s);
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    left->addLayout(listButtons);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    auto *rules = new QGroupBox(u"计费规则"_s, this);
    auto *form = new QFormLayout(rules);
    m_kind = named(new QComboBox(this), u"kindBox"_s, u"类别"_s);
    m_kind->addItems({TimePricing::PerVisit, TimePricing::ByTime});
    m_firstMinutes = minutes(this, u"firstMinutesSpin"_s, u"起步时长"_s, 0);
    m_firstPrice = named(new QLineEdit(this), u"firstPriceEdit"_s, u"起步价格"_s);
    m_unitMinutes = minutes(this, u"unitMinutesSpin"_s, u"计费单位"_s, 1);
    m_unitPrice = named(new QLineEdit(this), u"unitPriceEdit"_s, u"单位价格"_s);
    m_roundUp = minutes(this, u"roundUpSpin"_s, u"进位分钟"_s, 1);
    m_roundUp->setToolTip(u"一个计费单位开始后满多少分钟才收这个单位:1 = 开始就收;等于计费单位 = 只收满的单位"_s);
    m_cap = named(new QLineEdit(this), u"capEdit"_s, u"封顶金额"_s);
    m_cap->setToolTip(u"计时费用的最高金额,0 = 不封顶;过夜费另收"_s);
    m_overnight = named(new QCheckBox(u"收过夜费"_s, this), u"overnightCheck"_s, u"收过夜费"_s);
    m_overnightAt = named(new QTimeEdit(this), u"overnightTimeEdit"_s, u"过夜时间"_s);
    m_overnightAt->setDisplayFormat(u"HH:mm"_s);
    m_overnightFee = named(new QLineEdit(this), u"overnightFeeEdit"_s, u"过夜费"_s);
    form->addRow(u"类别"_s, m_kind);
    form->addRow(u"起步时长"_s, m_firstMinutes);
    form->addRow(u"起步价格"_s, m_firstPrice);
    form->addRow(u"计费单位"_s, m_unitMinutes);
    form->addRow(u"单位价格"_s, m_unitPrice);
    form->addRow(u"进位分钟"_s, m_roundUp);
    form->addRow(u"封顶金额"_s, m_cap);
    form->addRow(m_overnight);
    form->addRow(u"过夜时间"_s, m_overnightAt);
    form->addRow(u"过夜费"_s, m_overnightFee);
    right->addWidget(rules);

    auto *slotBox = new QGroupBox(u"时段价格(时段内开始的计费单位按时段的单位价格)"_s, this);
    auto *slotLayout = new QVBoxLayout(slotBox);
    m_slots = named(new QTableWidget(0, SlotColumns, this), u"slotTable"_s, u"时段价格"_s);
    m_slots->setHorizontalHeaderLabels({u"名称"_s, u"星期(1-7)"_s, u"开始"_s, u"结束"_s, u"单位价格"_s});
    m_slots->horizontalHeader()->setStretchLastSection(true);
    slotLayout->addWidget(m_slots);
    auto *slotButtons = new QHBoxLayout;
    QPushButton *addSlot = button(this, u"addSlotButton"_s, u"添加时段"_s);
    QPushButton *removeSlot = button(this, u"deleteSlotButton"_s, u"删除时段"_s);
    slotButtons->addWidget(addSlot);
    slotButtons->addWidget(removeSlot);
    slotButtons->addStretch();
    slotLayout->addLayout(slotButtons);
    right->addWidget(slotBox, 1);

    auto *tryBox = new QGroupBox(u"试算"_s, this);
    auto *tryLayout = new QFormLayout(tryBox);
    const QDateTime now = QDateTime::currentDateTime();
    m_tryFrom = named(new QDateTimeEdit(now.addSecs(-2 * 3600), this), u"tryFromEdit"_s, u"开始时间"_s);
    m_tryTo = named(new QDateTimeEdit(now, this), u"tryToEdit"_s, u"结束时间"_s);
    for (QDateTimeEdit *e : {m_tryFrom, m_tryTo})
        e->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
    m_tryResult = named(new QLabel(this), u"tryResultLabel"_s, u"试算结果"_s);
    m_tryResult->setWordWrap(true);
    m_tryResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton *tryButton = button(this, u"tryButton"_s, u"试算"_s);
    tryLayout->addRow(u"开始时间"_s, m_tryFrom);
    tryLayout->addRow(u"结束时间"_s, m_tryTo);
    tryLayout->addRow(tryButton, m_tryResult);
    right->addWidget(tryBox);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    QPushButton *saveButton = button(this, u"saveButton"_s, u"保存"_s);
    QPushButton *exitButton = button(this, u"exitButton"_s, u"退出"_s);
    bottom->addWidget(saveButton);
    bottom->addWidget(exitButton);
    right->addLayout(bottom);
    top->addLayout(right, 3);

    // Selecting a row loads that scheme. reloadNames blocks this signal while it rebuilds the list
    // and calls showScheme itself once.
    connect(m_names, &QListWidget::currentRowChanged, this, &TJfFaFm::showScheme);
    connect(add, &QPushButton::clicked, this, &TJfFaFm::addScheme);
    connect(remove, &QPushButton::clicked, this, &TJfFaFm::removeScheme);
    connect(addSlot, &QPushButton::clicked, this, &TJfFaFm::addSlot);
    connect(removeSlot, &QPushButton::clicked, this, &TJfFaFm::removeSlot);
    connect(saveButton, &QPushButton::clicked, this, &TJfFaFm::save);
    connect(tryButton, &QPushButton::clicked, this, &TJfFaFm::tryOut);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 640);
    // With an empty selection, the first scheme is selected after loading, or none when there are
    // no schemes.
    reloadNames({});
}

void TJfFaFm::reloadNames(const QString &select)
{
    QStringList names;
    // If the names cannot be read, the list keeps its contents and the boxes are left as they are.
    if (!guard(m_ctx.prompt, this, [&] { names = BillingSchemes::names(m_ctx.db); }))
        return;
    // The blocker stops clear and addItems from loading each passing row. showScheme runs once
    // below, for the final selection.
    const QSignalBlocker block(m_names);
    m_names->clear();
    m_names->addItems(names);
    const int at = int(names.indexOf(select));
    // Selects the named scheme if it is listed, else the first row, else -1 for an empty list.
    // Example: names {A, B} with select "C" gives index -1, so row 0 is selected.
    m_names->setCurrentRow(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
    showScheme();
}

void TJfFaFm::showScheme()
{
    const QListWidgetItem *item = m_names->currentItem();
    std::optional<TimePricing::Scheme> s;
    // With no current item the query is skipped and s stays empty, so the boxes show a default
    // Scheme. If the query fails, the method returns and leaves the boxes unchanged.
    if (item && !guard(m_ctx.prompt, this, [&] { s = BillingSchemes::named(m_ctx.db, item->text()); }))
        return;
    const TimePricing::Scheme shown = s.value_or(TimePricing::Scheme{});
    m_kind->setCurrentText(shown.kind);
    m_firstMinutes->setValue(shown.firstMinutes);
    m_firstPrice->setText(shown.firstPrice.toString());
    m_unitMinutes->setValue(shown.unitMinutes);
    m_unitPrice->setText(shown.unitPrice.toString());
    m_roundUp->setValue(shown.roundUpMinutes);
    m_cap->setText(shown.cap.toString());
    // A scheme with no overnight time unchecks the box and shows 00:00 in the time editor.
    m_overnight->setChecked(shown.overnightAt.has_value());
    m_overnightAt->setTime(shown.overnightAt.value_or(QTime(0, 0)));
    m_overnightFee->setText(shown.overnightFee.toString());
    // Rows are rebuilt through addSlot, so every cell has an item before its text is set.
    m_slots->setRowCount(0);
    for (const TimePricing::Slot &slot : shown.timeSlots) {
        addSlot();
        const int r = m_slots->rowCount() - 1;
        m_slots->item(r, SlotName)->setText(slot.name);
        m_slots->item(r, SlotDays)->setText(slot.weekdays);
        m_slots->item(r, SlotFrom)->setText(slot.from.toString(u"HH:mm"_s));
        m_slots->item(r, SlotTo)->setText(slot.to.toString(u"HH:mm"_s));
        m_slots->item(r, SlotPrice)->setText(slot.unitPrice.toString());
    }
    // Clears the old trial result, which was worked out for the previous rules.
    m_tryResult->clear();
}

TimePricing::Scheme TJfFaFm::shown() const
{
    TimePricing::Scheme s;
    // With no scheme selected, the name stays empty.
    if (const QListWidgetItem *item = m_names->currentItem())
        s.name = item->text();
    s.kind = m_kind->currentText();
    s.firstMinutes = m_firstMinutes->value();
    // The amounts are read in form order, so the first bad one is the one refused.
    s.firstPrice = amountIn(m_firstPrice, u"起步价格"_s);
    s.unitMinutes = m_unitMinutes->value();
    s.unitPrice = amountIn(m_unitPrice, u"单位价格"_s);
    s.roundUpMinutes = m_roundUp->value();
    s.cap = amountIn(m_cap, u"封顶金额"_s);
    // An unchecked box leaves overnightAt empty. The fee box is still read and must still hold an
    // amount.
    if (m_overnight->isChecked())
        s.overnightAt = m_overnightAt->time();
    s.overnightFee = amountIn(m_overnightFee, u"过夜费"_s);
    for (int r = 0; r < m_slots->rowCount(); ++r) {
        // Every cell holds an item because rows are made only by addSlot, which fills each column.
        const auto text = [&](int column) { return m_slots->item(r, column)->text().trimmed(); };
        const std::optional<Money> price = Money::parse(text(SlotPrice));
        if (!price)
            throw Refusal(u"时段的单位价格必须是金额!"_s, u"单位价格"_s);
        // The "H:mm" format takes a one- or two-digit hour, so 8:30 and 08:30 both parse. The
        // fields are passed in the order weekdays, from, to, price, name.
        s.timeSlots.append({text(SlotDays), QTime::fromString(text(SlotFrom), u"H:mm"_s),
                            QTime::fromString(text(SlotTo), u"H:mm"_s), *price, text(SlotName)});
    }
    return s;
}

void TJfFaFm::addScheme()
{
    // Cancelling the prompt gives nullopt, and nothing is added.
    const std::optional<QString> name = m_ctx.prompt.inputText(this, u"添加计费方案"_s, u"计费方案名称:"_s);
    if (!name)
        return;
    if (guard(m_ctx.prompt, this, [&] { BillingSchemes::add(m_ctx.db, *name); }))
        reloadNames(name->trimmed());
}

void TJfFaFm::removeScheme()
{
    const QListWidgetItem *item = m_names->currentItem();
    if (!item || !m_ctx.prompt.confirm(this, u"您是否要删除计费方案 %1?"_s.arg(item->text())))
        return;
    // An empty name makes reloadNames select the first remaining scheme.
    if (guard(m_ctx.prompt, this, [&] { BillingSchemes::remove(m_ctx.db, item->text()); }))
        reloadNames({});
}

void TJfFaFm::addSlot()
{
    const int r = m_slots->rowCount();
    m_slots->insertRow(r);
    // A new slot starts as 夜间 with no weekdays, from 18:00 to 00:00, at unit price 0. The list has
    // one entry per column, in SlotColumn order.
    const QStringList defaults{u"夜间"_s, QString(), u"18:00"_s, u"00:00"_s, u"0"_s};
    for (int c = 0; c < SlotColumns; ++c)
        m_slots->setItem(r, c, new QTableWidgetItem(defaults.at(c)));
}

void TJfFaFm::removeSlot()
{
    // currentRow is -1 when no cell is current, and then nothing is removed.
    if (m_slots->currentRow() >= 0)
        m_slots->removeRow(m_slots->currentRow());
}

void TJfFaFm::save()
{
    if (!m_names->currentItem()) {
        m_ctx.prompt.message(this, u"请先添加或选择计费方案!"_s, Prompt::Icon::Warning);
        return;
    }
    // The name is read before saving, so the message and the reselection use the scheme the user
    // was on.
    const QString name = m_names->currentItem()->text();
    // shown runs inside guard, so a bad amount in the boxes shows as a Refusal and nothing is
    // saved.
    if (guard(m_ctx.prompt, this, [&] { BillingSchemes::save(m_ctx.db, shown()); })) {
        m_ctx.prompt.message(this, u"计费方案 %1 已保存"_s.arg(name));
        // Reloading selects the saved scheme again and shows it as stored.
        reloadNames(name);
    }
}

void TJfFaFm::tryOut()
{
    guard(m_ctx.prompt, this, [&] {
        // The trial takes the rules from the boxes, and check may refuse them before any price is
        // worked out.
        const TimePricing::Scheme s = shown();
        BillingSchemes::check(s);
        const TimePricing::Charge c = TimePricing::price(s, m_tryFrom->dateTime(), m_tryTo->dateTime());
        // For a scheme that is not timed, a fixed text replaces the charge breakdown.
        m_tryResult->setText(s.timed() ? c.breakdown() : u"按次计费:只收包厢类型的门票,不按时间收费"_s);
    });
}
