#pragma once
// The operation accounts of one thread, keyed by account id, with the order in
// which the operation-account view lists them (tables VirAccount and
// AccountSort), the user's batch groups (BatchAccount), remarks
// (VirtualAccountremark) and stop-profit settings (AccountStopProfit).
//
// Two exist: the application's, on the user-interface thread, which alone
// reads and writes config.dat; and the risk engine's, on the data manager
// thread, which holds copies of the accounts. No lock: each is touched by its
// own thread only.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountValueMaps.h"
#include "GroupedPositionFilter.h"
#include "KVMonitorTradingRecords.h"
#include "PositionSummary.h"
#include "PositionTree.h"
#include "VirtualAccount.h"
#include "VirtualBatchAccountGroup.h"

class ConfigDB;
class InstrumentInfo;
class InstrumentManager;
class Kelvo_Log;
class MarketPriceSource;
class VirtualPositionEvents;
struct DepthMarketData;
struct ProductPosUpdate;

class VirtualAccountManager {
 public:
  using AccountMap = std::map<std::string, std::unique_ptr<VirtualAccount>, std::less<>>;
  using BatchGroupMap = std::map<std::string, std::unique_ptr<VirtualBatchAccountGroup>, std::less<>>;
  // The operation-account panel's rows of table AccountSort.
  static constexpr int kSortPanel = 5;
  // Account id -> instrument id -> the pushed records, as the session's push store collects them.
  using PositionBatch = std::map<std::string, std::map<std::string, std::vector<InvestorPositionField>>>;
  // Seconds since the epoch, as time() gives them.
  using ClockFunction = GroupedPositionClock;

  // Both borrowed and either may be null; without a database nothing is read
  // or saved (the risk engine's store has none).
  explicit VirtualAccountManager(Kelvo_Log* log, ConfigDB* configDB = nullptr);
  ~VirtualAccountManager();
  VirtualAccountManager(const VirtualAccountManager&) = delete;
  VirtualAccountManager& operator=(const VirtualAccountManager&) = delete;

  // Exact id; null when absent.
  VirtualAccount* GetVirtualAccount(const char* accountId) const;
  // Takes ownership. False when an account of that id is already held: the
  // held one stays, the new one is freed (and logged), and the caller must not
  // use the pointer any more.
  bool AddVirtualAccount(VirtualAccount* account);
  int GetAccountCount() const { return static_cast<int>(accounts.size()); }
  // The display order's entry; null outside 0 .. its size - 1.
  VirtualAccount* GetAccountAt(int index) const;
  const AccountMap& GetAccounts() const { return accounts; }
  const std::vector<VirtualAccount*>& GetDisplayOrder() const { return displayOrder; }
  const std::map<int, std::string>& GetListOrder() const { return listOrder; }

  // Rebuilds the display order: the accounts pinned in AccountSort (panel 5)
  // that the saved list VirAccount holds, in the AccountSort order, then every
  // other account in id order; then saves it as the new list. When the
  // AccountSort query fails, every account is listed in id order, none placed
  // first, and nothing is saved.
  void SortAccounts();
  // Rewrites VirAccount from listOrder in one transaction. 0 when committed;
  // else the failing statement's error code, with everything rolled back and
  // logged. -1 without a database.
  int SaveListOrder();

  // Batch groups, by name (application store).
  // Adds the members of table BatchAccount; a member already there and a row of
  // an account not held are skipped. 0, or the query's error code.
  int LoadBatchGroups();
  // Rewrites BatchAccount from the groups in one transaction (broker "-"): all
  // of it, or on the first failure nothing. 0 when committed, else the failing
  // statement's error code; -1 without a database.
  int SaveBatchGroups();
  void DeleteAllGroups();
  // Stores a copy (name and members) under the group's name; a group of that
  // name already stored stays.
  void AddBatchGroup(const VirtualBatchAccountGroup& group);
  const BatchGroupMap& GetBatchGroups() const { return batchGroups; }

  // Remarks and stop-profit settings of the accounts held; other rows are skipped.
  void LoadRemarks();
  void LoadStopProfit();

  // Resets after a reconnection (application store).
  // Frees every account; the display order empties. The batch groups point at
  // accounts, so this runs before they are loaded (as the start-up chain does).
  bool DeleteAllAccounts();
  // False as soon as one account keeps a position-limit state.
  bool ClearAllPositionLimits();
  bool ResetAccountFlags();
  bool ResetAccountLimits();
  // Every account's positions (both stores, at a new login); the
  // position-limit states keep their limits, which nothing asks for again.
  void ClearAllPositions();

  // The market-value checker (application store, user-interface thread).
  // Instrument id -> instrument id of every linked position that is no option.
  void CollectNonOptionInstruments(std::map<std::string, std::string>& instrumentIds) const;
  // Revalues, from the market view's last prices, every position of the
  // listed accounts whose market value is below 0.001. Nothing without a view.
  void RefreshZeroPositionValues(const MarketPriceSource* marketView);

  // Collections for the risk engine (its store, data manager thread).
  void CollectPositionInstruments(std::map<std::string, InstrumentInfo*>& byInstrument) const;
  // Account id -> one-side risk degree (VirtualAccount::GetNetMarginRatio).
  void CollectNetMarginRatios(std::map<std::string, double>& byAccount) const;
  // FirstMap: account id -> delta-adjusted net exposure. The caller owns it.
  std::unique_ptr<AccountValueMaps> CollectExposureValues() const;

  // The position-summary state kept for the summaries of all positions.
  int32_t GetSummaryMode() const { return summaryMode; }
  PositionSummary* GetCachedSummary() const { return cachedSummary.get(); }

  // Position updates and summaries (VirtualAccountManagerPositions.cpp); the risk
  // engine's store, data manager thread.
  // Borrowed; null until set, and then pushes change the accounts only.
  void SetPositionEvents(VirtualPositionEvents* events) { m_events = events; }
  // Applies a batch of pushed positions; a long option record's margin is set
  // to 0 in the batch before use.
  void OnRtnPositions(PositionBatch& batch, InstrumentManager* instruments);
  // After the position query of all accounts.
  void OnQryPositionsFinish(InstrumentManager* instruments);
  // A quote for the summary in use (the cached product summary, else the
  // engine's instrument summary).
  void OnSummaryMarketPrice(const InstrumentInfo* instrument, const DepthMarketData& quote);
  // Summaries of every position, owned by the caller. Unless keep, the
  // product summary is also cached (summaryMode 1) and product rows are
  // posted from then on; the instrument summary ends that (summaryMode 0).
  std::unique_ptr<PositionSummary> BuildProductSummary(InstrumentManager* instruments, bool keep);
  std::unique_ptr<PositionSummary> BuildInstrumentSummary(bool keep);
  // The rows whose market value changed, owned by the caller; null without
  // the summary. Product rows clear their marks, instrument rows keep them.
  std::unique_ptr<PositionTree> TakeChangedProductRows();
  std::unique_ptr<PositionTree> TakeChangedInstrumentRows();
  // The position applied to the cached summary, and its row posted to the
  // total-position dialog (1198 added, 1200 removed, 1202 changed); nothing
  // without a cached summary.
  void PostProductRowAdded(const PositionInfo& position, InstrumentManager* instruments);
  void PostProductRowRemoved(const PositionInfo& position);
  void PostProductRowUpdated(const PositionInfo& position);

  // Grouped positions (VirtualAccountManagerGroupedPositions.cpp): adds the
  // operation-account positions that pass the filter to the caller's buckets,
  // creating buckets and summaries as needed (the caller owns them).
  void SelectGroupedPositions(GroupedPositionMap& groups, const GroupedPositionFilter& filter) const;
  // The clock of the near-delivery test; null restores the system clock.
  void SetClock(ClockFunction clock) { m_clock = clock; }

 private:
  void ReadListOrder();
  // The ids of the AccountSort rows of the panel, in the rows' order; false
  // when the query fails or gives no record set.
  bool ReadPinnedIds(std::vector<std::string>& pinnedIds) const;
  // Begin, statements, commit; rolled back and logged at the first failure.
  template <typename Body>
  int RunTransaction(const char* what, Body body);

  // One pushed record of a known instrument for the account.
  void ApplyPushedPosition(VirtualAccount& account, const InvestorPositionField& record,
                           InstrumentManager* instruments, bool& added, bool& updated);
  void AddNewPosition(VirtualAccount& account, const InvestorPositionField& record, InstrumentManager* instruments);
  void RemoveEmptiedPosition(VirtualAccount& account, PositionInfo* position);
  // Position-limit states and alerts of an account after a batch.
  void RefreshLimitAlerts(VirtualAccount& account, const std::vector<const InstrumentInfo*>& instruments);
  std::unique_ptr<PositionSummary> MakeProductSummary(InstrumentManager* instruments) const;
  void PostProductRow(uint32_t message, const PositionInfo& position, const char* productName);
  const char* ProductShortNameOf(const InstrumentInfo& instrument, InstrumentManager* instruments) const;
  double LastPriceOf(const char* instrumentId) const;

  std::vector<VirtualAccount*> displayOrder;  // borrowed from accounts
  AccountMap accounts;
  BatchGroupMap batchGroups;
  std::map<int, std::string> listOrder;  // position number -> account id (table VirAccount)
  Kelvo_Log* log;
  // -1 before any summary, 1 after a product summary was cached, 0 after an instrument summary.
  int32_t summaryMode = -1;
  std::unique_ptr<PositionSummary> cachedSummary;
  ConfigDB* m_configDB;  // borrowed
  VirtualPositionEvents* m_events = nullptr;  // borrowed
  ClockFunction m_clock = nullptr;            // null: the system clock
};
