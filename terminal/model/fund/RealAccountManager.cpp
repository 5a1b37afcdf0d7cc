/*
 * Owns the fund accounts in a map by id and lends plain pointers to them to the display order, the
 * batch groups and the quote index. Accounts must be added before SortAccounts, LoadBatchGroups
 * and LoadRemarks run, since these match database rows against the accounts held at that moment.
 * Quotes take their own path: OnMarketData passes one to the index for revaluing, then keeps a
 * copy that ApplyLastQuote and ApplyAllQuotes can replay. Teardown runs the other way round,
 * dropping borrowed pointers before the accounts.
 */
#include "RealAccountManager.h"

#include <cstdarg>
#include <cstring>
#include <list>

#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "Kelvo_Log.h"

namespace {

// The column order fixes the GetText indexes in the loaders: here 1 is the account id, in the
// remark query 1 is the remark and 2 the broker.
const char kSortQuery[] = "select panelid,accountid,number from AccountSort where panelid = 6;";
const char kBatchQuery[] = "select groupname,account,broker from BatchRealAccount;";
const char kRemarkQuery[] = "select accountid,remark,brokerid from RealAccountremark;";
const char kDeleteBatch[] = "delete from BatchRealAccount;";
// Names no columns, so the three values bound in SaveBatchGroups must follow the table's own
// order.
const char kInsertBatch[] = "insert into BatchRealAccount values(?,?,?);";

// The rows of a query, or null when it failed or gave no record set.
KelvoRecordSet* QueryRows(ConfigDB* db, const char* sql) {
  if (db == nullptr) return nullptr;
  KelvoRecordSet* rows = nullptr;
  if (db->Query(sql, &rows) != 0) {
    if (rows != nullptr) rows->Release();
    return nullptr;
  }
  // The caller must call Release on a non-null result.
  return rows;
}

}  // namespace

RealAccountManager::RealAccountManager(InstrumentManager* instruments, ConfigDB* configDB)
    : m_instruments(instruments), m_configDB(configDB), m_log(GetTerminalLog()), m_quoteIndex(instruments) {}

RealAccountManager::~RealAccountManager() {
  // The display order and the groups hold plain pointers into m_accounts, so they go before the
  // accounts are freed.
  m_displayOrder.clear();
  m_batchGroups.clear();
  DeleteAllAccounts();
}

void RealAccountManager::Log(int level, const char* format, ...) const {
  if (m_log == nullptr) return;
  va_list args;
  va_start(args, format);
  m_log->print(level, format, args);
  va_end(args);
}

RealAccount* RealAccountManager::FindRealAccount(const char* accountId) const {
  if (accountId == nullptr) return nullptr;
  auto it = m_accounts.find(std::string_view(accountId));
  return it != m_accounts.end() ? it->second.get() : nullptr;
}

RealAccount* RealAccountManager::GetRealAccount(const char* accountId, const char* /*brokerId*/) const {
  return FindRealAccount(accountId);
}

bool RealAccountManager::AddRealAccount(RealAccount* account) {
  if (account == nullptr) return false;
  // Takes ownership at once, so the duplicate path frees the new account on return; the log call
  // there still reads it before that.
  std::unique_ptr<RealAccount> owned(account);
  auto [it, inserted] = m_accounts.try_emplace(account->accountId.c_str());
  if (!inserted) {
    Log(2, "<Warn> RealAccountManager::AddRealAccount [%s] of broker [%s] dropped: the account of broker [%s] is held",
        account->accountId.c_str(), account->brokerId.c_str(), it->second->brokerId.c_str());
    return false;
  }
  // The entry holds a null pointer until this line; the index is told only once the account is in
  // place.
  it->second = std::move(owned);
  m_quoteIndex.AddAccount(account);
  return true;
}

void RealAccountManager::SortAccounts() {
  // A list lets a matched account be erased in place while the others keep their id order.
  std::list<RealAccount*> rest;
  for (const auto& entry : m_accounts) rest.push_back(entry.second.get());
  // An unreadable table leaves no account pinned: all follow in id order.
  if (KelvoRecordSet* rows = QueryRows(m_configDB, kSortQuery)) {
    for (; !rows->IsEOF(); rows->Next()) {
      const char* accountId = rows->GetText(1);
      for (auto it = rest.begin(); it != rest.end(); ++it) {
        if ((*it)->accountId == accountId) {
          (*it)->pinned = 1;
          m_displayOrder.push_back(*it);
          // Erasing the match keeps an account from being listed twice when the table repeats it:
          // with A, B, C held and rows C, A, C, the order becomes C, A, B.
          rest.erase(it);
          break;
        }
      }
    }
    rows->Release();
  }
  m_displayOrder.insert(m_displayOrder.end(), rest.begin(), rest.end());
}

void RealAccountManager::LoadBatchGroups() {
  KelvoRecordSet* rows = QueryRows(m_configDB, kBatchQuery);
  if (rows == nullptr) return;
  for (; !rows->IsEOF(); rows->Next()) {
    const std::string groupName = rows->GetText(0);
    const std::string accountId = rows->GetText(1);
    const std::string brokerId = rows->GetText(2);
    auto group = m_batchGroups.find(groupName);
    if (group != m_batchGroups.end()) {
      // For a known group only the pair of ids is handed on; the account lookup below serves the
      // creation of a group.
      if (!group->second->HasAccount(accountId.c_str(), brokerId.c_str())) {
        group->second->AddAccountByIds(accountId.c_str(), brokerId.c_str());
      }
      continue;
    }
    RealAccount* account = GetRealAccount(accountId.c_str(), brokerId.c_str());
    // Tested before the group is created, so a row of an account not held leaves no empty group
    // behind; a later row of the same name can still create it.
    if (account == nullptr) continue;
    auto created = std::make_unique<BatchAccountGroup>();
    created->name = groupName.c_str();
    created->members.push_back(account);
    m_batchGroups.emplace(groupName, std::move(created));
  }
  rows->Release();
}

int RealAccountManager::SaveBatchGroups() {
  if (m_configDB == nullptr) return -1;
  // Rolled back on every return before the commit.
  ConfigTransaction transaction(m_configDB);
  int rc = transaction.GetBeginResult();
  if (rc != 0) {
    Log(1, "<Error> RealAccountManager::SaveBatchGroups: [%s] failed (%d)", ConfigTransaction::kBegin, rc);
    return rc;
  }
  rc = m_configDB->Execute(kDeleteBatch);
  if (rc != 0) Log(1, "<Error> RealAccountManager::SaveBatchGroups: [%s] failed (%d)", kDeleteBatch, rc);
  // Once rc is non-zero no further group is written. A group without members writes no row, so it
  // does not come back from LoadBatchGroups.
  for (auto group = m_batchGroups.begin(); rc == 0 && group != m_batchGroups.end(); ++group) {
    for (const RealAccount* member : group->second->members) {
      rc = m_configDB->ExecuteBound(kInsertBatch, {KelvoDBParam::MakeText(group->second->name.c_str()),
                                                   KelvoDBParam::MakeText(member->accountId.c_str()),
                                                   KelvoDBParam::MakeText(member->brokerId.c_str())});
      if (rc != 0) {
        Log(1, "<Error> RealAccountManager::SaveBatchGroups: member [%s] of group [%s] not written (%d)",
            member->accountId.c_str(), group->second->name.c_str(), rc);
        // Leaves the member loop only; the rc test in the outer loop then ends the rest.
        break;
      }
    }
  }
  if (rc != 0) return rc;
  rc = transaction.Commit();
  if (rc != 0) {
    Log(1, "<Error> RealAccountManager::SaveBatchGroups: [%s] failed (%d)", ConfigTransaction::kCommit, rc);
  }
  return rc;
}

void RealAccountManager::AddBatchGroup(const BatchAccountGroup& group) {
  auto [it, inserted] = m_batchGroups.try_emplace(group.name.c_str());
  if (!inserted) return;
  // Reached only for a new name, whose entry is still null; the copy leaves the caller's group
  // untouched.
  it->second = std::make_unique<BatchAccountGroup>();
  group.CopyTo(*it->second);
}

void RealAccountManager::DeleteAllBatchGroups() { m_batchGroups.clear(); }

void RealAccountManager::LoadRemarks() {
  KelvoRecordSet* rows = QueryRows(m_configDB, kRemarkQuery);
  if (rows == nullptr) return;
  for (; !rows->IsEOF(); rows->Next()) {
    // An account without a row keeps the remark it had.
    if (RealAccount* account = GetRealAccount(rows->GetText(0), rows->GetText(2))) account->remark = rows->GetText(1);
  }
  rows->Release();
}

void RealAccountManager::ClearAllPositions() {
  for (const auto& entry : m_accounts) entry.second->ClearPositions();
  // The totals count the positions the store holds: with none held, none are
  // counted, so the query after a re-login does not count them twice.
  m_longVolumeByProduct.clear();
  m_shortVolumeByProduct.clear();
  m_longVolumeByInstrument.clear();
  m_shortVolumeByInstrument.clear();
}

bool RealAccountManager::ClearAllGroupLinks() {
  for (const auto& entry : m_accounts) {
    // Accounts earlier in id order have already been cleared when this returns, and later ones are
    // not touched.
    if (!entry.second->ClearGroupLinks()) return false;
  }
  return true;
}

bool RealAccountManager::DeleteAllAccounts() {
  // The index must let go of each account while it still exists, hence a full pass before the map
  // is cleared.
  for (const auto& entry : m_accounts) m_quoteIndex.RemoveAccount(entry.second.get());
  m_accounts.clear();
  return m_accounts.empty();
}

bool RealAccountManager::ResetAccountStatus() {
  // The character '0', not the number zero.
  for (const auto& entry : m_accounts) entry.second->accountStatus = '0';
  return true;
}

bool RealAccountManager::ResetAccountCounters() {
  for (const auto& entry : m_accounts) entry.second->amountValues = RealAccount::AmountValues();
  return true;
}

void RealAccountManager::ResetSubscribedFlags() {
  for (const auto& entry : m_accounts) entry.second->pushSubscribed = 0;
}

bool RealAccountManager::OnMarketData(const DepthMarketData& quote) {
  const bool held = m_quoteIndex.ApplyQuote(quote);
  char instrumentId[32];
  CopyText(instrumentId, quote.InstrumentID, sizeof quote.InstrumentID);
  auto& kept = m_lastQuotes[instrumentId];
  // A first quote allocates the copy; later ones overwrite the same object, so a pointer obtained
  // from GetLastQuote then shows the newer values.
  if (kept == nullptr) kept = std::make_unique<DepthMarketData>();
  std::memcpy(kept.get(), &quote, sizeof quote);
  return held;
}

const DepthMarketData* RealAccountManager::GetLastQuote(const char* instrumentId) const {
  if (instrumentId == nullptr) return nullptr;
  auto it = m_lastQuotes.find(std::string_view(instrumentId));
  return it != m_lastQuotes.end() ? it->second.get() : nullptr;
}

bool RealAccountManager::ApplyLastQuote(RealAccount* account, const char* instrumentId) {
  const DepthMarketData* quote = GetLastQuote(instrumentId);
  // The false here means nothing was applied; otherwise the result is whatever the account's
  // OnMarketPrice reports.
  if (account == nullptr || quote == nullptr) return false;
  return account->OnMarketPrice(*quote);
}

bool RealAccountManager::ApplyAllQuotes() {
  bool held = false;
  // ApplyQuote stands left of the || so that it runs for each quote. With the operands swapped,
  // the first true would stop the remaining quotes from being applied.
  for (const auto& entry : m_lastQuotes) held = m_quoteIndex.ApplyQuote(*entry.second) || held;
  return held;
}
