/*
 * Runs the database settings dialog. Each program-made show resets the kind buttons to the
 * start-up place and refills the boxes from stored settings. Choosing local enables saving at
 * once. Choosing server enables the login boxes but keeps saving off until a test connection
 * opens. Saving writes the place and login through DataSettings, and every way of closing releases
 * the test connection.
 */
#include "SetDataUt.h"

#include "ui_SetDataUt.h"
#include "widgets/Prompt.h"

#include <QGuiApplication>
#include <QShowEvent>

using namespace Qt::StringLiterals;

namespace {

QString restartMessage()
{
    return u"软件重启后生效!"_s;
}

} // namespace

TSetDataFm::TSetDataFm(IniFile &ini, std::optional<DatabasePlace> place, Prompt &prompt, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TSetDataFm>()), m_prompt(prompt),
      m_place(place), m_settings(ini)
{
    m_ui->setupUi(this);
    // Kept for whoever looks into the settings; the screen stores the tested string, not this one.
    m_ui->csEdit->hide();
    // toggled, not clicked: choosing a button from code must act as the operator's click does.
    connect(m_ui->localRadio, &QRadioButton::toggled, this, &TSetDataFm::localToggled);
    connect(m_ui->serverRadio, &QRadioButton::toggled, this, &TSetDataFm::serverToggled);
    connect(m_ui->testButton, &QPushButton::clicked, this, &TSetDataFm::testConnection);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &TSetDataFm::save);
    connect(m_ui->exitButton, &QPushButton::clicked, this, &TSetDataFm::reject);
}

TSetDataFm::~TSetDataFm() = default;

void TSetDataFm::showEvent(QShowEvent *event)
{
    // Only a show made by the program, such as exec or show, resets the screen. A spontaneous one,
    // such as coming back from minimised, keeps what the operator typed.
    if (!event->spontaneous()) {
        selectStartupKind();
        loadBoxes();
    }
    QDialog::showEvent(event);
}

void TSetDataFm::selectStartupKind()
{
    // Clearing both buttons needs the group's exclusiveness off for a moment.
    m_ui->localRadio->setAutoExclusive(false);
    m_ui->serverRadio->setAutoExclusive(false);
    m_ui->localRadio->setChecked(false);
    m_ui->serverRadio->setChecked(false);
    m_ui->localRadio->setAutoExclusive(true);
    m_ui->serverRadio->setAutoExclusive(true);
    // With both buttons cleared there is nothing to save. Checking a button below fires toggled,
    // and its handler enables what that kind allows. When no start-up place was read, saving waits
    // until the operator picks a button.
    m_ui->serverGroup->setEnabled(false);
    m_ui->saveButton->setEnabled(false);

    if (m_place == DatabasePlace::LocalFile)
        m_ui->localRadio->setChecked(true);
    else if (m_place == DatabasePlace::Server)
        m_ui->serverRadio->setChecked(true);
}

void TSetDataFm::loadBoxes()
{
    const StoredDataSettings stored = m_settings.load();
    // Index 1 means SQL Server and any other kind shows as index 0, PostgreSQL, the same mapping
    // serverKind() reads back.
    m_ui->serverKindCombo->setCurrentIndex(stored.serverKind == ServerKind::SqlServer ? 1 : 0);
    m_ui->serverEdit->setText(stored.login.server);
    m_ui->databaseEdit->setText(stored.login.database);
    m_ui->userEdit->setText(stored.login.user);
    m_ui->passwordEdit->setText(stored.login.password);
    m_ui->csEdit->setPlainText(stored.connectionString);
}

void TSetDataFm::localToggled(bool checked)
{
    if (!checked)
        return;
    m_ui->serverGroup->setEnabled(false);
    m_ui->saveButton->setEnabled(true);
}

void TSetDataFm::serverToggled(bool checked)
{
    if (!checked)
        return;
    m_ui->serverGroup->setEnabled(true);
    // A server choice can be saved only after testConnection succeeds.
    m_ui->saveButton->setEnabled(false);
}

ServerLogin TSetDataFm::login() const
{
    return {m_ui->serverEdit->text(), m_ui->databaseEdit->text(), m_ui->userEdit->text(),
            m_ui->passwordEdit->text()};
}

ServerKind TSetDataFm::serverKind() const
{
    return m_ui->serverKindCombo->currentIndex() == 1 ? ServerKind::SqlServer : ServerKind::PostgreSql;
}

void TSetDataFm::testConnection()
{
    const ServerLogin typed = login();
    // The typed login is stored as the test string before the open, so openTestConnection tries
    // exactly what is in the boxes.
    m_settings.setTestConnectionString(DataSettings::compose(serverKind(), typed));
    // The counter screen is in view of guests: the password is never shown.
    m_prompt.message(this, DataSettings::shownConnectionString(serverKind(), typed));

    // The wait cursor covers the blocking open and is restored before any message appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = m_settings.openTestConnection();
    QGuiApplication::restoreOverrideCursor();
    if (opened) {
        m_prompt.message(this, u"连接成功!"_s);
        m_ui->saveButton->setEnabled(true);
    } else {
        m_prompt.message(this, u"连接失败"_s, Prompt::Icon::Warning);
    }
}

void TSetDataFm::save()
{
    const DatabasePlace place =
        m_ui->serverRadio->isChecked() ? DatabasePlace::Server : DatabasePlace::LocalFile;
    // On a failed write the dialog stays open with the operator's choices, so they can try again.
    if (!m_settings.save(place, login(), serverKind())) {
        m_prompt.message(this, u"system.ini无法写入,设置没有保存."_s, Prompt::Icon::Error);
        return;
    }
    m_prompt.message(this, restartMessage());
    accept();
}

void TSetDataFm::reject()
{
    // Leaving without saving gives the same restart message that save gives.
    m_prompt.message(this, restartMessage());
    QDialog::reject();
}

void TSetDataFm::done(int result)
{
    // accept and reject both end here, so the test connection is closed however the dialog closes.
    m_settings.closeTestConnection();
    QDialog::done(result);
}
