/*
 * Shows the shop record read from the database in the boxes and writes them back on 保存, then says
 * a restart is needed and closes. A refusal raised while saving names a column, which focusBox
 * turns into the box to focus and select.
 */
#include "SysInfoUt.h"
#include "ui_SysInfoUt.h"

#include "db/Refusal.h"
#include "session/ShopInfo.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"

using namespace Qt::StringLiterals;

TSysInfoFm::TSysInfoFm(const ScreenContext &ctx, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TSysInfoFm>()), m_ctx(ctx)
{
    m_ui->setupUi(this);
    // Closed through its buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &TSysInfoFm::save);
    connect(m_ui->backButton, &QPushButton::clicked, this, &TSysInfoFm::reject);
    guard(m_ctx.prompt, this, [this] {
        const ShopInfo shop = ShopInfo::read(m_ctx.db);
        m_ui->nameEdit->setText(shop.name);
        m_ui->telEdit->setText(shop.tel);
        m_ui->addressEdit->setText(shop.address);
        m_ui->wipeEdit->setText(shop.wipeLimit.toString());
        m_ui->approveCancelCheck->setChecked(shop.approveCancel);
        m_ui->approveDeleteSpin->setValue(shop.approveDeleteAfterMinutes);
    });
}

TSysInfoFm::~TSysInfoFm() = default;

void TSysInfoFm::save()
{
    // Name, telephone and address are taken as typed; the other fields are filled in by the save
    // step, whose refusals guard can catch.
    ShopInfo shop{m_ui->nameEdit->text(), m_ui->telEdit->text(), m_ui->addressEdit->text()};
    const auto focusBox = [this](const QString &column) {
        // Maps the column a refusal names to its box; any column not listed falls back to the
        // address box.
        QLineEdit *box = column == u"name"_s       ? m_ui->nameEdit
                         : column == u"tel"_s      ? m_ui->telEdit
                         : column == u"抹零限额"_s ? m_ui->wipeEdit
                                                   : m_ui->addressEdit;
        box->setFocus();
        box->selectAll();
    };
    const auto save = [&] {
        // The text is trimmed before parsing, and text that does not parse throws with the column
        // 抹零限额, which focuses the wipe box.
        const std::optional<Money> limit = Money::parse(m_ui->wipeEdit->text().trimmed());
        if (!limit)
            throw Refusal(u"抹零限额必须是不小于0的金额!"_s, u"抹零限额"_s);
        shop.wipeLimit = *limit;
        shop.approveCancel = m_ui->approveCancelCheck->isChecked();
        shop.approveDeleteAfterMinutes = m_ui->approveDeleteSpin->value();
        shop.save(m_ctx.db);
    };
    // On a refusal or failure the dialog stays open with everything the user typed.
    if (!guard(m_ctx.prompt, this, save, focusBox))
        return;
    m_ctx.prompt.message(this, u"重启软件后生效！"_s);
    accept();
}
