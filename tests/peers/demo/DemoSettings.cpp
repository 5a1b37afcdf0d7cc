/*
 * Writes the demo's settings and batch groups into an open configuration database. The settings
 * overwrite what is there, while the group tables are filled only when empty. For the groups,
 * BookGroupMembers picks member rows out of the book text, the two public functions add the
 * watched accounts, and WriteIntoEmptyTable stores the result in one transaction. Failures come
 * back as false with the database's last error text.
 */
#include "DemoSettings.h"

#include "DemoDeskBook.h"
#include "KelvoDB.h"
#include "KelvoRecordSet.h"

#include <algorithm>
#include <sstream>
#include <utility>

namespace demodesk {

namespace {

// Both statements run each time. The update succeeds without touching anything when the row is
// missing, and the insert's "not exists" makes it do nothing when the row is there, so no prior
// lookup is needed. The id is bound last in the update, but first and last in the insert.
bool WriteSetting(KelvoDB& db, int id, int value, const char* text, std::string* error) {
  const KelvoDBParam key = KelvoDBParam::MakeInt(id);
  const KelvoDBParam number = KelvoDBParam::MakeInt(value);
  const KelvoDBParam words = KelvoDBParam::MakeText(text);
  if (db.ExecuteBound("update systemconfig set value=?,valuestr=? where id=?", {number, words, key}) == 0 &&
      db.ExecuteBound("insert into systemconfig(id,value,valuestr) select ?,?,? "
                      "where not exists (select 1 from systemconfig where id=?)",
                      {key, number, words, key}) == 0)
    return true;
  if (error != nullptr) *error = "setting " + std::to_string(id) + ": " + db.GetLastErrorText();
  return false;
}

}  // namespace

bool WriteDemoSettings(KelvoDB& db, std::string* error) {
  return WriteSetting(db, kProfitRatioSetting, 0, kDemoProfitRatioPercent, error) &&
         WriteSetting(db, kProfitRatioDialogSetting, 1, " ", error);
}

namespace {

// The value of one "Key=value" field of a book line, empty without it.
std::string Field(const std::string& line, const std::string& key) {
  // The leading space stops a key from matching the tail of a longer one: "ID" does not find
  // "InvestorID=". The value ends at the next space, so it cannot contain one.
  const std::string tag = " " + key + "=";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return std::string();
  const size_t start = at + tag.size();
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A batch group's member row: group name, account, broker.
struct MemberRow {
  std::string group;
  std::string account;
  std::string broker;
};

// The rows into table (BatchAccount or BatchRealAccount) when it holds none,
// in one transaction; a table with rows stays as it is.
bool WriteIntoEmptyTable(KelvoDB& db, const std::string& table, const std::vector<MemberRow>& rows,
                         std::string* error) {
  auto fail = [&] {
    if (error != nullptr) *error = table + ": " + db.GetLastErrorText();
    return false;
  };
  KelvoRecordSet* counted = nullptr;
  if (db.Query(("select count(*) from " + table).c_str(), &counted) != 0 || counted == nullptr) return fail();
  const bool empty = counted->IsEOF() || counted->GetInt(0) == 0;
  counted->Release();
  if (!empty) return true;
  if (db.Execute("Begin Transaction;") != 0) return fail();
  // A table name cannot be a bound parameter, so it is joined into the text; the callers here pass
  // fixed names. The row values are bound.
  const std::string insert = "insert into " + table + " values(?,?,?)";
  for (const MemberRow& row : rows) {
    if (db.ExecuteBound(insert.c_str(), {KelvoDBParam::MakeText(row.group.c_str()),
                                         KelvoDBParam::MakeText(row.account.c_str()),
                                         KelvoDBParam::MakeText(row.broker.c_str())}) != 0) {
      // Called before the rollback, which could replace the last error text that fail() reads.
      fail();
      db.Execute("Rollback Transaction;");
      return false;
    }
  }
  if (db.Execute("Commit Transaction;") != 0) {
    fail();
    db.Execute("Rollback Transaction;");
    return false;
  }
  return true;
}

// The book's account-group lines of one kind: fund accounts name their broker.
std::vector<MemberRow> BookGroupMembers(const std::string& book, bool fund) {
  std::vector<MemberRow> members;
  std::istringstream lines(book);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("accountgroup ", 0) != 0) continue;
    const std::string broker = Field(line, "BrokerID");
    // Drops lines of the other kind: with fund set those without a broker, otherwise those with
    // one.
    if (broker.empty() == fund) continue;
    const std::string account = Field(line, "InvestorID");
    const std::string group = Field(line, "GroupName");
    if (!account.empty() && !group.empty()) members.push_back({group, account, fund ? broker : "-"});
  }
  return members;
}

}  // namespace

// A crossing account gets a second row here, next to the one in its own group.
bool WriteDemoBatchGroups(KelvoDB& db, const std::string& book, const std::vector<std::string>& crossing,
                          std::string* error) {
  std::vector<MemberRow> members = BookGroupMembers(book, false);
  for (const std::string& account : crossing) members.push_back({kWatchedGroup, account, "-"});
  return WriteIntoEmptyTable(db, "BatchAccount", members, error);
}

bool WriteDemoFundBatchGroups(KelvoDB& db, const std::string& book, const std::vector<std::string>& watched,
                              std::string* error) {
  const std::vector<MemberRow> grouped = BookGroupMembers(book, true);
  std::vector<MemberRow> members;
  // front() is evaluated only inside the loop, so an empty book list never reaches it. Members of
  // the first group are kept even if other groups' lines stand between them.
  for (const MemberRow& member : grouped)
    if (member.group == grouped.front().group) members.push_back(member);
  std::vector<std::string> added;
  for (const std::string& account : watched) {
    // The watched list may name an account twice, for instance when it was joined from two lists;
    // only the first mention gives a row.
    if (std::find(added.begin(), added.end(), account) != added.end()) continue;
    // The first group row of the account supplies its broker, and the break keeps an account in
    // several groups to one watched row. An account in no fund group is left out.
    for (const MemberRow& member : grouped) {
      if (member.account != account) continue;
      members.push_back({kWatchedGroup, account, member.broker});
      added.push_back(account);
      break;
    }
  }
  return WriteIntoEmptyTable(db, "BatchRealAccount", members, error);
}

}  // namespace demodesk
