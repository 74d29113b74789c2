/*
 * Runs the hand-tag board. The constructor builds one action per registry place (menu, tool bar or
 * pop-up), the room-type tabs, the line grid and the status bar. The first showing starts the
 * clock and the card reader and applies the permissions. Clicking a tag fills the details panel,
 * and occupied tags also fill the grid. Every action goes through use(): a permission check, then
 * a fresh amount for tool-bar places, then the place's check, then either a command or a screen,
 * after whose closing entry.after decides what is read again. Closing emits closed, and m_leaving
 * skips the confirmation.
 */
#include "MainUt.h"

#include "app/Board.h"
#include "app/ScreenRegistry.h"
#include "session/Approval.h"
#include "widgets/ApprovalDialog.h"
#include "card/CardReader.h"
#include "ui_MainUt.h"
#include "widgets/Guard.h"
#include "widgets/Icons.h"
#include "widgets/Prompt.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Each list item carries its TagState as an int under this role, so selectedState() reads the
// icon's state without a query.
constexpr int StateRole = Qt::UserRole + 1;
// The clock shows minutes only, so a 60000 ms timer keeps it current.
constexpr int ClockInterval = 60000;

QString clockText()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm"_s);
}

} // namespace

// m_context bundles the connection, a session view, the prompt and the reader, and is handed to
// every screen's open function. The tabs and counts are read inside a guard, so a failed read is
// reported but the window is still built.
TMainFm::TMainFm(RunState &run, Prompt &prompt, CardReader &reader, QWidget *parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TMainFm>()), m_run(run), m_prompt(prompt), m_reader(reader),
      m_context{run.db, SessionView(run), prompt, reader}
{
    m_ui->setupUi(this);
    setWindowIcon(Icons::application());
    m_ui->SplitterMain->setStretchFactor(0, 3);
    m_ui->SplitterMain->setStretchFactor(1, 1);

    // The pop-up menu must exist before buildEntries(), which adds the Popup places to it.
    m_popup = new QMenu(this);
    buildEntries();

    connect(m_ui->PageControl1, &QTabBar::currentChanged, this, &TMainFm::tabChanged);
    connect(m_ui->ListView1, &QListWidget::itemClicked, this, &TMainFm::boardClicked);
    connect(m_ui->ListView1, &QListWidget::itemDoubleClicked, this, &TMainFm::boardDoubleClicked);
    connect(m_ui->ListView1, &QWidget::customContextMenuRequested, this, &TMainFm::showPopup);
    connect(m_ui->EditFind, &QLineEdit::returnPressed, this, &TMainFm::quickFind);
    // F3 also selects the text already in the find box, so typing replaces it.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        m_ui->EditFind->setFocus();
        m_ui->EditFind->selectAll();
    });

    // Created here but started only in firstShow().
    m_clock = new QTimer(this);
    m_clock->setInterval(ClockInterval);
    connect(m_clock, &QTimer::timeout, this, &TMainFm::tick);

    setUpLineGrid();
    buildStatusBar();
    guard(m_prompt, this, [this] {
        buildTabs();
        RefreshBoard(); // the counts; nothing is selected yet
    });
}

TMainFm::~TMainFm() = default;

// One action per place of every registry entry; an entry whose screen is not built yet keeps
// its places, disabled.
void TMainFm::buildEntries()
{
    QHash<QString, QMenu *> menus;
    for (const BoardMenu &m : ScreenRegistry::menus()) {
        QMenu *menu = m_ui->MainMenu1->addMenu(m.title);
        menu->setObjectName(m.objectName);
        menus.insert(m.objectName, menu);
    }
    for (const ScreenEntry &entry : ScreenRegistry::entries()) {
        for (const BoardPlace &place : entry.places) {
            auto *action = new QAction(place.text, this);
            action->setObjectName(place.objectName);
            if (place.icon)
                action->setIcon(Icons::toolbar(*place.icon));
            action->setVisible(!place.hidden);
            // This is availability only; the permission gates are applied in applyPermissions() at
            // the first showing.
            action->setEnabled(entry.available());
            switch (place.where) {
            case BoardPlace::Where::Menu:
                menus.value(place.menu)->addAction(action);
                break;
            case BoardPlace::Where::ToolBar:
                m_ui->ToolBar1->addAction(action);
                break;
            case BoardPlace::Where::Popup:
                m_popup->addAction(action);
                break;
            }
            // The lambda and m_placed keep the addresses of entry and place, so the registry's
            // entries must outlive this window.
            connect(action, &QAction::triggered, this, [this, &entry, &place] { use(entry, place); });
            m_placed.append({action, &entry, &place});
        }
    }
}

void TMainFm::buildTabs()
{
    const QStringList roomTypes = Board::roomTypes(m_run.db); // a failed read keeps the tabs
    // Blocking the signals stops each removal and addition from firing tabChanged and re-reading
    // tags for an intermediate index.
    const QSignalBlocker block(m_ui->PageControl1);
    while (m_ui->PageControl1->count() > 0)
        m_ui->PageControl1->removeTab(0);
    for (const QString &name : roomTypes)
        m_ui->PageControl1->addTab(name);
    // A hidden tab bar does not tell its layout that it grew.
    m_ui->PageControl1->updateGeometry();
}

void TMainFm::buildStatusBar()
{
    // The three panels take the company, web and telephone texts in firstShow(), in that order.
    const int widths[] = {300, 200, 50};
    for (int w : widths) {
        auto *panel = new QLabel(this);
        panel->setMinimumWidth(w);
        panel->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(panel);
        m_statusPanels.append(panel);
    }
}

void TMainFm::setUpLineGrid()
{
    DataGrid *grid = m_ui->DBGrid1;
    grid->setDatabase(m_run.db);
    grid->setColumns(GridColumns(u"手牌消费"_s)
                         .rowNumber()
                         .add(u"单据号"_s, 150)
                         .add(u"项目名"_s, 100)
                         .add(u"单价"_s, 30)
                         .add(u"打折率"_s, 45)
                         .add(u"数量"_s, 30)
                         .add(u"合计"_s, 40)
                         .add(u"消费时间"_s, 140)
                         .add(u"服务生"_s, 60)
                         .add(u"营业员"_s, 70));
    guard(m_prompt, grid);
}

void TMainFm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent fires on every showing; m_shown limits firstShow() to the first one.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

void TMainFm::firstShow()
{
    // Ticking once before starting shows the time at once instead of a minute later.
    tick();
    m_clock->start();
    setWindowTitle(m_run.settings.softname);
    if (m_run.startCardReader)
        m_reader.initReader(this);
    m_statusPanels[0]->setText(m_run.settings.company);
    m_statusPanels[1]->setText(m_run.settings.web);
    m_statusPanels[2]->setText(m_run.settings.tel);
    applyPermissions();
    m_ui->EditFind->clear();
    clearDetails();
    guard(m_prompt, this, [this] {
        PageControl1Change();
        showAllLines();
    });
}

// The flags are applied once, when the window is shown; they do not change during the run.
void TMainFm::applyPermissions()
{
    // A menu without a gate stays enabled. Each action needs both its entry's availability and its
    // own gate.
    for (const BoardMenu &m : ScreenRegistry::menus()) {
        if (auto *menu = m_ui->MainMenu1->findChild<QMenu *>(m.objectName))
            menu->menuAction()->setEnabled(!m.gate || m_run.has(*m.gate));
    }
    for (const Placed &p : std::as_const(m_placed))
        p.action->setEnabled(p.entry->available() && (!p.entry->gate || m_run.has(*p.entry->gate)));
}

void TMainFm::clearDetails()
{
    // Resetting m_labelState and m_amount as well means a later check sees no state and a zero
    // amount, not a stale tag's.
    for (QLabel *l : {m_ui->lblTagNumber, m_ui->lblState, m_ui->lblStandard, m_ui->lblArrival, m_ui->lblElapsed,
                      m_ui->lblDeposit, m_ui->lblAmount})
        l->clear();
    m_labelState.reset();
    m_amount = Money();
}

void TMainFm::tick()
{
    m_ui->lblClock->setText(clockText());
}

QString TMainFm::activeRoomType() const
{
    // With no tabs the index is -1 and the room type is empty.
    const int i = m_ui->PageControl1->currentIndex();
    return i < 0 ? QString() : m_ui->PageControl1->tabText(i);
}

QString TMainFm::selectedTag() const
{
    const QList<QListWidgetItem *> selected = m_ui->ListView1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

std::optional<TagState> TMainFm::selectedState() const
{
    const QList<QListWidgetItem *> selected = m_ui->ListView1->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    // Every item gets its role through setItemState(), so the stored int always maps back to a
    // TagState.
    return TagState(selected.first()->data(StateRole).toInt());
}

BoardSelection TMainFm::selection() const
{
    // m_amount is the amount last read, not a fresh one; use() re-reads it first for tool-bar
    // places.
    return BoardSelection{selectedTag(), activeRoomType(), selectedState(), m_amount};
}

void TMainFm::setItemState(QListWidgetItem *item, TagState state)
{
    item->setIcon(Icons::tagState(state));
    item->setData(StateRole, int(state));
}

void TMainFm::setAmount(Money amount)
{
    m_amount = amount;
    m_ui->lblAmount->setText(amount.toString());
}

void TMainFm::PageControl1Change()
{
    const int tab = m_ui->PageControl1->currentIndex();
    const QString roomType = activeRoomType();
    // Read first: a read that fails leaves the board as it was.
    const QList<Board::Tag> tags = tab < 0 ? QList<Board::Tag>() : Board::tagsOf(m_run.db, roomType);
    m_ui->lblRoomType->setText(roomType);
    m_ui->ListView1->clear();
    for (const Board::Tag &tag : tags) {
        auto *item = new QListWidgetItem(tag.number, m_ui->ListView1);
        setItemState(item, tag.state);
    }
    // m_boardTab records the tab the list really shows; tabChanged() falls back to it when a read
    // fails.
    m_boardTab = tab;
}

// A tab whose tags cannot be read is not shown: the tab bar goes back to the tab the board
// still shows, and the operator is told why.
void TMainFm::tabChanged(int)
{
    // guard returns false when the body threw. The blocker keeps the rollback from re-entering
    // tabChanged.
    if (!guard(m_prompt, this, [this] { PageControl1Change(); })) {
        const QSignalBlocker block(m_ui->PageControl1);
        m_ui->PageControl1->setCurrentIndex(m_boardTab);
    }
}

void TMainFm::RefreshBoard()
{
    const Board::Counts n = Board::counts(m_run.db);
    m_ui->lblTotal->setText(QString::number(n.total));
    m_ui->lblOccupied->setText(QString::number(n.occupied));
    m_ui->lblFree->setText(QString::number(n.free));
    m_ui->lblReserved->setText(QString::number(n.reserved));
    m_ui->lblDisabled->setText(QString::number(n.disabled));

    // Only the selected tag's icon and state label are updated from the stored word. A word
    // tagStateFrom does not know leaves both as they were.
    const QList<QListWidgetItem *> selected = m_ui->ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const std::optional<QString> word = Board::storedState(m_run.db, selected.first()->text());
    if (!word)
        return;
    if (const std::optional<TagState> state = tagStateFrom(*word)) {
        setItemState(selected.first(), *state);
        m_labelState = state;
        m_ui->lblState->setText(tagStateText(*state));
    }
}

void TMainFm::showLines(const Statement &query)
{
    m_ui->DBGrid1->setQuery(query);
}

void TMainFm::showAllLines()
{
    showLines(Board::allLinesQuery());
}

void TMainFm::LoadTagLines()
{
    // The state comes from the item's icon, not from a new read. Only occupied tags have lines to
    // show.
    if (selectedState() == TagState::Occupied)
        showLines(Board::tagLinesQuery(selectedTag()));
    else
        m_ui->DBGrid1->setColumns(m_ui->DBGrid1->columns()); // empties the grid
}

void TMainFm::boardClicked()
{
    const QString tag = selectedTag();
    if (tag.isEmpty())
        return;
    // A panel that cannot be read keeps what it showed, and the operator is told.
    std::optional<Board::Details> d;
    if (!guard(m_prompt, this, [&] { d = Board::details(m_run.db, tag, QDateTime::currentDateTime()); }))
        return;
    // The number is shown even when the tag no longer exists; the other labels then keep their
    // previous values.
    m_ui->lblTagNumber->setText(tag);
    if (!d)
        return;
    // Lines load in their own guard, so a failed grid read still lets the panel fill.
    guard(m_prompt, this, [this] { LoadTagLines(); });
    // m_labelState is what boardDoubleClicked() and RefreshBoard() work from.
    m_labelState = d->state;
    m_ui->lblState->setText(tagStateText(d->state));
    m_ui->lblStandard->setText(d->standard);
    m_ui->lblArrival->setText(d->arrival);
    m_ui->lblElapsed->setText(d->elapsed);
    m_ui->lblDeposit->setText(d->deposit.toString());
    setAmount(d->amount);
}

void TMainFm::boardDoubleClicked()
{
    guard(m_prompt, this, [this] {
        // RefreshBoard() updates m_labelState from the stored state, so the screen chosen below
        // follows the database, not the icon. For example, an occupied tag plus the AddConsumption
        // permission opens TAddConsumeFm.
        RefreshBoard();
        const QString tag = selectedTag();
        m_ui->lblTagNumber->setText(tag);
        if (tag.isEmpty())
            return;
        LoadTagLines();
        // Repaints the icon RefreshBoard() may have changed.
        m_ui->ListView1->viewport()->update();
        if (m_labelState == TagState::Occupied && m_run.has(Permission::AddConsumption))
            openScreen(u"TAddConsumeFm"_s);
        if (m_labelState == TagState::Free && m_run.has(Permission::OpenBill))
            openScreen(u"TOpenDanFm"_s);
    });
}

bool TMainFm::selectTag(const QString &number)
{
    // Only the current tab's items are searched, with an exact match. The first match is selected,
    // scrolled into view and loaded through boardClicked(); false means no item has that text.
    for (int i = 0; i < m_ui->ListView1->count(); ++i) {
        QListWidgetItem *item = m_ui->ListView1->item(i);
        if (item->text() == number) {
            m_ui->ListView1->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            m_ui->ListView1->scrollToItem(item);
            boardClicked();
            return true;
        }
    }
    return false;
}

void TMainFm::quickFind()
{
    QStringList numbers;
    for (int i = 0; i < m_ui->ListView1->count(); ++i)
        numbers << m_ui->ListView1->item(i)->text();
    // findTag compares exactly and with case, which is why the warning mentions letter case.
    const int found = Board::findTag(numbers, m_ui->EditFind->text());
    if (found < 0) {
        m_prompt.message(this, u"没有找到！注意字符大小写！"_s, Prompt::Icon::Warning);
        return;
    }
    // numbers mirrors the list's order, so the found index names the same item.
    selectTag(numbers.at(found));
}

void TMainFm::showPopup(const QPoint &pos)
{
    const QString tag = selectedTag();
    if (!tag.isEmpty()) {
        // The pop-up reloads the lines and amount before the items are decided, so popupCheckout's
        // zero-amount check sees the current bill.
        guard(m_prompt, this, [&] {
            LoadTagLines();
            m_ui->lblTagNumber->setText(tag);
            setAmount(Board::amount(m_run.db, tag));
        });
    }
    const Board::PopupItems items = Board::popupItems(selectedState(), m_run.permissions);
    for (const Placed &p : std::as_const(m_placed)) {
        if (p.place->where != BoardPlace::Where::Popup)
            continue;
        // enabledBy is a pointer to a PopupItems member; a place without one stays disabled. For
        // example, a Free icon enables a place only when popupItems set that member and the entry
        // is available and its gate is held.
        const bool byState = p.place->enabledBy && items.*(p.place->enabledBy);
        p.action->setEnabled(byState && p.entry->available() && (!p.entry->gate || m_run.has(*p.entry->gate)));
    }
    // With a null position the actions are updated but no menu appears.
    if (!pos.isNull())
        m_popup->popup(m_ui->ListView1->viewport()->mapToGlobal(pos));
}

void TMainFm::use(const ScreenEntry &entry, const BoardPlace &place)
{
    // Greying is not enough: the items of a greyed menu stay enabled, and assistive tools trigger
    // them without opening the menu.
    if (const std::optional<Permission> missing =
            ScreenRegistry::missingPermission(entry, place, m_run.permissions)) {
        m_prompt.message(this, noPermissionMessage(*missing), Prompt::Icon::Warning);
        return;
    }
    // Lines may have been added since the tag was clicked: the tool bar reads the amount as it
    // stands now (the pop-up menu read it when it opened).
    if (const QString tag = selectedTag(); !tag.isEmpty() && place.where == BoardPlace::Where::ToolBar)
        guard(m_prompt, this, [&] { setAmount(Board::amount(m_run.db, tag)); });
    // The selection is taken after the amount refresh, so the check sees the new amount.
    const BoardSelection s = selection();
    // A Message outcome warns and stops, Nothing stops silently, and Screen goes on. A place
    // without a check always goes on.
    if (place.check) {
        const Board::ToolOutcome o = place.check(s);
        if (o.kind == Board::ToolOutcome::Kind::Message)
            m_prompt.message(this, o.message, Prompt::Icon::Warning);
        if (o.kind != Board::ToolOutcome::Kind::Screen)
            return;
    }
    // A command takes precedence over the entry's screen.
    if (entry.command != BoardCommand::None)
        runCommand(entry.command);
    else if (entry.open)
        openScreen(entry, s);
}

void TMainFm::openScreen(const QString &screen)
{
    // An unknown screen name, or an entry without an open function, does nothing.
    if (const ScreenEntry *entry = ScreenRegistry::find(screen); entry && entry->open)
        openScreen(*entry, selection());
}

void TMainFm::openScreen(const ScreenEntry &entry, const BoardSelection &s)
{
    // The signal goes out before the screen opens, even when opening then fails.
    emit screenRequested(entry.screen, s.tag);
    // A screen that cannot read what it needs to open does not open.
    bool accepted = false;
    if (!guard(m_prompt, this, [&] { accepted = entry.open(m_context, s, this) == QDialog::Accepted; }))
        return;
    guard(m_prompt, this, [&] {
        switch (entry.after) {
        case AfterClose::Nothing:
            break;
        case AfterClose::TagsIfAccepted:
            if (accepted) {
                // The tags are read again and none is selected: the details and the lines of
                // the tag that was (settled, say) would no longer be true.
                PageControl1Change();
                clearDetails();
                LoadTagLines();
                RefreshBoard();
            }
            break;
        case AfterClose::Venue: {
            // Room types may have been added, renamed or deleted: the tabs are built again and
            // the one that was active stays so while it exists.
            const QString active = activeRoomType();
            buildTabs();
            // Room type names are compared as text; if two tabs share the name, the later one ends
            // up current.
            for (int i = 0; i < m_ui->PageControl1->count(); ++i) {
                if (m_ui->PageControl1->tabText(i) == active) {
                    const QSignalBlocker block(m_ui->PageControl1);
                    m_ui->PageControl1->setCurrentIndex(i);
                }
            }
            // The current index was set with signals blocked, so the tags are read explicitly
            // here.
            PageControl1Change();
            RefreshBoard();
            break;
        }
        case AfterClose::NextOperatorIfAccepted:
            if (accepted)
                shiftChange();
            break;
        case AfterClose::EndIfAccepted:
            if (accepted) {
                // The database the run worked on was replaced: nothing more is written to it,
                // not even this run's exit time.
                m_leaving = true;
                close();
            }
            break;
        // The tags are re-read whatever the answer; the old tag is selected again only when the
        // screen was accepted.
        case AfterClose::TagsAndSelect:
            PageControl1Change();
            if (accepted) {
                selectTag(s.tag);
                RefreshBoard();
            }
            break;
        }
    });
}

void TMainFm::runCommand(BoardCommand command)
{
    switch (command) {
    case BoardCommand::None:
        break;
    case BoardCommand::Reminder:
        m_prompt.message(this, u"为了您的数据安全 请注意备份您的数据！"_s);
        break;
    case BoardCommand::Exit:
        exitSystem();
        break;
    case BoardCommand::Help:
        openHelp();
        break;
    case BoardCommand::CancelBill:
        cancelBill();
        break;
    }
}

void TMainFm::cancelBill()
{
    // The permission is checked here as well, since runCommand reaches this without a place.
    if (!m_run.has(Permission::CancelBill)) {
        m_prompt.message(this, noPermissionMessage(Permission::CancelBill), Prompt::Icon::Warning);
        return;
    }
    const QString tag = selectedTag();
    if (tag.isEmpty())
        return;
    bool needed = false;
    // Whether approval is needed is read from the database; a failed read cancels nothing.
    if (!guard(m_prompt, this, [&] { needed = Approval::neededToCancel(m_run.db); }))
        return;
    QString approver;
    if (needed) {
        // Returns the approving operator's name, or nothing when approval is refused or abandoned.
        const std::optional<QString> approved = askApproval(m_context, this, u"撤单"_s);
        if (!approved)
            return;
        approver = *approved;
    }
    // The cancel, the count refresh and the panel reload share one guard. done is false if any
    // step throws, so a refresh failing after the cancel committed also suppresses the
    // confirmation.
    const bool done = guard(m_prompt, this, [&] {
        Board::cancelBill(m_run.db, tag, m_run.CurrentOperator, QDateTime::currentDateTime(), approver);
        RefreshBoard();
        boardClicked(); // the freed tag's details and lines as they now are
    });
    if (done)
        m_prompt.message(this, Board::cancelledMessage());
}

void TMainFm::shiftChange()
{
    // The next operator meets a fresh login window (the program's start answers the signal); no
    // exit time is written.
    m_leaving = true;
    // The signal goes out before close(), so its receiver hears it before closed.
    emit nextOperatorRequested();
    close();
}

void TMainFm::exitSystem()
{
    if (!m_prompt.confirm(this, u"您是否要退出本系统?"_s))
        return;
    // A failed exit-time write is reported, but the exit still goes ahead.
    guard(m_prompt, this, [this] { Login::recordExit(m_run.db, m_run.loginRecord, QDateTime::currentDateTime()); });
    m_prompt.message(this, u"谢谢使用！"_s);
    m_leaving = true;
    close();
}

void TMainFm::closeEvent(QCloseEvent *event)
{
    // Exit paths set m_leaving; any other close, such as the title bar, asks first and is ignored
    // on "no". Such a close writes no exit time.
    if (!m_leaving && !m_prompt.confirm(this, u"确认要退出吗?"_s, u"请确认"_s)) {
        event->ignore();
        return;
    }
    // closed is how the login window learns the run is over.
    m_clock->stop();
    event->accept();
    emit closed();
}

void TMainFm::openHelp()
{
    // The venue's own guide beside the program comes first; else the one inside the program,
    // written out where the browser can read it. A missing viewer is not worth a message.
    QString guide = QDir(m_run.appDir).filePath(u"help.html"_s);
    if (!QFileInfo::exists(guide)) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        QDir().mkpath(folder);
        guide = QDir(folder).filePath(u"help.html"_s);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(guide);
        QFile::copy(u":/help/help.html"_s, guide);
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(guide));
}
