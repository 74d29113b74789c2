/*
 * Builds the fixed tables of board entries and top-level menus from which the main window makes
 * its menus, tool bar and pop-up menu. Small helpers fill a BoardPlace for each kind of place, and
 * screen() and command() wrap places, a permission gate, an opener and an after-close rule into a
 * ScreenEntry. entries() and menus() build their lists on the first call and then return
 * references to the same function-local statics, so the pointers find() returns stay valid for the
 * whole run. missingPermission() checks an entry's own gate first and then, for a menu place only,
 * the gate of the menu it sits in.
 */
#include "ScreenRegistry.h"

#include "admin/AdminChangePassUt.h"
#include "admin/AboutUt.h"
#include "admin/AdminUt.h"
#include "admin/CzRzUt.h"
#include "admin/SysInfoUt.h"
#include "billing/AddConsumeUt.h"
#include "billing/CheckOutUt.h"
#include "billing/JbUt.h"
#include "billing/OpenDanUt.h"
#include "billing/TagMovesUt.h"
#include "card/SeticmUt.h"
#include "data/Backup.h"
#include "data/DataClearUt.h"
#include "data/Restore.h"
#include "data/SetDataUt.h"
#include "db/IniFile.h"
#include "members/ChongZhiRecordUt.h"
#include "members/HYChangePassUt.h"
#include "members/HYConsumeCXUt.h"
#include "members/MemBerTypeUt.h"
#include "members/MemberUt.h"
#include "queries/CountMingXiUt.h"
#include "queries/CountProfitUt.h"
#include "queries/CxJzJlUt.h"
#include "queries/FwsTcMxUt.h"
#include "queries/FwsTcTjUt.h"
#include "queries/ItemCountUt.h"
#include "queries/XfCxUt.h"
#include "queries/YyRbUt.h"
#include "setup/FwsGlUt.h"
#include "setup/SpSetUt.h"
#include "setup/SpStatusUt.h"
#include "setup/XmUt.h"
#include "setup/JfFaUt.h"
#include "setup/ZfFsUt.h"
#include "members/GzDwUt.h"

#include "session/OperationLog.h"
#include "widgets/Guard.h"
#include "widgets/Prompt.h"
#include "widgets/RunAside.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

using Where = BoardPlace::Where;
using Tool = Icons::Tool;

// A menu place records its top-level menu's object name; missingPermission() matches that name
// against menus() to find the menu's gate, so a name not listed there adds no gate. It gets no
// icon, and no check unless checked() adds one.
BoardPlace menuItem(const QString &menu, const QString &objectName, const QString &text)
{
    BoardPlace p;
    p.where = Where::Menu;
    p.menu = menu;
    p.objectName = objectName;
    p.text = text;
    return p;
}

// A tool button leaves menu empty, so only the entry's own gate applies to it. An empty check
// means the button opens its screen at once.
BoardPlace toolButton(const QString &objectName, const QString &text, Tool icon, BoardCheck check = {})
{
    BoardPlace p;
    p.where = Where::ToolBar;
    p.objectName = objectName;
    p.text = text;
    p.icon = icon;
    p.check = std::move(check);
    return p;
}

// enabledBy is a pointer to one bool member of Board::PopupItems, for example &B::checkout, which
// picks the flag that turns this item on for the selected tag.
BoardPlace popupItem(const QString &objectName, const QString &text, bool Board::PopupItems::*enabledBy,
                     BoardCheck check = {})
{
    BoardPlace p;
    p.where = Where::Popup;
    p.objectName = objectName;
    p.text = text;
    p.enabledBy = enabledBy;
    p.check = std::move(check);
    return p;
}

// Takes the place by value and returns it with its check replaced; menuItem() has no check
// parameter, so this is how a menu item gets one.
BoardPlace checked(BoardPlace p, BoardCheck check)
{
    p.check = std::move(check);
    return p;
}

// A screen on the board's selected tag, made from the context, the tag and its parent.
template<class Screen> ScreenOpener onTag()
{
    // A captureless lambda, so one opener per Screen type. It passes only the selected tag; the
    // room type, state and amount are dropped. exec() returns the QDialog::DialogCode that the
    // entry's AfterClose rule tests.
    return [](const ScreenContext &ctx, const BoardSelection &s, QWidget *parent) {
        Screen form(ctx, s.tag, parent);
        return form.exec();
    };
}

// The place stays in the entry's list, so the entry and its order are unchanged; only its showing
// is switched off.
BoardPlace hiddenPlace(BoardPlace p)
{
    p.hidden = true;
    return p;
}

// command is always None here, so available() rests on open alone: an entry built with the
// default, empty opener reports unavailable and its places stay disabled.
ScreenEntry screen(const QString &name, std::optional<Permission> gate, QList<BoardPlace> places,
                   ScreenOpener open = {}, AfterClose after = AfterClose::Nothing)
{
    return ScreenEntry{name, gate, std::move(places), std::move(open), BoardCommand::None, after};
}

// No gate and no opener: available() is true through the non-None command, which the main window
// carries out itself, and nothing reloads afterwards.
ScreenEntry command(const QString &name, BoardCommand command, QList<BoardPlace> places)
{
    return ScreenEntry{name, std::nullopt, std::move(places), {}, command, AfterClose::Nothing};
}

// Most screens are made from the context and their parent alone.
template<class Screen> ScreenOpener opener()
{
    // The selection is ignored entirely; the screen sees only the context and its parent.
    return [](const ScreenContext &ctx, const BoardSelection &, QWidget *parent) {
        Screen s(ctx, parent);
        return s.exec();
    };
}

// These object names are shared by the menuItem() places and menus(); missingPermission() compares
// them as plain strings, so both sides must spell a menu's name alike for its gate to apply.
const QString TagOps = u"menuTagOps"_s;
const QString Query = u"menuQuery"_s;
const QString System = u"menuSystem"_s;
const QString Member = u"menuMember"_s;
const QString Waiter = u"menuWaiter"_s;
const QString Maintain = u"menuMaintain"_s;
const QString Help = u"menuHelp"_s;

// Moving guests and lines: from the pop-up menu on an occupied tag, or from the menu, which
// checks the selection first.
ScreenEntry moveEntry(const QString &name, const QString &text, const QString &popName, const QString &actName,
                      ScreenOpener open)
{
    // The menu path runs Board::moveBillEntry on the selection's state before opening, while the
    // pop-up item relies on its moveBill flag instead. Both places share the MoveBill gate and
    // reload the tags only when the screen is accepted.
    const BoardCheck onOpenBill = [](const BoardSelection &s) { return Board::moveBillEntry(s.state); };
    return ScreenEntry{name,
                       Permission::MoveBill,
                       {popupItem(popName, text, &Board::PopupItems::moveBill),
                        checked(menuItem(TagOps, actName, text), onOpenBill)},
                       std::move(open),
                       BoardCommand::None,
                       AfterClose::TagsIfAccepted};
}

// The order of this list is the order in which the menus, tool bar and pop-up menu list their
// places. It is called once, from entries().
QList<ScreenEntry> buildEntries()
{
    using B = Board::PopupItems;
    return {
        // The front desk, on the board's selected tag.
        screen(u"TOpenDanFm"_s, Permission::OpenBill,
               {toolButton(u"toolOpenBill"_s, u"开单"_s, Tool::OpenBill,
                           [](const BoardSelection &s) { return Board::openBillButton(s.state); }),
                popupItem(u"popOpenBill"_s, u"开    单"_s, &B::openBill)},
               [](const ScreenContext &ctx, const BoardSelection &s, QWidget *parent) {
                   // The only opener here that also passes the active tab's room type.
                   // TagsAndSelect reloads the tags whether or not the bill was opened.
                   TOpenDanFm form(ctx, s.tag, s.roomType, parent);
                   return form.exec();
               },
               AfterClose::TagsAndSelect),
        screen(u"TAddConsumeFm"_s, Permission::AddConsumption,
               {toolButton(u"toolAddConsume"_s, u"追加消费"_s, Tool::AddConsumption,
                           [](const BoardSelection &s) { return Board::addConsumptionButton(s.state); }),
                popupItem(u"popAddConsume"_s, u"追加消费"_s, &B::addConsumption)},
               [](const ScreenContext &ctx, const BoardSelection &s, QWidget *parent) {
                   // No AfterClose argument, so it defaults to Nothing and the board reloads
                   // nothing when this screen closes.
                   TAddConsumeFm form(ctx, s.tag, parent);
                   return form.exec();
               }),
        screen(u"TCheckOutFm"_s, Permission::Checkout,
               {toolButton(u"toolCheckout"_s, u"结帐"_s, Tool::Checkout,
                           [](const BoardSelection &s) {
                               // A bill of nothing is cancelled, not settled, by either path.
                               const Board::ToolOutcome o = Board::checkoutButton(s.state);
                               // When checkoutButton would open the screen, popupCheckout decides
                               // again on the amount, so the tool button and the pop-up item reach
                               // the same result; a message or a do-nothing outcome from
                               // checkoutButton is returned unchanged and the amount is never
                               // looked at.
                               return o.kind == Board::ToolOutcome::Kind::Screen ? Board::popupCheckout(s.amount) : o;
                           }),
                popupItem(u"popCheckout"_s, u"结    帐"_s, &B::checkout,
                          [](const BoardSelection &s) { return Board::popupCheckout(s.amount); })},
               [](const ScreenContext &ctx, const BoardSelection &s, QWidget *parent) {
                   // TagsIfAccepted: the tags and counts reload only after an accepted checkout,
                   // so a cancelled one leaves the board as it was.
                   TCheckOutFm form(ctx, s.tag, parent);
                   return form.exec();
               },
               AfterClose::TagsIfAccepted),
        screen(u"TSpStatusFm"_s, std::nullopt, {popupItem(u"popChangeState"_s, u"修改状态"_s, &B::changeState)},
               [](const ScreenContext &ctx, const BoardSelection &s, QWidget *parent) {
                   // No gate, so any operator can change a tag's state; the tags reload even when
                   // the screen is cancelled.
                   TSpStatusFm form(ctx, s.tag, parent);
                   return form.exec();
               },
               AfterClose::TagsAndSelect),
        command(u"撤单"_s, BoardCommand::CancelBill, {popupItem(u"popCancel"_s, u"撤单"_s, &B::cancelBill)}),
        screen(u"预定"_s, std::nullopt, {hiddenPlace(popupItem(u"popReserve"_s, u"预    定"_s, nullptr))}),
        moveEntry(u"THpFm"_s, u"换牌"_s, u"popChangeTag"_s, u"actChangeTag"_s, onTag<THpFm>()),
        moveEntry(u"TBdFm"_s, u"并单"_s, u"popMerge"_s, u"actMerge"_s, onTag<TBdFm>()),
        moveEntry(u"TCdFm"_s, u"拆单"_s, u"popSplit"_s, u"actSplit"_s, onTag<TCdFm>()),

        screen(u"TXfCxFm"_s, std::nullopt, {menuItem(Query, u"actXfCx"_s, u"当前消费查询"_s)},
               opener<TXfCxFm>()),
        screen(u"TCountProfitFm"_s, std::nullopt, {menuItem(Query, u"actCountProfit"_s, u"营业额查询"_s)},
               opener<TCountProfitFm>()),
        screen(u"TCountMingXiFm"_s, std::nullopt, {menuItem(Query, u"actCountMingXi"_s, u"历史消费明细查询"_s)},
               opener<TCountMingXiFm>()),
        screen(u"TCxJzJlFm"_s, std::nullopt, {menuItem(Query, u"actCxJzJl"_s, u"历史帐单信息查询"_s)},
               opener<TCxJzJlFm>()),
        screen(u"TItemCountFm"_s, std::nullopt, {menuItem(Query, u"actItemCount"_s, u"营业项目统计"_s)},
               opener<TItemCountFm>()),
        screen(u"TYyRbFm"_s, std::nullopt, {menuItem(Query, u"actYyRb"_s, u"营业日报"_s)}, opener<TYyRbFm>()),

        screen(u"TXmFm"_s, Permission::Catalogue,
               {menuItem(System, u"actXm"_s, u"营业项目管理"_s), toolButton(u"toolXm"_s, u"营业项目"_s, Tool::Catalogue)},
               opener<TXmFm>()),
        screen(u"TSpSetFm"_s, Permission::Tags, {menuItem(System, u"actSpSet"_s, u"手牌与包厢设置"_s)},
               opener<TSpSetFm>(), AfterClose::Venue),
        screen(u"TJfFaFm"_s, Permission::Tags, {menuItem(System, u"actJfFa"_s, u"计费方案设置"_s)},
               opener<TJfFaFm>()),
        screen(u"TZfFsFm"_s, Permission::AdminSettings, {menuItem(System, u"actZfFs"_s, u"支付方式设置"_s)},
               opener<TZfFsFm>()),
        screen(u"TSetDataFm"_s, Permission::AdminSettings, {menuItem(System, u"actSetData"_s, u"数据库设置"_s)},
               [](const ScreenContext &ctx, const BoardSelection &, QWidget *parent) {
                   // The choice is stored in system.ini for the next start; the run keeps its own.
                   IniFile ini(ctx.session.iniPath());
                   // Unlike the opener<> screens it is built from an IniFile opened on the
                   // session's ini path, which lives only for the length of exec(), and from the
                   // run's current database kind.
                   TSetDataFm form(ini, ctx.session.DatabaseKind(), ctx.prompt, parent);
                   return form.exec();
               }),

        screen(u"TMemberFm"_s, Permission::Members,
               {menuItem(Member, u"actMember"_s, u"会员信息管理"_s), toolButton(u"toolMember"_s, u"会员管理"_s, Tool::Members)},
               opener<TMemberFm>()),
        screen(u"TMemBerTypeFm"_s, Permission::Members, {menuItem(Member, u"actMemberType"_s, u"会员类型管理"_s)},
               opener<TMemBerTypeFm>()),
        screen(u"THYConsumeCXFm"_s, std::nullopt, {menuItem(Member, u"actHyConsume"_s, u"会员消费查询"_s)},
               opener<THYConsumeCXFm>()),
        screen(u"TChongZhiRecordFm"_s, std::nullopt, {menuItem(Member, u"actChongZhiRecord"_s, u"充值记录统计"_s)},
               opener<TChongZhiRecordFm>()),
        screen(u"TGzDwFm"_s, Permission::Members, {menuItem(Member, u"actGzDw"_s, u"挂账单位管理"_s)},
               opener<TGzDwFm>()),

        screen(u"TFwsGlFm"_s, Permission::Waiters, {menuItem(Waiter, u"actFwsGl"_s, u"服务生信息管理"_s)},
               opener<TFwsGlFm>()),
        screen(u"TFwsTcTjFm"_s, std::nullopt, {menuItem(Waiter, u"actFwsTcTj"_s, u"服务生提成统计"_s)},
               opener<TFwsTcTjFm>()),
        screen(u"TFwsTcMxFm"_s, std::nullopt, {menuItem(Waiter, u"actFwsTcMx"_s, u"服务生提成明细"_s)},
               opener<TFwsTcMxFm>()),

        screen(u"TAdminFm"_s, Permission::AdminSettings, {menuItem(Maintain, u"actAdmin"_s, u"管理员设置"_s)},
               opener<TAdminFm>()),
        screen(u"TAdminChangePassFm"_s, std::nullopt, {menuItem(Maintain, u"actAdminChangePass"_s, u"管理密码修改"_s)},
               opener<TAdminChangePassFm>()),
        screen(u"THYChangePassFm"_s, std::nullopt, {menuItem(Maintain, u"actHyChangePass"_s, u"会员密码修改"_s)},
               opener<THYChangePassFm>()),
        screen(u"TDataClearFm"_s, Permission::DataClear, {menuItem(Maintain, u"actDataClear"_s, u"数据初始化"_s)},
               opener<TDataClearFm>()),
        screen(u"数据备份"_s, Permission::Backup, {menuItem(Maintain, u"actBackup"_s, u"数据备份"_s)},
               [](const ScreenContext &ctx, const BoardSelection &, QWidget *parent) {
                   // The proposed file sits in the application folder, named by
                   // Backup::proposedName from today's date.
                   const QString proposed =
                       QDir(ctx.session.appDir()).filePath(Backup::proposedName(QDate::currentDate()));
                   const QString target = ctx.prompt.saveFileName(parent, u"数据备份"_s, proposed, QString());
                   // An empty path means the save dialog was cancelled: Rejected, and nothing is
                   // copied or logged.
                   if (target.isEmpty())
                       return int(QDialog::Rejected);
                   // done is guard's result. The log entry comes after backUpFile in the same
                   // lambda, so if the copy throws, the log line is skipped.
                   const bool done = guard(ctx.prompt, parent, [&] {
                       const QString file = Backup::embeddedFile(ctx.db);
                       // The copy runs through runAside with a waiting message over the parent.
                       runAside(parent, u"正在备份数据,请稍候..."_s, [&] { Backup::backUpFile(file, target); });
                       OperationLog::write(ctx.db, {OperationLog::Action::BackedUp, ctx.session.operatorName(),
                                                    QDateTime::currentDateTime(), {}, {}, {}, target});
                   });
                   // The completion message, naming the target, shows only on success.
                   if (done)
                       ctx.prompt.message(parent, Backup::doneMessage(target));
                   return int(done ? QDialog::Accepted : QDialog::Rejected);
               }),
        screen(u"数据恢复"_s, Permission::Restore, {menuItem(Maintain, u"actRestore"_s, u"数据恢复"_s)},
               [](const ScreenContext &ctx, const BoardSelection &, QWidget *parent) {
                   // checkEmbedded runs before any file is asked for; if it fails, the open dialog
                   // never appears.
                   if (!guard(ctx.prompt, parent, [&] { Restore::checkEmbedded(ctx.db); }))
                       return int(QDialog::Rejected);
                   const QString chosen = ctx.prompt.openFileName(parent, u"数据恢复"_s, ctx.session.appDir(), QString());
                   if (chosen.isEmpty())
                       return int(QDialog::Rejected);
                   // kept receives what Restore::restore returns, and the completion message is
                   // built from it.
                   QString kept;
                   if (!guard(ctx.prompt, parent, [&] { kept = Restore::restore(ctx.db, chosen, QDateTime::currentDateTime(),
                                                                                    ctx.session.operatorName()); }))
                       return int(QDialog::Rejected);
                   // Accepted triggers EndIfAccepted, so the program ends after the database was
                   // replaced; each earlier return is Rejected and the run goes on.
                   ctx.prompt.message(parent, Restore::doneMessage(kept));
                   return int(QDialog::Accepted);
               },
               AfterClose::EndIfAccepted),
        screen(u"TSeticmFm"_s, std::nullopt, {hiddenPlace(menuItem(Maintain, u"actSeticm"_s, u"IC卡设备设置"_s))},
               [](const ScreenContext &ctx, const BoardSelection &, QWidget *parent) {
                   // The card device screen gets only the card reader, not the context; its menu
                   // place is hidden.
                   TSeticmFm form(ctx.reader, parent);
                   return form.exec();
               }),
        screen(u"TSysInfoFm"_s, Permission::AdminSettings, {menuItem(Maintain, u"actSysInfo"_s, u"系统信息设置"_s)},
               opener<TSysInfoFm>()),
        screen(u"TCzRzFm"_s, Permission::ViewLog, {menuItem(Maintain, u"actCzRz"_s, u"操作日志查询"_s)},
               opener<TCzRzFm>()),

        command(u"帮助"_s, BoardCommand::Help, {menuItem(Help, u"actHelp"_s, u"帮助"_s)}),
        screen(u"TAboutFm"_s, std::nullopt, {menuItem(Help, u"actAbout"_s, u"关于"_s)}, opener<TAboutFm>()),

        command(u"系统提示"_s, BoardCommand::Reminder, {toolButton(u"toolReminder"_s, u"系统提示"_s, Tool::Reminder)}),
        // Every operator hands his shift over; the next one logs in to a fresh window.
        screen(u"TJbFm"_s, std::nullopt, {toolButton(u"toolShift"_s, u"交班管理"_s, Tool::ShiftChange)}, opener<TJbFm>(),
               AfterClose::NextOperatorIfAccepted),
        command(u"退出系统"_s, BoardCommand::Exit, {toolButton(u"toolExit"_s, u"退出系统"_s, Tool::Exit)}),
    };
}

} // namespace

namespace ScreenRegistry {

// Built once on the first call. Only the query menu carries a gate (Permission::Queries); every
// other menu has none, so their items rest on their entries' gates alone.
const QList<BoardMenu> &menus()
{
    static const QList<BoardMenu> all{
        {TagOps, u"手牌操作"_s, std::nullopt},
        {Query, u"营业查询"_s, Permission::Queries},
        {System, u"系统管理"_s, std::nullopt},
        {Member, u"会员管理"_s, std::nullopt},
        {Waiter, u"服务生管理"_s, std::nullopt},
        {Maintain, u"系统维护"_s, std::nullopt},
        {Help, u"帮助"_s, std::nullopt},
    };
    return all;
}

const QList<ScreenEntry> &entries()
{
    // A function-local static, built on the first call and never changed, so references and
    // pointers into it stay valid for the run.
    static const QList<ScreenEntry> all = buildEntries();
    return all;
}

const ScreenEntry *find(const QString &screen)
{
    // A linear search that returns the first entry with that name, so a later entry of the same
    // name could never be found; null when none matches.
    for (const ScreenEntry &e : entries()) {
        if (e.screen == screen)
            return &e;
    }
    return nullptr;
}

std::optional<Permission> missingPermission(const ScreenEntry &entry, const BoardPlace &place,
                                            const Permissions &held)
{
    // The entry's gate wins. For example, TXfCxFm has no gate of its own but sits in the query
    // menu, so an operator without Queries gets Queries back; TXmFm's tool button returns
    // Catalogue when that is lacking.
    if (entry.gate && !held.has(*entry.gate))
        return entry.gate;
    // Tool bar and pop-up places skip the menu gates entirely.
    if (place.where == Where::Menu) {
        for (const BoardMenu &m : menus()) {
            if (m.objectName == place.menu && m.gate && !held.has(*m.gate))
                return m.gate;
        }
    }
    return std::nullopt;
}

void openDatabaseSettingsAtStart(IniFile &ini, std::optional<DatabasePlace> place, Prompt &prompt)
{
    // No parent window, since none exists yet at start-up; the dialog's result is ignored.
    TSetDataFm form(ini, place, prompt);
    form.exec();
}

} // namespace ScreenRegistry
