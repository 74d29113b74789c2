#include "Schema.h"

using namespace Qt::StringLiterals;

namespace {

using K = ColumnKind;

// A column whose value names its row.
ColumnDef key(const QString &name)
{
    return ColumnDef{name, K::Text, 1, {}, true};
}

// The default every column of its kind gets unless it declares its own.
SqlValue kindDefault(ColumnKind kind)
{
    switch (kind) {
    case K::Integer:
        return SqlValue::integer(0);
    case K::Money:
        return SqlValue::money(Money());
    case K::Factor:
        return SqlValue::real(1);
    case K::Boolean:
        return SqlValue::boolean(false);
    case K::Text:
    case K::DateTime:
    case K::Date:
    case K::RowNumber:
        break;
    }
    return {};
}

QList<TableDef> withDefaults(QList<TableDef> tables)
{
    for (TableDef &t : tables) {
        for (ColumnDef &c : t.columns) {
            if (c.defaultValue.isNull())
                c.defaultValue = kindDefault(c.kind);
        }
    }
    return tables;
}

QList<TableDef> buildTables()
{
    // Tables whose rows are edited or deleted one at a time from a list carry a row
    // number `id` besides the columns the screens name, so that a row is found again exactly
    // and lists keep the order in which rows were added, whatever the database kind.
    return {
        {u"手牌管理"_s,
         {{u"id"_s, K::RowNumber},
          key(u"手牌号码"_s),
          {u"所属包厢"_s, K::Text},
          {u"手牌状态"_s, K::Text},
          {u"所在位置"_s, K::Text},
          {u"包厢性质"_s, K::Text}}},
        {u"包厢类型"_s,
         {{u"id"_s, K::RowNumber},
          {u"包厢类型"_s, K::Text},
          {u"包厢性质"_s, K::Text},
          {u"容纳人数"_s, K::Integer},
          {u"计费方式"_s, K::Text},
          {u"门票价格"_s, K::Money},
          {u"初始费用"_s, K::Money}}},
        // The billing schemes by name (计费方式, the name a room type or an item names), with their
        // rules: 类别 按次 (the room type's ticket only) or 按时 (by the clock, billing/TimePricing).
        {u"计费设置"_s,
         {{u"计费方式"_s, K::Text},
          {u"类别"_s, K::Text, 8, SqlValue::text(u"按次"_s)},
          {u"起步时长"_s, K::Integer, 8, SqlValue::integer(60)},
          {u"起步价格"_s, K::Money, 8, SqlValue::money(Money())},
          {u"计费单位"_s, K::Integer, 8, SqlValue::integer(60)},
          {u"单位价格"_s, K::Money, 8, SqlValue::money(Money())},
          {u"进位分钟"_s, K::Integer, 8, SqlValue::integer(1)},
          {u"封顶金额"_s, K::Money, 8, SqlValue::money(Money())},
          {u"过夜时间"_s, K::Text, 8, SqlValue::text(QString())},
          {u"过夜费"_s, K::Money, 8, SqlValue::money(Money())}}},
        // A scheme's prices inside some hours (星期: the days, "1".."7" from Monday, empty every
        // day; 开始, 结束 "hh:mm", an end not after the start running past midnight).
        {u"计费时段"_s,
         {{u"id"_s, K::RowNumber, 8},
          {u"计费方式"_s, K::Text, 8},
          {u"名称"_s, K::Text, 8},
          {u"星期"_s, K::Text, 8},
          {u"开始"_s, K::Text, 8},
          {u"结束"_s, K::Text, 8},
          {u"单位价格"_s, K::Money, 8}},
         8},
        {u"手牌开单"_s,
         {{u"id"_s, K::RowNumber},
          {u"手牌号码"_s, K::Text},
          {u"包厢类型"_s, K::Text},
          {u"包厢性质"_s, K::Text},
          {u"顾客姓名"_s, K::Text},
          {u"押金金额"_s, K::Money},
          {u"合计金额"_s, K::Money},
          {u"进店时间"_s, K::DateTime},
          {u"备注"_s, K::Text},
          {u"主手牌号"_s, K::Text},
          // how the deposit was paid: a payment method's name
          {u"押金方式"_s, K::Text, 3, SqlValue::text(u"现金"_s)}}},
        {u"手牌消费"_s,
         {{u"id"_s, K::RowNumber},
          {u"手牌号码"_s, K::Text},
          {u"主手牌号"_s, K::Text},
          {u"项目名"_s, K::Text},
          {u"单价"_s, K::Money},
          {u"打折率"_s, K::Factor},
          {u"实际单价"_s, K::Money},
          {u"数量"_s, K::Integer},
          {u"合计"_s, K::Money},
          {u"提成金额"_s, K::Money},
          {u"消费时间"_s, K::DateTime},
          {u"是否计时"_s, K::Text},
          {u"状态"_s, K::Text},
          {u"服务生编号"_s, K::Text},
          {u"服务生姓名"_s, K::Text},
          {u"营业员"_s, K::Text},
          {u"打折对象"_s, K::Text},
          {u"单据号"_s, K::Text},
          {u"服务生"_s, K::Text}}},
        {u"结帐管理"_s,
         {{u"id"_s, K::RowNumber},
          {u"结帐单号"_s, K::Text},
          {u"手牌号码"_s, K::Text},
          {u"进店时间"_s, K::DateTime},
          {u"离店时间"_s, K::DateTime},
          {u"结帐时间"_s, K::DateTime},
          {u"消费金额"_s, K::Money},
          {u"实收金额"_s, K::Money},
          {u"结帐方式"_s, K::Text},
          {u"会员卡号"_s, K::Text},
          {u"状态"_s, K::Text},
          {u"顾客姓名"_s, K::Text},
          {u"备注"_s, K::Text},
          {u"营业员"_s, K::Text},
          // the 班次 row of the shift the bill was settled in; empty before shifts were kept
          {u"班次"_s, K::Integer, 7}}},
        {u"结帐明细"_s,
         {{u"ID"_s, K::RowNumber},
          {u"单据号"_s, K::Text},
          {u"手牌号码"_s, K::Text},
          {u"顾客姓名"_s, K::Text},
          {u"消费项目"_s, K::Text},
          {u"消费单价"_s, K::Money},
          {u"消费数量"_s, K::Integer},
          {u"消费金额"_s, K::Money},
          {u"消费时间"_s, K::DateTime},
          {u"是否计时"_s, K::Text},
          {u"服务生编号"_s, K::Text},
          {u"服务生姓名"_s, K::Text},
          {u"营业员"_s, K::Text},
          {u"状态"_s, K::Text}}},
        {u"服务生提成"_s,
         {{u"id"_s, K::RowNumber},
          {u"编号"_s, K::Text},
          {u"姓名"_s, K::Text},
          {u"结帐时间"_s, K::Date},
          {u"提成金额"_s, K::Money},
          {u"单据号"_s, K::Text},
          {u"手牌号码"_s, K::Text}}},
        {u"单据号"_s, {{u"单据号"_s, K::Integer}}},
        {u"商品项目库"_s,
         {{u"ID"_s, K::RowNumber},
          {u"项目名"_s, K::Text},
          {u"名称拼音"_s, K::Text},
          {u"单价"_s, K::Money},
          {u"所属类型"_s, K::Text},
          {u"打折率"_s, K::Factor},
          {u"提成金额"_s, K::Money},
          {u"是否允许打折"_s, K::Text},
          {u"是否需要服务"_s, K::Text}}},
        {u"商品项目类型"_s, {{u"类型名称"_s, K::Text}}},
        {u"服务生管理"_s,
         {{u"id"_s, K::RowNumber},
          {u"服务生编号"_s, K::Text},
          {u"服务生姓名"_s, K::Text},
          {u"性别"_s, K::Text},
          {u"服务包厢"_s, K::Text},
          {u"服务生等级"_s, K::Text},
          {u"状态"_s, K::Text},
          {u"联系电话"_s, K::Text},
          {u"证件号码"_s, K::Text},
          {u"备注"_s, K::Text},
          {u"联系地址"_s, K::Text},
          {u"包厢性质"_s, K::Text},
          {u"服务等级"_s, K::Text}}},
        {u"会员管理"_s,
         {{u"id"_s, K::RowNumber},
          {u"会员卡号"_s, K::Text},
          {u"会员姓名"_s, K::Text},
          {u"密码"_s, K::Text},
          {u"当前状态"_s, K::Text},
          {u"卡内金额"_s, K::Money},
          {u"当前积分"_s, K::Integer},
          {u"会员性别"_s, K::Text},
          {u"会员类型"_s, K::Text},
          {u"出生日期"_s, K::Date},
          {u"联系电话"_s, K::Text},
          {u"备注"_s, K::Text},
          {u"登记日期"_s, K::Date}}},
        {u"会员类型"_s,
         {{u"id"_s, K::RowNumber},
          {u"类型名称"_s, K::Text},
          {u"打折率"_s, K::Factor},
          {u"初始积分"_s, K::Integer},
          // how far below zero the balance of a card of this type may go
          {u"透支额度"_s, K::Money, 2}}},
        {u"会员充值"_s,
         {{u"id"_s, K::RowNumber},
          {u"会员卡号"_s, K::Text},
          {u"会员姓名"_s, K::Text},
          {u"会员类型"_s, K::Text},
          {u"充值金额"_s, K::Money},
          {u"充值日期"_s, K::DateTime},
          {u"备注"_s, K::Text},
          {u"营业员"_s, K::Text},
          {u"奖励金额"_s, K::Money},
          {u"班次"_s, K::Integer, 7}}},
        {u"管理员"_s,
         {{u"id"_s, K::RowNumber},
          {u"用户名"_s, K::Text},
          {u"密码"_s, K::Text},
          {u"收银结算"_s, K::Boolean},
          {u"消费管理"_s, K::Boolean},
          {u"来宾登记"_s, K::Boolean},
          {u"营业查询"_s, K::Boolean},
          {u"会员管理"_s, K::Boolean},
          {u"数据初始化"_s, K::Boolean},
          {u"管理员设置"_s, K::Boolean},
          {u"会员开户"_s, K::Boolean},
          {u"会员充值"_s, K::Boolean},
          {u"项目商品管理"_s, K::Boolean},
          {u"手牌管理"_s, K::Boolean},
          {u"服务生管理"_s, K::Boolean},
          {u"数据备份"_s, K::Boolean},
          {u"数据恢复"_s, K::Boolean},
          {u"免单"_s, K::Boolean},
          {u"撤单"_s, K::Boolean},
          // moving guests and lines between tags and bills: 换牌, 并单, 拆单
          {u"换牌并单"_s, K::Boolean, 6},
          {u"查看日志"_s, K::Boolean, 7}}},
        {u"启动记录"_s,
         {{u"id"_s, K::RowNumber},
          {u"用户名"_s, K::Text},
          {u"登陆时间"_s, K::DateTime},
          {u"退出时间"_s, K::DateTime}}},
        {u"密码错误"_s,
         {{u"id"_s, K::RowNumber}, {u"类别"_s, K::Text}, {u"名称"_s, K::Text}, {u"时间"_s, K::DateTime}},
         2},
        {u"sysinfo"_s,
         {{u"name"_s, K::Text},
          {u"tel"_s, K::Text},
          {u"add"_s, K::Text},
          // how much change a cashier may wipe off a bill
          {u"抹零限额"_s, K::Money, 2, SqlValue::money(Money::fromUnits(1))},
          // what needs a second operator's password (授权): cancelling a bill; deleting a line
          // added more than this many minutes ago (0: never)
          {u"撤单授权"_s, K::Boolean, 7, SqlValue::boolean(true)},
          {u"删单授权分钟"_s, K::Integer, 7, SqlValue::integer(10)}}},
        // One row: the version of the database's tables and when it was last upgraded.
        {u"数据库版本"_s, {{u"版本"_s, K::Integer}, {u"升级时间"_s, K::DateTime}}, 2},
        // The ways a guest may pay, as the venue names, enables and orders them. 类别 is one of
        // 现金, 会员卡, 外部, 券, 挂账 and says what paying that way does; a method once used is
        // disabled, never deleted, so every payment row keeps naming a method.
        {u"支付方式"_s,
         {{u"id"_s, K::RowNumber, 3},
          ColumnDef{u"名称"_s, K::Text, 3, {}, true},
          {u"类别"_s, K::Text, 3},
          {u"启用"_s, K::Boolean, 3, SqlValue::boolean(true)},
          {u"排序"_s, K::Integer, 3}},
         3},
        // One row per payment of a settled bill, written with its 结帐管理 row. 金额 is what the
        // bill received that way; a cash row also keeps the change handed back (找零), so the cash
        // taken was 金额 + 找零. 参考号: a transfer's transaction number, a voucher's number.
        {u"结帐支付"_s,
         {{u"id"_s, K::RowNumber, 3},
          {u"单据号"_s, K::Text, 3},
          {u"支付方式"_s, K::Text, 3},
          {u"类别"_s, K::Text, 3},
          {u"金额"_s, K::Money, 3},
          {u"找零"_s, K::Money, 3},
          {u"参考号"_s, K::Text, 3},
          {u"支付时间"_s, K::DateTime, 3},
          {u"营业员"_s, K::Text, 3},
          {u"班次"_s, K::Integer, 7}},
         3},
        // Every move of a deposit: 收取 when the bill is opened, 抵扣 when it pays the bill, 退还
        // when it is handed back (above the bill at checkout, or all of it when the bill is
        // cancelled). 单据号 is the settled bill's, empty otherwise.
        {u"押金记录"_s,
         {{u"id"_s, K::RowNumber, 3},
          {u"手牌号码"_s, K::Text, 3},
          {u"单据号"_s, K::Text, 3},
          {u"支付方式"_s, K::Text, 3},
          {u"类别"_s, K::Text, 3},
          {u"金额"_s, K::Money, 3},
          {u"记录时间"_s, K::DateTime, 3},
          {u"营业员"_s, K::Text, 3},
          {u"班次"_s, K::Integer, 7}},
         3},
        // What the settled details and the commission rows sum to over all time, kept at checkout.
        {u"项目汇总"_s, {{u"消费项目"_s, K::Text}, {u"消费数量"_s, K::Integer}, {u"消费金额"_s, K::Money}}, 3},
        {u"提成汇总"_s, {{u"编号"_s, K::Text}, {u"提成金额"_s, K::Money}}, 3},
        // The same per calendar month (月份: its first day), so that a long period adds whole
        // months instead of every row: the items by the month they were consumed in, the
        // commissions and the takings (实收金额 of the settled bills) by the month of checkout.
        {u"项目月汇总"_s,
         {{u"月份"_s, K::Date}, {u"消费项目"_s, K::Text}, {u"消费数量"_s, K::Integer}, {u"消费金额"_s, K::Money}},
         4},
        {u"提成月汇总"_s, {{u"月份"_s, K::Date}, {u"编号"_s, K::Text}, {u"提成金额"_s, K::Money}}, 4},
        {u"营业月汇总"_s, {{u"月份"_s, K::Date}, {u"实收金额"_s, K::Money}}, 4},
        // Companies whose guests sign for their bills (挂账): the credit limit, what the unit owes,
        // and its ledger, one row per bill put on its account (挂账) or repayment (还款, by a
        // method). A unit without a limit takes nothing on account.
        {u"挂账单位"_s,
         {{u"id"_s, K::RowNumber, 5},
          ColumnDef{u"名称"_s, K::Text, 5, {}, true},
          {u"联系人"_s, K::Text, 5},
          {u"联系电话"_s, K::Text, 5},
          {u"挂账额度"_s, K::Money, 5},
          {u"欠款"_s, K::Money, 5},
          {u"备注"_s, K::Text, 5}},
         5},
        {u"挂账记录"_s,
         {{u"id"_s, K::RowNumber, 5},
          {u"单位"_s, K::Text, 5},
          {u"类别"_s, K::Text, 5},
          {u"单据号"_s, K::Text, 5},
          {u"金额"_s, K::Money, 5},
          {u"支付方式"_s, K::Text, 5},
          {u"记录时间"_s, K::DateTime, 5},
          {u"营业员"_s, K::Text, 5},
          {u"班次"_s, K::Integer, 7}},
         5},
        // What was done at the counters, appended in the transaction of the action itself and
        // never changed or deleted by the program: who (营业员, and 授权人 when a second
        // operator approved it), at which counter (the machine's name), the action, its tag, bill
        // and amount, and a short text of what changed.
        {u"操作日志"_s,
         {{u"id"_s, K::RowNumber, 7},
          {u"时间"_s, K::DateTime, 7},
          {u"营业员"_s, K::Text, 7},
          {u"收银台"_s, K::Text, 7},
          {u"动作"_s, K::Text, 7},
          {u"手牌号码"_s, K::Text, 7},
          {u"单据号"_s, K::Text, 7},
          {u"金额"_s, K::Money, 7},
          {u"内容"_s, K::Text, 7},
          {u"授权人"_s, K::Text, 7}},
         7},
        // A counter's shifts: opened at login with the float (备用金), closed at hand-over with
        // the cash counted (实点现金), the cash the records say the drawer holds (应有现金) and
        // the difference. 状态 is 当班 while open, 已交班 once handed over.
        {u"班次"_s,
         {{u"id"_s, K::RowNumber, 7},
          {u"收银台"_s, K::Text, 7},
          {u"营业员"_s, K::Text, 7},
          {u"开班时间"_s, K::DateTime, 7},
          {u"备用金"_s, K::Money, 7},
          {u"交班时间"_s, K::DateTime, 7},
          {u"交班人"_s, K::Text, 7},
          {u"实点现金"_s, K::Money, 7},
          {u"应有现金"_s, K::Money, 7},
          {u"差额"_s, K::Money, 7},
          {u"状态"_s, K::Text, 7}},
         7},
    };
}

QList<IndexDef> buildIndexes()
{
    auto ix = [](const char16_t *name, const char16_t *table, QStringList columns) {
        return IndexDef{QString::fromUtf16(name), QString::fromUtf16(table), std::move(columns)};
    };
    auto unique = [&](IndexDef def) {
        def.unique = true;
        return def;
    };
    auto since = [](int version, IndexDef def) {
        def.since = version;
        return def;
    };
    auto inAddedOrder = [&](IndexDef def) {
        def.endsWithRowNumber = true;
        return def;
    };
    return {
        ix(u"ix_t00_1", u"手牌管理", {u"所属包厢"_s}),
        ix(u"ix_t00_2", u"手牌管理", {u"手牌状态"_s}),
        ix(u"ix_t01_1", u"包厢类型", {u"包厢类型"_s}),
        ix(u"ix_t03_1", u"手牌开单", {u"手牌号码"_s}),
        ix(u"ix_t03_2", u"手牌开单", {u"主手牌号"_s}),
        ix(u"ix_t04_1", u"手牌消费", {u"手牌号码"_s}),
        ix(u"ix_t04_2", u"手牌消费", {u"主手牌号"_s}),
        ix(u"ix_t05_6", u"结帐管理", {u"状态"_s, u"结帐时间"_s, u"实收金额"_s, u"消费金额"_s}),
        ix(u"ix_t05_2", u"结帐管理", {u"结帐时间"_s}),
        ix(u"ix_t05_3", u"结帐管理", {u"结帐单号"_s}),
        ix(u"ix_t05_4", u"结帐管理", {u"会员卡号"_s}),
        ix(u"ix_t05_5", u"结帐管理", {u"手牌号码"_s}),
        ix(u"ix_t06_8", u"结帐明细", {u"状态"_s, u"消费项目"_s, u"消费数量"_s, u"消费金额"_s, u"消费单价"_s}),
        ix(u"ix_t06_2", u"结帐明细", {u"状态"_s, u"消费时间"_s}),
        ix(u"ix_t06_7", u"结帐明细",
           {u"状态"_s, u"消费时间"_s, u"消费项目"_s, u"消费数量"_s, u"消费金额"_s, u"消费单价"_s}),
        ix(u"ix_t06_3", u"结帐明细", {u"单据号"_s}),
        ix(u"ix_t06_4", u"结帐明细", {u"消费时间"_s}),
        inAddedOrder(ix(u"ix_t06_5", u"结帐明细", {u"消费项目"_s})),
        inAddedOrder(ix(u"ix_t06_6", u"结帐明细", {u"消费金额"_s})),
        ix(u"ix_t07_1", u"服务生提成", {u"编号"_s, u"提成金额"_s}),
        ix(u"ix_t07_2", u"服务生提成", {u"结帐时间"_s, u"编号"_s, u"提成金额"_s}),
        ix(u"ix_t07_3", u"服务生提成", {u"单据号"_s}),
        ix(u"ix_t09_1", u"商品项目库", {u"项目名"_s}),
        ix(u"ix_t11_1", u"服务生管理", {u"服务生编号"_s}),
        unique(ix(u"ix_t12_1", u"会员管理", {u"会员卡号"_s})),
        ix(u"ix_t12_2", u"会员管理", {u"会员姓名"_s}),
        ix(u"ix_t12_3", u"会员管理", {u"联系电话"_s}),
        ix(u"ix_t12_4", u"会员管理", {u"卡内金额"_s}),
        ix(u"ix_t14_1", u"会员充值", {u"会员卡号"_s}),
        ix(u"ix_t14_2", u"会员充值", {u"充值日期"_s}),
        ix(u"ix_t14_3", u"会员充值", {u"充值金额"_s}),
        ix(u"ix_t14_4", u"会员充值", {u"营业员"_s}),
        ix(u"ix_t16_1", u"启动记录", {u"用户名"_s}),
        ix(u"ix_t18_1", u"密码错误", {u"类别"_s, u"名称"_s, u"时间"_s}),
        since(3, ix(u"ix_t21_1", u"结帐支付", {u"单据号"_s})),
        since(3, ix(u"ix_t21_2", u"结帐支付", {u"支付时间"_s, u"支付方式"_s})),
        // checkout adds to a summary's row by these keys
        since(3, unique(ix(u"ix_t24_1", u"项目汇总", {u"消费项目"_s}))),
        since(3, unique(ix(u"ix_t25_1", u"提成汇总", {u"编号"_s}))),
        since(4, unique(ix(u"ix_t26_1", u"项目月汇总", {u"月份"_s, u"消费项目"_s}))),
        // a span of months read from the index alone
        since(4, ix(u"ix_t26_2", u"项目月汇总", {u"月份"_s, u"消费项目"_s, u"消费数量"_s, u"消费金额"_s})),
        since(4, unique(ix(u"ix_t27_1", u"提成月汇总", {u"月份"_s, u"编号"_s}))),
        since(4, unique(ix(u"ix_t28_1", u"营业月汇总", {u"月份"_s}))),
        since(5, ix(u"ix_t30_1", u"挂账记录", {u"单位"_s, u"记录时间"_s})),
        since(7, ix(u"ix_t31_1", u"操作日志", {u"时间"_s})),
        since(7, ix(u"ix_t32_1", u"班次", {u"收银台"_s, u"状态"_s})),
        // a shift's sheet reads its own rows
        since(7, ix(u"ix_t05_7", u"结帐管理", {u"班次"_s})),
        since(7, ix(u"ix_t21_3", u"结帐支付", {u"班次"_s})),
        since(7, ix(u"ix_t22_1", u"押金记录", {u"班次"_s})),
        since(7, ix(u"ix_t14_5", u"会员充值", {u"班次"_s})),
    };
}

} // namespace

namespace Schema {

const QList<IndexDef> &indexes()
{
    static const QList<IndexDef> all = buildIndexes();
    return all;
}

QList<TableDef> tablesOf(int version)
{
    QList<TableDef> held;
    for (const TableDef &t : tables()) {
        if (t.since > version)
            continue;
        TableDef kept{t.name, {}, t.since};
        for (const ColumnDef &c : t.columns) {
            if (c.since <= version)
                kept.columns.append(c);
        }
        held.append(kept);
    }
    return held;
}

const QList<TableDef> &tables()
{
    static const QList<TableDef> all = withDefaults(buildTables());
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const ColumnDef *column(const QString &tableName, const QString &name)
{
    const TableDef *t = table(tableName);
    if (!t)
        return nullptr;
    for (const ColumnDef &c : t->columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString rowNumberColumn(const QString &tableName)
{
    if (const TableDef *t = table(tableName)) {
        for (const ColumnDef &c : t->columns) {
            if (c.kind == ColumnKind::RowNumber)
                return c.name;
        }
    }
    return {};
}

bool isMoneyColumn(const QString &tableName, const QString &name)
{
    const ColumnDef *c = column(tableName, name);
    return c && c->kind == ColumnKind::Money;
}

} // namespace Schema
