#pragma once
// Risk-monitor records of the session: error block, login, logout, server
// information and password change. Texts are NUL-terminated GBK; requests are
// zero-filled before they are filled in.
#include <cstddef>
#include <cstdint>

// The error block after an answer record (body length = record size + 88).
struct RspInfoField {
  int32_t ErrorID;  // 0 success
  char ErrorMsg[81];
  char m_pad85[3];
};
static_assert(sizeof(RspInfoField) == 88);
static_assert(offsetof(RspInfoField, ErrorID) == 0);
static_assert(offsetof(RspInfoField, ErrorMsg) == 4);

struct ReqUserLoginField {
  char UserID[16];      // the risk user's login name
  char Password[41];
  char MacAddress[21];  // "XX-XX-..." upper-case hex of the adapter; written by the library
};
static_assert(sizeof(ReqUserLoginField) == 78);
static_assert(offsetof(ReqUserLoginField, UserID) == 0);
static_assert(offsetof(ReqUserLoginField, Password) == 16);
static_assert(offsetof(ReqUserLoginField, MacAddress) == 57);

struct RspUserLoginField {
  char UserID[16];
  char priority;           // force-close right, '0' = the user may force-close
  char AutoForceClose;     // automatic force close on the server, non-zero = on
  char PositionSyncMode;   // byte value 2: kept in step by direction, else by open and close
  char OrderRight;         // '0' = the user may place orders
  char riskManager;
  char FondManager;
  char InvestManager;
  char m_pad23[43];
  char FundManagerName[60];
  char RiskManagerName[60];
  char InvestManagerName[30];
  char m_pad216[1];
  char TradingDay[9];      // yyyymmdd
  char LoginTime[9];       // hh:mm:ss
};
static_assert(sizeof(RspUserLoginField) == 235);
static_assert(offsetof(RspUserLoginField, UserID) == 0);
static_assert(offsetof(RspUserLoginField, priority) == 16);
static_assert(offsetof(RspUserLoginField, AutoForceClose) == 17);
static_assert(offsetof(RspUserLoginField, PositionSyncMode) == 18);
static_assert(offsetof(RspUserLoginField, OrderRight) == 19);
static_assert(offsetof(RspUserLoginField, riskManager) == 20);
static_assert(offsetof(RspUserLoginField, FondManager) == 21);
static_assert(offsetof(RspUserLoginField, InvestManager) == 22);
static_assert(offsetof(RspUserLoginField, FundManagerName) == 66);
static_assert(offsetof(RspUserLoginField, RiskManagerName) == 126);
static_assert(offsetof(RspUserLoginField, InvestManagerName) == 186);
static_assert(offsetof(RspUserLoginField, TradingDay) == 217);
static_assert(offsetof(RspUserLoginField, LoginTime) == 226);

// Body of logout and of the user-wide queries; also the logout answer.
struct QryUserField {
  char UserID[16];
};
static_assert(sizeof(QryUserField) == 16);
static_assert(offsetof(QryUserField, UserID) == 0);

struct ServerInfoField {
  char Text[52];
  int32_t Value;  // the number the terminal keeps
};
static_assert(sizeof(ServerInfoField) == 56);
static_assert(offsetof(ServerInfoField, Text) == 0);
static_assert(offsetof(ServerInfoField, Value) == 52);

// Password change request and answer.
struct TradingAccountPasswordUpdateField {
  char BrokerID[11];
  char AccountID[13];
  char OldPassword[41];
  char NewPassword[41];
  char CurrencyID[4];
};
static_assert(sizeof(TradingAccountPasswordUpdateField) == 110);
static_assert(offsetof(TradingAccountPasswordUpdateField, BrokerID) == 0);
static_assert(offsetof(TradingAccountPasswordUpdateField, AccountID) == 11);
static_assert(offsetof(TradingAccountPasswordUpdateField, OldPassword) == 24);
static_assert(offsetof(TradingAccountPasswordUpdateField, NewPassword) == 65);
static_assert(offsetof(TradingAccountPasswordUpdateField, CurrencyID) == 106);
