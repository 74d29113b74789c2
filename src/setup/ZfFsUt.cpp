/*
 * Sets up payment methods: a list screen declared as a ListSpec with move-up and move-down
 * actions, and an edit dialog built in code. The dialog binds the name and the enabled box through
 * a RecordForm, and binds the kind only when adding, so an existing method's kind is shown but
 * never written. save passes the form's values to the MethodTable rules to change or add the row.
 */
#include "ZfFsUt.h"

#include "db/Refusal.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/RecordForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

TZfFsFm::TZfFsFm(const ScreenContext &ctx, QWidget *parent) : ListScreen(ctx, declaration(), parent) {}

ListSpec TZfFsFm::declaration()
{
    const QString &table = Payments::MethodTable::Table;
    // mover(by) builds the action for one direction. Each press moves the row by that many places
    // through MethodTable::move inside guard and returns whether the move succeeded.
    const auto mover = [](int by) {
        return [by](const ScreenContext &ctx, QWidget *screen, qint64 row) {
            return guard(ctx.prompt, screen, [&] { Payments::MethodTable(ctx.db).move(row, by); });
        };
    };
    return {
        .objectName = u"TZfFsFm"_s,
        .caption = u"支付方式设置"_s,
        .table = table,
        .columns = GridColumns(table)
                       .rowNumber()
                       .add(u"排序"_s, 50)
                       .add(u"名称"_s, 120)
                       .add(u"类别"_s, 80)
                       .add(u"启用"_s, 50),
        .searchFields = {u"名称"_s, u"类别"_s},
        .base = Payments::MethodTable::listQuery(),
        .nameField = u"名称"_s,
        .editor = &TZfFsEditFm::edit,
        .deleteRule = [](const ScreenContext &ctx, qint64 row) { Payments::MethodTable(ctx.db).remove(row); },
        .extras = {{u"actMoveUp"_s, u"上移"_s, mover(-1)}, {u"actMoveDown"_s, u"下移"_s, mover(1)}},
        .maximized = false,
    };
}

TZfFsEditFm::TZfFsEditFm(const ScreenContext &ctx, std::optional<qint64> rowNumber, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_rules(ctx.db), m_row(rowNumber)
{
    setObjectName(u"TZfFsEditFm"_s);
    setWindowTitle(rowNumber ? u"修改支付方式"_s : u"添加支付方式"_s);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(u"EditName"_s);
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(u"KindBox"_s);
    m_kindBox->addItems({u"外部"_s, u"券"_s, u"现金"_s, u"会员卡"_s, u"挂账"_s});
    // The kind can be chosen only for a new method; when editing, the box is disabled.
    m_kindBox->setEnabled(!rowNumber);
    m_enabledBox = new QCheckBox(u"启用"_s, this);
    m_enabledBox->setObjectName(u"CheckEnabled"_s);
    auto *save = new QPushButton(u"保存"_s, this);
    save->setObjectName(u"ButtonSave"_s);
    auto *exit = new QPushButton(u"退出"_s, this);
    exit->setObjectName(u"ButtonExit"_s);
    exit->setAutoDefault(false);
    auto *form = new QFormLayout(this);
    form->addRow(u"名称:"_s, m_nameEdit);
    form->addRow(u"类别:"_s, m_kindBox);
    form->addRow(QString(), m_enabledBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    form->addRow(buttons);

    m_form = new RecordForm(Payments::MethodTable::Table, this);
    m_form->bind(u"名称"_s, m_nameEdit, u"名称"_s).bind(u"启用"_s, m_enabledBox, u"启用"_s);
    // Binding 类别 only when adding keeps it out of the values passed to change.
    if (!rowNumber)
        m_form->bind(u"类别"_s, m_kindBox, u"类别"_s);
    if (m_row) {
        guard(m_ctx.prompt, this, [this] {
            if (!m_form->load(m_ctx.db, *m_row))
                throw Refusal(u"该支付方式已被删除!"_s);
            // When editing, the kind box is not bound, so the stored kind is read on its own to
            // show it.
            m_kindBox->setCurrentText(
                m_ctx.db.scalar(Statement(u"select 类别 from 支付方式 where id="_s).integer(*m_row))
                    .toString());
        });
    } else {
        // A new method starts enabled.
        m_enabledBox->setChecked(true);
    }
    connect(save, &QPushButton::clicked, this, &TZfFsEditFm::save);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TZfFsEditFm::save()
{
    const bool written = m_form->save(m_ctx.prompt, this, [this](const ColumnValues &values) {
        if (m_row)
            m_rules.change(*m_row, values);
        else
            m_row = m_rules.add(values);
    });
    // After a refusal the dialog stays open, so the entry can be corrected.
    if (written)
        accept();
}

bool TZfFsEditFm::edit(const ScreenContext &ctx, QWidget *parent, std::optional<qint64> rowNumber)
{
    TZfFsEditFm dialog(ctx, rowNumber, parent);
    return dialog.exec() == QDialog::Accepted;
}
