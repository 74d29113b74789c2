// What a cashier waits for at venue scale: every counter action timed through the program's own
// code paths on a copy of the bench venue (bench/Venue.h), next to the same statements run by
// the sqlite3 C API, each prepared once. Prints a markdown table; see bench/README.md.
//
// Usage: bench_counter [--postgresql] [--runs N]
//   --postgresql  also on the database VESK_BENCH_PG names (rows where it applies, no raw column)
//   --runs N      runs of each quick action (default 15; the slow ones take fewer)
#include "RawSqlite.h"
#include "SilentPrompt.h"
#include "db/DurableFile.h"
#include "Venue.h"

#include "billing/AddConsumeUt.h"
#include "billing/Checkout.h"
#include "billing/Consumption.h"
#include "billing/OpenBill.h"
#include "billing/Payments.h"
#include "card/CardReader.h"
#include "card/ReaderDevice.h"
#include "data/TagState.h"
#include "db/DateTimeText.h"
#include "db/PasswordHash.h"
#include "session/RunState.h"
#include "setup/Tags.h"
#include "setup/XmUt.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompt.h"
#include "widgets/ScreenContext.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <time.h>

using namespace Qt::StringLiterals;

namespace {

// Shared by the progress messages, the failures of a far-page child, and main's catch handlers.
// runBench also hands it to Venue::ensure as the log.
QTextStream err(stderr);

// Timings of one action in milliseconds, or a note that replaces them. cell calls median, min and
// max only after it has seen that ms holds at least one value.
struct Stats
{
    QList<double> ms;
    QString note; // instead of figures: "> 20 s (stopped)"

    bool empty() const { return ms.isEmpty() && note.isEmpty(); }
    // Sorts a copy, so the recorded order of the runs is kept. An odd count returns the middle
    // value: {5, 1, 9} gives 5. An even count averages the two middle ones: {3, 1, 4, 2} sorts to
    // 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        const qsizetype n = s.size();
        return n % 2 ? s.at(n / 2) : (s.at(n / 2 - 1) + s.at(n / 2)) / 2;
    }
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
};

// One line of the printed table. raw stays empty on the PostgreSQL pass. unit is "ms" by default,
// "MB" for the RSS row and "s" for the writing-time rows.
struct TableRow
{
    TableRow(QString action, QString target) : action(std::move(action)), target(std::move(target)) {}

    QString action;
    QString target;
    Stats vesk;
    Stats raw;
    QString unit = u"ms"_s;
};

QString figure(double v)
{
    if (v >= 100)
        return QString::number(v, 'f', 0);
    if (v >= 10)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 2);
}

QString cell(const Stats &s, const QString &unit)
{
    // A note wins over any figures, so a stopped or failed measurement shows only its reason.
    if (!s.note.isEmpty())
        return s.note;
    // Nothing measured, as for raw on PostgreSQL, gives an empty cell rather than a zero.
    if (s.ms.isEmpty())
        return {};
    QString text = figure(s.median()) + u" "_s + unit;
    // The range is shown only when there are several runs. Three runs of 2.9, 3.2 and 4.05 ms
    // print as "3.20 ms (2.90–4.05)".
    if (s.ms.size() > 1)
        text += u" ("_s + figure(s.min()) + u"–"_s + figure(s.max()) + u")"_s;
    return text;
}

// Writes one markdown section: a heading, a header row, then a line per TableRow. withRaw chooses
// five columns (with the raw figures and the ratio) or three.
void printTable(QTextStream &out, const QString &title, const QList<TableRow> &rows, bool withRaw)
{
    out << Qt::endl << u"### "_s << title << Qt::endl << Qt::endl;
    if (withRaw) {
        out << u"| action | target | vesk: median (min–max) | raw SQLite: median (min–max) | vesk / raw |"_s
            << Qt::endl;
        out << u"|---|---|---|---|---|"_s << Qt::endl;
    } else {
        out << u"| action | target | vesk: median (min–max) |"_s << Qt::endl;
        out << u"|---|---|---|"_s << Qt::endl;
    }
    for (const TableRow &r : rows) {
        out << u"| "_s << r.action << u" | "_s << r.target << u" | "_s << cell(r.vesk, r.unit);
        if (withRaw) {
            QString ratio;
            // The ratio needs figures on both sides and a positive raw median, so a noted row or a
            // zero raw median leaves the cell empty. Medians of 4.2 and 1.4 ms print as "3.0×".
            if (!r.vesk.ms.isEmpty() && !r.raw.ms.isEmpty() && r.raw.median() > 0)
                ratio = QString::number(r.vesk.median() / r.raw.median(), 'f', 1) + u"×"_s;
            out << u" | "_s << cell(r.raw, r.unit) << u" | "_s << ratio;
        }
        out << u" |"_s << Qt::endl;
    }
}

double elapsedMs(const QElapsedTimer &t)
{
    // Nanoseconds turned into fractional milliseconds, so actions well under a millisecond still
    // get distinct figures.
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs the action `runs` times, each after its untimed preparation.
Stats measure(int runs, const std::function<void(int)> &prepare, const std::function<void(int)> &action)
{
    // Each run's preparation happens before its timer starts, so only the action is counted. Both
    // callbacks get the run index, so a preparation can stash per-run state (such as a tag) that
    // the action then finds by the same index.
    Stats s;
    for (int i = 0; i < runs; ++i) {
        // prepare may be an empty std::function, and some callers pass {} for it.
        if (prepare)
            prepare(i);
        QElapsedTimer t;
        t.start();
        action(i);
        s.ms.append(elapsedMs(t));
    }
    return s;
}

// Quick actions run often; one that takes seconds runs three times.
int runsFor(const Stats &first, int quickRuns)
{
    // The first run decides the count. Over 1000 ms, two more runs follow, three in all. Otherwise
    // quickRuns - 1 more follow, so the total is quickRuns. value(0) gives 0 when nothing was
    // recorded, which counts as quick. With quickRuns = 7, a first run of 1500 ms leads to 2 more
    // and one of 3 ms to 6 more.
    return first.ms.value(0) > 1000 ? 2 : quickRuns - 1;
}

// Times one run, uses it to pick how many more to run, then appends those timings after it.
Stats measureAdaptive(int quickRuns, const std::function<void(int)> &prepare,
                      const std::function<void(int)> &action)
{
    Stats s = measure(1, prepare, action);
    // The indices of the later runs are shifted by one, so prepare and action see 1, 2, … after
    // the first run's 0, as one call to measure would have given them.
    const Stats more = measure(
        runsFor(s, quickRuns),
        [&](int i) {
            if (prepare)
                prepare(i + 1);
        },
        [&](int i) { action(i + 1); });
    // The first run's timing stays first, and the median, min and max are taken over all runs
    // together.
    s.ms += more.ms;
    return s;
}

// Chinese text reaches a line edit from the input method, one committed character at a time.
void typeText(QWidget *edit, const QString &text)
{
    // Each commit event carries a single character and no key events are sent, so the edit
    // receives the text as composed input and not as typed keys.
    for (const QChar c : text) {
        QInputMethodEvent e;
        e.setCommitString(QString(c));
        QApplication::sendEvent(edit, &e);
    }
}

void settle(QApplication &app)
{
    // A single pass over the events pending at that moment, so work the action has posted, such as
    // repaints and queued reads, falls inside the timing. Events posted later are not waited for.
    app.processEvents();
}

// ---------------------------------------------------------------------------------------------
// The venue as the benches find it.

struct Catalogue
{
    qint64 lastId = 0;        // the item that sorts last by name
    QString lastPrefix;       // the shortest beginning of its name that no earlier name shares
    QList<qint64> serviceIds; // items that need a waiter and pay a commission
};

// Fills the Catalogue from two reads: the two last names in name order, and up to ten service
// items by ID.
Catalogue readCatalogue(const Database &db)
{
    Catalogue c;
    // The names are read in descending order and only the first two rows are taken. index 0 is the
    // last name, index 1 the one just before it.
    QStringList lastTwo;
    {
        Cursor cur =
            db.query(Statement(u"select ID, 项目名 from 商品项目库 order by 项目名 desc, ID desc"_s));
        while (lastTwo.size() < 2 && cur.next()) {
            if (lastTwo.isEmpty())
                c.lastId = cur.integer(u"ID"_s);
            lastTwo.append(cur.text(u"项目名"_s));
        }
    }
    // Needs at least one item in the table.
    const QString &last = lastTwo.at(0);
    // With a single item, value(1) is empty, common stays 0, and the prefix is the name's first
    // character.
    const QString &before = lastTwo.value(1);
    int common = 0;
    while (common < before.size() && common < last.size() && before.at(common) == last.at(common))
        ++common;
    // One character past the shared beginning. With a last name "ABCD" and the one before it
    // "ABX", common is 2 and the prefix is "ABC", which only the last name starts with. When both
    // names are equal, the prefix is the whole name.
    c.lastPrefix = last.left(common + 1);
    // Items that need a waiter, in ID order. Only ten are kept: billOfTen cycles through them, and
    // measureCounter picks the fourth, so that row needs at least four.
    Cursor s = db.query(
        Statement(u"select ID from 商品项目库 where 是否需要服务="_s).text(u"是"_s).sql(u" order by ID"_s));
    while (c.serviceIds.size() < 10 && s.next())
        c.serviceIds.append(s.integer(u"ID"_s));
    return c;
}

// The free tags of one room type, handed out one by one.
class TagPool
{
public:
    // The free tags are read once, when the pool is built. Tags opened later are not read again,
    // and take hands out each listed tag once. The bench keeps separate pools on different room
    // types so their tags never overlap.
    TagPool(const Database &db, const QString &roomType) : m_roomType(roomType)
    {
        m_tags = OpenBill::freeTags(db, roomType, QString());
    }
    QString take()
    {
        // Running out throws rather than reusing a tag that is already open.
        if (m_next >= m_tags.size())
            throw std::runtime_error("the bench ran out of free tags");
        return m_tags.at(m_next++);
    }
    const QString &roomType() const { return m_roomType; }

private:
    QString m_roomType;
    QStringList m_tags;
    qsizetype m_next = 0;
};

bool memberUsable(int index)
{
    // Rejects indices whose remainder by 50 is 7 or by 100 is 13. 57 and 113 are skipped, 101 is
    // kept.
    return index % 50 != 7 && index % 100 != 13;
}

// Members spread over the card range, each usable, a different one per run.
int memberIndex(int run)
{
    // Spreads run numbers over the full member count of 50,000. Run 0 gives 101. Run 1 gives 8020.
    // Run 1000 gives 7,919,101 mod 50,000 = 19,101. An index that fails memberUsable moves up one
    // at a time to the next usable one.
    int index = (run * 7919 + 101) % Venue::Size::full().members;
    while (!memberUsable(index))
        ++index;
    return index;
}

// ---------------------------------------------------------------------------------------------
// The program's side: its rules functions and screens, on its own connection.

struct Program
{
    // Filled by openProgram in place. The declaration order lets reader, which holds references to
    // device and prompt, be destroyed before both of them.
    Database db;
    Catalogue catalogue;
    RunState run;
    SilentPrompt prompt;
    std::unique_ptr<ReaderDevice> device;
    std::unique_ptr<CardReader> reader;

    // Dereferences reader, so openProgram must have run first. A fresh ScreenContext is built on
    // each call from the current members.
    ScreenContext context() { return ScreenContext{db, SessionView(run), prompt, *reader}; }

    // The tag opens as its own master, with a deposit of "100", the room type's charges as the
    // database lists them, and the current time.
    void openTag(const QString &tag, const QString &roomType) const
    {
        OpenBill::Request r;
        r.master = tag;
        r.tags = {tag};
        r.roomType = roomType;
        // The charges are read on every call, which puts this read inside the timed opening.
        r.charges = OpenBill::roomCharges(db, roomType);
        r.deposit = u"100"_s;
        r.operatorName = Venue::operatorName();
        r.now = QDateTime::currentDateTime();
        OpenBill::open(db, r);
    }
    void addLine(const QString &tag, qint64 itemId, const QString &waiter = {}) const
    {
        // The optional is dereferenced unchecked, so itemId must name an existing catalogue item.
        const std::optional<Consumption::Item> item = Consumption::item(db, itemId);
        Consumption::Line line =
            Consumption::newLine(tag, tag, *item, 1, Venue::operatorName(), QDateTime::currentDateTime());
        // The same string serves as both the waiter's number and name.
        if (!waiter.isEmpty())
            line.waiterNumber = line.waiterName = waiter;
        Consumption::post(db, line);
    }
    // A tag with ten lines served by waiters, and what the checkout screen would settle it with.
    Checkout::Settlement billOfTen(const QString &tag, const QString &roomType,
                                   const Checkout::Member &member) const
    {
        // Nine lines are added below. The tenth is the one the opening writes for the room type's
        // entry ticket, which Raw::openTag mirrors when the ticket price is above zero.
        openTag(tag, roomType);
        // i % size walks the service items in order. With ten of them, each of the first nine is
        // used once.
        for (int i = 0; i < 9; ++i)
            addLine(tag, catalogue.serviceIds.at(i % catalogue.serviceIds.size()), u"F001"_s);
        // The settlement is built from the bill as loaded, so its line IDs and total match what
        // was just posted.
        const Checkout::Bill bill = Checkout::load(db, tag);
        Checkout::Settlement s;
        s.tag = tag;
        s.shownNumber = bill.shownNumber;
        s.lineIds = bill.lineIds;
        s.arrival = bill.arrival;
        s.consumption = bill.total;
        // The member type's rate, or 1 when typeRate gives none. The amount received is the bill
        // total with that rate applied.
        s.rate = Checkout::rateText(Checkout::typeRate(db, member.type).value_or(1));
        s.received = Checkout::applyRate(bill.total, s.rate);
        s.payment = Checkout::Payment::Cash;
        s.member = member;
        s.operatorName = Venue::operatorName();
        return s;
    }
};

// ---------------------------------------------------------------------------------------------
// The raw side: the same statements through the sqlite3 C API, each prepared once.

// Steps the statement to its end, reading every column, and resets it; the rows read.
int readAll(RawStatement &s);

// The hand-written statements, each prepared once in its own slot on first use. Every method
// mirrors one program action so the two can be compared row by row.
struct Raw
{
    // On the program's own connection: its page cache is as warm, and no write of the program's
    // has just emptied it, as it would have another connection's.
    explicit Raw(const Database &program) : db(program) {}

    // Wraps the program's own connection, not a second one, so the two sides share one page cache.
    RawSqlite db;
    std::unique_ptr<RawStatement> attempts, member, clearAttempts;
    std::unique_ptr<RawStatement> roomRead, markTag, insertOpen, insertDeposit, insertLine, item, openBill;
    std::unique_ptr<RawStatement> lockOpen, lines, bump, number, insertBill, points, insertDetail,
        insertCommission, deleteLines, deleteOpen, freeTag;
    std::unique_ptr<RawStatement> depositRead, methodsRead, shopRead, insertPayment, addItem, addMonthItem,
        addTakings, addCommission, addMonthCommission;
    std::unique_ptr<RawStatement> findItem, itemPosition, itemPage;
    std::unique_ptr<RawStatement> gridCount, gridFirstPage, gridPageByKey, gridRowsTo, gridSortItem, gridSortAmount;

    // Prepares the statement for a slot only the first time. Later calls return the same statement
    // and ignore the sql they pass, so every slot must always be used with the same text.
    RawStatement &st(std::unique_ptr<RawStatement> &slot, const QString &sql)
    {
        if (!slot)
            slot = std::make_unique<RawStatement>(db.handle(), sql);
        return *slot;
    }

    // The same text form as the program's DateTimeText, so the raw rows sort and compare like the
    // program's.
    QString now() const { return DateTimeText::dateTime(QDateTime::currentDateTime()); }

    // Checkout::lookUp: the lock check, the member's rows, the password, clearing the count.
    bool lookUp(const QString &card, const QString &password)
    {
        RawStatement &a =
            st(attempts, u"select 时间 from 密码错误 where 类别=? and 名称=? order by 时间 desc, id desc"_s);
        a.bind(1, u"会员"_s).bind(2, card);
        // Up to five of the newest failed attempts are read and thrown away, as the cost of the
        // lock check.
        for (int n = 0; n < 5 && a.step(); ++n)
            a.text(0);
        a.reset();
        RawStatement &m = st(member, u"select * from 会员管理 where 会员卡号=? order by id"_s);
        m.bind(1, card);
        bool found = false;
        // Several rows may share a card. The first one whose column 3 verifies the password ends
        // the search.
        while (!found && m.step())
            found = PasswordHash::verify(password, m.text(3));
        m.reset();
        // The attempt rows for this card are deleted whether the password matched or not.
        st(clearAttempts, u"delete from 密码错误 where 类别=? and 名称=?"_s)
            .bind(1, u"会员"_s)
            .bind(2, card)
            .run();
        return found;
    }

    // What the program's timed opening does: the room type's charges read, then OpenBill::open for
    // one tag, with the room type's entry ticket as its first line and the deposit's record.
    void openTag(const QString &tag, const QString &roomType)
    {
        // Read outside the transaction. When the room type has no row, the fee and the ticket stay
        // 0.
        RawStatement &room = st(roomRead, u"select 初始费用, 门票价格 from 包厢类型 where 包厢类型=? order by id"_s);
        room.bind(1, roomType);
        qint64 initialFee = 0, ticket = 0;
        if (room.step()) {
            initialFee = room.integer(0);
            ticket = room.integer(1);
        }
        room.reset();
        // "begin immediate" takes the write lock at the start, so no other writer can slip in
        // between the check on the tag and the inserts.
        db.exec(u"begin immediate"_s);
        RawStatement &mark =
            st(markTag, u"update 手牌管理 set 手牌状态=? where 手牌号码=? and (手牌状态=? or 手牌状态=?)"_s);
        // The tag is marked occupied only if it is free or reserved. Exactly one changed row means
        // this call took it.
        mark.bind(1, tagStateText(TagState::Occupied)).bind(2, tag).bind(3, tagStateText(TagState::Free));
        mark.bind(4, tagStateText(TagState::Reserved));
        if (mark.run() != 1)
            throw std::runtime_error("raw: tag taken");
        const QString at = now();
        const qint64 deposit = 1000000; // 100
        // The bill's total starts at the initial fee plus the ticket. Both its master and its tag
        // are the tag itself.
        st(insertOpen, u"insert into 手牌开单 (手牌号码, 包厢类型, 包厢性质, 顾客姓名, 押金金额, 合计金额, "
                       u"进店时间, 备注, 主手牌号) "
                       u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s)
            .bind(1, tag)
            .bind(2, roomType)
            .bind(3, u"无"_s)
            .bind(4, QString())
            .bind(5, deposit)
            .bind(6, initialFee + ticket)
            .bind(7, at)
            .bind(8, QString())
            .bind(9, tag)
            .run();
        // The ticket becomes the bill's first line only when it costs something. It has no
        // commission and no waiter.
        if (ticket > 0)
            lineInsert(tag, tag, u"门票"_s, ticket, 0, u"无"_s, u"好汉"_s, at);
        // Records the deposit as taken, with no document number or payment method.
        st(insertDeposit, u"insert into 押金记录 (手牌号码, 单据号, 支付方式, 类别, 金额, 记录时间, 营业员) "
                          u"values (?, ?, ?, ?, ?, ?, ?)"_s)
            .bind(1, tag)
            .bind(2, QString())
            .bind(3, QString())
            .bind(4, Payments::depositMoveText(Payments::DepositMove::Taken))
            .bind(5, deposit)
            .bind(6, at)
            .bind(7, Venue::operatorName())
            .run();
        db.exec(u"commit"_s);
    }

    // One line with quantity 1 and a discount rate of 1.0. The list price, the real price and the
    // line total are all the given price.
    void lineInsert(const QString &tag, const QString &master, const QString &name, qint64 price,
                    qint64 commission, const QString &waiter, const QString &target, const QString &at)
    {
        st(insertLine,
           u"insert into 手牌消费 (手牌号码, 项目名, 单价, 提成金额, 实际单价, 数量, 打折率, 合计, 消费时间, "
           u"是否计时, "
           u"状态, 服务生编号, 服务生姓名, 营业员, 打折对象, 主手牌号) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s)
            .bind(1, tag)
            .bind(2, name)
            .bind(3, price)
            .bind(4, commission)
            .bind(5, price)
            .bind(6, qint64(1))
            .bind(7, 1.0)
            .bind(8, price)
            .bind(9, at)
            .bind(10, u"否"_s)
            .bind(11, u"消费完毕"_s)
            .bind(12, waiter)
            .bind(13, waiter)
            .bind(14, Venue::operatorName())
            .bind(15, target)
            .bind(16, master)
            .run();
    }

    // Consumption::item, then Consumption::post.
    void addLine(const QString &tag, qint64 itemId)
    {
        // select * is read by position: column 1 is the name, 3 the price, 6 the commission.
        RawStatement &it = st(item, u"select * from 商品项目库 where ID=?"_s);
        it.bind(1, itemId);
        if (!it.step())
            throw std::runtime_error("raw: no such item");
        const QString name = it.text(1);
        const qint64 price = it.integer(3);
        const qint64 commission = it.integer(6);
        it.reset();
        // The open-bill read and the line insert share one write transaction, so the master that
        // is read is the one the line is written under.
        db.exec(u"begin immediate"_s);
        RawStatement &ob = st(openBill, u"select 主手牌号 from 手牌开单 where 手牌号码=?"_s);
        ob.bind(1, tag);
        // A tag with no open bill throws before any row is written.
        if (!ob.step())
            throw std::runtime_error("raw: tag not open");
        const QString master = ob.text(0);
        ob.reset();
        lineInsert(tag, master, name, price, commission, Venue::operatorName(), u"所有顾客"_s, now());
        db.exec(u"commit"_s);
    }

    // Checkout::settle of a tag without a group, paid in cash by a member.
    void settle(const QString &tag, qint64 memberId)
    {
        // The whole settlement is one immediate transaction: the reads, the bill number, the
        // inserts, the summaries, and the release of the tags.
        db.exec(u"begin immediate"_s);
        // What the program reads before it locks: the deposit the bill holds, the methods (the
        // cash row's kind), the shop's wipe limit.
        readAll(st(depositRead, u"select 押金金额, 押金方式, 主手牌号 from 手牌开单 where 手牌号码=?"_s).bind(1, tag));
        readAll(st(methodsRead, u"select * from 支付方式 order by 排序, id"_s));
        readAll(st(shopRead, u"select name, tel, \"add\", 抹零限额 from sysinfo"_s));
        QStringList released;
        // The tag and every tag whose master it is, each listed once. These are the tags freed at
        // the end.
        RawStatement &lo =
            st(lockOpen, u"select 手牌号码 from 手牌开单 where 手牌号码=? or 主手牌号=? order by id"_s);
        lo.bind(1, tag).bind(2, tag);
        while (lo.step())
            if (!released.contains(lo.text(0)))
                released.append(lo.text(0));
        lo.reset();
        struct Line
        {
            QString item, timed, waiterNumber, waiterName, at;
            qint64 listPrice, price, quantity, amount, commission;
        };
        QList<Line> read;
        RawStatement &ls = st(lines, u"select * from 手牌消费 where 主手牌号=? or 手牌号码=? order by id"_s);
        ls.bind(1, tag).bind(2, tag);
        // The sum of column 8 over all lines of the group. It becomes the amount received, the
        // consumption, and the cash paid.
        qint64 total = 0;
        while (ls.step()) {
            // id, 手牌号码, 主手牌号, 项目名, 单价, 打折率, 实际单价, 数量, 合计, 提成金额, 消费时间,
            // 是否计时, 状态, 服务生编号, 服务生姓名
            read.append({ls.text(3), ls.text(11), ls.text(13), ls.text(14), ls.text(10), ls.integer(4),
                         ls.integer(6), ls.integer(7), ls.integer(8), ls.integer(9)});
            total += ls.integer(8);
        }
        ls.reset();
        // The counter is raised and then read inside this transaction, so no other settlement can
        // take the same number in between.
        st(bump, u"update 单据号 set 单据号=单据号+1"_s).run();
        RawStatement &nb = st(number, u"select 单据号 from 单据号"_s);
        nb.step();
        const QString billNumber = QString::number(nb.integer(0));
        nb.reset();
        const QString at = now();
        // Arrival, departure and settling time all get the same moment. The card column holds the
        // literal "card".
        st(insertBill, u"insert into 结帐管理 (结帐单号, 手牌号码, 进店时间, 离店时间, 实收金额, 消费金额, "
                       u"结帐方式, 状态, 结帐时间, "
                       u"顾客姓名, 备注, 营业员, 会员卡号) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s)
            .bind(1, billNumber)
            .bind(2, tag)
            .bind(3, at)
            .bind(4, at)
            .bind(5, total)
            .bind(6, total)
            .bind(7, u"现金支付"_s)
            .bind(8, u"已结"_s)
            .bind(9, at)
            .bind(10, QString())
            .bind(11, QString())
            .bind(12, Venue::operatorName())
            .bind(13, u"card"_s)
            .run();
        // Integer division: a total of 1,234,567 adds 123 points.
        st(points, u"update 会员管理 set 当前积分=当前积分+? where id=?"_s)
            .bind(1, total / 10000)
            .bind(2, memberId)
            .run();
        // One cash payment of the whole total, with no change.
        st(insertPayment, u"insert into 结帐支付 (单据号, 支付方式, 类别, 金额, 找零, 参考号, 支付时间, 营业员) "
                          u"values (?, ?, ?, ?, ?, ?, ?, ?)"_s)
            .bind(1, billNumber)
            .bind(2, u"现金"_s)
            .bind(3, u"现金"_s)
            .bind(4, total)
            .bind(5, qint64(0))
            .bind(6, QString())
            .bind(7, at)
            .bind(8, Venue::operatorName())
            .run();
        // The summaries: each item once, all time and its month; each commission; the takings.
        QMap<std::pair<QString, QString>, std::pair<qint64, qint64>> sold;
        for (const Line &l : std::as_const(read)) {
            // The key is the item and the first day of the line's month: a time "YYYY-MM-DD
            // hh:mm:ss" becomes "YYYY-MM-01". Lines of one item in one month merge into one
            // upsert.
            auto &s = sold[{l.item, l.at.left(7) + u"-01"_s}];
            s.first += l.quantity;
            s.second += l.amount;
        }
        // Each upsert adds to an existing summary row or creates it. coalesce treats a null count
        // or amount as 0. The all-time row is keyed by the item alone, so the same item in two
        // months adds into it twice.
        for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
            st(addItem, u"insert into 项目汇总 (消费项目, 消费数量, 消费金额) values (?, ?, ?) on conflict (消费项目) "
                        u"do update set 消费数量 = coalesce(项目汇总.消费数量, 0) + excluded.消费数量, "
                        u"消费金额 = coalesce(项目汇总.消费金额, 0) + excluded.消费金额"_s)
                .bind(1, it.key().first)
                .bind(2, it.value().first)
                .bind(3, it.value().second)
                .run();
            st(addMonthItem,
               u"insert into 项目月汇总 (月份, 消费项目, 消费数量, 消费金额) values (?, ?, ?, ?) on conflict (月份, 消费项目) "
               u"do update set 消费数量 = coalesce(项目月汇总.消费数量, 0) + excluded.消费数量, "
               u"消费金额 = coalesce(项目月汇总.消费金额, 0) + excluded.消费金额"_s)
                .bind(1, it.key().second)
                .bind(2, it.key().first)
                .bind(3, it.value().first)
                .bind(4, it.value().second)
                .run();
        }
        // The takings go to the month of the settling time, not to the months of the lines.
        st(addTakings, u"insert into 营业月汇总 (月份, 实收金额) values (?, ?) on conflict (月份) do update set "
                       u"实收金额 = coalesce(营业月汇总.实收金额, 0) + excluded.实收金额"_s)
            .bind(1, at.left(7) + u"-01"_s)
            .bind(2, total)
            .run();
        // One detail row per line, all under the same bill number.
        for (const Line &l : std::as_const(read)) {
            st(insertDetail,
               u"insert into 结帐明细 (单据号, 手牌号码, 顾客姓名, 消费项目, 消费单价, 消费数量, 消费金额, "
               u"消费时间, 是否计时, "
               u"服务生编号, 服务生姓名, 营业员, 状态) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s)
                .bind(1, billNumber)
                .bind(2, tag)
                .bind(3, QString())
                .bind(4, l.item)
                .bind(5, l.price)
                .bind(6, l.quantity)
                .bind(7, l.amount)
                .bind(8, l.at)
                .bind(9, l.timed)
                .bind(10, l.waiterNumber)
                .bind(11, l.waiterName)
                .bind(12, Venue::operatorName())
                .bind(13, u"已结"_s)
                .run();
            // Only lines that pay a commission touch the waiter tables: the all-time sum, the
            // monthly sum, and a per-bill row dated at.left(10), the day part.
            if (l.commission > 0) {
                st(addCommission, u"insert into 提成汇总 (编号, 提成金额) values (?, ?) on conflict (编号) do update set "
                                  u"提成金额 = coalesce(提成汇总.提成金额, 0) + excluded.提成金额"_s)
                    .bind(1, l.waiterNumber)
                    .bind(2, l.commission)
                    .run();
                st(addMonthCommission,
                   u"insert into 提成月汇总 (月份, 编号, 提成金额) values (?, ?, ?) on conflict (月份, 编号) do update set "
                   u"提成金额 = coalesce(提成月汇总.提成金额, 0) + excluded.提成金额"_s)
                    .bind(1, at.left(7) + u"-01"_s)
                    .bind(2, l.waiterNumber)
                    .bind(3, l.commission)
                    .run();
                st(insertCommission,
                   u"insert into 服务生提成 (编号, 姓名, 结帐时间, 提成金额, 单据号, 手牌号码) values (?, ?, ?, ?, ?, ?)"_s)
                    .bind(1, l.waiterNumber)
                    .bind(2, l.waiterName)
                    .bind(3, at.left(10))
                    .bind(4, l.commission)
                    .bind(5, billNumber)
                    .bind(6, tag)
                    .run();
            }
        }
        // Removes the group's lines. The loop then removes each released tag's open bill and marks
        // the tag free.
        st(deleteLines, u"delete from 手牌消费 where 主手牌号=? or 手牌号码=?"_s)
            .bind(1, tag)
            .bind(2, tag)
            .run();
        for (const QString &t : std::as_const(released)) {
            st(deleteOpen, u"delete from 手牌开单 where 手牌号码=?"_s).bind(1, t).run();
            st(freeTag, u"update 手牌管理 set 手牌状态=? where 手牌号码=?"_s)
                .bind(1, tagStateText(TagState::Free))
                .bind(2, t)
                .run();
        }
        db.exec(u"commit"_s);
    }

    // The item a prefix names, found through the name index, its place in name order, and the
    // page of rows around it: what a grid that seeks needs.
    bool findItemByPrefix(const QString &prefix, qint64 expectedId)
    {
        // Finds the first name at or after the prefix, which the name index can seek to directly.
        RawStatement &f =
            st(findItem, u"select ID, 项目名 from 商品项目库 where 项目名>=? order by 项目名, ID limit 1"_s);
        f.bind(1, prefix);
        // Counts as found only when that name starts with the prefix and belongs to the expected
        // item.
        const bool found = f.step() && f.text(1).startsWith(prefix) && f.integer(0) == expectedId;
        // When nothing is found the name is empty, the count below becomes 0, and the first page
        // is read.
        const QString name = found ? f.text(1) : QString();
        f.reset();
        // The item's place in name order: the number of names that sort before it.
        RawStatement &p = st(itemPosition, u"select count(*) from 商品项目库 where 项目名<?"_s);
        p.bind(1, name);
        p.step();
        const qint64 position = p.integer(0);
        p.reset();
        RawStatement &page =
            st(itemPage, u"select ID, 项目名, 单价 from 商品项目库 order by 项目名, ID limit 256 offset ?"_s);
        // Rounded down to the start of its block of 256: place 19,999 reads the block at offset
        // 19,968.
        page.bind(1, position / 256 * 256);
        // Each row's name is fetched so the rows are really read.
        while (page.step())
            page.text(1);
        page.reset();
        return found;
    }
};

// ID followed by the ten columns detailGridColumns shows, so the raw grid statements read as much
// per row as the grid does.
QString detailColumns()
{
    return u"ID, 单据号, 手牌号码, 消费项目, 消费单价, 消费数量, 消费金额, 消费时间, 服务生姓名, 营业员, 状态"_s;
}

// Every column of every row is fetched as text, so no value is left unread. The reset leaves the
// statement ready to be bound again.
int readAll(RawStatement &s)
{
    int n = 0;
    while (s.step()) {
        for (int c = 0; c < s.columnCount(); ++c)
            s.text(c);
        ++n;
    }
    s.reset();
    return n;
}

// ---------------------------------------------------------------------------------------------
// The grid over the 2.5 million details.

GridColumns detailGridColumns()
{
    // A row-number column, then the ten detail columns with the widths given.
    return GridColumns(u"结帐明细"_s)
        .rowNumber()
        .add(u"单据号"_s, 80)
        .add(u"手牌号码"_s, 60)
        .add(u"消费项目"_s, 140)
        .add(u"消费单价"_s, 60)
        .add(u"消费数量"_s, 50)
        .add(u"消费金额"_s, 60)
        .add(u"消费时间"_s, 140)
        .add(u"服务生姓名"_s, 70)
        .add(u"营业员"_s, 70)
        .add(u"状态"_s, 50);
}

Statement detailQuery()
{
    // The whole table, with no order or limit. The grid adds its own ordering and paging.
    return Statement(u"select * from 结帐明细"_s);
}

// The grid is sized and shown so it lays out and paints as on screen. No query is set yet: the
// callers set it, some of them inside the timing.
std::unique_ptr<DataGrid> newDetailGrid(const Database &db)
{
    auto grid = std::make_unique<DataGrid>();
    grid->setDatabase(db);
    grid->setColumns(detailGridColumns());
    // A fixed size, so every run shows the same number of rows.
    grid->resize(1000, 600);
    grid->show();
    return grid;
}

// Brings the page holding the row with that row number into view, as a jump to a far row does:
// the grid seeks it by its key and reads the block that holds it.
void reachFarPage(DataGrid &grid, qint64 id)
{
    // Moves to the row by its key value, not by counting rows from the top.
    grid.seek(u"ID"_s, SqlValue::integer(id));
}

// A child process times the far page, so that a grid that takes minutes is stopped, not waited for.
Stats farPageInChild(const QString &connectionString, int row, int timeoutMs, int runs)
{
    // Every run is a fresh process, so no run inherits the grid or connection of the one before.
    Stats s;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--far-page"_s, connectionString, QString::number(row)});
        // A child still running after timeoutMs is killed and reaped. The note replaces any
        // earlier timings, and the remaining runs are skipped.
        if (!child.waitForFinished(timeoutMs)) {
            child.kill();
            child.waitForFinished();
            s.note = u"> %1 s (stopped)"_s.arg(timeoutMs / 1000);
            s.ms.clear();
            return s;
        }
        bool ok = false;
        // The child prints only its milliseconds on stdout. Text that is not a number, or a
        // non-zero exit, turns into the note "failed".
        const double ms = QString::fromUtf8(child.readAllStandardOutput()).trimmed().toDouble(&ok);
        if (!ok || child.exitCode() != 0) {
            s.note = u"failed"_s;
            return s;
        }
        s.ms.append(ms);
    }
    return s;
}

// The child side of farPageInChild. It opens its own grid, times one jump to the key of a far row,
// and prints the time.
int farPageChild(QApplication &app, const QString &connectionString, int row)
{
    // The same connection name openProgram uses, in a process of its own.
    const Database db = Database::open(connectionString, {}, u"ADOConnection1"_s);
    auto grid = newDetailGrid(db);
    grid->setQuery(detailQuery());
    settle(app);
    // The key of the row that far down the grid's order (by row number), found before timing.
    const qint64 id = db.scalar(Statement(u"select ID from 结帐明细 order by ID"_s + db.dialect().page(row, 1)))
                          .toLongLong();
    // Only the seek and the event pass after it are timed. Building the grid and looking up the
    // key are not.
    QElapsedTimer t;
    t.start();
    reachFarPage(*grid, id);
    settle(app);
    const double ms = elapsedMs(t);
    // Fails with exit code 1 unless the current row holds the key sought, so a seek that lands
    // elsewhere is never reported as a time.
    if (grid->value(grid->currentRow(), u"ID"_s).toLongLong() != id) {
        err << u"the grid did not reach row "_s << row << Qt::endl;
        return 1;
    }
    // The parent reads this single number from stdout.
    QTextStream(stdout) << ms << Qt::endl;
    return 0;
}

// ---------------------------------------------------------------------------------------------

struct Options
{
    // The default for --runs. main raises any value given below 3 to 3.
    int runs = 15;
    bool postgresql = false;
};

// The rows every database kind has: lookup, open, add, settle, the grid.
void measureCounter(QApplication &app, Program &p, Raw *raw, const Options &o, const QString &workConnection,
                    QList<TableRow> &rows, const QString &modeLabel, bool durableOnlyRows)
{
    const int runs = o.runs;
    // A non-empty label is added to each row title in parentheses. runBench always passes an empty
    // one.
    const QString label = modeLabel.isEmpty() ? QString() : u" ("_s + modeLabel + u")"_s;
    // Two pools on different room types, so the program's tags and the raw tags never collide.
    TagPool programTags(p.db, u"男宾浴区"_s);
    TagPool rawTags(p.db, u"女宾浴区"_s);

    if (durableOnlyRows) {
        TableRow r{u"member lookup at checkout (card + password)"_s, u"< 20 ms"_s};
        // A different member on each run. The raw side looks up members runs further on: with 15
        // runs the program uses indices 0–14 and raw 15–29.
        r.vesk = measure(runs, {}, [&](int i) {
            const int m = memberIndex(i);
            if (!Checkout::lookUp(p.db, Venue::memberCard(m), Venue::memberPassword(m)))
                throw std::runtime_error("lookup found no member");
        });
        if (raw)
            r.raw = measure(runs, {}, [&](int i) {
                const int m = memberIndex(i + runs);
                if (!raw->lookUp(Venue::memberCard(m), Venue::memberPassword(m)))
                    throw std::runtime_error("raw lookup found no member");
            });
        rows.append(r);
    }

    // The raw handle's setting, read before the loop so both handles can be set back to it
    // afterwards.
    QString synchronous;
    if (raw)
        synchronous = raw->db.textOf(u"pragma synchronous"_s);
    // The durable pass first, then the same rows with synchronous=OFF. The second pass happens
    // only when there is a raw side, so the PostgreSQL run stops after the first.
    for (const bool durable : {true, false}) {
        if (!durable) {
            if (!raw)
                break;
            // Set on the program's Qt handle and on the raw handle alike.
            QSqlQuery(p.db.handle()).exec(u"pragma synchronous=OFF"_s);
            raw->db.exec(u"pragma synchronous=OFF"_s);
        }
        const QString mode = (durable ? u", durable"_s : u", synchronous=OFF"_s) + label;
        // Durable rows have an absolute target. The unsynchronised ones are judged against raw.
        const QString target = durable ? u"< 5 ms"_s : u"≤ 1.3× raw"_s;
        {
            TableRow r{u"open a tag"_s + mode, target};
            QStringList tags;
            // Taking a tag is preparation and untimed. The action opens the tag taken for the same
            // run index.
            r.vesk = measure(
                runs, [&](int) { tags.append(programTags.take()); },
                [&](int i) { p.openTag(tags.at(i), programTags.roomType()); });
            if (raw) {
                QStringList rtags;
                r.raw = measure(
                    runs, [&](int) { rtags.append(rawTags.take()); },
                    [&](int i) { raw->openTag(rtags.at(i), rawTags.roomType()); });
            }
            rows.append(r);
        }
        {
            TableRow r{u"add a line"_s + mode, target};
            // One tag, opened untimed, receives every run's line, so the bill grows by one line
            // per run.
            const QString tag = programTags.take();
            p.openTag(tag, programTags.roomType());
            // The fourth service item, which needs at least four of them in the catalogue.
            const qint64 item = p.catalogue.serviceIds.at(3);
            r.vesk = measure(runs, {}, [&](int) { p.addLine(tag, item); });
            if (raw) {
                // The raw side's tag is also opened through the program. Only the raw additions
                // are timed.
                const QString rtag = rawTags.take();
                p.openTag(rtag, rawTags.roomType());
                r.raw = measure(runs, {}, [&](int) { raw->addLine(rtag, item); });
            }
            rows.append(r);
        }
        {
            TableRow r{u"settle a 10-line bill with a member"_s + mode, target};
            // memberIndex(1000) is 19,101. lookUp's result is dereferenced, so that member must
            // exist.
            const int m = memberIndex(1000);
            const Checkout::Member member =
                *Checkout::lookUp(p.db, Venue::memberCard(m), Venue::memberPassword(m));
            std::optional<Checkout::Settlement> s;
            // Each run settles a fresh ten-line bill built untimed in its preparation.
            r.vesk = measure(
                runs, [&](int) { s = p.billOfTen(programTags.take(), programTags.roomType(), member); },
                [&](int) { Checkout::settle(p.db, *s, QDateTime::currentDateTime()); });
            if (raw) {
                QString rtag;
                // Here too the bill is built through the program, so both sides settle the same
                // kind of bill. member.id receives the points.
                r.raw = measure(
                    runs,
                    [&](int) {
                        rtag = rawTags.take();
                        p.billOfTen(rtag, rawTags.roomType(), member);
                    },
                    [&](int) { raw->settle(rtag, member.id); });
            }
            rows.append(r);
        }
    }
    if (raw) {
        // Back to what the program's connection had from Database::open.
        QSqlQuery(p.db.handle()).exec(u"pragma synchronous="_s + synchronous);
        raw->db.exec(u"pragma synchronous="_s + synchronous);
    }

    if (durableOnlyRows) {
        // The add-consumption screen: the last item of the catalogue by the beginning of its name.
        TableRow r{u"add-consumption screen: find the last of 20,000 items by name"_s + label, u"< 5 ms"_s};
        const QString tag = programTags.take();
        p.openTag(tag, programTags.roomType());
        // The screen is rebuilt in each preparation, so every timed search starts on a freshly
        // shown screen.
        std::unique_ptr<TAddConsumeFm> screen;
        r.vesk = measureAdaptive(
            std::min(runs, 7),
            [&](int) {
                screen.reset();
                screen = std::make_unique<TAddConsumeFm>(p.context(), tag);
                screen->show();
                settle(app);
            },
            [&](int) {
                auto *edit = screen->findChild<QLineEdit *>(u"searchEdit"_s);
                auto *grid = screen->findChild<DataGrid *>(u"catalogueGrid"_s);
                typeText(edit, p.catalogue.lastPrefix);
                QTest::keyClick(edit, Qt::Key_Return);
                QElapsedTimer limit;
                limit.start();
                // Waits, handling events in slices of up to 5 ms, until the catalogue grid's
                // current row is the last item. The time to get there is the figure.
                while (grid->value(grid->currentRow(), u"ID"_s).toLongLong() != p.catalogue.lastId) {
                    if (limit.elapsed() > 60000)
                        throw std::runtime_error("the screen never reached the item");
                    // A screen that never gets there fails the whole bench after 60 s rather than
                    // hang.
                    app.processEvents(QEventLoop::AllEvents, 5);
                }
            });
        screen.reset();
        // The raw side is the seek, count and page read that findItemByPrefix does.
        if (raw)
            r.raw = measure(runs, {}, [&](int) {
                if (!raw->findItemByPrefix(p.catalogue.lastPrefix, p.catalogue.lastId))
                    throw std::runtime_error("raw: item not found");
            });
        rows.append(r);
    }

    if (durableOnlyRows && raw) {
        // Setting up: the catalogue list over the venue's items, its search, a batch of tags.
        TableRow open{u"catalogue list (TXmFm) over 20,000 items: open and paint"_s, u"< 50 ms"_s};
        std::unique_ptr<TXmFm> list;
        // Each run builds, shows and paints a new list. The one built last stays open and is what
        // the search below uses.
        open.vesk = measure(std::min(runs, 7), [&](int) { list.reset(); }, [&](int) {
            list = std::make_unique<TXmFm>(p.context());
            list->show();
            settle(app);
        });
        rows.append(open);

        // The full name of the last item, looked up untimed.
        const QString lastName =
            p.db.scalar(Statement(u"select 项目名 from 商品项目库 where ID="_s).integer(p.catalogue.lastId)).toString();
        TableRow search{u"catalogue list: 检索 项目名 = the last item"_s, u"< 50 ms"_s};
        search.vesk = measure(std::min(runs, 7), {}, [&](int) {
            auto *field = list->findChild<QComboBox *>(u"fieldBox"_s);
            auto *value = list->findChild<QLineEdit *>(u"valueEdit"_s);
            field->setCurrentText(u"项目名"_s);
            value->setText(lastName);
            QTest::keyClick(value, Qt::Key_Return);
            settle(app);
            // The search must find at least one row, or the bench fails.
            if (list->grid().totalCount() < 1)
                throw std::runtime_error("the catalogue search found nothing");
        });
        list.reset();
        rows.append(search);

        TableRow batch{u"a batch of 1,000 tags (one transaction), durable"_s, u"< 1 s"_s};
        const Tags tags(p.db);
        // A fixed three runs. Each uses its own marker (BT0-, BT1-, BT2-), so no batch repeats an
        // earlier batch's tag numbers.
        batch.vesk = measure(3, {}, [&](int i) {
            TagBatch b;
            b.marker = u"BT%1-"_s.arg(i);
            b.start = u"1"_s;
            b.end = u"1000"_s;
            b.roomType = programTags.roomType();
            // addBatch must report exactly 1,000 added tags.
            if (tags.addBatch(b) != 1000)
                throw std::runtime_error("the batch did not add 1,000 tags");
        });
        rows.append(batch);
    }

    // The grid over 结帐明细.
    std::unique_ptr<DataGrid> grid;
    // A new shown grid with no query. openedGrid below adds the query and lets it load.
    const auto freshGrid = [&](int) {
        grid.reset();
        grid = newDetailGrid(p.db);
        settle(app);
    };
    const auto openedGrid = [&](int i) {
        freshGrid(i);
        grid->setQuery(detailQuery());
        settle(app);
    };
    // The raw grid statements read from this derived table.
    const QString table = u"(select * from 结帐明细) as t"_s;
    {
        TableRow r{u"grid over 结帐明细 (2.5 M rows): open"_s + label, u"< 5 ms"_s};
        // On a fresh grid, only setting the query and the event pass after it are timed. The raw
        // equivalent is the count and the first 256 rows.
        r.vesk = measureAdaptive(std::min(runs, 7), freshGrid, [&](int) {
            grid->setQuery(detailQuery());
            settle(app);
        });
        if (raw)
            r.raw = measureAdaptive(std::min(runs, 7), {}, [&](int) {
                readAll(raw->st(raw->gridCount, u"select count(*) from "_s + table));
                readAll(raw->st(raw->gridFirstPage, u"select "_s + detailColumns() + u" from "_s + table +
                                                        u" order by ID asc limit 256 offset 0"_s));
            });
        rows.append(r);
    }
    {
        TableRow r{u"grid: setCurrentRow(10,000), every row before it read"_s + label, u"< 5 ms"_s};
        r.vesk = measureAdaptive(std::min(runs, 7), openedGrid, [&](int) {
            grid->setCurrentRow(10000);
            settle(app);
        });
        if (raw) {
            // The same rows: the blocks from the second up to the one holding row 10,000.
            RawStatement &blocks =
                raw->st(raw->gridRowsTo, u"select "_s + detailColumns() +
                                             u" from 结帐明细 where ID>? order by ID asc limit 9984"_s);
            // With IDs counted from 1, ID > 256 and a limit of 9,984 read IDs 257 to 10,240:
            // blocks two to forty of 256, the last of them holding row 10,000.
            r.raw = measure(runs, {}, [&](int) {
                blocks.bind(1, qint64(256));
                readAll(blocks);
            });
            // Prepared here, untimed, and used only on the raw side of the row at 1,000,000 below,
            // which dereferences the slot.
            raw->st(raw->gridPageByKey, u"select "_s + detailColumns() +
                                            u" from 结帐明细 where ID>=? order by ID asc limit 256"_s);
        }
        rows.append(r);
    }
    {
        // What the cashier does to get there: PageDown in the grid, each press timed to the page
        // painted; every tenth press or so reads the next block.
        TableRow r{u"grid: PageDown to row 10,000, each page"_s + label, u"< 5 ms"_s};
        // One grid for the whole row. Every press is its own timing.
        openedGrid(0);
        QTableView *view = grid->view();
        view->setFocus();
        // Stops at row 10,000 or after 5,000 presses, whichever comes first.
        while (grid->currentRow() < 10000 && r.vesk.ms.size() < 5000) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(view, Qt::Key_PageDown);
            settle(app);
            r.vesk.ms.append(elapsedMs(t));
        }
        // Falling short discards the timings and leaves only the note.
        if (grid->currentRow() < 10000)
            r.vesk = Stats{{}, u"did not reach row 10,000"_s};
        rows.append(r);
    }
    {
        TableRow r{u"grid: the page at row 1,000,000"_s + label, u"< 5 ms"_s};
        // Three runs in children, each stopped after 20 s. Each child opens its own connection to
        // the working copy.
        r.vesk = farPageInChild(workConnection, 1000000, 20000, 3);
        if (raw)
            r.raw = measure(runs, {}, [&](int) {
                RawStatement &page = *raw->gridPageByKey;
                // The block holding row 1,000,000: 1,000,000 / 256 * 256 + 1 = 999,937, read 256
                // rows on.
                page.bind(1, qint64(1000000 / 256 * 256 + 1));
                readAll(page);
            });
        rows.append(r);
    }
    for (const QString &field : {u"消费项目"_s, u"消费金额"_s}) {
        TableRow r{u"grid: sort by "_s + field + label, u"< 50 ms"_s};
        // Each run sorts a freshly opened grid, so no sort is timed on an already sorted grid.
        r.vesk = measureAdaptive(std::min(runs, 5), openedGrid, [&](int) {
            grid->sortBy(field, Qt::AscendingOrder);
            settle(app);
        });
        if (raw) {
            // Each field keeps its own slot, because st ignores the sql once a slot is prepared.
            std::unique_ptr<RawStatement> &slot =
                field == u"消费项目"_s ? raw->gridSortItem : raw->gridSortAmount;
            RawStatement &sorted =
                raw->st(slot, u"select "_s + detailColumns() + u" from "_s + table + u" order by "_s + field +
                                  u" asc, ID asc limit 256 offset 0"_s);
            r.raw = measureAdaptive(std::min(runs, 5), {}, [&](int) { readAll(sorted); });
        }
        rows.append(r);
    }
    // Destroyed here, before measureCounter returns and while the program's connection still
    // exists.
    grid.reset();
}

// The start-up driver, run as a fresh process each time.
void measureStartup(const QString &workPath, int runs, QList<TableRow> &rows)
{
    // Three rows filled from the same children: two times and the peak memory.
    TableRow login{u"start → login window painted"_s, u"< 100 ms"_s};
    TableRow board{u"login → board with 1,000 tags painted"_s, u"< 100 ms"_s};
    TableRow rss{u"peak RSS of the start-up driver"_s, u"< 100 MB"_s};
    rss.unit = u"MB"_s;
    // The start-up driver is expected beside this executable.
    const QString driver = QDir(QCoreApplication::applicationDirPath()).filePath(u"bench_startup"_s);
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The driver counts from this moment, on the boot clock, which its own start follows.
        timespec ts{};
        // The boot clock's time in milliseconds with three decimals, passed to the driver through
        // the environment. Its figures then include the time the process took to start.
        clock_gettime(CLOCK_BOOTTIME, &ts);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VESK_BENCH_SPAWNED_MS"_s,
                   QString::number(double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6, 'f', 3));
        child.setProcessEnvironment(env);
        child.start(driver, {workPath});
        // A driver that gives no answer in 60 s is killed, and the remaining runs are skipped.
        if (!child.waitForFinished(60000)) {
            child.kill();
            child.waitForFinished();
            login.vesk.note = u"no answer in 60 s"_s;
            break;
        }
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        double values[3] = {-1, -1, -1};
        const QStringList keys{u"login_painted_ms"_s, u"board_painted_ms"_s, u"peak_rss_kb"_s};
        // stdout is read as whitespace-separated key=value pairs. Unknown keys are ignored and
        // missing ones stay -1. "login_painted_ms=42.1 board_painted_ms=80 peak_rss_kb=51200"
        // gives 42.1, 80 and 50 MB.
        for (const QString &part : out.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
            const QStringList kv = part.split(u'=');
            const qsizetype k = keys.indexOf(kv.value(0));
            if (k >= 0)
                values[k] = kv.value(1).toDouble();
        }
        // A non-zero exit or either missing time stops the runs and shows the driver's output as
        // the note.
        if (child.exitCode() != 0 || values[0] < 0 || values[1] < 0) {
            login.vesk.note = u"failed: "_s + out.trimmed();
            break;
        }
        login.vesk.ms.append(values[0]);
        board.vesk.ms.append(values[1]);
        // kB to MB: 51,200 / 1,024 = 50.
        rss.vesk.ms.append(values[2] / 1024);
    }
    rows << login << board << rss;
}

QString copyVenue(const Venue::Place &place, const QTemporaryDir &dir)
{
    const QString work = dir.filePath(u"data.mdb"_s);
    // Clears any leftover file of that name before the copy.
    QFile::remove(work);
    // Flushed before anything is timed: the first rows would otherwise run while the disk still
    // writes a gigabyte.
    if (!DurableFile::copy(place.path, work))
        throw std::runtime_error("cannot copy the venue to " + work.toStdString());
    // Owner read and write on the copy, replacing whatever mode it had.
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return work;
}

// In place: the card reader keeps a reference to the program's prompt.
void openProgram(Program &p, const QString &connection)
{
    // The same connection name farPageChild uses.
    p.db = Database::open(connection, {}, u"ADOConnection1"_s);
    p.catalogue = readCatalogue(p.db);
    p.run.db = p.db;
    p.run.CurrentOperator = Venue::operatorName();
    p.run.permissions = Permissions::all();
    // The reader refers to this device and to p.prompt, so p must stay where it is for as long as
    // the reader lives.
    p.device = makeReaderDevice(p.run.ini, QDir::tempPath());
    p.reader = std::make_unique<CardReader>(*p.device, p.prompt);
}

int runBench(QApplication &app, const Options &o)
{
    QTextStream out(stdout);
    // Generates the venue on the first run, which can take a long time. Later runs find it in the
    // cache.
    const Venue::Place venue =
        Venue::ensure(Venue::Kind::Sqlite, Venue::DefaultSeed, Venue::Size::full(), &err);
    // A working folder beside the cached venues, removed when dir goes out of scope at the end of
    // runBench.
    QTemporaryDir dir(QDir(Venue::cacheDir()).filePath(u"run-XXXXXX"_s));
    err << u"copying the venue"_s << Qt::endl;
    const QString work = copyVenue(venue, dir);
    const QString workConnection =
        ConnectionString::compose({{u"Provider"_s, u"SQLite"_s}, {u"Data Source"_s, work}});

    QList<TableRow> rows;
    QString pragmas;
    QString programConnection;
    {
        // Program and Raw live only in this block. Raw is destroyed first, then the program's
        // connection is released before it is removed below.
        Program p;
        openProgram(p, workConnection);
        Raw raw(p.db);
        QSqlQuery q(p.db.handle());
        // Read from the connection just as Database::open left it, for the report.
        q.exec(u"pragma journal_mode"_s);
        const QString journal = q.next() ? q.value(0).toString() : u"?"_s;
        q.exec(u"pragma synchronous"_s);
        const QString synchronous = q.next() ? q.value(0).toString() : u"?"_s;
        pragmas = u"journal_mode=%1, synchronous=%2 (0 OFF, 1 NORMAL, 2 FULL)"_s.arg(journal, synchronous);
        err << u"measuring on SQLite: "_s << pragmas << Qt::endl;
        measureCounter(app, p, &raw, o, workConnection, rows, {}, true);
        // Kept so the connection can be removed after p has gone.
        programConnection = p.db.connectionName();
    }
    // Once nothing holds the connection any more.
    Database::remove(programConnection);
    err << u"measuring start-up"_s << Qt::endl;
    // Five starts of the driver on the working copy, after the counter rows have written to it.
    measureStartup(work, 5, rows);
    {
        // The times recorded when the venue was generated, shown in seconds. A venue found in the
        // cache reports the times from the run that made it.
        const Venue::WritingTimes &w = venue.writing;
        TableRow r{
            u"writing %1 bills (%2 details, %3 commission rows) through the data layer, once when generated"_s
                .arg(w.bills)
                .arg(w.details)
                .arg(w.commissions),
            u"≤ 1.5× raw"_s};
        r.unit = u"s"_s;
        // Each side appears only when it was measured, so a missing figure stays an empty cell.
        if (w.dataLayerMs >= 0)
            r.vesk.ms = {w.dataLayerMs / 1000};
        if (w.rawMs >= 0)
            r.raw.ms = {w.rawMs / 1000};
        rows.append(r);
    }
    out << u"## vesk at venue scale"_s << Qt::endl << Qt::endl;
    out << u"Embedded database as Database::open leaves it: "_s << pragmas << u". Venue: "_s
        << QFileInfo(venue.path).fileName() << u"."_s << Qt::endl;
    // Printed and flushed before the PostgreSQL pass, so the SQLite table is not lost if that pass
    // fails.
    printTable(out, u"SQLite"_s, rows, true);
    out.flush();

    if (o.postgresql) {
        const Venue::Place pg =
            Venue::ensure(Venue::Kind::PostgreSql, Venue::DefaultSeed, Venue::Size::full(), &err);
        // The bench writes into a copy made from the venue as a template, dropped afterwards.
        const QString catalog = ConnectionString::parse(pg.connectionString).value(u"Initial Catalog"_s);
        const QString copy = catalog + u"_run"_s;
        QString maintenanceString = pg.connectionString;
        // The maintenance connection points at the postgres database. replace changes every
        // occurrence of the catalog's name in the string.
        maintenanceString.replace(catalog, u"postgres"_s);
        const Database maintenance = Database::open(maintenanceString, {}, u"vesk-bench-maintenance"_s);
        // Drops a copy left over from an earlier run. "with (force)" also ends any sessions still
        // connected to it.
        maintenance.executeScript(u"drop database if exists "_s + quoteIdentifier(copy) + u" with (force);"_s);
        err << u"copying the PostgreSQL venue"_s << Qt::endl;
        // The copy is made with the venue database as its template, so the venue itself is never
        // written to.
        maintenance.executeScript(u"create database "_s + quoteIdentifier(copy) + u" template "_s +
                                  quoteIdentifier(catalog) + u";"_s);
        QString copyString = pg.connectionString;
        copyString.replace(catalog, copy);
        QList<TableRow> pgRows;
        {
            Program p;
            openProgram(p, copyString);
            // No raw side: measureCounter runs only the durable pass and skips the rows that need
            // raw.
            measureCounter(app, p, nullptr, o, copyString, pgRows, {}, true);
            programConnection = p.db.connectionName();
        }
        Database::remove(programConnection);
        // The copy is dropped once the program's connection to it has been removed.
        maintenance.executeScript(u"drop database if exists "_s + quoteIdentifier(copy) + u" with (force);"_s);
        // Added only when the generation's writing time was measured.
        if (pg.writing.dataLayerMs >= 0) {
            TableRow r{
                u"writing the history through the data layer (200 rows a statement), once when generated"_s,
                {}};
            r.unit = u"s"_s;
            r.vesk.ms = {pg.writing.dataLayerMs / 1000};
            pgRows.append(r);
        }
        printTable(out, u"PostgreSQL"_s, pgRows, false);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen unless a platform is already set, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        // The child mode farPageInChild starts: arguments are the connection string and the row.
        if (args.value(0) == u"--far-page"_s)
            return farPageChild(app, args.value(1), args.value(2).toInt());
        Options o;
        // Unknown arguments are ignored. --runs without a value is ignored, and a value that is
        // not a number reads as 0, which becomes 3.
        for (int i = 0; i < args.size(); ++i) {
            if (args.at(i) == u"--postgresql"_s)
                o.postgresql = true;
            else if (args.at(i) == u"--runs"_s && i + 1 < args.size())
                o.runs = std::max(3, args.at(++i).toInt());
        }
        // runBench returns 0. A failure raises instead, and the handlers below turn it into exit
        // code 1.
        return runBench(app, o);
    } catch (const DbError &e) {
        // Each kind of failure is printed on one line to stderr, prefixed with the program's name.
        err << u"bench_counter: "_s << e.text() << Qt::endl;
    } catch (const Refusal &e) {
        err << u"bench_counter: refused: "_s << e.text() << Qt::endl;
    } catch (const std::exception &e) {
        err << u"bench_counter: "_s << QString::fromLocal8Bit(e.what()) << Qt::endl;
    }
    // Reached only through one of the handlers above.
    return 1;
}
