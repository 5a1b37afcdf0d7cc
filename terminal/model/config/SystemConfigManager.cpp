/*
 * Keeps the rows of systemconfig in a map by id and writes changes back, and prints numbers with
 * grouped thousands. Load must come first, because it sets the database and log that the later
 * writes use; until then every write fails. InsertConfig and UpdateConfig share one write path,
 * and of the two only InsertConfig changes which items the map holds.
 */
#include "SystemConfigManager.h"

#include <cstdio>
#include <cstring>

#include "ConfigDB.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"

namespace {

constexpr const char* kLoadSql = "select id,value,valuestr from systemconfig;";
constexpr const char* kUpdateSql = "update systemconfig set value=?,valuestr=? where id=?;";
constexpr const char* kInsertSql =
    "insert into systemconfig(id,value,valuestr) select ?,?,? "
    "where not exists (select 1 from systemconfig where id=?);";

// Inserts a comma after every third digit of the integer part that leads the
// printed number, never right after its minus sign.
std::string& GroupThousands(const char* printed, std::string& text) {
  char grouped[512];
  size_t out = 0;
  const char* digits = printed[0] == '-' ? printed + 1 : printed;
  if (digits != printed) grouped[out++] = '-';
  const size_t integerLength = std::strcspn(digits, ".");
  for (size_t i = 0; i < integerLength && out + 2 < sizeof(grouped); ++i) {
    // For "7654321" the length is 7, so commas go before i = 1 (6 digits left) and i = 4 (3 left):
    // 7,654,321.
    if (i > 0 && (integerLength - i) % 3 == 0) grouped[out++] = ',';
    grouped[out++] = digits[i];
  }
  for (const char* rest = digits + integerLength; *rest && out + 1 < sizeof(grouped); ++rest) grouped[out++] = *rest;
  text.assign(grouped, out);
  return text;
}

}  // namespace

void SystemConfigManager::LogError(const char* format, const char* sql) {
  if (m_pLog) m_pLog->Trace(1, format, sql);
}

void SystemConfigManager::Load(ConfigDB* db, Kelvo_Log* log) {
  m_pDB = db;
  m_pLog = log;
  if (!m_pDB) return;
  KelvoRecordSet* rows = nullptr;
  if (m_pDB->Query(kLoadSql, &rows) != 0) {
    if (rows) rows->Release();
    LogError("<Error> qry sql fail. [%s]", kLoadSql);
    return;
  }
  if (!rows) {
    LogError("<Error> qry sql fail. recordset is null. [%s]", kLoadSql);
    return;
  }
  if (rows->IsEOF()) LogError("<Error> qry sql fail. no data.[%s]", kLoadSql);
  for (; !rows->IsEOF(); rows->Next()) {
    auto item = std::make_unique<SystemConfigItem>();
    item->id = rows->GetInt(0);
    item->value = rows->GetInt(1);
    const char* text = rows->GetText(2);
    item->valuestr = text ? text : "";
    // When the id is already in the map, try_emplace leaves item unmoved, and this row is freed at
    // the end of the round.
    m_items.try_emplace(item->id, std::move(item));
  }
  rows->Release();
}

SystemConfigItem* SystemConfigManager::GetConfig(int id) const {
  auto found = m_items.find(id);
  return found == m_items.end() ? nullptr : found->second.get();
}

bool SystemConfigManager::WriteItem(const SystemConfigItem& item) {
  if (!m_pDB) return false;
  const KelvoDBParam id = KelvoDBParam::MakeInt(item.id);
  const KelvoDBParam value = KelvoDBParam::MakeInt(item.value);
  const KelvoDBParam text = KelvoDBParam::MakeText(item.valuestr.c_str(), static_cast<int32_t>(item.valuestr.size()));
  // Parameters follow the question marks: the update takes the id last, the insert takes it first
  // and again for its test. An update that matches no row still counts as success, and the insert
  // then adds the row; after a match the insert selects nothing.
  if (m_pDB->ExecuteBound(kUpdateSql, {value, text, id}) != 0) {
    LogError("<Error> exe sql fail. [%s]", kUpdateSql);
    return false;
  }
  if (m_pDB->ExecuteBound(kInsertSql, {id, value, text, id}) != 0) {
    LogError("<Error> exe sql fail. [%s]", kInsertSql);
    return false;
  }
  return true;
}

bool SystemConfigManager::InsertConfig(SystemConfigItem* item) {
  if (!item) return false;
  const bool stored = WriteItem(*item);
  auto& slot = m_items[item->id];
  // A reset with the pointer the slot already owns would delete the item and keep a dangling
  // pointer. A different item under this id is deleted here, so pointers GetConfig gave out for it
  // end.
  if (slot.get() != item) slot.reset(item);
  return stored;
}

bool SystemConfigManager::UpdateConfig(SystemConfigItem* item) { return item && WriteItem(*item); }

int SystemConfigManager::BeginTransaction() { return m_pDB ? m_pDB->Execute("Begin Transaction;") : -1; }

int SystemConfigManager::CommitTransaction() { return m_pDB ? m_pDB->Execute("Commit Transaction;") : -1; }

std::string& FormatAmount(double amount, std::string& text) {
  // The largest double has 309 digits before the point, so 512 bytes hold it here and, with its
  // 102 commas, in GroupThousands.
  char printed[512];
  std::snprintf(printed, sizeof(printed), "%.2f", amount);
  return GroupThousands(printed, text);
}

std::string& FormatInteger(int value, std::string& text) {
  char printed[32];
  std::snprintf(printed, sizeof(printed), "%d", value);
  return GroupThousands(printed, text);
}
