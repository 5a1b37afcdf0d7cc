#pragma once
// The risk engine: the one owner of its own copies of the account stores, the
// shared data, the operation accounts' plans and risk states and the latest
// quotes. Every other thread only queues messages (the producers below, any
// thread); the "DataManager" thread takes them one at a time and runs the
// handler of each type, which answers with window messages to the windows
// the views registered.
//
// Lifecycle (user-interface thread): the application makes it after the
// account stores and before the login, the main frame calls SetNames, Init
// and Start, and the application deletes it first at exit, while the socket,
// timer and feed threads still run: its destruction first clears the
// process-wide handles, then waits for a running handler before any store goes.
#include <array>
#include <atomic>
#include <cstdarg>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "AdmMsg.h"
#include "DataManagerQueue.h"
#include "DataManagerServices.h"
#include "GroupedPositionFilter.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"
#include "QuotedCodes.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PostWndMessage.h"
#include "RiskCheckServices.h"
#include "VirtualAccountRiskServices.h"
#include "VirtualPositionEvents.h"
#include "WndHandle.h"

class CloseOrderCheck;
class InstrumentManager;
class Kelvo_Log;
class Kelvo_Thread;
class MarketInfo;
class MonitorApi;
class PositionFilter;
class PositionInfo;
class PositionList;
class PositionSelection;
class PositionSnapshot;
class PositionSummary;
class ProductLimitRiskCheck;
class ProfitRatioRiskCheck;
class PublicData;
class RealAccount;
class RealAccountManager;
class VirtualAccount;
class VirtualAccountManager;
class VirtualAccountRisk;
class VirtualNetValue2RiskPlan;
class VirtualRiskPlanManager;
class InstrumentInfo;

// One market-risk push replayed once the operation-account positions are known.
struct MarketRiskRecord {
  std::string InstrumentID;
  char MarketRiskType = 0;  // '0' up limit, '1' down limit, '3' / '4' their end
};

class DataManager : public DataManagerQueue,
                    public DataManagerServices,
                    public VirtualPositionEvents,
                    public VirtualAccountRiskServices,
                    public RiskCheckServices {
 public:
  // Sets itself as the session's queue handle; usable for queueing at once.
  DataManager();
  ~DataManager() override;
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  // Lifecycle (user-interface thread).
  // The SHFX, CFFE and night time-window texts of the configuration.
  void SetNames(const char* shfx, const char* cffe, const char* night);
  // All borrowed; monitor may be null (then no server request is sent). The
  // shared data is copied as it is now.
  void Init(MonitorApi* monitor, Kelvo_Log* log, const PublicData* publicData, InstrumentManager* instruments);
  // Starts the thread "DataManager"; messages queued before run first, in order.
  void Start();

  // Thread.
  // The loop of the thread: one message at a time, waiting at most 10 ms.
  void Run();
  // Runs the handler of the message's type between "Begin [%d]" and
  // "End [%d]" (neither for the per-quote types 0 and 66 nor for the slices
  // of type 71), then the plan evaluations it calls for. A handler that
  // throws is logged and the thread goes on.
  void Dispatch(AdmMsg& message);
  // The head message without running it; null when the queue is empty (tests
  // read what a producer queued, and run it with Dispatch).
  std::unique_ptr<AdmMsg> TakeQueued();
  // The same, waiting up to waitMs for one to be queued.
  std::unique_ptr<AdmMsg> WaitQueued(int32_t waitMs);

  // Logging: "<app>" at level 3 / "<error>" at level 1 with the tag "Adm" and
  // the name, the message cut to 300 characters; nothing without a log.
  void LogApp(const char* name, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void LogError(const char* name, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  // Producers (any thread). A copy of what they are given, or what they are
  // handed, goes into one message at the queue's tail.
  // The session's producers (DataManagerQueue).
  void RtnMarketToQueue(MarketInfo* record) override;
  void RtnMonToQueue(const InvestorMoneyList& money) override;
  void SendRspQryMon(const InvestorMoneyField& money) override;
  void RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap> positions) override;
  void RtnRealPosToQueue(const InvestorPositionMap& positions) override;
  void RtnAmoToQueue(const AccountAmountField& amount) override;
  void RspQryposToQueue(const PositionQueryList& positions) override;
  void RspQryRealPosToQueue(const PositionQueryList& positions) override;
  void RspPoolFin(const PoolInfoField& pool) override;
  void RspPoolToQueue(const PoolInfoField& pool) override;
  void RspPlanToQueue(const RiskPlanField& plan, int requestId) override;
  void RspPlanFin(const RiskPlanField& plan, int requestId) override;
  void RtnPlanUpdateToQueue(const RiskPlanUpdateField& update) override;
  void RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField& update) override;
  void RspNet2PlanToQueue(const NetValue2RiskPlanField& band) override;
  void RspNet2PlanFinToQueue(const NetValue2RiskPlanField& band) override;
  void RspSinglePosToQueue(const InvestorPositionField& position) override;
  void RspSingleRealPosToQueue(const InvestorPositionField& position) override;
  void RspQryPosFinToQueue() override;
  void RspQryRealPosFinToQueue() override;
  void DropAccountSelectedPosToQueue(const char* accountId) override;
  void RtnMarketPriceToQueue(MarketInfo* record) override;
  // Accounts, handed over (type 2) or copied with the application's instrument store (type 3).
  void VirAccToQueue(std::unique_ptr<VirtualAccount> account);
  void RealAccToQueue(const RealAccount& account);
  // The plan view (types 18 to 20) and the login after a reconnection (25 to 27).
  void WndQryPlanToQueue(WndHandle wnd);
  void WndQryValueToQueue(WndHandle wnd);
  void SetVirPlanWndToQueue(WndHandle wnd);
  void RspLoginToQueu();
  void ReqCuurrTm(long serverTime);
  void ReqSetTradingDay(int tradingDay);
  // The views' windows (types 29 to 34, 38, 47).
  void SetAccInfoWndToQueue(WndHandle wnd);
  void SetVirAccWndToQueue(WndHandle wnd);
  void SetTotalWndToQueue(WndHandle wnd);
  void SetVirPosWndToQueue(WndHandle wnd);
  void SetRealPosWndToQueue(WndHandle wnd);
  void SetRiskWndToQueue(WndHandle wnd);
  void SetMkWndToQueue(WndHandle wnd);
  void SetProductLimitWndToQueue(WndHandle wnd);
  // Settings and account queries.
  // kind 0 operation account, 1 fund account, 2 product group.
  void ChangeAccInfo(int kind, const char* accountId);
  void SetGlConfigToQueue(int volumePercent, int marginPercent);
  void SetRiskConfigToQueue(int volumePercent, int marginPercent);
  void SetGlobalProfitRatioToQueue(double threshold);
  void SetProductProfitRatioToQueue(const char* productId, double threshold);
  void ReqAllAccountToQueue(WndHandle wnd, const char* text);
  void ReqClearSpecPosToQueue(WndHandle wnd, const char* accountId);
  void ReqClearHedgePosToQueue(WndHandle wnd, const char* accountId);
  void ReqStopProfitCloseToQueue(WndHandle wnd, const char* accountId);
  void ReqAccountPosToQueue(WndHandle wnd, const char* accountId, void* cookie);
  void ReqHeldInstrumentsToQueue(WndHandle wnd);
  void ReqVirAccRatiosToQueue(WndHandle wnd);
  void ReqGroupPosToQueue(WndHandle wnd, const GroupedPositionFilter& filter);
  // The server time as the shared data keeps it (PublicData::ServerTime).
  void SetServerTimeToQueue(int32_t serverTime);
  void ReqVirAccDataToQueue(WndHandle wnd);
  // Price limits and close orders.
  void ProductLimitToQueue(const ProductLimitForbidField& limit);
  void ReCheckProductLimitToQueue();
  void ClearProductLimitToQueue();
  // mode 1: the close-order dialog's check (system setting 20).
  void CloseOrderToQueue(const ClosePositionField& order, int mode, WndHandle wnd);
  // Position selection and summaries.
  void ReqAllVirPosToQueue(WndHandle wnd, bool keep);
  void ReqSelectPosToQueue(const PositionFilter& filter);
  void ReqPosSelRowsToQueue(int firstRow, int lastRow);
  void ReqPosSelExportToQueue(void* cookie);
  void ReqPosSelExportAllToQueue(const char* text);
  void SetSelectPosFilterToQueue(const PositionFilter& filter);
  void ReqAllVirPosByProductToQueue(WndHandle wnd, bool keep);
  void RefreshRealPosByProductToQueue(WndHandle wnd);
  void ReqRealPosByProductToQueue(WndHandle wnd, bool keep);
  void ReqVirPosProductRefreshToQueue(WndHandle wnd);
  void ReqVirPosInstrumentRefreshToQueue(WndHandle wnd);
  // The fund-account summary's changed rows, answered to wnd as 1238 from
  // the data manager's thread (which alone reads its fund-account store).
  void PostRealPosProductRefresh(WndHandle wnd);

  // Plan loading (DataManagerPlans.cpp; data manager thread).
  // Sends the account's band query (the first one, from the money handlers)
  // and marks the risk state as having asked.
  void QueryAccountNet2Plan(VirtualAccountRisk& risk);
  // The account's risk state, made over the engine's stores when absent.
  VirtualAccountRisk& EnsureRiskState(const char* accountId);
  VirtualAccountRisk* FindRiskState(const char* accountId) const;
  // Told of every band, plan and pool query after it was handed to the
  // session: kind 'B', 'P' or 'O', the plan or pool id (0 for a band query),
  // the account of a band query, the request id.
  using QueryObserver = std::function<void(char kind, int32_t id, const char* accountId, int requestId)>;
  void SetQueryObserver(QueryObserver observer) { m_queryObserver = std::move(observer); }
  void FinishUpdateRiskPlan(int32_t planId);
  void FinishUpdateNet2Plan(const char* accountId);
  void FinishAllPlan();
  void CheckAllPositionRules();
  void CollectHeldInstruments(std::vector<InstrumentInfo*>& instruments) const;

  // Accessors (data manager thread; also the stores' callbacks).
  // The latest quote of the instrument; null when none has arrived.
  const DepthMarketData* GetMarketInfo(const char* instrumentId) const override;
  // True while the first complete set of plans is loading.
  bool IsInitialPlanLoad() const override { return PlansPending != 0; }
  WndHandle GetVirPlanWnd() const override { return VirPlanWnd; }
  // Shown kind 0 and exactly that id.
  bool IsShownAccount(const char* accountId) const override;
  RealAccountManager* GetRealAccounts() const { return RealAccounts.get(); }
  VirtualAccountManager* GetVirAccounts() const { return VirAccounts.get(); }
  VirtualRiskPlanManager* GetPlanStore() const { return PlanStore.get(); }
  PublicData* GetSharedData() const { return SharedData.get(); }
  PositionList& GetPositionList() override { return *m_positionList; }
  PositionSummary* GetInstrumentSummary() override { return Summary.get(); }
  int GetTotalVolumeNoticePercent() const override { return AccountWarnVolumePercent; }

  // Notifications (data manager thread); each does nothing while its window is 0.
  void PostShownPositionChanged(const PositionInfo& position) override;
  void PostShownPositionRemoved(const PositionInfo& position) override;
  // kind: 0 operation account, 1 fund account.
  void PostPositionRemoved(const PositionInfo& position, intptr_t kind) override;
  void PostPositionAppended();
  void PostPositionChanged(const PositionInfo& position) override;
  void PostVirPosChanged(intptr_t lParam) override;
  void PostVirPositionsFinished();
  void PostVirAccMoney(const VirtualAccount& account) override;
  void PostMarketInstrument(const char* instrumentId);
  // To the operation-account view the account id, to the risk-account view an event.
  void PostRiskHappen(int kind, const char* code, const VirtualAccount& account);
  // To the risk-account view; without an account the id stays empty.
  void PostRiskCancel(int kind, const char* code, const VirtualAccount* account);
  void ReplayMarketRisks(const std::vector<MarketRiskRecord>& records);

  // The stores' names for the notifications above (DataManagerServices,
  // VirtualPositionEvents).
  void PostPositionsCleared() override { PostPositionAppended(); }
  void PostPositionAdded(const PositionInfo& position, intptr_t lParam) override {
    PostPositionRemoved(position, lParam);
  }
  void PostVirPosQueryFinished() override { PostVirPositionsFinished(); }
  void RaiseAccountAlert(int kind, const char* code, const VirtualAccount& account) override {
    PostRiskHappen(kind, code, account);
  }
  void ClearAccountAlert(int kind, const char* code, const VirtualAccount& account) override {
    PostRiskCancel(kind, code, &account);
  }
  // The session holds no market-risk push back, so there is nothing to replay.
  void CheckLimitPriceAlerts() override { ReplayMarketRisks({}); }
  bool IsTotalRealPosWindowRegistered() const override { return RealPosWnd != 0; }
  bool PostTotalRealPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) override;
  bool PostTotalRealPosMessage(uint32_t message) override;
  bool IsTotalVirPosWindowRegistered() const override { return VirPosWnd != 0; }
  bool PostTotalVirPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) override;
  bool PostTotalVirPosMessage(uint32_t message) override;

  // The instrument summary's rows and the end of a gone position's alerts,
  // through the quote and request checks (nothing before Init).
  void AddInstrumentRow(const PositionInfo& position, const VirtualAccount& account) override;
  void RemoveInstrumentRow(const PositionInfo& position) override;
  void RefreshInstrumentRow(const PositionInfo& position) override;
  void AddInstrumentSummaryPosition(const PositionInfo& position, const VirtualAccount& account) override;
  void EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId, char direction) override;

  // What the quote and request checks ask of the data manager (RiskCheckServices).
  WndHandle GetAccInfoWnd() const override { return AccInfoWnd; }
  WndHandle GetRiskWnd() const override { return RiskWnd; }
  WndHandle GetProductLimitWnd() const override { return ProductLimitWnd; }
  WndHandle GetTotalPosWnd() const override { return TotalPosWnd; }
  WndHandle GetVirPosWnd() const override { return VirPosWnd; }
  WndHandle GetRealPosWnd() const override { return RealPosWnd; }
  void ForEachPositionOf(const char* instrumentId, const std::function<void(PositionInfo&)>& visit) override;
  MarketInfo* GetLatestQuote(const char* instrumentId) override;
  int GetRequestID() override;
  int ReqClosePosition(ClosePositionField* order, int requestId) override;
  bool IsLoggedIn() const override;
  ProfitRatioRiskCheck* GetProfitRatioCheck() const { return m_profitRatioCheck.get(); }
  ProductLimitRiskCheck* GetProductLimitCheck() const { return m_productLimitCheck.get(); }

  // The position index, valuation and risk re-checks the stores ask for
  // (DataManagerQuotes.cpp, DataManagerAccounts.cpp). Adding a position held
  // already, or removing one not held, changes nothing.
  void AddPositionIndex(PositionInfo* position) override;
  void RemovePositionIndex(PositionInfo* position) override;
  void UpdatePositionMarketValue(PositionInfo& position) override;
  void UpdatePositionValues(PositionInfo& position) override;
  void CheckAccountPositionVolume(const char* accountId, const InstrumentInfo& instrument) override;
  void CheckAccountPositionValue(const char* accountId, const char* instrumentId) override {
    CheckPositionValue(accountId, instrumentId);
  }
  void RefreshAccountRisk(VirtualAccount& account) override { CheckAccountPositionMargin(account); }
  void UpdateNetPositionCost(VirtualAccount& account) override { SumNetOpenValue(account); }

  // Accounts' risk re-checks (data manager thread, DataManagerAccounts.cpp).
  void CheckSumExposureMargin(const char* accountId);
  // Only for a risk state with shares.
  void CheckPositionValue(const char* accountId, const char* instrumentId);
  void CheckAccountPositionValues(const char* accountId);
  // The distinct instrument ids of the account's positions, in position order.
  std::vector<std::string> CollectAccountInstruments(const char* accountId) const;
  void CheckAccountPositionMargin(const VirtualAccount& account);
  // Null when the account has no risk state.
  VirtualAccountRisk* FindRisk(const char* accountId) const;

  // Quotes and floating profit (data manager thread, DataManagerQuotes.cpp).
  void UpdatePositionsOnQuote(const MarketInfo& quote);

  // Plan evaluations (data manager thread, DataManagerEvaluations.cpp).
  // CheckRiskPlan of every risk state with shares that holds the instrument
  // (an operation-account position of it), in the order of the account ids.
  void CheckAccountPlans(const char* instrumentId, const char* productId, const char* timeText,
                         const DepthMarketData* quote);
  // What the next quotes would record for the account (nothing without shares).
  void EvaluateAccount(VirtualAccountRisk& risk);
  // Evaluated once the running handler has ended (nothing for an id without a risk state).
  void MarkAccountChanged(std::string_view accountId);
  // The evaluation of every risk state with shares, in the order of the
  // account ids, in slices (type 71) queued one after the other; asked again
  // while one runs, another follows it.
  void RequestFullPass();
  // Replaces the plan evaluations by the walk given (tests and benchmarks
  // keep the earlier walk of every account on every quote as their
  // reference): each quote calls it where it would check the holders, and
  // no account evaluation or full pass runs. Before Start.
  using QuotePlanWalk = std::function<void(const char* instrumentId, const char* productId, const char* timeText)>;
  void SetQuotePlanWalk(QuotePlanWalk walk) { m_quotePlanWalk = std::move(walk); }
  // Full passes ended since the start.
  uint64_t GetFullPassCount() const { return m_fullPass.completed; }
  bool IsFullPassRunning() const { return m_fullPass.active; }
  // The server time text the quote handler evaluates with: the application's
  // shared data, else the engine's copy.
  void GetQuoteTimeText(char (&text)[16]) const;
  // 1203 (all eight values) and 1243 (the underlying values) to AccInfoWnd.
  void PostPositionValueUpdate(const PositionInfo& position);
  void PostPositionUnderlyingUpdate(const PositionInfo& position);
  void ClearPositionIndexes();
  // Without a quote the latest one of the position's instrument; false when
  // nothing was recomputed (no quote or instrument, the same price).
  bool RecalcPositionProfit(PositionInfo& position, const DepthMarketData* quote);
  // The account-detail view's unthrottled price; leaves LastProfitPrice alone.
  bool RecalcShownPositionProfit(PositionInfo& position, double price);
  // Outside the trading hours: the per-trade profit of every indexed position
  // of the instrument, each call.
  void RecalcPerTradeProfit(const char* instrumentId, double price);
  void SumNetOpenValue(VirtualAccount& account);
  using PositionIndex = std::map<std::string, std::set<PositionInfo*>, std::less<>>;
  const PositionIndex& GetPositionsByInstrument() const { return PositionsByInstrument; }
  const PositionIndex& GetPositionsByUnderlying() const { return PositionsByUnderlying; }
  bool HasQuote(const char* instrumentId) const { return GetMarketInfo(instrumentId) != nullptr; }

 private:
  using Handler = void (DataManager::*)(AdmMsg& message);
  // The handler of each type; null where a type does nothing.
  static const std::array<Handler, kAdmMsgTypeCount>& Handlers();

  static uint32_t ThreadEntry(void* argument);
  void Log(int level, const char* kind, const char* name, const char* format, va_list args) const;
  // Queues the message; logs the line first when tag is not null.
  void Queue(std::unique_ptr<AdmMsg> message);
  void QueueWindow(AdmMsgType type, const char* tag, WndHandle wnd);
  void QueueText(AdmMsgType type, WndHandle wnd, const char* text);
  void QueueFilter(AdmMsgType type, const PositionFilter& filter);
  template <class Record>
  void QueueRecord(AdmMsgType type, const Record& record);
  // Waits for the thread's loop to end; logs every 2 s it still runs a handler.
  void StopThread();
  // Posts to the window; false, the record still the caller's, when it is 0 or the post failed.
  template <class Record>
  bool PostTo(WndHandle wnd, uint32_t message, std::unique_ptr<Record>& record, intptr_t lParam = 0);
  bool PostTo(WndHandle wnd, uint32_t message, intptr_t lParam = 0);
  std::unique_ptr<PositionSnapshot> SnapshotOf(const VirtualAccount& account) const;
  // The account of the message's Text, or null after the error line.
  VirtualAccount* FindQueriedAccount(const AdmMsg& message, const char* errorFormat);

  // Handlers.
  void ReciveAcc(AdmMsg& message);
  void ReciveRealAcc(AdmMsg& message);
  void SetVirWnd(AdmMsg& message);
  void SetAccInfoWnd(AdmMsg& message);
  void SetVirAccWnd(AdmMsg& message);
  void SetTotalWnd(AdmMsg& message);
  void SetVirPosWnd(AdmMsg& message);
  void SetRealPosWnd(AdmMsg& message);
  void SetRiskWnd(AdmMsg& message);
  void SetMkWnd(AdmMsg& message);
  void SetProductLimitWnd(AdmMsg& message);
  void HanChangeAccInfo(AdmMsg& message);
  void HanSetGlConfig(AdmMsg& message);
  void HanSetRiskConfig(AdmMsg& message);
  void HanReqAllAccount(AdmMsg& message);
  void HanReqClearSpecPos(AdmMsg& message);
  void HanReqClearHedgePos(AdmMsg& message);
  void HanReqStopProfitClose(AdmMsg& message);
  void HanReqAccountPos(AdmMsg& message);
  void HanReqHeldInstruments(AdmMsg& message);
  void HanReqVirAccRatios(AdmMsg& message);
  void HanReqGroupPos(AdmMsg& message);
  void HanSetServerTime(AdmMsg& message);
  void HanReqVirAccData(AdmMsg& message);
  void HanReqRealPosProductRefresh(AdmMsg& message);
  // The quote and request checks' messages (DataManagerChecks.cpp).
  void HanSetGlobalProfitRatio(AdmMsg& message);
  void HanSetProductProfitRatio(AdmMsg& message);
  void HanProductLimit(AdmMsg& message);
  void HanReCheckProductLimit(AdmMsg& message);
  void HanClearProductLimit(AdmMsg& message);
  void HanCloseOrder(AdmMsg& message);
  void HanReqAllVirPos(AdmMsg& message);
  void HanReqSelectPos(AdmMsg& message);
  void HanReqPosSelRows(AdmMsg& message);
  void HanReqPosSelExport(AdmMsg& message);
  void HanReqPosSelExportAll(AdmMsg& message);
  void HanSetSelectPosFilter(AdmMsg& message);
  void HanReqAllVirPosByProduct(AdmMsg& message);
  void HanRefreshRealPosByProduct(AdmMsg& message);
  void HanReqRealPosByProduct(AdmMsg& message);
  void HanReqVirPosProductRefresh(AdmMsg& message);
  void HanReqVirPosInstrumentRefresh(AdmMsg& message);
  void HanDropAccountSelectedPos(AdmMsg& message);
  // Money and share amounts (DataManagerAccounts.cpp).
  void ReciveRtnVirMon(AdmMsg& message);
  void ReciveRspMon(AdmMsg& message);
  void ReciveRtnVirAmo(AdmMsg& message);
  // Positions (DataManagerPositions.cpp).
  void ReciveRtnPos(AdmMsg& message);
  void ReciveRtnRealPos(AdmMsg& message);
  void ReciveRspVirPos(AdmMsg& message);
  void ReciveRspRealPos(AdmMsg& message);
  void ReciveQrysinglePos(AdmMsg& message);
  void ReciveRspSingleRealPos(AdmMsg& message);
  void ReciveQryPosFinish(AdmMsg& message);
  void ReciveQryRealPosFinish(AdmMsg& message);
  // Quotes (DataManagerQuotes.cpp).
  void ReciveRtnMarket(AdmMsg& message);
  void ReciveRtnMarketPrice(AdmMsg& message);

  // Kelvo_Log::Trace on the data manager's log; nothing without one.
  void Trace(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  // Sets flags 24 to 26 of the plan in force for the net value at that time;
  // risk is the account's risk state, or null.
  void MarkPlanForReport(const VirtualAccount& account, VirtualAccountRisk* risk, double netValue,
                         const char* timeText);
  // The position-list step of a new position (kind 0 operation, 1 fund account).
  void AddToPositionList(PositionInfo& position, int32_t kind);
  // Product state of a position answer: margin and volume of the product, whole.
  void RefreshProductLimit(VirtualAccount& account, const char* productId);
  // The full answer's risk kinds of one account.
  void RaiseAnsweredAccountRisks(VirtualAccount& account);

  // Pools, plans, bands, the plan view and the login after a reconnection
  // (DataManagerPlans.cpp).
  void ReciveRspPoolFin(AdmMsg& message);
  void ReciveRspPool(AdmMsg& message);
  void ReciveRspPlan(AdmMsg& message);
  void ReciveRspPlanFin(AdmMsg& message);
  void RtnPlanUpd(AdmMsg& message);
  void RtnNet2PlanUpdate(AdmMsg& message);
  void ReciveRspNet2Plan(AdmMsg& message);
  void ReciveRspNet2PlanFinish(AdmMsg& message);
  void ReciveWndQryVirPlan(AdmMsg& message);
  void ReciveQryVirValue(AdmMsg& message);
  void HanRspReLogin(AdmMsg& message);
  // Plan evaluations (DataManagerEvaluations.cpp).
  void HanEvaluateAccounts(AdmMsg& message);
  // After every handler: the full pass the type asks for, then the accounts it changed.
  void FollowUpEvaluations(AdmMsgType type);
  void EvaluateChangedAccounts();
  void HanReciveCurrentTime(AdmMsg& message);
  void HanReciveTradingDay(AdmMsg& message);
  // What a plan query was sent for; its end completes exactly that.
  enum class PlanQueryKind : uint8_t { Initial, PlanChange, BandChange };
  struct PlanQuery {
    PlanQueryKind kind = PlanQueryKind::Initial;
    int32_t planId = 0;
    std::string accountId;  // of a band change
    bool answering = false;  // its first row has come
  };
  enum class BandQueryKind : uint8_t { Initial, Change };
  void SendPlanQuery(int32_t planId, PlanQueryKind kind, const char* accountId);
  void SendBandQuery(const char* accountId, BandQueryKind kind);
  void SendPoolQuery(int32_t poolId);
  void StartInitialPlans();
  void LoadBandChangePlans(const char* accountId);
  void RemoveAccountRecords(const char* accountId);
  void ResendUnansweredQueries();
  // The record of the account in force at the shared data's server time.
  VirtualNetValue2RiskPlan* RecordInForce(const char* accountId) const;

  // Fields, in the order they are set up.
  std::unique_ptr<RealAccountManager> RealAccounts;
  std::unique_ptr<VirtualRiskPlanManager> PlanStore;
  std::unique_ptr<VirtualAccountManager> VirAccounts;
  InstrumentManager* Instruments = nullptr;  // the application's, shared with the user-interface thread
  std::unique_ptr<PublicData> SharedData;
  std::atomic<Kelvo_Log*> m_log{nullptr};  // borrowed; producers may log before Init
  WndHandle VirPlanWnd = 0;
  WndHandle AccInfoWnd = 0;
  WndHandle VirAccWnd = 0;
  int32_t ShownAccountKind = 0;  // 0 operation account, 1 fund account, 2 product group
  Kelvo_String ShownAccountId;
  WndHandle TotalPosWnd = 0;
  WndHandle VirPosWnd = 0;
  WndHandle RealPosWnd = 0;
  WndHandle RiskWnd = 0;
  WndHandle MarketWnd = 0;
  WndHandle ProductLimitWnd = 0;
  int32_t AccountWarnVolumePercent = 0;
  std::unique_ptr<PositionSummary> Summary;
  std::unique_ptr<PositionList> m_positionList;
  std::map<std::string, std::vector<RealAccount*>, std::less<>> GroupAccounts;  // accounts borrowed
  int32_t ProductWarnVolumePercent = 0;
  int32_t ProductWarnMarginPercent = 0;
  int32_t AccountWarnMarginPercent = 0;
  Kelvo_Queue m_queue{1, 1};  // owns the messages it holds
  Kelvo_Thread* m_thread = nullptr;
  std::map<std::string, std::unique_ptr<VirtualAccountRisk>, std::less<>> Risks;
  MonitorApi* Monitor = nullptr;  // borrowed
  uint8_t AllBandsAnswered = 0;
  uint8_t InitialBandLoad = 1;
  uint8_t BandUpdatePending = 0;
  uint8_t PlanUpdatePending = 0;
  uint8_t BandPlansPending = 0;
  uint8_t PlansPending = 1;
  uint8_t VirAccDataChanged = 0;
  Kelvo_String BandUpdateAccount;
  std::map<int32_t, uint8_t> InitialPlans;
  std::map<std::string, std::unique_ptr<MarketInfo>, std::less<>> Quotes;
  PositionIndex PositionsByInstrument;  // positions borrowed
  PositionIndex PositionsByUnderlying;
  // The instruments quoted so far with their products, the accounts a running
  // handler changed, and the full pass under way.
  QuotedCodes m_quotedCodes;
  std::set<std::string, std::less<>> m_changedAccounts;
  struct FullPass {
    bool active = false;  // a slice is queued
    bool again = false;   // asked for while running
    std::string next;     // the account id the next slice starts from
    uint64_t completed = 0;
  };
  FullPass m_fullPass;
  QuotePlanWalk m_quotePlanWalk;
  // Fields 14 and 15 and the other checks, made by Init over the stores.
  std::unique_ptr<ProductLimitRiskCheck> m_productLimitCheck;
  std::unique_ptr<ProfitRatioRiskCheck> m_profitRatioCheck;
  std::unique_ptr<CloseOrderCheck> m_closeOrderCheck;
  std::unique_ptr<PositionSelection> m_positionSelection;
  Kelvo_String ShfxWindow;
  Kelvo_String CffeWindow;
  Kelvo_String NightWindow;
  // Outstanding plan queries by request id (only their answers are taken),
  // outstanding band queries of each account in the order sent, the accounts
  // whose band answer has begun and not ended, and the plan queries each band
  // change waits for.
  std::map<int32_t, PlanQuery> m_planQueries;
  std::map<std::string, std::deque<BandQueryKind>, std::less<>> m_bandQueries;
  std::set<std::string, std::less<>> m_bandAnswers;
  std::map<std::string, int, std::less<>> m_bandChangePlans;
  int m_localRequestId = 0;  // request ids while there is no session
  QueryObserver m_queryObserver;

  // Stopping: the flag ends the loop; the loop says when it has ended.
  std::atomic<bool> m_stopping{false};
  std::mutex m_runMutex;
  std::condition_variable m_runEnded;
  bool m_running = false;  // under m_runMutex: the loop has started and not yet ended
};

template <class Record>
bool DataManager::PostTo(WndHandle wnd, uint32_t message, std::unique_ptr<Record>& record, intptr_t lParam) {
  if (wnd == 0) return false;
  return PostWndMessage(wnd, message, record, lParam);
}
