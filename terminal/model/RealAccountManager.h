#pragma once
// The fund accounts of one thread, keyed by account id: their display order
// with the pinned accounts first, the user's batch groups and the remarks
// (both kept in config.dat), and the latest quote of every instrument so that
// accounts can be revalued at once.
//
// Two exist: the application's, on the user-interface thread, and the risk
// engine's, on the data manager thread, which holds copies of the accounts.
// No lock: each is touched by its own thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchAccountGroup.h"
#include "DepthMarketData.h"
#include "QuotedPositionIndex.h"
#include "RealAccount.h"

class ConfigDB;
class InstrumentManager;
class Kelvo_Log;

class RealAccountManager {
 public:
  using AccountMap = std::map<std::string, std::unique_ptr<RealAccount>, std::less<>>;
  using BatchGroupMap = std::map<std::string, std::unique_ptr<BatchAccountGroup>, std::less<>>;

  // Both borrowed and either may be null; without a database nothing is read
  // or saved. The log is the application's (GetTerminalLog) at this moment.
  explicit RealAccountManager(InstrumentManager* instruments, ConfigDB* configDB = nullptr);
  ~RealAccountManager();
  RealAccountManager(const RealAccountManager&) = delete;
  RealAccountManager& operator=(const RealAccountManager&) = delete;

  // By account id alone: the broker id plays no part. Null when absent.
  RealAccount* GetRealAccount(const char* accountId, const char* brokerId) const;
  RealAccount* FindRealAccount(const char* accountId) const;
  // Takes ownership. False when an account of that id is already held: the held
  // one stays, the new one is freed (and logged), and the caller must not use
  // the pointer any more.
  bool AddRealAccount(RealAccount* account);
  int GetAccountCount() const { return static_cast<int>(m_accounts.size()); }
  const AccountMap& GetAccounts() const { return m_accounts; }

  // Appends to the display order the accounts pinned in table AccountSort for
  // the fund-account panel, in the table's order, then the others in id order.
  // When the table cannot be read every account is appended in id order and
  // none is pinned.
  void SortAccounts();
  const std::vector<RealAccount*>& GetDisplayOrder() const { return m_displayOrder; }

  // Batch groups, by name.
  // Adds the members of table BatchRealAccount to the groups; a member already
  // there and a row of an account not held are skipped.
  void LoadBatchGroups();
  // Rewrites table BatchRealAccount from the groups in one transaction: all of
  // it, or on the first failure nothing (rolled back, logged). 0 when
  // committed, else the failing statement's error code.
  int SaveBatchGroups();
  // Stores a copy under the group's name; a group of that name already stored stays.
  void AddBatchGroup(const BatchAccountGroup& group);
  void DeleteAllBatchGroups();
  const BatchGroupMap& GetBatchGroups() const { return m_batchGroups; }

  // Sets each account's remark from table RealAccountremark.
  void LoadRemarks();

  // Resets after a reconnection.
  void ClearAllPositions();
  // In id order; false as soon as one account keeps a link.
  bool ClearAllGroupLinks();
  // Frees every account; true when none is left. Run before the display order
  // and the batch groups exist: they would keep pointers to freed accounts.
  bool DeleteAllAccounts();
  bool ResetAccountStatus();
  bool ResetAccountCounters();
  void ResetSubscribedFlags();

  // Revalues every account with the quote (as RealAccount::OnMarketPrice on
  // each, reaching only the positions it changes) and keeps the quote. True
  // when an account holds a position in the quoted instrument. The
  // account-detail view is asked which account it shows: the application's
  // store, on the user-interface thread.
  bool OnMarketData(const DepthMarketData& quote);
  // Revalues the account with the kept quote of the instrument; false without one.
  bool ApplyLastQuote(RealAccount* account, const char* instrumentId);
  // Every kept quote, in instrument-id order, applied to every account.
  bool ApplyAllQuotes();
  // The kept quote of the instrument; null when none.
  const DepthMarketData* GetLastQuote(const char* instrumentId) const;

 private:
  void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  InstrumentManager* m_instruments;
  ConfigDB* m_configDB;
  Kelvo_Log* m_log;
  // Declared before the accounts so that it outlives them.
  QuotedPositionIndex m_quoteIndex;
  AccountMap m_accounts;
  std::vector<RealAccount*> m_displayOrder;  // borrowed
  BatchGroupMap m_batchGroups;
  std::map<std::string, std::unique_ptr<DepthMarketData>, std::less<>> m_lastQuotes;
};
