/*
 * Reads configuration tables into the held accounts, writes the display list and batch groups
 * back, and gathers per-account figures and instruments from the accounts' positions. The accounts
 * map owns the accounts; displayOrder and the batch groups only borrow pointers from it, so both
 * are rebuilt after the accounts change. Accounts therefore have to be added before SortAccounts,
 * LoadBatchGroups, LoadRemarks or LoadStopProfit runs, because rows naming an id not held have no
 * effect on the accounts. Reads go through QueryRows and end with a Release by the caller; both
 * rewrites go through RunTransaction, so a table is replaced whole or left as it was.
 */
#include "VirtualAccountManager.h"

#include <algorithm>
#include <cstring>

#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"

namespace {

const char kListQuery[] = "select list,account from VirAccount";
// The 5 in the text is kSortPanel written out; the two have to change together.
const char kSortQuery[] = "select panelid,accountid,number from AccountSort where panelid = 5;";
const char kDeleteList[] = "delete from VirAccount";
const char kInsertList[] = "insert into VirAccount values(?,?)";
const char kBatchQuery[] = "select groupname,account,broker from BatchAccount;";
const char kDeleteBatch[] = "delete from BatchAccount;";
const char kInsertBatch[] = "insert into BatchAccount values(?,?,?)";
const char kRemarkQuery[] = "select accountid,remark from VirtualAccountremark;";
const char kStopProfitQuery[] = "select*from AccountStopProfit;";
// Operation accounts have no broker; their batch rows say so.
const char kNoBroker[] = "-";

// The rows of a query, or null when it failed or gave no record set; rc gets its result.
KelvoRecordSet* QueryRows(ConfigDB* db, const char* sql, int* rc = nullptr) {
  // A missing database is reported like a failed query, so callers need only the one null test.
  if (db == nullptr) {
    if (rc != nullptr) *rc = -1;
    return nullptr;
  }
  KelvoRecordSet* rows = nullptr;
  const int result = db->Query(sql, &rows);
  // A query that succeeds without giving a record set counts as failure too: result 0 with null
  // rows gives rc -1, result 7 gives rc 7.
  if (rc != nullptr) *rc = result != 0 ? result : (rows == nullptr ? -1 : 0);
  if (result != 0) {
    // A failed query may still have handed out a record set; it is released here because the
    // caller only sees null.
    if (rows != nullptr) rows->Release();
    return nullptr;
  }
  return rows;
}

// A null column becomes "", since callers build std::string from the result and that must not be
// given a null pointer.
const char* TextOf(KelvoRecordSet* rows, int column) {
  const char* text = rows->GetText(column);
  return text != nullptr ? text : "";
}

}  // namespace

VirtualAccountManager::VirtualAccountManager(Kelvo_Log* storeLog, ConfigDB* configDB)
    : log(storeLog), m_configDB(configDB) {}

VirtualAccountManager::~VirtualAccountManager() {
  // The groups go while the accounts their members point at still exist; displayOrder holds plain
  // pointers, so emptying it later touches no account.
  batchGroups.clear();
  accounts.clear();
  displayOrder.clear();
  cachedSummary.reset();
}

VirtualAccount* VirtualAccountManager::GetVirtualAccount(const char* accountId) const {
  if (accountId == nullptr) return nullptr;
  auto it = accounts.find(std::string_view(accountId));
  return it != accounts.end() ? it->second.get() : nullptr;
}

bool VirtualAccountManager::AddVirtualAccount(VirtualAccount* account) {
  if (account == nullptr) return false;
  // Ownership is taken before the lookup, so the rejected account is freed on return, after the
  // log line has read its id.
  std::unique_ptr<VirtualAccount> owned(account);
  // The key is entered with an empty pointer first and filled below only when the id was new; a
  // held account is never replaced.
  auto [it, inserted] = accounts.try_emplace(account->accountId.c_str());
  if (!inserted) {
    if (log != nullptr) {
      log->Trace(2, "<Warn> VirtualAccountManager::AddVirtualAccount [%s] dropped: the account is held",
                 account->accountId.c_str());
    }
    return false;
  }
  it->second = std::move(owned);
  return true;
}

VirtualAccount* VirtualAccountManager::GetAccountAt(int index) const {
  return index >= 0 && index < static_cast<int>(displayOrder.size()) ? displayOrder[index] : nullptr;
}

// Display order.

void VirtualAccountManager::ReadListOrder() {
  KelvoRecordSet* rows = QueryRows(m_configDB, kListQuery);
  if (rows == nullptr) return;
  // try_emplace keeps a number already in listOrder, so entries left by an earlier sort win over
  // the table's rows, and of two rows with the same number the first counts.
  for (; !rows->IsEOF(); rows->Next()) listOrder.try_emplace(rows->GetInt(0), TextOf(rows, 1));
  rows->Release();
}

bool VirtualAccountManager::ReadPinnedIds(std::vector<std::string>& pinnedIds) const {
  int rc = 0;
  KelvoRecordSet* rows = QueryRows(m_configDB, kSortQuery, &rc);
  if (rows == nullptr) {
    if (log != nullptr) log->Trace(1, "<Error> VirtualAccountManager::SortAccounts: [%s] failed (%d)", kSortQuery, rc);
    return false;
  }
  for (; !rows->IsEOF(); rows->Next()) pinnedIds.emplace_back(TextOf(rows, 1));
  rows->Release();
  return true;
}

// With the saved list 0:A, 1:B, 2:C, all three held and unmarked, and the pins C, A, the loops
// place C, then A, then the unpinned B; the list saved is 0:C, 1:A, 2:B.
void VirtualAccountManager::SortAccounts() {
  ReadListOrder();
  displayOrder.clear();
  if (!listOrder.empty()) {
    std::vector<std::string> pinnedIds;
    if (!ReadPinnedIds(pinnedIds)) {
      // Without the pins the saved list cannot be rebuilt: list everyone, keep the table.
      for (const auto& entry : accounts) displayOrder.push_back(entry.second.get());
      return;
    }
    // Numbers are looked up from 0 to the list's size - 1, which relies on the list being numbered
    // without gaps, as the end of this method writes it.
    const int listed = static_cast<int>(listOrder.size());
    for (const std::string& pinnedId : pinnedIds) {
      for (int i = 0; i < listed; ++i) {
        auto saved = listOrder.find(i);
        if (saved == listOrder.end() || saved->second != pinnedId) continue;
        VirtualAccount* account = GetVirtualAccount(saved->second.c_str());
        if (account == nullptr) continue;
        // Listed once, however often the tables name it.
        if (std::find(displayOrder.begin(), displayOrder.end(), account) != displayOrder.end()) continue;
        account->pinned = 1;
        displayOrder.push_back(account);
      }
    }
  }
  for (const auto& entry : accounts) {
    if (entry.second->pinned == 0) displayOrder.push_back(entry.second.get());
  }
  // SaveListOrder writes from listOrder, not displayOrder, so the list has to be renumbered before
  // the save.
  listOrder.clear();
  for (size_t i = 0; i < displayOrder.size(); ++i) {
    listOrder.emplace(static_cast<int>(i), displayOrder[i]->accountId.c_str());
  }
  SaveListOrder();
}

template <typename Body>
int VirtualAccountManager::RunTransaction(const char* what, Body body) {
  if (m_configDB == nullptr) return -1;
  ConfigTransaction transaction(m_configDB);
  int rc = transaction.GetBeginResult();
  // Each step runs only while rc is 0, so the body's statements never run outside a begun
  // transaction and a failed body is never committed.
  if (rc == 0) rc = body();
  // A failed commit has ended the level already; any other failure is rolled back on return.
  if (rc == 0) rc = transaction.Commit();
  if (rc == 0) return 0;
  if (log != nullptr) log->Trace(1, "<Error> VirtualAccountManager::%s failed (%d), rolled back", what, rc);
  return rc;
}

int VirtualAccountManager::SaveListOrder() {
  return RunTransaction("SaveListOrder", [this] {
    // The old rows are deleted first and the list inserted anew; the surrounding transaction
    // brings them back if an insert fails.
    int rc = m_configDB->Execute(kDeleteList);
    for (auto entry = listOrder.begin(); rc == 0 && entry != listOrder.end(); ++entry) {
      rc = m_configDB->ExecuteBound(kInsertList, {KelvoDBParam::MakeInt(entry->first),
                                                  KelvoDBParam::MakeText(entry->second.c_str())});
    }
    return rc;
  });
}

// Batch groups.

int VirtualAccountManager::LoadBatchGroups() {
  int rc = 0;
  KelvoRecordSet* rows = QueryRows(m_configDB, kBatchQuery, &rc);
  if (rows == nullptr) return rc;
  for (; !rows->IsEOF(); rows->Next()) {
    const std::string groupName = TextOf(rows, 0);
    const std::string accountId = TextOf(rows, 1);
    // Rows are matched to groups by name, so the rows of one group need not be adjacent, and a
    // second load adds to the groups already there.
    auto group = batchGroups.find(groupName);
    if (group != batchGroups.end()) {
      if (!group->second->HasAccount(accountId.c_str())) group->second->AddAccountById(accountId.c_str());
      continue;
    }
    VirtualAccount* account = GetVirtualAccount(accountId.c_str());
    // A group is created only by a row whose account is held, so loading makes no empty group; a
    // later row of the same name can still create it.
    if (account == nullptr) continue;
    auto created = std::make_unique<VirtualBatchAccountGroup>();
    created->name = groupName.c_str();
    created->members.push_back(account);
    batchGroups.emplace(groupName, std::move(created));
  }
  rows->Release();
  return 0;
}

int VirtualAccountManager::SaveBatchGroups() {
  return RunTransaction("SaveBatchGroups", [this] {
    int rc = m_configDB->Execute(kDeleteBatch);
    for (auto group = batchGroups.begin(); rc == 0 && group != batchGroups.end(); ++group) {
      for (const VirtualAccount* member : group->second->members) {
        rc = m_configDB->ExecuteBound(kInsertBatch, {KelvoDBParam::MakeText(group->second->name.c_str()),
                                                     KelvoDBParam::MakeText(member->accountId.c_str()),
                                                     KelvoDBParam::MakeText(kNoBroker)});
        if (rc != 0) {
          if (log != nullptr) {
            log->Trace(1, "<Error> VirtualAccountManager::SaveBatchGroups: member [%s] of group [%s] not written (%d)",
                       member->accountId.c_str(), group->second->name.c_str(), rc);
          }
          // This leaves the member loop only; the group loop then stops on its rc == 0 test, and
          // the returned rc causes the rollback.
          break;
        }
      }
    }
    return rc;
  });
}

// Changes memory only; BatchAccount keeps its rows until SaveBatchGroups next runs.
void VirtualAccountManager::DeleteAllGroups() { batchGroups.clear(); }

void VirtualAccountManager::AddBatchGroup(const VirtualBatchAccountGroup& group) {
  auto [it, inserted] = batchGroups.try_emplace(group.name.c_str());
  if (!inserted) return;
  it->second = std::make_unique<VirtualBatchAccountGroup>();
  // The stored group is a separate object, so the caller may change or free its own afterwards.
  group.CopyTo(*it->second);
}

// Remarks and stop-profit settings.

void VirtualAccountManager::LoadRemarks() {
  KelvoRecordSet* rows = QueryRows(m_configDB, kRemarkQuery);
  if (rows == nullptr) return;
  for (; !rows->IsEOF(); rows->Next()) {
    if (VirtualAccount* account = GetVirtualAccount(TextOf(rows, 0))) account->remark = TextOf(rows, 1);
  }
  rows->Release();
}

void VirtualAccountManager::LoadStopProfit() {
  KelvoRecordSet* rows = QueryRows(m_configDB, kStopProfitQuery);
  if (rows == nullptr) return;
  for (; !rows->IsEOF(); rows->Next()) {
    VirtualAccount* account = GetVirtualAccount(TextOf(rows, 1));
    if (account == nullptr) continue;
    // Columns are taken by position from a select of all columns: 1 the account id, 2 the line, 3
    // the automatic mark. Reordering the table's columns would break this reading.
    account->stopProfitLine = rows->GetDouble(2);
    account->stopProfitAuto = rows->GetInt(3) != 0 ? 1 : 0;
  }
  rows->Release();
}

// Resets.

bool VirtualAccountManager::DeleteAllAccounts() {
  // The borrowed pointers go before the accounts they point at. listOrder stays, as it holds ids
  // and numbers only.
  displayOrder.clear();
  accounts.clear();
  return accounts.empty();
}

bool VirtualAccountManager::ClearAllPositionLimits() {
  for (const auto& entry : accounts) {
    entry.second->ClearPositionLimits();
    // Returning here leaves the accounts later in id order uncleared.
    if (!entry.second->positionLimits.empty()) return false;
  }
  return true;
}

// Only cancelLimit is reset, 0 meaning no limit; the alert marks in alertFlags are not touched.
bool VirtualAccountManager::ResetAccountFlags() {
  for (const auto& entry : accounts) entry.second->cancelLimit = 0;
  return true;
}

bool VirtualAccountManager::ResetAccountLimits() {
  for (const auto& entry : accounts) {
    VirtualAccount& account = *entry.second;
    account.positionVolume = 0;
    account.positionBalance = 0;
    account.cancelTimes = 0;
    account.forceClose = 0;
    // 0 means no line, which differs from the 0.35 a newly constructed account starts with.
    account.append = 0;
  }
  return true;
}

void VirtualAccountManager::ClearAllPositions() {
  for (const auto& entry : accounts) entry.second->ClearPositionsKeepingLimits();
}

// Market-value checker.

void VirtualAccountManager::CollectNonOptionInstruments(std::map<std::string, std::string>& instrumentIds) const {
  for (const auto& entry : accounts) {
    for (const auto& p : entry.second->positions) {
      // The option test needs the instrument, so a position not linked to one is left out.
      if (p->Instrument == nullptr || p->Instrument->IsOption()) continue;
      instrumentIds.emplace(p->InstrumentID, p->InstrumentID);
    }
  }
}

void VirtualAccountManager::RefreshZeroPositionValues(const MarketPriceSource* marketView) {
  if (marketView == nullptr) return;
  // Walks displayOrder, so an account added since the last SortAccounts is not revalued until the
  // next one.
  for (VirtualAccount* account : displayOrder) {
    for (const auto& p : account->positions) {
      // The comparison is signed: 0.0005 and any negative value are revalued, 0.001 is not.
      if (p->MarketValue < 0.001) p->UpdateMarketValue(*marketView);
    }
  }
}

// Collections for the risk engine.

void VirtualAccountManager::CollectPositionInstruments(std::map<std::string, InstrumentInfo*>& byInstrument) const {
  for (const auto& entry : accounts) {
    for (const auto& p : entry.second->positions) {
      // An instrument held by several accounts, or both long and short, gives one entry; the first
      // pointer met stays.
      if (p->Instrument != nullptr) byInstrument.emplace(p->InstrumentID, p->Instrument);
    }
  }
}

void VirtualAccountManager::CollectNetMarginRatios(std::map<std::string, double>& byAccount) const {
  // Entries of held accounts are overwritten, while other ids already in the caller's map stay.
  for (const auto& entry : accounts) byAccount[entry.first] = entry.second->GetNetMarginRatio();
}

std::unique_ptr<AccountValueMaps> VirtualAccountManager::CollectExposureValues() const {
  auto maps = std::make_unique<AccountValueMaps>();
  for (const auto& entry : accounts) {
    double netFuturesValue = 0;
    double deltaNetValue = 0;
    entry.second->GetExposureValues(netFuturesValue, deltaNetValue);
    // Only the delta-adjusted figure is kept; the futures value is computed because
    // GetExposureValues gives both.
    maps->FirstMap[entry.first] = deltaNetValue;
  }
  return maps;
}
