/*
 * Holds the numbered steps that build and reshape the tables of the configuration file, from the
 * first create statements to the latest added columns. A step is a plain function that gets the
 * statement helper and issues its changes through it; All() lists the functions in ascending order
 * with their numbers. Steps depend on what lower ones left: tables must exist before their rows,
 * and a rename settles the name that later steps must use. Positions of new columns count on the
 * shifts made by earlier steps, so changing the numbers of one step can upset later ones.
 */
#include "UpgradeSteps.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "UpgradeStepStatements.h"

namespace {

constexpr auto Shown = UpgradeStepStatements::Shown;
constexpr auto Hidden = UpgradeStepStatements::Hidden;
constexpr auto Name = UpgradeStepStatements::Name;
constexpr auto Dash = UpgradeStepStatements::Dash;
constexpr auto Empty = UpgradeStepStatements::Empty;
// Sends a statement to ExecuteDirect; statements given without it go through Execute.
constexpr auto FirstEntry = UpgradeStatementRunner::FirstEntry;
constexpr const char* ExecuteFinished = UpgradeSteps::ExecuteFinished;
constexpr const char* DefaultStockIndexServer = UpgradeSteps::DefaultStockIndexServer;

// Step49 pastes both texts between single quotes as they stand, so an entry must hold no quote.
// One id may stand beside several names and cannot serve as a key.
struct FuturesCompanyRow {
  const char* brokerId;
  const char* brokerName;
};

// Broker ids with the broker's name, in the order of insertion; ids repeat.
const FuturesCompanyRow FuturesCompanies[] = {
    {"5090", "安信期货"}, {"02BDAF46", "宝城期货"}, {"0001", "宝城期货"}, {"4080", "渤海期货"},
    {"1053", "渤海期货模拟"}, {"7060", "北京中期"}, {"8080", "华泰长城"}, {"2318", "华泰长城仿真"},
    {"10001", "华鑫期货"}, {"8090", "国际期货"}, {"4300", "长江期货"}, {"6080", "格林大华"}, {"9060", "创元期货"},
    {"0001", "东方汇金"}, {"0099", "东华期货"}, {"8888", "大陆期货"}, {"4700", "东海期货"}, {"0008", "德盛期货"},
    {"0076", "道通期货"}, {"2210", "道通期货仿真"}, {"4900", "东吴期货"}, {"4090", "东兴期货"}, {"9999", "大有期货"},
    {"3040", "东证期货"}, {"6666", "东证期货仿真"}, {"9030", "第一创业"}, {"4600", "弘业期货"}, {"0034", "方正中期"},
    {"0292", "方正中期仿真"}, {"6000", "光大期货"}, {"9000", "广发期货"}, {"3002", "广发二席"},
    {"1004", "广发期货模拟"}, {"2358", "广发期货仿真"}, {"0029", "国海良时期货"}, {"5070", "广州期货"},
    {"5071", "广州期货仿真"}, {"5030", "国金期货"}, {"1056", "国金期货模拟"}, {"1010", "国金期货仿真"},
    {"5030", "国金期货测试"}, {"7020", "格林大华CTP备用"}, {"0187", "国贸期货"}, {"7090", "国泰君安"},
    {"1038", "国泰君安模拟"}, {"0037", "冠通期货"}, {"4500", "国投中谷期货"}, {"9050", "国都期货"},
    {"8030", "国信期货"}, {"3003", "广永期货"}, {"6020", "华安期货"}, {"1020", "华安期货模拟"}, {"2013", "海航东银"},
    {"9040", "海证期货"}, {"1052", "海证期货模拟"}, {"0089", "金元期货"}, {"1010", "华融期货"},
    {"1066", "华融期货模拟"}, {"8888", "徽商期货"}, {"8000", "海通期货"}, {"1007", "海通期货"}, {"16333", "华西期货"},
    {"16377", "华西期货"}, {"2070", "宏源期货"}, {"10345", "江海汇鑫"}, {"9099", "同信久恒"}, {"0097", "津投期货"},
    {"2046", "中航期货"}, {"1044", "金瑞期货模拟"}, {"2084", "金瑞期货仿真"}, {"4600", "江苏弘业"},
    {"1031", "建信期货模拟"}, {"1025", "金友期货"}, {"5050", "华龙期货"}, {"6868", "建信期货"}, {"7080", "鲁证期货"},
    {"7030", "美尔雅期货"}, {"1025", "迈科期货"}, {"8050", "南华期货二席"}, {"0126", "南证期货二席"},
    {"5200", "平安期货二席"}, {"1041", "平安期货模拟"}, {"5100", "瑞达期货"}, {"6050", "瑞龙期货"},
    {"2468", "瑞龙仿真"}, {"8010", "首创期货"}, {"1024", "首创期货模拟"}, {"7070", "东航二席"}, {"00001", "上海东亚"},
    {"4050", "铜冠金源主席"}, {"8070", "上海中期"}, {"1002", "上海中期模拟"}, {"2040", "上海中期仿真"},
    {"88888", "申万期货"}, {"1026", "申银万国商品期货模拟"}, {"66666", "申万期货股指仿真"}, {"0268", "金汇期货"},
    {"8060", "招商期货"}, {"0001", "天风期货"}, {"4020", "天鸿期货"}, {"2464", "天鸿期货仿真"}, {"0150", "通联期货"},
    {"1058", "通联期货模拟"}, {"7050", "中投天琪期货"}, {"0059", "万达期货"}, {"8899", "五矿经易"},
    {"4100", "五矿期货"}, {"7010", "国联期货"}, {"9090", "西部期货"}, {"3989", "新晟期货"}, {"1062", "新晟期货模拟"},
    {"3497", "西南期货"}, {"9070", "新世纪期货"}, {"4200", "兴证期货"}, {"1023", "兴证期货模拟"},
    {"20000", "永安期货"}, {"3010", "恒泰期货"}, {"1057", "恒泰期货模拟"}, {"3010", "恒泰期货仿真"},
    {"4040", "银河期货"}, {"1009", "银河期货模拟"}, {"1010", "银河期货仿真"}, {"0262", "英大期货"},
    {"5060", "一德期货"}, {"1069", "银建期货模拟"}, {"4060", "中财期货"}, {"5600", "中大期货"},
    {"1019", "中大期货模拟"}, {"5300", "中钢期货"}, {"0274", "中辉期货二席"}, {"0177", "大地期货"},
    {"0005", "招金期货mini"}, {"7000", "招金期货"}, {"2479", "中金所仿真-工商银行"}, {"2478", "中金所仿真-建设银行"},
    {"2475", "中金所仿真-交通银行"}, {"2485", "中金所仿真-南京银行"}, {"2482", "中金所仿真-农业银行"},
    {"2474", "中金所仿真-招商银行"}, {"2477", "中金所仿真-中国银行"}, {"2158", "中金所仿真"},
    {"6090", "新湖期货次席"}, {"8888", "中粮期货"}, {"1060", "中粮期货模拟"}, {"6868", "中融汇信主席"},
    {"6010", "浙商期货"}, {"1018", "浙商期货模拟"}, {"9080", "中信建投主席"}, {"1037", "中信建投仿真"},
    {"4000", "中信新际"}, {"1013", "中信新际CSV模拟"}, {"5040", "中银国际"}, {"1017", "中信期货模拟"},
};

// Morning close 11:30 on every exchange.
void CloseTime(UpgradeStepStatements& s, const char* exchangeId, int pmHour, int pmMinute) {
  // Without column names the values follow the table's order: exchange, morning hour and minute,
  // afternoon hour and minute. CFFEX with 15 and 15 gives 'CFFEX',11,30,15,15.
  s.InsertRow("insert into closetime values('" + std::string(exchangeId) + "',11,30," + std::to_string(pmHour) + "," +
                  std::to_string(pmMinute) + ")",
              "closetime", "exchangeID=?", {std::string(exchangeId)});
}

// Keyed by riskID: a value already in the file stays when file rows are kept. To force a new
// value, the row has to be deleted first, as Step72 does.
void RiskConfig(UpgradeStepStatements& s, int riskId, int value) {
  s.InsertRow("insert into riskconfig values(" + std::to_string(riskId) + "," + std::to_string(value) + ")",
              "riskconfig", "riskID=?", {int64_t{riskId}});
}

// Makes the base tables, each before the rows that go into it. On a file that already has a table,
// the create fails, is reported and undone alone, and the rows below are still matched by
// identity.
void Step1(UpgradeStepStatements& s) {
  s.Create("create table address(serveraddress varchar(300),port integer)", FirstEntry);
  // With this placeholder row in place, ServerAddressWriter updates the first row instead of
  // inserting one.
  s.InsertOnlyRow("insert into address values('',0)", "address", UpgradeStatementRunner::ReportLowerCase);
  s.Create("create table closetime(exchangeID varchar(10),amhour integer,amminute integer,pmhour integer,"
           "pmminute integer)",
           FirstEntry);
  CloseTime(s, "SHFE", 15, 0);
  CloseTime(s, "DCE", 15, 0);
  CloseTime(s, "CZCE", 15, 0);
  CloseTime(s, "CFFEX", 15, 15);
  s.Create("create table cookiedata(userid varchar(20),isremember integer)", FirstEntry);
  s.InsertOnlyRow("insert into cookiedata values('',0)", "cookiedata");
  s.Create("create table lists(listid integer primary key,faceName varchar(20),fontsize integer,weight integer,"
           "riskcolor integer,forecolor integer,backgroundcolor integer,flickcolor integer,isflick integer)",
           FirstEntry);
  // Colours are 0x00BBGGRR: 52479 is 0x00CCFF, so red 255, green 204 and blue 0; 65535 is red and
  // green at 255.
  s.ListRow(5, {"Arial Narrow", -19, 700, 52479, 0, 16777215, 65535, 1});
  s.ListRow(6, {"Comic Sans MS", -14, 700, 52479, 0, 16777215, 65535, 1});
  for (int list : {8, 7, 9, 10, 11}) s.ListRow(list, {"Arial", -14, 700, 9868950, 0, 16777215, 52479, 1});
  // No key guards the pair of list and name, so the table would accept a second row for one
  // column; the identity given with the column inserts prevents it.
  s.Create("create table listscolumns(listid integer,columnname varchar(12),columnindex integer,width integer,"
           "isvisible integer)");
  // The first number is the position, whatever the order of the entries. 11 and 13 are left free
  // here and taken by 冻结保证金 and 冻结手续费 below.
  s.Columns(5, {{"账号", 4, 86}, {"姓名", 0, 100, Hidden}, {"结算准备金", 1, 100}, {"保证金", 2, 92},
      {"持盈", 3, 82}, {"持盈比例", 6, 104}, {"平盈", 10, 88}, {"手续费", 12, 74}, {"可用", 5, 96},
      {"可取", 14, 83}, {"动态权益", 9, 179}, {"风险度", 7, 83}, {"客户权益", 8, 141}, {"座机号", 15, 83, Hidden},
      {"连接状态", 16, 100, Hidden}});
  // Positions 5 and 7 are left free for the same two columns, added below.
  s.Columns(6, {{"账号", 0, 100}, {"结算准备金", 1, 100}, {"保证金", 3, 100}, {"持盈", 8, 100},
      {"持盈比例", 9, 100}, {"平盈", 10, 100}, {"手续费", 11, 100}, {"可用", 4, 100}, {"可取", 12, 100},
      {"信用额度", 13, 100}, {"出入金", 14, 100}, {"风险度", 6, 100}, {"总权益", 2, 100}, {"连接状态", 15, 100}});
  s.Columns(7, {{"合约ID", 0, 100}, {"当前撤单次数", 1, 118}});
  s.Columns(8, {{"合约ID", 0, 84}, {"持仓金额", 1, 97}, {"持仓量", 2, 69}, {"买卖", 3, 46}, {"投保", 4, 54}});
  s.Columns(9, {{"账户类别", 0, 85}, {"账户ID", 1, 68}});
  s.Columns(10, {{"账户ID", 0, 52}, {"合约", 6, 46}, {"买卖", 1, 40}, {"投保", 2, 40}, {"价格", 3, 53},
      {"数量", 4, 40}, {"报单状态", 5, 72}});
  s.Columns(5, {{"冻结保证金", 11, 94}});
  s.Columns(6, {{"冻结保证金", 5, 100}});
  s.Columns(5, {{"冻结手续费", 13, 92}});
  s.Columns(6, {{"冻结手续费", 7, 100}});
  s.Columns(11, {{"合约", 0, 100}, {"买卖", 1, 100}, {"投保", 2, 100}, {"价格", 3, 100}, {"开平", 4, 100},
      {"成交量", 5, 100}, {"报单编号", 6, 100}, {"报单状态", 7, 100}, {"未成交量", 8, 100}, {"总报单量", 9, 100},
      {"报单时间", 10, 100}, {"最后更新时间", 11, 100}, {"交易所", 12, 100}});
  // Pane inserts three values without column names, so this table must keep exactly these three
  // columns in this order.
  s.Create("create table panes(paneid integer primary key,name varchar(9),isvisible integer)");
  s.Pane(1, "操作账户面板", Shown);
  s.Pane(2, "真实账户面板", Shown);
  s.Pane(3, "风险账户面板", Shown);
  s.Pane(4, "账户信息面板", Shown);
  s.Pane(5, "报单信息面板", Shown);
  s.Pane(6, "所有报单面板", Shown);
  s.Create("create table riskconfig(riskID integer primary key,value integer)");
  for (int riskId = 0; riskId <= 4; ++riskId) RiskConfig(s, riskId, 100);
  s.Create("create table systemconfig(id integer primary key,value integer)");
  // With its columns named, this insert also works on a file whose table already has the third
  // column of Step30.
  s.InsertRow("insert into systemconfig(id,value) values(0,0)", "systemconfig", "id=?", {int64_t{0}});
  s.Create("create table windowposition(left integer,top integer,right integer,bottom integer)");
  s.InsertOnlyRow("insert into windowposition values(-1,-1,-1,-1)", "windowposition");
  // Left empty here; Step3 puts in the first row.
  s.Create("create table verinfo(dbversion integer)");
  s.Create("create table Instrument(InstrumentName VARCHAR(31) UNIQUE NULL,ProductName VARCHAR(31) NULL,"
           "PriceTick DOUBLE NULL)");
  // The marker row of the cached instrument list: a trading day long past.
  s.InsertRow("insert into Instrument(InstrumentName,ProductName,PriceTick) values('20110909','time',0)",
              "Instrument", "ProductName=?", {std::string("time")});
}

void Step2(UpgradeStepStatements& s) {
  s.Create("create table orderRef(MaxOrderRef INTEGER UNIQUE NULL)");
  // Emptying the table first leaves one row after a rerun; UNIQUE alone would still accept a
  // second, different value.
  s.Exec("delete from orderRef");
  s.Exec("insert into orderRef values(20110913)");
  s.Columns(10, {{"开平", 7, 100}});
}

void Step3(UpgradeStepStatements& s) {
  UpgradeStatementRunner& runner = s.Runner();
  const char* query = "select * from verinfo";
  // No value is asked for: whether verinfo has a row is what counts. An empty table gets version
  // 2, a filled one is left alone.
  const UpgradeStatementRunner::QueryAnswer answer = runner.QueryFirstInt(query);
  // A query does not pass through Run, so its failure is reported by hand; the step then goes on
  // with the rename.
  if (answer == UpgradeStatementRunner::QueryFailed || answer == UpgradeStatementRunner::NoRecordSet)
    runner.ReportFailure(query, UpgradeStatementRunner::ReportPlain);
  if (answer == UpgradeStatementRunner::NoRow) s.Exec("insert into verinfo values(2)");
  // List 0 stands for every list; among the rows of Step1, list 8 holds this name.
  s.Rename(0, "持仓金额", "占用保证金");
}

void Step4(UpgradeStepStatements& s) {
  // Replace instead of Columns, so that this position and width also win over a row of that name
  // in a file whose rows are kept.
  s.Replace(10, {{"报单类型", 8, 52}});
}

void Step5(UpgradeStepStatements& s) {
  // Continues list 8 behind the positions 0 to 4 of Step1.
  s.Replace(8, {{"今仓", 5, 40}, {"昨仓", 6, 40}, {"冻结持仓", 7, 40}, {"逐笔开仓均价", 8, 40}, {"逐笔浮盈", 9, 40},
      {"逐日开仓均价", 10, 40}, {"逐日浮盈", 11, 40}});
}

void Step6(UpgradeStepStatements& s) {
  s.ListRow(12, {"Arial", -14, 700, 9868950, 0, 16777215, 52479, 1});
  // Column rows that list 12 may already have are dropped, so these 21 go in whatever the mode.
  s.Clear(12);
  s.Columns(12, {{"合约", 0, 86}, {"最新价", 1, 86}, {"昨结算价", 2, 86}, {"涨跌", 3, 86}, {"买量", 4, 86},
      {"卖量", 5, 86}, {"买价", 6, 86}, {"卖价", 7, 86}, {"更新时间", 8, 86}, {"涨停价", 9, 86}, {"跌停价", 10, 86},
      {"成交量", 11, 86}, {"持仓量", 12, 86}, {"均价", 13, 86}, {"现手", 14, 86}, {"最高价", 15, 86},
      {"最低价", 16, 86}, {"结算价", 17, 86}, {"昨收盘价", 18, 86}, {"成交额", 19, 86}, {"涨跌幅", 20, 86}});
  s.Pane(7, "行情", Shown);
  // No row is inserted here, so on a new table the first WriteMarket call adds one, with user and
  // pwd left unset.
  s.Create("create table mdinfo(user varchar(16),pwd varchar(41),brokerID varchar(10),address varchar(200),"
           "protocol varchar(5),port int)");
  // Rows already in the table get 0 from the default. A rerun finds the column there, and the
  // failed alter is reported and undone alone.
  s.Alter("alter table instrument add volumemul integer default 0");
}

void Step7(UpgradeStepStatements& s) {
  s.Columns(5, {{"逐笔盈亏", 17, 104}});
}

void Step8(UpgradeStepStatements& s) {
  s.ListRow(13, {"Arial", -14, 700, 9868950, 0, 16777215, 52479, 1});
  // As in Step6, old columns of the list go first, so that none of them remains beside the new
  // set.
  s.Clear(13);
  s.Columns(13, {{"成交编号", 0, 86}, {"合约", 1, 86}, {"方向", 2, 86}, {"手数", 3, 86}, {"开仓价", 4, 86},
      {"占用保证金", 5, 86}, {"持仓类型", 6, 86}, {"投保", 7, 86}, {"持盈", 8, 86}, {"交易所", 9, 86},
      {"昨结算", 10, 86}, {"浮盈", 11, 86}, {"最新价", 12, 86}});
  s.Pane(8, "持仓明细", Shown);
}

void Step9(UpgradeStepStatements& s) {
  // List 5 has used this name since Step1; the rename brings list 6 in line.
  s.Rename(6, "总权益", "动态权益");
}

void Step10(UpgradeStepStatements& s) {
  s.Columns(6, {{"姓名", 16, 100}, {"联系方式", 17, 100}});
}

void Step11(UpgradeStepStatements& s) {
  // A rename touches nothing but the name, so this column stays hidden in list 5 as Step1 set it.
  s.Rename(5, "座机号", "电话");
  s.Rename(6, "联系方式", "电话");
}

// The panes are found by id, so the new names arrive whatever names the file had; an id without a
// row changes nothing.
void Step12(UpgradeStepStatements& s) {
  s.RenamePane(3, "出现风险账户");
  s.RenamePane(4, "账户合约信息");
  s.RenamePane(5, "本地报单");
  s.RenamePane(1, "操作账户");
  s.RenamePane(2, "真实账户");
  s.RenamePane(6, "所有报单");
}

void Step13(UpgradeStepStatements& s) {
  // Goes before the renumbering, which has no place for it: the 17 remaining columns take 0 to 16.
  s.DeleteColumn(5, "客户权益");
  s.Pane(9, "异常提示", Shown);
  // Uses the names as Step11 left them: with 座机号 instead of 电话 the update would match no row.
  s.SetPositions(5, {{"账号", 0}, {"姓名", 1}, {"结算准备金", 2}, {"保证金", 3}, {"持盈", 4}, {"持盈比例", 5},
      {"平盈", 6}, {"手续费", 7}, {"可用", 8}, {"可取", 9}, {"动态权益", 10}, {"风险度", 11}, {"电话", 12},
      {"连接状态", 13}, {"冻结保证金", 14}, {"冻结手续费", 15}, {"逐笔盈亏", 16}});
  s.ListRow(14, {"Arial", -14, 700, 9868950, 0, 16777215, 52479, 1});
  s.Columns(14, {{"账户", 0, 100}, {"时间", 1, 100}, {"消息", 2, 100}, {"等级", 3, 100}});
}

void Step14(UpgradeStepStatements& s) {
  s.RenamePane(1, "操作账户");
  // Pane 2 was 真实账户 after Step12; pane 1 already has its name and is written once more.
  s.RenamePane(2, "资金账户");
}

void Step15(UpgradeStepStatements& s) {
  s.Columns(14, {{"参数", 4, 100}});
}

void Step16(UpgradeStepStatements& s) {
  s.Pane(10, "成交明细", Shown);
  s.ListRow(15, {"Arial", -14, 700, 9868950, 0, 16777215, 52479, 1});
  s.Columns(15, {{"合约", 0, 100}, {"买卖", 1, 100}, {"开平", 2, 100}, {"成交价格", 3, 100}, {"成交数量", 4, 100},
      {"投保", 5, 100}, {"成交编号", 6, 100}, {"委托编号", 7, 100}});
}

void Step17(UpgradeStepStatements& s) {
  // Step52 later removes this row and adds it again behind the others.
  s.Columns(15, {{"成交时间", 8, 100}});
}

void Step18(UpgradeStepStatements& s) {
  s.Pane(13, "产品", Shown);
  s.ListRow(16, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  s.Columns(16, {{"组名", 0, 50}, {"动态权益", 1, 50}, {"保证金", 2, 50}, {"持仓市值", 3, 50}});
  // Positions may leave gaps: the steps so far fill 0 to 17 of list 6, and 26 still lies behind
  // them.
  s.Columns(6, {{"持仓市值", 26, 70}});
  s.Columns(8, {{"市场持仓量", 12, 70}, {"持仓占比", 13, 70}});
}

void Step19(UpgradeStepStatements& s) {
  s.Columns(5, {{"出金", 18, 50}, {"入金", 19, 50}});
  s.Columns(6, {{"出金", 27, 50}, {"入金", 28, 50}});
}

void Step20(UpgradeStepStatements& s) {
  s.Columns(6, {{"总净值", 29, 50}});
}

void Step21(UpgradeStepStatements& s) {
  // No earlier step gives list 6 a column 净值, so on a file built by these steps the update matches
  // nothing and counts as success.
  s.Rename(6, "净值", "单位净值");
}

void Step22(UpgradeStepStatements& s) {
  s.Columns(16, {{"总净值", 4, 50}, {"份额", 5, 50}, {"单位净值", 6, 50}});
}

void Step23(UpgradeStepStatements& s) {
  s.Columns(16, {{"A值", 7, 50}, {"B值", 8, 50}, {"优先资金", 9, 50}, {"预期收益", 10, 50}, {"管理费用", 11, 50},
      {"上线时间", 12, 50}});
}

void Step24(UpgradeStepStatements& s) {
  s.Pane(14, "报单审核", Shown);
  s.ListRow(18, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  s.Columns(18, {{"账户", 0, 64}, {"合约", 1, 64}, {"开平", 2, 64}, {"方向", 3, 64}, {"价格", 4, 64},
      {"数量", 5, 64}, {"时间", 6, 64}, {"状态", 7, 64}});
}

void Step25(UpgradeStepStatements& s) {
  // Follows 出金 and 入金, which Step19 put at 18 and 19.
  s.Replace(5, {{"单边风险度", 20, 100, Hidden}});
}

void Step26(UpgradeStepStatements& s) {
  s.Replace(6, {{"单边风险度", 30, 100, Hidden}});
  // Writes the name Step18 gave the pane, which matters for a file where pane 13 is called
  // otherwise.
  s.RenamePane(13, "产品");
}

void Step27(UpgradeStepStatements& s) {
  s.Columns(16, {{"敞口市值", 13, 70}, {"品种轧差绝对值", 14, 70}, {"敞口保证金", 15, 70}});
}

void Step28(UpgradeStepStatements& s) {
  // From here on the column goes by the longer name, which Step36 uses when it rebuilds the list
  // and Step46 changes again.
  s.Rename(16, "品种轧差绝对值", "同品种轧差市值绝对值");
}

void Step29(UpgradeStepStatements& s) {
  s.Columns(16, {{"持仓市值比例", 16, 70}, {"保证金比例", 17, 70}, {"敞口市值比例", 18, 70},
      {"同品种轧差绝对市值比例", 19, 70}, {"敞口保证金比例", 20, 70}});
}

void Step30(UpgradeStepStatements& s) {
  // Step31 inserts three values without column names and so needs this third column.
  s.Alter("alter table systemconfig add valuestr varchar(200) default ' '");
}

void Step31(UpgradeStepStatements& s) {
  s.InsertRow("insert into systemconfig values(1,1,' ')", "systemconfig", "id=?", {int64_t{1}});
}

void Step33(UpgradeStepStatements& s) {
  // Exec is used for its choice of report; Create would print the ReportLine form.
  s.Exec("create table SOUNDTIP(ID integer PRIMARY KEY NOT NULL,SoundType integer NOT NULL,FileName varchar(300))",
         UpgradeStatementRunner::ReportDash, FirstEntry);
  // The key keeps a second run from adding the rows again.
  char insert[64];
  for (int id = 0; id <= 4; ++id) {
    // The text has 35 characters with a one-digit id, so it fits the 64 bytes with its terminator.
    std::snprintf(insert, sizeof insert, "insert into SOUNDTIP values(%d,0,'')", id);
    // Exec makes no identity check, so on a rerun the primary key rejects the existing ids;
    // nothing is printed and the rows in the file stay, in both modes.
    s.Exec(insert, UpgradeStatementRunner::ReportNothing);
  }
  // Printed whether or not the statements above succeeded.
  s.Runner().Print(ExecuteFinished);
}

void Step34(UpgradeStepStatements& s) {
  s.Pane(15, "风控方案", Shown);
  s.ListRow(19, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  // Step47 throws these six columns away and gives list 19 a new set.
  s.Columns(19, {{"产品", 0, 64}, {"风控方案", 1, 64}, {"警戒线", 2, 64}, {"强平线", 3, 64}, {"当前值", 4, 64},
      {"状态", 5, 64}});
}

void Step35(UpgradeStepStatements& s) {
  s.Columns(5, {{"追保风险度", 21, 100}, {"强平风险度", 22, 100}});
}

void Step36(UpgradeStepStatements& s) {
  // List 16 starts anew with 15 columns at 0 to 14. The six columns of Step23 are not among them
  // and so disappear.
  s.Clear(16);
  s.Columns(16, {{"组名", 0, 107}, {"动态权益", 1, 107}, {"保证金", 2, 107}, {"持仓市值", 3, 107},
      {"总净值", 4, 107}, {"份额", 5, 107}, {"单位净值", 6, 107}, {"敞口市值", 7, 107},
      {"同品种轧差市值绝对值", 8, 107}, {"敞口保证金", 9, 107}, {"持仓市值比例", 10, 107}, {"保证金比例", 11, 107},
      {"敞口市值比例", 12, 107}, {"同品种轧差绝对市值比例", 13, 107}, {"敞口保证金比例", 14, 107}});
}

void Step37(UpgradeStepStatements& s) {
  s.Columns(5, {{"份额", 23, 64}, {"单位净值", 24, 101}, {"总净值", 25, 64}});
}

void Step38(UpgradeStepStatements& s) {
  // The name has stood in lists 5 and 6 since Step1, so the rename runs over every list. Step53
  // then writes the new name when it rebuilds list 5.
  s.Rename(0, "结算准备金", "上日结存");
}

void Step39(UpgradeStepStatements& s) {
  // Position 15 follows the 0 to 14 of Step36.
  s.Replace(16, {{"保证金比例(含冻结)", 15, 64}});
}

void Step40(UpgradeStepStatements& s) {
  // Columns and list style sit in separate tables with no foreign key between them, so the rows
  // may go in before the style.
  s.Columns(20, {{"帐号", 0, 100}, {"合约", 1, 100}, {"买卖", 2, 100}, {"总持仓", 3, 100}, {"今仓", 4, 100},
      {"昨仓", 5, 100}});
  s.ListRow(20, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  s.Pane(16, "持仓查看", Shown);
  s.Columns(20, {{"交易所", 6, 100}, {"品种", 7, 100}, {"持仓均价", 8, 100}});
  s.Alter("alter table Instrument add ExchangeID VARCHAR(31)");
}

void Step41(UpgradeStepStatements& s) {
  s.Replace(6, {{"市值/净值", 31, 100}});
}

void Step42(UpgradeStepStatements& s) {
  s.Columns(5, {{"开仓状态", 26, 100}});
}

void Step43(UpgradeStepStatements& s) {
  // Found by name and not by id, so a pane that the file calls otherwise keeps its name.
  s.RenamePaneNamed("账户合约信息", "当前持仓");
  s.RenamePaneNamed("持仓查看", "持仓筛选");
}

void Step44(UpgradeStepStatements& s) {
  // Removed first so that its own position does not count in the maximum below.
  s.DeleteColumn(5, "开仓状态");
  // 开仓状态 goes behind the highest position of list 5 at this time.
  int highest = 0;
  const UpgradeStatementRunner::QueryAnswer answer =
      s.Runner().QueryFirstInt("select max(columnindex) from listscolumns where listid=5", &highest);
  // On a file built by these steps the highest position is now 25, from Step37, which gives 26.
  // With no row returned, highest stays 0 and the position is 1. A failed query leaves the column
  // out.
  if (answer == UpgradeStatementRunner::RowFound || answer == UpgradeStatementRunner::NoRow) {
    char insert[96];
    // Five values without column names fit the table as Step1 made it; Step55 adds a sixth column.
    std::snprintf(insert, sizeof insert, "insert into listscolumns values(5,'开仓状态',%d,72,1);", highest + 1);
    s.InsertRow(insert, "listscolumns", "listid=? and columnname=?", {int64_t{5}, std::string("开仓状态")});
  }
}

void Step45(UpgradeStepStatements& s) {
  s.Replace(16, {{"绝对敞口保证金", 16, 182}});
}

void Step46(UpgradeStepStatements& s) {
  // Changes the name that Step28 gave and Step36 repeated.
  s.Rename(0, "同品种轧差市值绝对值", "绝对敞口市值");
}

void Step47(UpgradeStepStatements& s) {
  // All() flags this step true: with stopping set, a failed statement ends the run and the calls
  // after it do nothing. The clear removes the columns of Step34 before the 11 new ones go in.
  s.Clear(19, FirstEntry);
  s.Columns(19, {{"产品", 0, 38}, {"单一/汇总", 1, 38}, {"类型", 2, 38}, {"代码", 3, 38}, {"模块", 4, 38},
      {"数据类型", 5, 72}, {"分母类型", 6, 72}, {"警戒线", 7, 57}, {"强平线", 8, 57}, {"当前值", 9, 57},
      {"状态", 10, 38}});
}

void Step48(UpgradeStepStatements& s) {
  s.Columns(8, {{"持仓市值", 14, 72}});
}

void Step49(UpgradeStepStatements& s) {
  s.Columns(6, {{"期货公司名称", 32, 182}});
  s.Create("create table FuturesCompany(BrokerId varchar(10),BrokerName varchar(30))");
  // The table has no key and ids repeat, so a rerun without this delete would double the list.
  s.Exec("delete from FuturesCompany");
  // One statement per company: a row that fails is undone and reported alone, and the rest still
  // go in.
  for (const FuturesCompanyRow& row : FuturesCompanies)
    s.Exec(std::string("insert into FuturesCompany values('") + row.brokerId + "','" + row.brokerName + "')");
}

void Step50(UpgradeStepStatements& s) {
  // A full new set for list 8: 投保 drops out, while 投机 and 套保 come in at 14 and 15. Positions and
  // widths that the file held for this list are lost.
  s.Clear(8);
  s.Columns(8, {{"合约ID", 0, 55}, {"买卖", 1, 40}, {"逐日浮盈", 2, 72}, {"逐笔浮盈", 3, 72}, {"今仓", 4, 65},
      {"持仓市值", 5, 72}, {"昨仓", 6, 77}, {"持仓量", 7, 56}, {"占用保证金", 8, 88}, {"冻结持仓", 9, 72},
      {"逐日开仓均价", 10, 104}, {"逐笔开仓均价", 11, 104}, {"市场持仓量", 12, 72}, {"持仓占比", 13, 72},
      {"投机", 14, 40}, {"套保", 15, 40}});
}

void Step51(UpgradeStepStatements& s) {
  // The column comes from Step29 and was written again by Step36, both times in list 16.
  s.Rename(0, "同品种轧差绝对市值比例", "绝对敞口市值/总净值");
}

void Step52(UpgradeStepStatements& s) {
  // Deleted and added again so that it ends at 8 with width 100 even in a file that keeps its
  // rows.
  s.DeleteColumn(15, "成交时间");
  s.SetPositions(15, {{"合约", 0}, {"买卖", 1}, {"开平", 2}, {"成交价格", 3}, {"成交数量", 4}, {"投保", 5},
      {"成交编号", 6}, {"委托编号", 7}});
  s.Columns(15, {{"成交时间", 8, 100}});
}

void Step53(UpgradeStepStatements& s) {
  // List 5 is built afresh with 28 columns at 0 to 27, under the names that Step11 and Step38
  // introduced. 单边风险度, hidden since Step25, becomes visible here.
  s.Clear(5);
  s.Columns(5, {{"账号", 0, 79}, {"姓名", 1, 100, Hidden}, {"动态权益", 2, 107}, {"保证金", 3, 87},
      {"持盈", 4, 100}, {"平盈", 5, 92}, {"手续费", 6, 56}, {"冻结保证金", 7, 88}, {"冻结手续费", 8, 88},
      {"可用", 9, 107}, {"上日结存", 10, 107}, {"风险度", 11, 63}, {"持盈比例", 12, 72}, {"净盈利", 13, 56},
      {"逐笔盈亏", 14, 72}, {"可取", 15, 107}, {"电话", 16, 86}, {"连接状态", 17, 72}, {"出金", 18, 40},
      {"入金", 19, 40}, {"单边风险度", 20, 100}, {"追保风险度", 21, 88}, {"强平风险度", 22, 88}, {"份额", 23, 63},
      {"单位净值", 24, 72}, {"总净值", 25, 91}, {"开仓状态", 26, 72}, {"总出入金", 27, 72}});
}

void Step54(UpgradeStepStatements& s) {
  s.Clear(21);
  s.Columns(21, {{"合约", 0, 43}, {"方向", 1, 43}, {"数量", 2, 43}});
  // ListRow alone would keep a style already in the file; the delete makes this one win in both
  // modes. The colour 13434879 is 0xCCFFFF, so blue 204 with green and red at 255.
  s.DeleteListRow(21);
  s.ListRow(21, {"Arial", -14, 400, 13434879, 0, 16777215, 65535, 1});
  s.Clear(22);
  s.Columns(22, {{"合约", 0, 43}, {"方向", 1, 43}, {"数量", 2, 43}});
  s.DeleteListRow(22);
  s.ListRow(22, {"Arial", -14, 400, 13434879, 0, 16777215, 65535, 1});
}

void Step55(UpgradeStepStatements& s) {
  // Has to come first: the update below needs the column, and from this step number on
  // InsertColumn writes it with its rows. On a rerun the alter fails alone and the update still
  // runs.
  s.Alter("alter table listscolumns add ExtenName varchar(30)");
  // Only rows without a key take their name as key: a row keyed already (a
  // rerun from an older version) keeps the key its pane finds it by.
  s.Exec("update listscolumns set ExtenName=columnname where ExtenName is null");
}

void Step56(UpgradeStepStatements& s) {
  // Name and key change together. With the key left at 警戒线, a later insert for 一级风控 would not
  // recognise this row.
  s.RenameWithKey(19, "警戒线", "一级风控");
  s.RenameWithKey(19, "强平线", "二级风控");
}

void Step57(UpgradeStepStatements& s) {
  // The default gives existing rows a height of 0.
  s.Alter("alter table lists add RowHeight integer default 0", UpgradeStatementRunner::ReportRowHeight);
}

void Step58(UpgradeStepStatements& s) {
  s.Clear(20);
  // The first column is stored with the name 帐号 but keyed 账号; Step60 then brings the name to the
  // spelling of the key.
  s.Columns(20, {{"帐号", 0, 40, Shown, Name, "账号"}, {"合约", 1, 51}, {"买卖", 2, 40}, {"总持仓", 3, 56},
      {"今仓", 4, 40}, {"昨仓", 5, 40}, {"交易所", 6, 56}, {"品种", 7, 40}, {"持仓均价", 8, 72}});
}

void Step59(UpgradeStepStatements& s) {
  s.Replace(5, {{"利润/利润率", 28, 60}});
}

void Step60(UpgradeStepStatements& s) {
  // After Step58 the row already has this key, so in effect the update changes just its
  // columnname.
  s.RenameWithKey(20, "帐号", "账号");
}

void Step61(UpgradeStepStatements& s) {
  s.Replace(6, {{"最大回撤", 33, 60}});
}

void Step62(UpgradeStepStatements& s) {
  // Step133 later looks this row up by its key to place a column behind it.
  s.Replace(6, {{"质押", 34, 60}});
}

void Step63(UpgradeStepStatements& s) {
  s.Replace(5, {{"最大回撤", 28, 60}});
}

void Step64(UpgradeStepStatements& s) {
  s.Create("create table BatchAccount(groupname varchar(200),account varchar(100),broker varchar(50))");
}

void Step65(UpgradeStepStatements& s) {
  s.Replace(16, {{"最大回撤", 17, 60}});
}

void Step66(UpgradeStepStatements& s) {
  // Stored with an empty columnname and told apart by ExtenName; identified by caption, the three
  // would count as one row.
  s.Columns(19, {{"不利波幅", 11, 38, Shown, Empty}, {"不利波幅当前值多仓", 12, 150, Shown, Empty},
      {"不利波幅当前值空仓", 13, 150, Shown, Empty}});
}

void Step67(UpgradeStepStatements& s) {
  // Same form as the columns of Step66; both steps are flagged true in All().
  s.Columns(19, {{"折扣率", 14, 60, Shown, Empty}});
}

void Step68(UpgradeStepStatements& s) {
  s.Create("create table VirAccount(list integer,account varchar(18))");
}

void Step69(UpgradeStepStatements& s) {
  // 最大回撤 was put at 28 by Step63, beside 利润/利润率 of Step59. The delete by name takes that row out,
  // so it moves to 29 in both modes.
  s.Replace(5, {{"最大回撤", 29, 60}, {"权利金收支", 30, 60}, {"市值权益", 31, 60}});
  s.Replace(6, {{"权利金收支", 35, 60}, {"市值权益", 36, 60}});
  s.Replace(16, {{"权利金收支", 18, 60}, {"市值权益", 19, 60}});
  // Works as Replace does, but with the three deletes ahead of the first insert.
  for (const char* name : {"品种类型", "定价模型", "希腊字母"}) s.DeleteColumn(19, name);
  s.Columns(19, {{"品种类型", 15, 60}, {"定价模型", 16, 60}, {"希腊字母", 17, 60}});
  s.Alter("alter table Instrument add ProductClass VARCHAR(3)");
}

void Step70(UpgradeStepStatements& s) {
  // Five statements and not one: a column that is already there fails alone, and the others are
  // still added.
  s.Alter("alter table Instrument add ExpireDate integer");
  s.Alter("alter table Instrument add StrickPrice DOUBLE");
  s.Alter("alter table Instrument add InstrumentType VARCHAR(3)");
  s.Alter("alter table Instrument add OPDirect VARCHAR(3)");
  s.Alter("alter table Instrument add UnderlyinginstrID VARCHAR(31)");
}

void Step71(UpgradeStepStatements& s) {
  s.Replace(16, {{"产品别名", 20, 60}});
}

void Step72(UpgradeStepStatements& s) {
  // Deleted first so that both ids end at 50 even where the file has other values.
  s.Exec("delete from riskconfig where riskID=5");
  s.Exec("delete from riskconfig where riskID=6");
  RiskConfig(s, 5, 50);
  RiskConfig(s, 6, 50);
}

void Step73(UpgradeStepStatements& s) {
  // The shift must come first, or 选择 would move to 1 with the rest. 产品别名 goes from 20 to 21, which
  // is why Step76 continues list 16 at 22.
  s.Shift(16);
  s.Columns(16, {{"选择", 0, 60}});
}

void Step74(UpgradeStepStatements& s) {
  s.Columns(5, {{"优先资金", 32, 60}});
}

void Step75(UpgradeStepStatements& s) {
  // The columnname is "-" and the full name is the key, so DeleteColumn with the full name would
  // not find these rows.
  s.Columns(6, {{"最大回撤(相对昨日)", 37, 60, Shown, Dash}});
  s.Columns(5, {{"最大回撤(相对昨日)", 33, 60, Shown, Dash}});
}

void Step76(UpgradeStepStatements& s) {
  s.Columns(6, {{"市值权益风险度", 38, 60, Shown, Dash}});
  s.Columns(5, {{"市值权益风险度", 34, 60, Shown, Dash}});
  s.Columns(16, {{"市值权益风险度", 22, 60, Shown, Dash}});
}

void Step77(UpgradeStepStatements& s) {
  // Four rows with the same columnname "-" in one list, kept apart by their keys.
  s.Columns(8, {{"Delta", 16, 60, Shown, Dash}, {"Gamma", 17, 60, Shown, Dash}, {"Theta", 18, 60, Shown, Dash},
      {"Vega", 19, 60, Shown, Dash}});
}

void Step78(UpgradeStepStatements& s) {
  // Has the same three columns as BatchAccount of Step64.
  s.Create("create table BatchRealAccount(groupname varchar(200),account varchar(100),broker varchar(50))");
}

void Step79(UpgradeStepStatements& s) {
  // Goes into list 21 alone, so Step81 continues at 4 there but at 3 in list 22.
  s.Columns(21, {{"开户人姓名", 3, 43}});
}

void Step80(UpgradeStepStatements& s) {
  // The column is stored as InstrumnetNames, so statements that use it must spell it this way.
  s.Alter("alter table instrument add InstrumnetNames varchar(21) default ' '");
}

void Step81(UpgradeStepStatements& s) {
  // In each of the eight lists the new column takes the next position behind those of the earlier
  // steps, such as 20 in list 8, where Step77 ended at 19.
  s.Columns(21, {{"合约名", 4, 72}});
  s.Columns(22, {{"合约名", 3, 72}});
  s.Columns(20, {{"合约名", 9, 72}});
  s.Columns(10, {{"合约名", 9, 72}});
  s.Columns(8, {{"合约名", 20, 72}});
  s.Columns(11, {{"合约名", 13, 72}});
  s.Columns(13, {{"合约名", 13, 72}});
  s.Columns(15, {{"合约名", 9, 72}});
}

void Step82(UpgradeStepStatements& s) {
  s.Columns(5, {{"日损益", 35, 100, Hidden}});
}

void Step83(UpgradeStepStatements& s) {
  s.Columns(6, {{"日损益", 39, 100, Hidden}});
}

void Step84(UpgradeStepStatements& s) {
  s.Alter("alter table instrument add IsTrading integer");
}

void Step85(UpgradeStepStatements& s) {
  for (int list : {16, 5, 6}) {
    // Shift before insert, or 置顶 itself would move to 1. Later steps count on this move: the
    // highest position goes from 22 to 23 in list 16, from 35 to 36 in list 5 and from 39 to 40 in
    // list 6.
    s.Shift(list);
    s.Columns(list, {{"置顶", 0, 40}});
  }
}

void Step86(UpgradeStepStatements& s) {
  s.Create("create table AccountSort(panelid integer,accountid varchar(100),number integer)");
}

void Step87(UpgradeStepStatements& s) {
  // 37 follows 日损益, which Step85 moved from 35 to 36.
  s.Columns(5, {{"净持仓成本", 37, 88}});
  s.Columns(8, {{"持仓成本", 21, 72}});
}

void Step88(UpgradeStepStatements& s) {
  // Step90 moves this pane from id 17 to 18.
  s.Pane(17, "停板风险账户", Shown);
  // The first list style whose insert names RowHeight, here with 0, so the column of Step57 must
  // exist.
  s.ListRow(29, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  s.Columns(29, {{"操作账户", 0, 100}, {"合约", 1, 50}, {"最新价", 2, 70}, {"涨停价", 3, 70}, {"跌停价", 4, 70},
      {"当前风险", 5, 100}, {"一级风险(预警)", 6, 140}, {"二级风险(强平)", 7, 140}});
}

void Step89(UpgradeStepStatements& s) {
  s.Columns(5, {{"备注", 38, 50}});
  s.Create("create table VirtualAccountremark(accountid varchar(100),remark varchar(500))");
}

void Step90(UpgradeStepStatements& s) {
  // Looked up by name, so the pane moves whatever id it has; if 18 is taken, the update fails and
  // the pane stays where it is.
  s.MovePaneNamed("停板风险账户", 18);
}

void Step91(UpgradeStepStatements& s) {
  s.Columns(20, {{"开仓均价", 10, 100}});
}

void Step92(UpgradeStepStatements& s) {
  // An engine without this form of alter reports it, and the step goes on.
  s.Alter("alter table listscolumns modify columnname varchar(30)");
  s.Columns(8, {{"逐笔浮盈:动态权益", 22, 140}});
  // The product column is stored as pruductid, so statements that name it must use that spelling.
  s.Create("create table riskProductconfig(riskID integer primary key,pruductid varchar(30),value DOUBLE)");
  s.Columns(9, {{"详细信息", 2, 140}});
}

void Step93(UpgradeStepStatements& s) {
  s.Create("create table riskTrialconfig(riskID integer primary key,instrument varchar(30),value DOUBLE)");
}

void Step94(UpgradeStepStatements& s) {
  s.Pane(19, "风险试算", Hidden);
  s.ListRow(30, {"Arial", -14, 400, 1677215, 0, 16777215, 0, 1});
  // Step125 continues this list at position 5.
  s.Columns(30, {{"账户", 0, 70}, {"动态权益", 1, 100}, {"可用资金", 2, 100}, {"保证金占用", 3, 100},
      {"风险度", 4, 70}});
}

void Step95(UpgradeStepStatements& s) {
  // Rows written with the three columns of Step93 get 0 in both new ones.
  s.Alter("alter table riskTrialconfig add value1 DOUBLE default 0");
  s.Alter("alter table riskTrialconfig add value2 DOUBLE default 0");
}

void Step96(UpgradeStepStatements& s) {
  s.Pane(20, "持仓与试算", Hidden);
  s.ListRow(31, {"Arial", -14, 400, 1677215, 0, 16777215, 0, 1});
  s.Columns(31, {{"合约", 0, 70}, {"买卖", 1, 70}, {"投保", 2, 70}, {"持仓量", 3, 70}, {"占用保证金", 4, 100},
      {"持盈", 5, 70}, {"试算价格", 6, 100}});
}

void Step97(UpgradeStepStatements& s) {
  s.Create("create table Stockaddress(protocol varchar(10),serveraddress varchar(300),port integer)", FirstEntry);
  // Goes in only while the table is empty, in both modes, so an address that WriteMarket stored
  // survives a rerun. The server name is pasted between quotes and must hold none.
  s.InsertOnlyRow(std::string("insert into Stockaddress values('tcp','") + DefaultStockIndexServer + "',21223)",
                  "Stockaddress");
}

void Step98(UpgradeStepStatements& s) {
  s.Pane(21, "操作账户风控方案", Hidden);
  s.ListRow(32, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  // 一级风控 and 二级风控 are the names Step56 gave the matching columns of list 19.
  s.Columns(32, {{"账户", 0, 70}, {"单一/汇总", 1, 100}, {"类型", 2, 70}, {"代码", 3, 70}, {"模块", 4, 60},
      {"数据类型", 5, 70}, {"分母类型", 6, 70}, {"一级风控", 7, 70}, {"二级风控", 8, 70}, {"当前值", 9, 70},
      {"状态", 10, 60}, {"折扣率", 11, 70}});
}

void Step99(UpgradeStepStatements& s) {
  s.Columns(20, {{"持仓市值", 11, 100}});
}

void Step100(UpgradeStepStatements& s) {
  s.Columns(8, {{"到期时间", 23, 72}});
}

void Step101(UpgradeStepStatements& s) {
  s.Columns(10, {{"报单编号", 10, 72}});
}

void Step102(UpgradeStepStatements& s) {
  // Next positions in both lists: 24 follows 到期时间 of Step100, and 14 follows 合约名 of Step81.
  s.Columns(8, {{"TAS持仓量", 24, 72}});
  s.Columns(13, {{"TAS", 14, 72}});
}

void Step103(UpgradeStepStatements& s) {
  s.Columns(8, {{"保证金:动态权益", 25, 140}, {"保证金:市值权益", 26, 140}});
}

void Step104(UpgradeStepStatements& s) {
  s.Create("create table riskmessage(riskID integer primary key,message varchar(100))");
}

void Step105(UpgradeStepStatements& s) {
  s.Create("create table AccountStopProfit(ID integer primary key,accountid varchar(100),value DOUBLE,IsAuto integer)");
}

void Step106(UpgradeStepStatements& s) {
  // 4 follows 合约名, which Step81 put at 3 in this list.
  s.Columns(22, {{"品种敞口头寸", 4, 72}});
}

void Step107(UpgradeStepStatements& s) {
  s.Columns(22, {{"品种", 5, 72, Hidden}});
}

void Step108(UpgradeStepStatements& s) {
  // 24 follows 市值权益风险度, which Step85 moved from 22 to 23.
  s.Columns(16, {{"产品总资产", 24, 50, Hidden}});
}

void Step109(UpgradeStepStatements& s) {
  s.Columns(5, {{"利润率", 39, 60}});
}

void Step110(UpgradeStepStatements& s) {
  // 41 follows 日损益, which Step85 moved from 39 to 40. Step112 gives 备注 the same position, and
  // Step114 then sets that one to 42.
  s.Columns(6, {{"投资者交割保证金", 41, 60}});
}

void Step111(UpgradeStepStatements& s) {
  s.Columns(11, {{"成交均价", 14, 45}});
}

void Step112(UpgradeStepStatements& s) {
  s.Replace(29, {{"持仓方向", 8, 45}, {"持仓数量", 9, 45}});
  s.Replace(6, {{"备注", 41, 50}});
  s.Create("create table RealAccountremark(accountid varchar(100),remark varchar(500),brokerid varchar(500))");
}

void Step113(UpgradeStepStatements& s) {
  s.Replace(16, {{"多仓市值", 25, 80, Hidden}, {"空仓市值", 26, 80, Hidden}});
}

void Step114(UpgradeStepStatements& s) {
  // An update and not a Replace, so width and visibility of 备注 stay as the file has them.
  s.SetPosition(6, "备注", 42);
  s.Replace(5, {{"敞口市值", 40, 80, Hidden}});
}

void Step115(UpgradeStepStatements& s) {
  s.Columns(16, {{"前日单位净值", 26, 50, Hidden}, {"前日总净值", 27, 50, Hidden}});
}

void Step116(UpgradeStepStatements& s) {
  s.ListRow(33, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  // Nineteen columns at 0 to 18. From 3 on the position is sent as a sum: 最大总仓持仓限制 as 2+1, 空仓持仓手数
  // as 17+1; the stored value is the result.
  s.ColumnsWithSummedPositions(33, {{"账户", 0, 100, Shown, Dash}, {"品种", 1, 50, Shown, Dash},
      {"类型", 2, 50, Shown, Dash}, {"最大总仓持仓限制", 3, 130, Shown, Dash},
      {"最大多仓持仓限制", 4, 130, Shown, Dash}, {"最大空仓持仓限制", 5, 130, Shown, Dash},
      {"实控组总仓冻结汇总", 6, 150, Shown, Dash}, {"实控组多仓冻结汇总", 7, 150, Shown, Dash},
      {"实控组空仓冻结汇总", 8, 150, Shown, Dash}, {"实控组总仓持仓手数", 9, 150, Shown, Dash},
      {"实控组多仓持仓手数", 10, 150, Shown, Dash}, {"实控组空仓持仓手数", 11, 150, Shown, Dash},
      {"剩余可开总仓手数", 12, 150, Shown, Dash}, {"剩余可开多仓手数", 13, 150, Shown, Dash},
      {"剩余可开空仓手数", 14, 150, Shown, Dash}, {"多仓冻结手数", 15, 120, Shown, Dash},
      {"多仓持仓手数", 16, 120, Shown, Dash}, {"空仓冻结手数", 17, 120, Shown, Dash},
      {"空仓持仓手数", 18, 120, Shown, Dash}});
  s.ListRow(34, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  // Thirteen columns at 0 to 12, again with "-" as columnname and the name as key.
  s.ColumnsWithSummedPositions(34, {{"账户", 0, 100, Shown, Dash}, {"品种", 1, 50, Shown, Dash},
      {"类型", 2, 50, Shown, Dash}, {"多头交易总量限制", 3, 150, Shown, Dash},
      {"空头交易总量限制", 4, 150, Shown, Dash}, {"实控组多头冻结量", 5, 150, Shown, Dash},
      {"实控组空头冻结量", 6, 150, Shown, Dash}, {"实控组多头交易量", 7, 150, Shown, Dash},
      {"实控组空头交易量", 8, 150, Shown, Dash}, {"多头冻结量", 9, 120, Shown, Dash},
      {"多头交易量", 10, 120, Shown, Dash}, {"空头冻结量", 11, 120, Shown, Dash},
      {"空头交易量", 12, 120, Shown, Dash}});
  s.Pane(22, "资金账户持仓量监控", Hidden);
  s.Pane(23, "资金账户周交易量监控", Hidden);
}

void Step117(UpgradeStepStatements& s) {
  s.Replace(5, {{"逐笔平盈", 41, 50}});
}

void Step118(UpgradeStepStatements& s) {
  s.Replace(5, {{"总盈亏", 42, 50, Hidden}});
  s.Replace(6, {{"总盈亏", 43, 50, Hidden}});
  // In list 5 分组 follows 总盈亏 at 42 and so gets 43, while 43 in list 6 belongs to 总盈亏.
  s.Replace(5, {{"分组", 43, 50, Hidden}});
  s.Columns(8, {{"敞口持仓市值", 27, 100, Hidden}});
}

void Step125(UpgradeStepStatements& s) {
  // The numbers 119 to 124 have no step. These five columns go behind the 0 to 4 of Step94.
  s.Columns(30, {{"合约", 5, 70}, {"买卖", 6, 70}, {"投保", 7, 70}, {"持仓量", 8, 70}, {"试算价格", 9, 70}});
  s.Create("create table TryRiskPriceConfig(id integer primary key,ProductID varchar(20),Instrument varchar(50),"
           "PriceType integer,Price double)");
  s.Create("create table TryRiskMarginConfig(id integer primary key,Code varchar(50),margin1 double,margin2 double,"
           "margin3 double)");
}

// The early return leaves out pane 25 and the new column of list 5 as well as list 35. A failed
// query does not count as a found row, so the step then goes on.
void Step126(UpgradeStepStatements& s) {
  // A file that has list 35 already keeps it as it is.
  if (s.Runner().QueryFirstInt("select * from lists where listid=35") == UpgradeStatementRunner::RowFound) return;
  s.Columns(35, {{"资金账户", 0, 86}, {"合约", 1, 86}, {"OTR", 2, 86}, {"报单量", 3, 86}, {"撤单量", 4, 86},
      {"信息量", 5, 86}, {"申报费率", 6, 86}, {"成交笔数", 7, 86}});
  s.ListRow(35, {"Arial", -14, 700, 9868950, 0, 16777215, 0, 1});
  s.Pane(25, "资金账户申报费监控面板", Hidden);
  // 44 follows 分组 of Step118.
  s.Columns(5, {{"当前风险度值", 44, 100, Hidden}});
}

void Step127(UpgradeStepStatements& s) {
  s.Columns(5, {{"别名", 45, 70, Hidden}});
}

void Step128(UpgradeStepStatements& s) {
  // The two lists end at different positions, 4 in list 21 and 5 in list 22, so the same columns
  // start at 5 and at 6.
  s.Columns(21, {{"持仓保证金", 5, 100}, {"持仓市值", 6, 100}});
  s.Columns(22, {{"持仓保证金", 6, 100}, {"持仓市值", 7, 100}});
}

void Step129(UpgradeStepStatements& s) {
  s.Columns(15, {{"成交金额", 10, 100, Hidden}});
  // Entries may stand in either order; the number decides, and 委托金额 at 15 comes ahead of 成交金额 at
  // 16.
  s.Columns(11, {{"成交金额", 16, 100, Hidden}, {"委托金额", 15, 100, Hidden}});
}

void Step130(UpgradeStepStatements& s) {
  // Matched by ExtenName, so the row is found even if its columnname has changed; name and key
  // then both read 利润.
  s.RenameKey(5, "利润/利润率", "利润");
}

void Step131(UpgradeStepStatements& s) {
  s.Columns(8, {{"持仓Delta市值", 28, 100, Shown, Dash}});
}

void Step132(UpgradeStepStatements& s) {
  s.Alter("alter table instrument add StartDeliveryDate integer default 0");
  s.Alter("alter table instrument add EndDeliveryDate integer default 0");
}

// Example: Step62 put 质押 at 34 and Step85 moved it to 35. Positions from 36 up go one higher, and
// 可用质押 takes 36. Without a row for 质押 in list 6 the step changes nothing.
void Step133(UpgradeStepStatements& s) {
  // 可用质押 goes right behind 质押, the columns behind it one place up.
  int position = 0;
  if (s.Runner().QueryFirstInt("select columnindex from listscolumns where listid=6 and ExtenName='质押'",
                               &position) != UpgradeStatementRunner::RowFound)
    return;
  // Used for both statements in turn; each stays below 128 bytes even with the longest int as
  // position.
  char statement[128];
  std::snprintf(statement, sizeof statement,
                "update listscolumns set columnindex = columnindex+1 where columnindex >%d and listid=6 ", position);
  // Ends the step when the shift failed, or the new column could take a position already in use.
  // No line is printed for that failure.
  if (!s.Exec(statement, UpgradeStatementRunner::ReportNothing)) return;
  std::snprintf(statement, sizeof statement, "insert into listscolumns values(6,'可用质押',%d,100,0,'可用质押')",
                position + 1);
  // Six values without column names, so ExtenName must exist as the last column. The new column
  // has width 100 and starts hidden.
  s.InsertRow(statement, "listscolumns", "listid=? and ExtenName=?", {int64_t{6}, std::string("可用质押")});
}

}  // namespace

// The table is built at the first call and lives to the end of the program, so the reference stays
// valid. Numbers rise, but 32 and 119 to 124 have no entry. Number and flag are the pair that
// BeginStep takes; the number must agree with the function, since the insert layouts switch at 55
// and 88. The flag is true for 47, 66 and 67.
const std::vector<UpgradeSteps::Step>& UpgradeSteps::All() {
  static const std::vector<Step> steps = {
      {1, false, Step1},
      {2, false, Step2},
      {3, false, Step3},
      {4, false, Step4},
      {5, false, Step5},
      {6, false, Step6},
      {7, false, Step7},
      {8, false, Step8},
      {9, false, Step9},
      {10, false, Step10},
      {11, false, Step11},
      {12, false, Step12},
      {13, false, Step13},
      {14, false, Step14},
      {15, false, Step15},
      {16, false, Step16},
      {17, false, Step17},
      {18, false, Step18},
      {19, false, Step19},
      {20, false, Step20},
      {21, false, Step21},
      {22, false, Step22},
      {23, false, Step23},
      {24, false, Step24},
      {25, false, Step25},
      {26, false, Step26},
      {27, false, Step27},
      {28, false, Step28},
      {29, false, Step29},
      {30, false, Step30},
      {31, false, Step31},
      {33, false, Step33},
      {34, false, Step34},
      {35, false, Step35},
      {36, false, Step36},
      {37, false, Step37},
      {38, false, Step38},
      {39, false, Step39},
      {40, false, Step40},
      {41, false, Step41},
      {42, false, Step42},
      {43, false, Step43},
      {44, false, Step44},
      {45, false, Step45},
      {46, false, Step46},
      {47, true, Step47},
      {48, false, Step48},
      {49, false, Step49},
      {50, false, Step50},
      {51, false, Step51},
      {52, false, Step52},
      {53, false, Step53},
      {54, false, Step54},
      {55, false, Step55},
      {56, false, Step56},
      {57, false, Step57},
      {58, false, Step58},
      {59, false, Step59},
      {60, false, Step60},
      {61, false, Step61},
      {62, false, Step62},
      {63, false, Step63},
      {64, false, Step64},
      {65, false, Step65},
      {66, true, Step66},
      {67, true, Step67},
      {68, false, Step68},
      {69, false, Step69},
      {70, false, Step70},
      {71, false, Step71},
      {72, false, Step72},
      {73, false, Step73},
      {74, false, Step74},
      {75, false, Step75},
      {76, false, Step76},
      {77, false, Step77},
      {78, false, Step78},
      {79, false, Step79},
      {80, false, Step80},
      {81, false, Step81},
      {82, false, Step82},
      {83, false, Step83},
      {84, false, Step84},
      {85, false, Step85},
      {86, false, Step86},
      {87, false, Step87},
      {88, false, Step88},
      {89, false, Step89},
      {90, false, Step90},
      {91, false, Step91},
      {92, false, Step92},
      {93, false, Step93},
      {94, false, Step94},
      {95, false, Step95},
      {96, false, Step96},
      {97, false, Step97},
      {98, false, Step98},
      {99, false, Step99},
      {100, false, Step100},
      {101, false, Step101},
      {102, false, Step102},
      {103, false, Step103},
      {104, false, Step104},
      {105, false, Step105},
      {106, false, Step106},
      {107, false, Step107},
      {108, false, Step108},
      {109, false, Step109},
      {110, false, Step110},
      {111, false, Step111},
      {112, false, Step112},
      {113, false, Step113},
      {114, false, Step114},
      {115, false, Step115},
      {116, false, Step116},
      {117, false, Step117},
      {118, false, Step118},
      {125, false, Step125},
      {126, false, Step126},
      {127, false, Step127},
      {128, false, Step128},
      {129, false, Step129},
      {130, false, Step130},
      {131, false, Step131},
      {132, false, Step132},
      {133, false, Step133},
  };
  return steps;
}
