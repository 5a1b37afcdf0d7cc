#include "DemoSettings.h"

#include "DemoDeskBook.h"
#include "KelvoDB.h"
#include "KelvoRecordSet.h"

#include <sstream>
#include <utility>

namespace demodesk {

namespace {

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
  const std::string tag = " " + key + "=";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return std::string();
  const size_t start = at + tag.size();
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

bool WriteDemoBatchGroups(KelvoDB& db, const std::string& book, const std::vector<std::string>& crossing,
                          std::string* error) {
  KelvoRecordSet* rows = nullptr;
  if (db.Query("select count(*) from BatchAccount", &rows) != 0 || rows == nullptr) {
    if (error != nullptr) *error = std::string("BatchAccount: ") + db.GetLastErrorText();
    return false;
  }
  const bool empty = rows->IsEOF() || rows->GetInt(0) == 0;
  rows->Release();
  if (!empty) return true;
  // An operation account's group line has no broker.
  std::vector<std::pair<std::string, std::string>> members;  // group name, account
  std::istringstream lines(book);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("accountgroup ", 0) != 0 || !Field(line, "BrokerID").empty()) continue;
    const std::string account = Field(line, "InvestorID");
    const std::string group = Field(line, "GroupName");
    if (!account.empty() && !group.empty()) members.emplace_back(group, account);
  }
  for (const std::string& account : crossing) members.emplace_back(kWatchedGroup, account);
  if (db.Execute("Begin Transaction;") != 0) {
    if (error != nullptr) *error = std::string("BatchAccount: ") + db.GetLastErrorText();
    return false;
  }
  for (const auto& [group, account] : members) {
    if (db.ExecuteBound("insert into BatchAccount values(?,?,?)", {KelvoDBParam::MakeText(group.c_str()),
                                                                  KelvoDBParam::MakeText(account.c_str()),
                                                                  KelvoDBParam::MakeText("-")}) != 0) {
      if (error != nullptr) *error = std::string("BatchAccount: ") + db.GetLastErrorText();
      db.Execute("Rollback Transaction;");
      return false;
    }
  }
  if (db.Execute("Commit Transaction;") != 0) {
    if (error != nullptr) *error = std::string("BatchAccount: ") + db.GetLastErrorText();
    db.Execute("Rollback Transaction;");
    return false;
  }
  return true;
}

}  // namespace demodesk
