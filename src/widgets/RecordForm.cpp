/*
 * Binds the widgets of a form to the columns of one table. bind() checks each widget against the
 * schema kind of its column, records a Binding and connects the widget's change signals to
 * boxChanged(). Values come in through load(), setValues() and clear(), which fill each binding
 * through show(). While they do, m_filling is raised, so the program's own filling does not count
 * as an edit. Values go out through values(), which reads each binding with read() and throws
 * Refusal on text that does not parse for its kind. checkedValues() and save() turn such a Refusal
 * into a warning and move the focus to the refused box.
 */
#include "RecordForm.h"

#include "widgets/Guard.h"

#include "db/DateTimeText.h"
#include "db/Refusal.h"
#include "widgets/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// These are the four text-holding widget types. boxText(), setBoxText() and watch() handle the
// same four.
bool isTextBox(const QWidget *box)
{
    return qobject_cast<const QLineEdit *>(box) || qobject_cast<const QComboBox *>(box) ||
           qobject_cast<const QPlainTextEdit *>(box) || qobject_cast<const QTextEdit *>(box);
}

QString boxText(const QWidget *box)
{
    // A combo box gives its current text, whether it was picked or typed. Any other widget gives
    // an empty string.
    if (auto *e = qobject_cast<const QLineEdit *>(box))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(box))
        return c->currentText();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box))
        return p->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(box))
        return t->toPlainText();
    return {};
}

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) {
        e->setText(text);
        // Putting the cursor back at 0 makes a long value show from its start instead of its end.
        e->setCursorPosition(0);
    } else if (auto *c = qobject_cast<QComboBox *>(box)) {
        // A fixed list shows nothing for a value it does not offer rather than a wrong entry.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text));
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) {
        p->setPlainText(text);
    } else if (auto *t = qobject_cast<QTextEdit *>(box)) {
        t->setPlainText(text);
    }
}

QString factorText(double value)
{
    // The shortest text that reads back as the same double, so 0.1 shows as "0.1" and 2.0 as "2",
    // never with trailing digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The value as it reads in a text box.
QString valueText(const SqlValue &v)
{
    // Null becomes an empty string. For every kind except Text, read() later leaves an empty box
    // out of the values, so a null shown and saved untouched is not written back as a value.
    switch (v.kind()) {
    case SqlValue::Kind::Null:
        return {};
    case SqlValue::Kind::Text:
        return v.textValue();
    case SqlValue::Kind::Integer:
        return QString::number(v.integerValue());
    case SqlValue::Kind::Real:
        return factorText(v.realValue());
    case SqlValue::Kind::Money:
        return v.moneyValue().toString();
    case SqlValue::Kind::Boolean:
        return v.booleanValue() ? u"是"_s : u"否"_s;
    case SqlValue::Kind::Date:
        return DateTimeText::date(v.dateValue());
    case SqlValue::Kind::DateTime:
        return DateTimeText::dateTime(v.dateTimeValue());
    }
    return {};
}

} // namespace

RecordForm::RecordForm(QString table, QObject *parent) : QObject(parent), m_table(std::move(table)) {}

// Returns *this so that bindings can be chained. The row-number kind never fits, a boolean fits
// only a check box, and the date kinds take a QDateTimeEdit (QDateEdit included) or a text box. An
// unknown column or a null box also fails. A failed binding is only logged and the chain goes on,
// so that column is never filled or read.
RecordForm &RecordForm::bind(const QString &column, QWidget *box, const QString &label)
{
    const ColumnDef *def = Schema::column(m_table, column);
    bool fits = false;
    if (def && box) {
        switch (def->kind) {
        case ColumnKind::RowNumber:
            break;
        case ColumnKind::Boolean:
            fits = qobject_cast<QCheckBox *>(box);
            break;
        case ColumnKind::Date:
        case ColumnKind::DateTime:
            fits = qobject_cast<QDateTimeEdit *>(box) || isTextBox(box);
            break;
        default:
            fits = isTextBox(box);
        }
    }
    if (!fits) {
        qWarning("RecordForm: %s of %s cannot be bound to that box", qUtf8Printable(column),
                 qUtf8Printable(m_table));
        return *this;
    }
    // Storing the schema's kind lets read() check each box without asking Schema again.
    m_bindings.append(Binding{def->name, def->kind, box, label});
    watch(box);
    return *this;
}

void RecordForm::watch(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        connect(e, &QLineEdit::textChanged, this, &RecordForm::boxChanged);
    else if (auto *c = qobject_cast<QComboBox *>(box)) {
        // Both signals are connected: a fixed list reports picking through the index, and an
        // editable one also reports typing through the edit text.
        connect(c, &QComboBox::currentIndexChanged, this, &RecordForm::boxChanged);
        connect(c, &QComboBox::editTextChanged, this, &RecordForm::boxChanged);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(box))
        connect(p, &QPlainTextEdit::textChanged, this, &RecordForm::boxChanged);
    else if (auto *t = qobject_cast<QTextEdit *>(box))
        connect(t, &QTextEdit::textChanged, this, &RecordForm::boxChanged);
    else if (auto *d = qobject_cast<QDateTimeEdit *>(box))
        connect(d, &QDateTimeEdit::dateTimeChanged, this, &RecordForm::boxChanged);
    else if (auto *b = qobject_cast<QCheckBox *>(box))
        connect(b, &QCheckBox::toggled, this, &RecordForm::boxChanged);
}

void RecordForm::boxChanged()
{
    // The widgets' signals fire for the program's own writes too. These connections are direct, so
    // every such call arrives while setValues() still holds m_filling and is ignored.
    if (m_filling)
        return;
    m_edited = true;
    emit edited();
}

bool RecordForm::load(const Database &db, qint64 rowNumber)
{
    // Only the bound columns are read, in binding order.
    QStringList columns;
    for (const Binding &b : m_bindings)
        columns.append(b.column);
    const std::optional<ColumnValues> values = Records::read(db, m_table, rowNumber, columns);
    // No row with that number: the boxes are emptied so they show nothing from a previous row.
    if (!values) {
        clear();
        return false;
    }
    setValues(*values);
    return true;
}

void RecordForm::setValues(const ColumnValues &values)
{
    m_filling = true;
    for (const Binding &b : m_bindings) {
        SqlValue value;
        // The loop does not stop at the first match, so a column listed twice takes its last
        // value. A column not listed keeps the default SqlValue and its box is emptied.
        for (const auto &[column, v] : values) {
            if (column == b.column)
                value = v;
        }
        show(b, value);
    }
    m_filling = false;
    // Filling resets the edited flag, so isEdited() tracks changes since this fill.
    m_edited = false;
}

void RecordForm::clear()
{
    // An empty list gives every binding the default value: text blank, date boxes today, check
    // boxes off.
    setValues({});
}

void RecordForm::show(const Binding &binding, const SqlValue &value)
{
    if (auto *d = qobject_cast<QDateTimeEdit *>(binding.box)) {
        // A Date value sets only the date and keeps the box's time. Anything that is neither a
        // date nor a date-time, null included, shows today at the start of the day.
        if (value.kind() == SqlValue::Kind::DateTime)
            d->setDateTime(value.dateTimeValue());
        else if (value.kind() == SqlValue::Kind::Date)
            d->setDate(value.dateValue());
        else
            d->setDateTime(QDate::currentDate().startOfDay());
    } else if (auto *b = qobject_cast<QCheckBox *>(binding.box)) {
        // Only a true boolean ticks the box. A null or any other kind unticks it.
        b->setChecked(value.kind() == SqlValue::Kind::Boolean && value.booleanValue());
    } else {
        setBoxText(binding.box, valueText(value));
    }
}

std::optional<SqlValue> RecordForm::read(const Binding &b) const
{
    if (auto *d = qobject_cast<const QDateTimeEdit *>(b.box)) {
        // The same widget reads as a date or a date-time by the column's kind. A date or check box
        // always gives a value and is never left out.
        return b.kind == ColumnKind::Date ? SqlValue::date(d->date()) : SqlValue::dateTime(d->dateTime());
    }
    if (auto *c = qobject_cast<const QCheckBox *>(b.box))
        return SqlValue::boolean(c->isChecked());

    const QString text = boxText(b.box);
    // Text columns keep the text as typed, untrimmed and possibly empty, so an emptied text box
    // clears the column. Every other kind is trimmed first.
    if (b.kind == ColumnKind::Text)
        return SqlValue::text(text);
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    bool ok = false;
    switch (b.kind) {
    case ColumnKind::Integer: {
        // "12a" or "1.5" fails toLongLong and is refused. The Refusal names the label for the
        // operator and carries the column, so focus() can find the box.
        const qint64 v = typed.toLongLong(&ok);
        if (!ok)
            throw Refusal(b.label + u"必须是整数!"_s, b.column);
        return SqlValue::integer(v);
    }
    case ColumnKind::Factor: {
        const double v = typed.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw Refusal(b.label + u"必须是数字!"_s, b.column);
        return SqlValue::real(v);
    }
    case ColumnKind::Money: {
        const std::optional<Money> v = Money::parse(typed);
        if (!v)
            throw Refusal(b.label + u"必须是金额!"_s, b.column);
        return SqlValue::money(*v);
    }
    case ColumnKind::Date: {
        // Only this exact pattern is accepted for a date column read from a text box.
        const QDate v = QDate::fromString(typed, u"yyyy-MM-dd"_s);
        if (!v.isValid())
            throw Refusal(b.label + u"必须是日期!"_s, b.column);
        return SqlValue::date(v);
    }
    case ColumnKind::DateTime: {
        const QDateTime v = DateTimeText::parseDateTime(typed);
        if (!v.isValid())
            throw Refusal(b.label + u"必须是日期时间!"_s, b.column);
        return SqlValue::dateTime(v);
    }
    // Text was returned above, and by bind()'s rules Boolean and RowNumber never reach here.
    case ColumnKind::Text:
    case ColumnKind::Boolean:
    case ColumnKind::RowNumber:
        break;
    }
    return SqlValue::text(text);
}

ColumnValues RecordForm::values() const
{
    ColumnValues values;
    // Bindings are read in order, and a box without a value is skipped. A Refusal from any box
    // leaves this loop, so no partial list is ever returned.
    for (const Binding &b : m_bindings) {
        if (const std::optional<SqlValue> v = read(b))
            values.append({b.column, *v});
    }
    return values;
}

std::optional<ColumnValues> RecordForm::checkedValues(Prompt &prompt, QWidget *screen) const
{
    try {
        return values();
    } catch (const Refusal &r) {
        prompt.message(screen, r.text(), Prompt::Icon::Warning);
        focus(r.field());
    }
    return std::nullopt;
}

bool RecordForm::save(Prompt &prompt, QWidget *screen, const std::function<void(const ColumnValues &)> &write) const
{
    // A box that does not parse is reported and false is returned before write runs.
    const std::optional<ColumnValues> values = checkedValues(prompt, screen);
    if (!values)
        return false;
    // Failures inside write go through guard(). Its second handler moves the focus to the field a
    // refusal names, and the result is guard()'s.
    return guard(prompt, screen, [&] { write(*values); }, [this](const QString &field) { focus(field); });
}

void RecordForm::focus(const QString &column) const
{
    // Only the first binding of the column is focused. A column that is not bound does nothing.
    for (const Binding &b : m_bindings) {
        if (b.column != column)
            continue;
        b.box->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(b.box))
            e->selectAll();
        else if (auto *c = qobject_cast<QComboBox *>(b.box); c && c->lineEdit())
            c->lineEdit()->selectAll();
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(b.box))
            s->selectAll();
        return;
    }
}
