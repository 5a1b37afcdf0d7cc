#pragma once
// The fund accounts of one thread, keyed by account id: their display order
// with the pinned accounts first, the user's batch groups and the remarks
// (both kept in config.dat), and the latest quote of every instrument so that
// accounts can be revalued at once.
//
// Two exist: the application's, on the user-interface thread, and the risk
// engine's, on the data manager thread, which holds copies of the accounts.
// No lock: each is touched by its own thread only.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BatchAccountGroup.h"
#include "DepthMarketData.h"
#include "GroupedPositionFilter.h"
#include "KVMonitorTradingRecords.h"
#include "PositionSummary.h"
#include "PositionTree.h"
#include "QuotedPositionIndex.h"
#include "RealAccount.h"

class ConfigDB;
class DataManagerServices;
struct ProductPosUpdate;
class InstrumentInfo;
class InstrumentManager;
class Kelvo_Log;

class RealAccountManager {
 public:
  using AccountMap = std::map<std::string, std::unique_ptr<RealAccount>, std::less<>>;
  using BatchGroupMap = std::map<std::string, std::unique_ptr<BatchAccountGroup>, std::less<>>;
  // A batch of pushed positions as the risk engine hands it over: account id
  // -> instrument id -> the records in arrival order. The caller owns the
  // records; applying a batch may clear the Margin of long option records.
  using PositionBatch = std::map<std::string, std::map<std::string, std::vector<InvestorPositionField>>>;
  using VolumeMap = std::map<std::string, int32_t, std::less<>>;
  // Seconds since 1970 now; the near-delivery test reads the month from it.
  using ClockFunction = GroupedPositionClock;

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
  // The frame's re-login: the positions-received mark of every account, which
  // is the pushes' subscription the fund-account view makes once an account's
  // positions came, is cleared so that the next position query subscribes again.
  void ResetPositionFlags() { ResetSubscribedFlags(); }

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
  // What the quotes did through the index (tests and benchmarks read it).
  const QuotedPositionIndex::Work& GetQuoteWork() const { return m_quoteIndex.GetWork(); }
  // The kept quote of the instrument; null when none.
  const DepthMarketData* GetLastQuote(const char* instrumentId) const;
  // The accounts holding the instrument, as the quote index finds them.
  void ForEachHolder(const char* instrumentId, const QuotedPositionIndex::HolderVisit& visit) const {
    m_quoteIndex.ForEachHolder(instrumentId, visit);
  }
  // Counts every position leaving an account of the store (QuotedPositionIndex::GetRemovals).
  uint64_t GetPositionRemovals() const { return m_quoteIndex.GetRemovals(); }
  // A held position's volumes changed in place (the fund-account view's pushes).
  void OnPositionChanged(RealAccount* account, PositionInfo* position) {
    m_quoteIndex.OnPositionChanged(account, position);
  }

  // The risk engine whose indexes, position list and windows follow this
  // store's positions; borrowed, set on the engine's store only. Without it
  // positions and summaries are kept and nothing is indexed or posted.
  void SetDataManager(DataManagerServices* dataManager) { m_dataManager = dataManager; }

  // Position pushes (RealAccountManagerPositions.cpp); data manager thread. Accounts
  // and instruments the stores do not hold are skipped.
  void OnRtnPositions(PositionBatch& batch);
  // Long ('0') and short (any other direction) lots per product and per
  // instrument over all accounts. Nothing for a delta of 0 or a missing text;
  // a negative delta for a product not yet counted changes nothing. Entries
  // that reach 0 stay. Kept in both stores.
  void AddNetVolume(const char* instrumentId, const char* productId, char direction, int32_t delta);
  // Long minus short lots of the product.
  int32_t GetNetVolume(const char* productId) const;
  const VolumeMap& GetLongVolumeByProduct() const { return m_longVolumeByProduct; }
  const VolumeMap& GetShortVolumeByProduct() const { return m_shortVolumeByProduct; }
  const VolumeMap& GetLongVolumeByInstrument() const { return m_longVolumeByInstrument; }
  const VolumeMap& GetShortVolumeByInstrument() const { return m_shortVolumeByInstrument; }

  // The product summary of every position (accounts in id order, positions in
  // key order). keep false also replaces the cached summary by a copy of it,
  // which from then on follows every position change and posts its rows to
  // the total fund-position window. The caller owns the returned summary.
  std::unique_ptr<PositionSummary> BuildPositionSummary(bool keep);
  void DeletePositionSummary();
  // At the end of a position query: a cached summary is rebuilt from the
  // positions held now, then one added row per position is posted (1233).
  void RefreshPositionSummary();
  // Re-values the cached summary; posts 1238 when a row changed.
  void OnSummaryMarketPrice(const InstrumentInfo& instrument, const DepthMarketData& market);
  // The product rows re-valued since the last call, their marks cleared; null
  // without a cached summary. The caller owns the tree.
  std::unique_ptr<PositionTree> TakeChangedSummaryRows();
  // Null until BuildPositionSummary(false).
  const PositionSummary* GetPositionSummary() const { return m_summary.get(); }
  // Keep the cached summary in step with one position and post its row: 1233
  // added, 1234 removed, 1235 changed (only while the window is registered).
  // Nothing without a cached summary or an instrument link.
  void SummaryAddPosition(PositionInfo* position);
  void SummaryRemovePosition(PositionInfo* position);
  void SummaryChangePosition(PositionInfo* position);
  // Drops the account's positions before they are queried again: out of the
  // summary and the engine's indexes, then freed. The volume totals stay.
  void RemoveAccountPositions(const char* accountId);

  // Grouped positions (RealAccountManagerGroupedPositions.cpp); data manager thread.
  // Adds the fund-account positions that pass the filter to the caller's
  // buckets, creating buckets and summaries as needed (the caller owns them).
  void SelectGroupedPositions(GroupedPositionMap& result, const GroupedPositionFilter& filter) const;
  // Instrument id -> instrument of every position linked to one; an id already
  // in the map keeps its entry.
  void CollectPositionInstruments(std::map<std::string, InstrumentInfo*>& instruments) const;
  static bool AccountPassesFilter(const GroupedPositionFilter& filter, const RealAccount& account);
  static bool ProductPassesFilter(const GroupedPositionFilter& filter, const RealAccount& account);
  // Null restores the system clock.
  void SetClock(ClockFunction clock);

 private:
  void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void ApplyPushedPosition(RealAccount& account, const InstrumentInfo& instrument, InvestorPositionField& record);
  void AddNewPosition(RealAccount& account, const InvestorPositionField& record);
  void DropEmptiedPosition(RealAccount& account, PositionInfo* position, int32_t oldVolume);
  // The product summary made from every position held now.
  std::unique_ptr<PositionSummary> MakeSummaryOfPositions() const;
  void AddToSummary(PositionSummary& summary, const PositionInfo& position) const;
  const char* ProductShortNameOf(const InstrumentInfo& instrument) const;
  double LastPriceOf(const char* instrumentId) const;
  void PostSummaryRow(uint32_t message, std::unique_ptr<ProductPosUpdate> row);

  InstrumentManager* m_instruments;
  ConfigDB* m_configDB;
  Kelvo_Log* m_log;
  // Declared before the accounts so that it outlives them.
  QuotedPositionIndex m_quoteIndex;
  AccountMap m_accounts;
  std::vector<RealAccount*> m_displayOrder;  // borrowed
  BatchGroupMap m_batchGroups;
  std::map<std::string, std::unique_ptr<DepthMarketData>, std::less<>> m_lastQuotes;
  VolumeMap m_longVolumeByProduct;
  VolumeMap m_shortVolumeByProduct;
  VolumeMap m_longVolumeByInstrument;
  VolumeMap m_shortVolumeByInstrument;
  std::unique_ptr<PositionSummary> m_summary;  // the cached summary; null until built
  DataManagerServices* m_dataManager = nullptr;  // borrowed
  ClockFunction m_clock = nullptr;             // null: the system clock
};
