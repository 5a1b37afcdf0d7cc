#pragma once
// A demo book for the scripted risk server: a small text file of users and
// records, loaded into the server's answers.
//
//   # a comment
//   user <UserID> <Password> [field=value ...]
//   <kind> field=value field=value ...
//
// A user line may set the login answer's rights and names (priority,
// AutoForceClose, PositionSyncMode, OrderRight, riskManager, FondManager,
// InvestManager, FundManagerName, RiskManagerName, InvestManagerName). A
// password change (checked against the current password) lasts while the
// server runs.
// Kinds: monitoraccount, investor, money, position, instrument, accountgroup,
// accountstatus, accountamount, positionlimit, cancellimit, riskvalue (an
// operation account's lines: AccountType=0 WarningLine=.. ForceCloseLine=..),
// globalconfig, band (an operation account's net-value band: Low, High,
// RiskPlanId, DayType, ...), plan (one rule of a risk plan), pool (PoolId,
// PoolName, Instrument, IsProduct, Ins1..Ins5, Kind1..Kind5), and an account's
// day: trade, order, execorder (an exercise order) and posdetail (a position
// detail: an opening trade still held, with OpenPrice, ExchangeID, Margin,
// LastSettlementPrice, PositionProfitByDate and PositionProfitByTrade).
// "quote" lines are the quote front's and are skipped here. A "deliveryunit"
// line (ProductID, MinVolume) is one product's delivery unit, the answer to
// the generic request {"fun":30}. Fields are the
// record's own names (InvestorID, Balance, InstrumentID, ...); a value runs to
// the next blank; texts are taken as bytes. Records of one kind answer the
// query of that kind; money, position and investor answers keep the records
// of the queried account when the query names one, and the day's kinds those
// of the account the query names at its offset 11 and, when it gives one, of
// its broker id at 0. The orders are the server's list for the run: the
// order query answers with them, the untraded-order query with those in
// status '1', '3' or 'a', and an order action (ReqOrderAction) cancels one
// still in the market ('1', '3', 'a' to 'd'), which turns '5' with
// UserForceClose 7 and is pushed to every client; an action naming no such
// order is answered with the request and an error block. A status change
// (ReqUpdAccountStatus) is echoed and kept for later status answers.
#include <memory>
#include <string>
#include <vector>

#include "DemoOrders.h"
#include "ScriptedRiskServer.h"

namespace riskpeer {

struct DemoUser {
  std::string userId;
  std::string password;
  std::string answer;  // the login answer's bytes: rights and names
};

class DemoBook {
 public:
  // False with a message naming the line that could not be read.
  bool Load(const std::string& path, std::string* error);
  bool Parse(const std::string& text, std::string* error);
  // Sets the server's answers: the login of the book's users, every query
  // and the order action. The orders of the run start as the book's; the
  // server keeps them (the list it answers from is returned).
  std::shared_ptr<DemoOrders> Serve(ScriptedRiskServer& server) const;

  const std::vector<DemoUser>& Users() const { return m_users; }
  // The records of a kind, as bytes.
  std::vector<std::string> Records(const std::string& kind) const;

 private:
  // The answers of the band, plan and pool queries.
  void ServePlans(ScriptedRiskServer& server) const;
  // The answers of the status query and of a status change.
  void ServeAccountStatus(ScriptedRiskServer& server) const;
  // The answers of the order queries and the order action.
  std::shared_ptr<DemoOrders> ServeOrders(ScriptedRiskServer& server) const;
  struct Record {
    std::string kind;
    std::string bytes;
  };
  std::vector<DemoUser> m_users;
  std::vector<Record> m_records;
  // Product id and delivery unit, in book order.
  std::vector<std::pair<std::string, int>> m_deliveryUnits;
};

}  // namespace riskpeer
