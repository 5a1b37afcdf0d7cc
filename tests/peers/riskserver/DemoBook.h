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
// RiskPlanId, DayType, ...), plan (one rule of a risk plan) and pool (PoolId,
// PoolName, Instrument, IsProduct, Ins1..Ins5, Kind1..Kind5). "quote" lines
// are the quote front's and are skipped here. Fields are the record's own names (InvestorID, Balance,
// InstrumentID, ...); a value runs to the next blank; texts are taken as
// bytes. Records of one kind answer the query of that kind; money, position
// and investor answers keep the records of the queried account when the query
// names one.
#include <string>
#include <vector>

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
  // Sets the server's answers: the login of the book's users and every query.
  void Serve(ScriptedRiskServer& server) const;

  const std::vector<DemoUser>& Users() const { return m_users; }
  // The records of a kind, as bytes.
  std::vector<std::string> Records(const std::string& kind) const;

 private:
  // The answers of the band, plan and pool queries.
  void ServePlans(ScriptedRiskServer& server) const;
  struct Record {
    std::string kind;
    std::string bytes;
  };
  std::vector<DemoUser> m_users;
  std::vector<Record> m_records;
};

}  // namespace riskpeer
