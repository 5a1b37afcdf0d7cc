/*
 * Fills a new configuration database with its tables and starting rows. Both public overloads hand
 * their database to one shared template, which goes through the static tables below and sends one
 * statement at a time, creations first because the inserts need the tables. The first statement
 * that fails ends the run, and the overloads turn that into 0. They differ in the transaction: the
 * ConfigDB one wraps the run in its own, while the KelvoDB one opens none.
 */
#include "CreateConfigDB.h"

#include <cstdio>

#include "ConfigDB.h"
#include "KelvoDB.h"

namespace {

// Every statement is formatted into a buffer of this size first.
constexpr int StatementBufferSize = 252;

// No creation says "if not exists", so a run on a file that already has one of these tables stops
// there with a failure. The inserts further down name no columns, so their values must follow the
// column order given here.
const char* const CreateStatements[] = {
    "create table address(serveraddress varchar(300),port int);",
    "create table cookiedata(userid varchar(20),isremember integer);",
    "create table lists(listid integer,faceName varchar(20),fontsize integer,weight integer, riskcolor integer, "
    "forecolor integer,backgroundcolor integer,flickcolor integer,isflick integer);",
    "create table listscolumns(listid integer,columnname varchar(12),columnindex integer,width integer,isvisible "
    "integer);",
    "create table windowposition(left float,top float,right float,bottom float);",
    "create table panes(paneid integer,name varchar(12),isvisible integer);",
    "create table systemconfig(id integer,value integer);",
    "create table closetime(exchangeID varchar(10),amhour integer,amminute integer,pmhour integer, pmminute "
    "integer);",
    "create table riskconfig(riskID integer,value integer)",
};

struct CloseTimeRow {
  const char* exchangeID;
  int amHour;
  int amMinute;
  int pmHour;
  int pmMinute;
};

// Morning and afternoon close as pairs of hour and minute, so CFFEX closes at 11:30 and 15:15. An
// exchange without a row here gets none in closetime.
const CloseTimeRow CloseTimes[] = {
    {"SHFE", 11, 30, 15, 0},
    {"DCE", 11, 30, 15, 0},
    {"CZCE", 11, 30, 15, 0},
    {"CFFEX", 11, 30, 15, 15},
};

struct ColumnRow {
  int listId;
  const char* name;
  int index;
};

// Every column is 100 pixels wide and shown. List 10's 合约 stands at index 10.
const ColumnRow Columns[] = {
    {5, "账号", 0},        {5, "姓名", 1},      {5, "结算准备金", 2},  {5, "保证金", 3},      {5, "持盈", 4},
    {5, "持盈比例", 5},    {5, "平盈", 6},      {5, "手续费", 7},      {5, "可用", 8},        {5, "可取", 9},
    {5, "动态权益", 10},   {5, "风险度", 11},   {5, "客户权益", 12},   {5, "座机号", 13},     {5, "连接状态", 14},
    {6, "账号", 0},        {6, "结算准备金", 1}, {6, "保证金", 2},     {6, "持盈", 3},        {6, "持盈比例", 4},
    {6, "平盈", 5},        {6, "手续费", 6},    {6, "可用", 7},        {6, "可取", 8},        {6, "信用额度", 9},
    {6, "出入金", 10},     {6, "风险度", 11},   {6, "总权益", 12},     {6, "连接状态", 13},   {7, "合约ID", 0},
    {7, "当前撤单次数", 1}, {8, "合约ID", 0},    {8, "持仓金额", 1},    {8, "持仓量", 2},      {8, "买卖", 3},
    {8, "投保", 4},        {9, "账户类别", 0},  {9, "账户ID", 1},      {10, "账户ID", 0},     {10, "合约", 10},
    {10, "买卖", 2},       {10, "投保", 3},     {10, "价格", 4},       {10, "数量", 5},       {10, "报单状态", 6},
};

struct ListRow {
  int listId;
  int fontSize;
};

// Arial, weight 400, grey risk colour, black on white, orange flashing on.
const ListRow Lists[] = {{5, -16}, {6, -16}, {8, -16}, {7, -16}, {9, -16}, {10, 16}};

struct PaneRow {
  int paneId;
  const char* name;
};

const PaneRow Panes[] = {
    {1, "操作账户面板"}, {2, "真实账户面板"}, {3, "风险账户面板"}, {4, "账户信息面板"}, {5, "本地报单面板"},
};

// Formats one statement into the buffer and runs it; false when it does not
// fit or the database refuses it.
template <typename Database, typename... Args>
bool Run(Database* db, const char* format, Args... args) {
  char statement[StatementBufferSize];
  const int length = std::snprintf(statement, sizeof statement, format, args...);
  // snprintf returns the length the whole text needs without its terminator, so 251 is the longest
  // that fits; at 252 the last character would be cut off and a damaged statement sent.
  if (length < 0 || length >= StatementBufferSize) return false;
  return db->Execute(statement) == 0;
}

template <typename Database>
bool RunAll(Database* db) {
  for (const char* create : CreateStatements)
    if (!Run(db, "%s", create)) return false;
  for (int riskId = 0; riskId < 5; ++riskId)
    if (!Run(db, "insert into riskconfig values(%d,%d)", riskId, 100)) return false;
  for (const CloseTimeRow& row : CloseTimes)
    if (!Run(db, "insert into closetime values('%s',%d,%d,%d,%d);", row.exchangeID, row.amHour, row.amMinute,
             row.pmHour, row.pmMinute))
      return false;
  if (!Run(db, "%s", "insert into address values('127.0.0.1',4002);")) return false;
  for (const ColumnRow& row : Columns)
    if (!Run(db, "insert into listscolumns values(%d,'%s',%d,%d,%d);", row.listId, row.name, row.index, 100, 1))
      return false;
  // The numbers follow the columns of lists after fontsize: weight 400, then risk, fore,
  // background and flashing colour, then the flashing switch. The grey 9868950 is 150 * 65536 +
  // 150 * 256 + 150.
  for (const ListRow& row : Lists)
    if (!Run(db, "insert into lists values(%d,'%s',%d,%d,%d,%d,%d,%d,%d);", row.listId, "Arial", row.fontSize, 400,
             9868950, 0, 16777215, 52479, 1))
      return false;
  for (const PaneRow& row : Panes)
    if (!Run(db, "insert into panes values(%d,'%s',%d);", row.paneId, row.name, 1)) return false;
  if (!Run(db, "%s", "insert into cookiedata values('123',1);")) return false;
  return Run(db, "%s", "insert into windowposition values(-1.0,-1.0,-1.0,-1.0);");
}

}  // namespace

int CreateConfigDB(KelvoDB* db) {
  if (db == nullptr) return 0;
  return RunAll(db) ? 1 : 0;
}

int CreateConfigDB(ConfigDB* db) {
  if (db == nullptr) return 0;
  // A refused begin returns before any statement runs, so nothing is written outside the
  // transaction.
  if (db->Execute("Begin Transaction;") != 0) return 0;
  if (RunAll(db) && db->Execute("Commit Transaction;") == 0) return 1;
  db->Execute("Rollback Transaction;");
  return 0;
}
