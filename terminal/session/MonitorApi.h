#pragma once
// The terminal's one object for the risk server: it owns the client library's
// object, is its callback object, keeps the twenty window slots that answers
// and pushes go to, hands out the process-wide request ids, and sends the
// terminal's requests: queries through a queue, one per 100 ms tick once a
// login was accepted, orders and a few others at once.
//
// Threads: lifecycle, registry and requests on the user-interface thread
// (requests and ids also on the data manager thread); callbacks on the client
// library's socket thread; the dispatcher and the push batches on the base
// library's timer thread. Lock order: the wrapper's lock first, then the
// queue locks of the data manager and the cache centre.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DataManagerQueue.h"
#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "KVMonitorClientApi.h"
#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"
#include "Kelvo_Timer.h"
#include "MonitorRequestKind.h"
#include "MonitorWndSlot.h"
#include "WndHandle.h"
#include "WndPayload.h"

class Kelvo_Log;
class MonitorRequestItem;
class PublicData;

class MonitorApi : public CKVMonitorClientSpi, public Kelvo_Timer {
 public:
  // Makes the client object that Connect uses; the caller of the factory owns
  // the object and ends it with Release.
  using ClientFactory = std::function<CKVMonitorClientApi*()>;
  // Owner values of the two timers.
  static constexpr uint32_t PushTimer = 1;
  static constexpr uint32_t DispatchTimer = 2;
  static constexpr uint32_t DispatchIntervalMs = 100;
  static constexpr uint32_t PushIntervalMs = 500;

  // The log is the application's (not owned). The shared data is the
  // application's, taken now.
  MonitorApi(Kelvo_Log* log, const char* address, int port);
  ~MonitorApi() override;
  MonitorApi(const MonitorApi&) = delete;
  MonitorApi& operator=(const MonitorApi&) = delete;

  // By default the client library's own factory.
  void SetClientFactory(ClientFactory factory);
  // The millisecond tick the push log lines are throttled by; the base
  // library's tick count by default.
  void SetTickSource(std::function<uint32_t()> tick);

  void SetServerAddress(const char* address, int port);
  void Connect();
  void Release();
  // Slot 0 to 19; a null handle clears the slot, another slot is ignored.
  void RegisterWnd(WndHandle wnd, int slot);
  WndHandle GetWnd(int slot) const;
  void SetCheckOrderWnd(WndHandle wnd);
  void SetRiskPlanWnd(WndHandle wnd);
  int GetRequestID();
  // -1 until the server has answered the server-information query.
  int GetServerInfo();
  bool IsErrorRspInfo(const RspInfoField* info) const;
  void StartPushTimer();
  bool IsLoggedIn() const { return m_bLoggedIn.load(); }
  // True once for a connection that came while no window was there to log
  // in (after the start-up dialogs, before every view was ready) and that has
  // not been lost since.
  bool TakeUnansweredConnection();
  // hh:mm:ss of the last accepted login; valid while the wrapper lives.
  const char* GetLoginTime() const { return m_szLoginTime; }
  // Set by the main frame once the user confirmed the exit, before it saves;
  // it stays set.
  void SetClosing() { m_bClosing.store(1); }
  bool IsClosing() const { return m_bClosing.load() != 0; }

  // Callbacks (socket thread; a disconnection also on the timer thread).
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspUserLogin(RspUserLoginField* login, RspInfoField* info, int requestId) override;
  void OnRspUserLogout(QryUserField* user, RspInfoField* info, int requestId) override;
  void OnRspQryServerInfo(ServerInfoField* info, RspInfoField* error, int requestId, bool isLast) override;
  // Money, group-money and position pushes go to the stores the push batch
  // sends from.
  void OnRtnInvestorMoney(InvestorMoneyField* money) override;
  void OnRtnAccountGroupMoney(AccountGroupMoneyField* money) override;
  void OnRtnInvestorPosition(InvestorPositionField* position) override;
  // The generic answer: a JSON text.
  void OnRspRequest(const char* text, int requestId) override;

  // Answers and pushes for the windows.
  void OnRtnCancelTimes(CancelTimesField* times) override;
  void OnRtnMarketRisk(MarketRiskField* risk) override;
  void OnRspQryInvestorMoney(InvestorMoneyField* money, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryInvestorPosition(InvestorPositionField* position, RspInfoField* info, int requestId,
                                bool isLast) override;
  void OnRspQryCancelTimes(CancelTimesField* times, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryInstrument(InstrumentField* instrument, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryPositionLimit(PositionLimitField* limit, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryCancelLimit(CancelLimitField* limit, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryInvestor(InvestorField* investor, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryRealBrokerInfo(RealBrokerInfoField* broker, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryMonitorAccounts(MonitorAccountField* account, RspInfoField* info, int requestId,
                               bool isLast) override;
  void OnRspQryAccountGlobleConfig(AccountGlobleConfigField* config, RspInfoField* info, int requestId,
                                   bool isLast) override;
  void OnRspOffsetOrder(ClosePositionField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryOrder(OrderField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRtnOrder(OrderField* order) override;
  void OnRtnTrade(TradeField* trade) override;
  void OnRtnRiskNotice(RiskNoticeField* notice) override;
  void OnRspOrderInsert(InputOrderField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspOrderAction(InputOrderActionField* action, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryInvestorPositionDetail(InvestorPositionDetailField* detail, RspInfoField* info, int requestId,
                                      bool isLast) override;
  void OnRspQryMonitorMsg(RiskNoticeField* notice, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryTrade(TradeField* trade, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryAccountGroup(AccountGroupField* group, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryAccountStatus(AccountStatusField* status, RspInfoField* info, int requestId, bool isLast) override;
  void OnRtnAccountStatus(AccountStatusField* status) override;
  void OnRspUpdAccountStatus(AccountStatusField* status, RspInfoField* info, int requestId) override;
  void OnRspQryAccountAmount(AccountAmountField* amount, RspInfoField* info, int requestId, bool isLast) override;
  void OnReqCheckOrder(CheckOrderField* order) override;
  void OnRspQryCheckOrder(CheckOrderField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryRiskValue(RiskValueField* value, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryNetValue2RiskPlan(NetValue2RiskPlanField* band, RspInfoField* info, int requestId,
                                 bool isLast) override;
  void OnRspQryAllRiskPlan(RiskPlanSummaryField* plan, RspInfoField* info, int requestId, bool isLast) override;
  void OnRtnNetValue2RiskPlanUpdate(QryNetValue2RiskPlanField* update) override;
  void OnRtnRiskPlanUpdate(RiskPlanUpdateField* update) override;
  void OnRtnPoolInfoUpdate(RiskPlanUpdateField* update) override;
  void OnRspQryRiskPlan(RiskPlanField* plan, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryPoolInfo(PoolInfoField* pool, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, RspInfoField* info,
                                         int requestId, bool isLast) override;
  void OnRtnInstrumentStatus(InstrumentStatusField* status) override;
  void OnRspQryUnTradeOrder(OrderField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspOptvaluationmodel(OptValuationModel* model, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryExecOrder(ExecOrderField* order, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspQryProductLimitForbid(ProductLimitForbidField* forbid, RspInfoField* info, int requestId,
                                  bool isLast) override;
  void OnRtnProductLimitForbid(ProductLimitForbidField* forbid) override;
  void OnReqCheckConditionOrder(CheckConditionOrderField* order) override;
  void OnRspQryCheckConditionOrder(CheckConditionOrderField* order, RspInfoField* info, int requestId,
                                   bool isLast) override;
  // Posted at once, without the cache centre.
  void OnRtnInvestorPosLimit(InvestorPosLimitField* limit) override;
  void OnRtnInvestorTradeLimit(InvestorTradeLimitField* limit) override;
  void OnRtnEvent(EventField* event) override;
  void OnRspTryRiskMargin(TryRiskMarginField* margin, RspInfoField* info, int requestId, bool isLast) override;
  void OnRspTryRiskPosition(InvestorPositionField* position, RspInfoField* info, int requestId,
                            bool isLast) override;
  void OnRtnInvestorOrderFee(InvestorOrderFeeField* fee) override;
  void OnRspQrySelfTrade(SelfTradeField* trade, RspInfoField* info, int requestId, bool isLast) override;

  // The notices held until all windows were ready: the fund-account
  // connection notices and the message notices (main frame, at readiness),
  // and the operation-account connection notices (operation-account view).
  void PostRealRiskNotice();
  void PostVirtualRiskNotice();

  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override;

  // Queued requests: each copies the record, queues it and returns 0; -1 and
  // nothing queued without a record.
  virtual int ReqQryExecOrder(QryExecOrderField* query, int requestId);
  // Takes its own request id; sends an all-zero record.
  virtual int ReqQryOptvaluationmodel();
  // Risk-trial requests, sent at once; 0 when sent.
  virtual int ReqTryRiskReset(TryRiskAccountField* account, int requestId);
  virtual int ReqTryRiskAccounts(TryRiskAccountField* account, int requestId);
  virtual int ReqTryRiskMarginRate(TryRiskMarginRateField* rate, int requestId);
  virtual int ReqTryRiskPrice(TryRiskPriceField* price, int requestId);
  virtual int ReqBeginTryRisk(TryRiskAccountField* account, int requestId);

  int ReqQryInstrument(InstrumentField* filter, int requestId);
  int ReqQryInvestor(QryInvestorField* query, int requestId);
  int ReqQryInvestorPosition(QryInvestorInstrumentField* query, int requestId);
  int ReqQryInvestorMoney(QryInvestorField* query, int requestId);
  int ReqQryAccountGlobleConfig(QryInvestorField* query, int requestId);
  int ReqQryPositionLimit(QryInvestorInstrumentField* query, int requestId);
  int ReqQryCancelLimit(QryInvestorInstrumentField* query, int requestId);
  int ReqQryMonitorAccounts(QryUserField* user, int requestId);
  int ReqQryCancelTimes(QryInvestorInstrumentField* query, int requestId);
  int ReqQryOrder(QryOrderField* query, int requestId);
  int ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* query, int requestId);
  int ReqQryMonitorMsg(QryUserField* user, int requestId);
  int ReqQryTrade(QryTradeField* query, int requestId);
  int ReqQryAccountGroup(QryUserField* user, int requestId);
  int ReqQryAccountStatus(QryUserField* user, int requestId);
  int ReqQryAccountAmount(QryUserField* user, int requestId);
  int ReqQryCheckOrder(QryInvestorField* query, int requestId);
  int ReqQryRiskValue(QryRiskValueField* query, int requestId);
  int ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* query, int requestId);
  int ReqQryAllRiskPlan(QryNetValue2RiskPlanField* query, int requestId);
  int ReqQryRiskPlan(RiskPlanUpdateField* query, int requestId);
  int ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* query, int requestId);
  int ReqSubPushInfo(SubPushInfoField* subscription, int requestId);
  int ReqQryPoolInfo(RiskPlanUpdateField* query, int requestId);
  int ReqQryUnTradeOrder(QryOrderField* query, int requestId);
  int ReqQryRealBrokerInfo(QryInvestorField* query, int requestId);
  int ReqQryProductLimitForbid(QryUserField* user, int requestId);
  int ReqQryCheckConditionOrder(QryInvestorField* query, int requestId);
  void ReqQrySelfTrade(QryUserField* user, int requestId);

  // Direct requests: sent at once on the caller's thread, returning what the
  // client returns. All but the login return -1 and send nothing while not
  // logged in.
  int ReqUserLogin(ReqUserLoginField* login, int requestId);
  int ReqClosePosition(ClosePositionField* order, int requestId);
  int ReqOrderInsert(InputOrderField* order, int requestId);
  int ReqOrderAction(InputOrderActionField* action, int requestId);
  int ReqUpdAccountStatus(AccountStatusField* status, int requestId);
  int ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, int requestId);
  int RspCheckOrder(CheckOrderField* verdict);
  int RspCheckConditionOrder(CheckConditionOrderRspField* verdict);
  int ReqSubInvestorPosLimit();
  int ReqSubInvestorTradeLimit();
  void ReqSubOrderFee();
  int ReqQryServerInfo();
  // The delivery-volume configuration, asked for with the generic request at
  // once; answered with 1244 to the main frame. Returns what the client returns.
  int ReqQryDeliveryVolConfig();

  // The ids the position answers are matched with (0 when none): of the query
  // of every operation account, of every fund account, and of one account
  // (key: account id, then broker id when there is one).
  int GetAllVirtualPositionRequestId();
  int GetAllRealPositionRequestId();
  int GetAccountPositionRequestId(const std::string& key);

  unsigned long GetQueuedRequestCount() { return m_requestQueue.GetItemCount(); }

 protected:
  // One tick of the dispatcher (timer thread).
  void DispatchRequest();
  // One 500 ms push batch (timer thread); OnTimer arms the next.
  void PushBatch();
  // The answer of the delivery-volume request.
  void ParseDeliveryVolConfig(class CJsonObject& answer);

 private:
  // A post through the cache centre to the window of a slot, when registered;
  // false (and the record freed) otherwise.
  bool PostToSlot(int slot, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record = WndPayload());
  bool PostToWnd(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record);
  int QueueRequest(MonitorRequestKind kind, int requestId, const void* record, size_t size);
  // Under m_requestQueueLock: deletes the queued requests that newer repeats
  // and that were queued before the latest accepted login.
  void RemoveSupersededRequests(const MonitorRequestItem& newer);
  // Under m_requestQueueLock: whether a request queued after a later login
  // repeats older (which then is not queued again).
  bool HasNewerRepeat(const MonitorRequestItem& older);
  // Runs call with the client object under the client lock; -1 without one.
  int CallClient(const std::function<int(CKVMonitorClientApi&)>& call);
  // False, with a warning naming the operation, while not logged in.
  bool CheckLoggedIn(const char* operation, int requestId);
  void RecordPositionQuery(const QryInvestorInstrumentField& query, int requestId);
  // An answer of the common shape: a row (copy, request id) for the window,
  // an error message when one is given (0: only logged), the end (0, request id).
  template <class Record>
  void Answer(const char* name, Record* record, RspInfoField* info, int requestId, bool isLast, WndHandle wnd,
              uint32_t row, uint32_t error, uint32_t end);
  bool IsRow(const void* record, const RspInfoField* info) const { return record != nullptr && !IsErrorRspInfo(info); }
  void LogRspError(const char* name, int requestId, const RspInfoField* info);
  // A direct post: a failed post frees the record.
  void PostDirect(int slot, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record = WndPayload());
  void RealPositionRow(const InvestorPositionField& position, int requestId, bool allAccounts);
  // The list of a query of every account for a row of requestId: rows of
  // another query do not join what an older one had sent (socket thread only).
  void TakeQueryList(std::unique_ptr<PositionQueryList>& list, int& listRequestId, int requestId);
  void DropForeignQueryList(std::unique_ptr<PositionQueryList>& list, int listRequestId, int requestId);
  // A query cut by a lost link never ends: its rows and running flag go.
  void DropQueryLists();
  // Merges a push into a running query's list (socket thread only).
  void MergeIntoQueryList(std::vector<InvestorPositionField>& list, const InvestorPositionField& position,
                          bool matchBroker, const char* kind);
  // Marks a close or an order open (record given) or answered (null).
  template <class Record>
  void SetOpen(std::map<int, Record>& open, int requestId, const Record* record) {
    std::lock_guard<std::mutex> hold(m_openRequestLock);
    if (record != nullptr)
      open[requestId] = *record;
    else
      open.erase(requestId);
  }
  // Logs the closes and orders still open and forgets them (the link dropped).
  void ReportOpenRequests();
  // Records per position batch and window.
  int PositionBatchLimit() const;
  // Under m_lock. One batch of at most limit records of the store to the
  // slot; the number moved.
  int SendPositionBatch(InvestorPositionMap& store, bool& changed, int slot, int limit);
  // Under m_lock. The waiting money of a store as one batch to its slot (and
  // the data manager); the operation and fund accounts' stores.
  void SendMoneyBatch(InvestorMoneyList& store, bool& changed, int slot, uint32_t message, bool group,
                      bool toDataManager);
  void SendVirtualMoney();
  void SendRealMoney();
  // Under m_lock. The waiting fund-account (with the data manager's copy of
  // the store after a push) and operation-account positions: one batch, or
  // every batch until the store is empty.
  void SendRealPositions(int limit, bool all);
  void SendVirtualPositions(int limit, bool all);
  // A push-batch post through the cache centre; the container is freed when
  // it cannot be posted.
  template <class Container>
  void PostBatch(int slot, uint32_t message, std::unique_ptr<Container> batch);

  Kelvo_Log* m_pLog;
  PublicData* m_pPublicData;
  ClientFactory m_clientFactory;

  // The client object, swapped by Connect and Release; every client call holds m_clientLock.
  std::mutex m_clientLock;
  CKVMonitorClientApi* m_pApi = nullptr;
  Kelvo_String m_strAddress;
  int m_nPort;

  std::atomic<WndHandle> m_hWnd[MonitorWndSlotCount];
  std::atomic<WndHandle> m_hCheckOrderWnd{0};
  std::atomic<WndHandle> m_hRiskPlanWnd{0};

  std::atomic<bool> m_bLoggedIn{false};
  std::atomic<bool> m_bConnectionUnanswered{false};
  std::atomic<int> m_nDisconnectCount{0};
  std::atomic<bool> m_bDispatcherStarted{false};
  char m_szLoginTime[9] = {};

  // Guards the id counter, the server information and the position-query ids.
  Kelvo_Lock m_lock;
  int32_t m_nRequestID = 1;
  int m_nServerInfo = -1;
  int m_nAllVirtualPositionRequestId = 0;
  int m_nAllRealPositionRequestId = 0;
  std::map<std::string, int> m_accountPositionRequestIds;

  Kelvo_Queue m_requestQueue{1, 1};
  // Over the queue's own lock: a producer's look through the queue and its
  // append, and the dispatcher's take and put-back, do not interleave.
  std::mutex m_requestQueueLock;
  // Accepted logins so far (socket thread; read by the producers).
  std::atomic<int> m_nLoginCount{0};

  // Push stores, each with its changed flag; under m_lock. A position store's
  // flag stays set while records wait; m_bRealPosPushed says a fund position
  // came since the data manager last had the whole fund store.
  InvestorMoneyList m_virtualMoney;
  InvestorMoneyList m_realMoney;
  InvestorMoneyList m_groupMoney;
  std::atomic<uint8_t> m_bClosing{0};
  bool m_bVirtualMoneyChanged = false;
  bool m_bRealMoneyChanged = false;
  bool m_bGroupMoneyChanged = false;
  InvestorPositionMap m_virtualPositions;
  InvestorPositionMap m_realPositions;
  InvestorPositionMap m_marketPositions;
  InvestorPositionMap m_limitPositions;
  bool m_bVirtualPosChanged = false;
  bool m_bRealPosChanged = false;
  bool m_bRealPosPushed = false;
  bool m_bMarketPosChanged = false;
  bool m_bLimitPosChanged = false;

  // Position lists of the queries of all operation and all fund accounts,
  // with their running flags (socket thread only).
  std::unique_ptr<PositionQueryList> m_virtualQueryPositions;
  std::unique_ptr<PositionQueryList> m_realQueryPositions;
  int m_nVirtualQueryListRequestId = 0;
  int m_nRealQueryListRequestId = 0;
  bool m_bVirtualQueryRunning = false;
  bool m_bRealQueryRunning = false;

  // Closes and orders the client took that neither their answer nor their
  // order's push has followed, by request id: added on the sending thread
  // (user interface, data manager), removed on the socket thread.
  std::mutex m_openRequestLock;
  std::map<int, ClosePositionField> m_openCloses;
  std::map<int, InputOrderField> m_openOrders;

  // Notices held until all windows are ready. The socket thread's test of
  // the ready flag with its append, and each hand-over, hold m_noticeLock.
  std::mutex m_noticeLock;
  std::vector<RiskNoticeField> m_heldRealNotices;
  std::vector<RiskNoticeField> m_heldVirtualNotices;
  std::vector<RiskNoticeField> m_heldMessageNotices;

  // Log throttles of the money and group-money pushes (socket thread only).
  std::function<uint32_t()> m_tick;
  bool m_bMoneyLogged = false;
  uint32_t m_nMoneyLogTick = 0;
  bool m_bGroupMoneyLogged = false;
  uint32_t m_nGroupMoneyLogTick = 0;
};
