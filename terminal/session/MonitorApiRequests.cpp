// The wrapper's request operations and the dispatcher of its request queue.
#include <cstring>
#include <memory>

#include "CTradeCacheCenter.h"
#include "DataManagerQueue.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "MonitorRequestDispatch.h"
#include "MonitorRequestItem.h"
#include "PositionQueryTexts.h"
#include "PublicData.h"
#include "RecordText.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace {
// The broker id that a query of every fund account's positions carries.
constexpr const char* AllRealAccountsBroker = "1111";
}  // namespace

// The payload is as large as the record the client operation reads, the
// caller's bytes first and zeros after them.
int MonitorApi::QueueRequest(MonitorRequestKind kind, int requestId, const void* record, size_t size) {
  // A kind missing from the dispatch table is still queued, with the caller's own size.
  // DispatchRequest then logs it as unknown and drops it.
  const MonitorRequestDispatch* dispatch = FindMonitorRequestDispatch(kind);
  const size_t payloadSize = dispatch != nullptr ? dispatch->recordSize : size;
  auto item = std::make_unique<MonitorRequestItem>(kind, requestId, record, size, payloadSize);
  // The stamp must be set before RemoveSupersededRequests runs, which compares it with the stamps
  // of the queued items.
  item->SetLoginCount(m_nLoginCount.load());
  // One lock covers both the removal and the append, so the dispatcher cannot take an older copy
  // between the two steps.
  std::lock_guard<std::mutex> hold(m_requestQueueLock);
  RemoveSupersededRequests(*item);
  // The queue holds a plain pointer and owns the item from here on, until DispatchRequest wraps it
  // in a unique_ptr again.
  m_requestQueue.AddItemAtTail(item.release());
  // Zero means queued, not sent. A failure of the client call shows up later, in DispatchRequest,
  // and does not reach the caller.
  return 0;
}

// A re-login queues again what was asked for before it: the older copy
// goes, and the answer comes for the newer id, the one its matcher holds.
// Within one login both stay, as each may serve its own purpose.
void MonitorApi::RemoveSupersededRequests(const MonitorRequestItem& newer) {
  // The caller must already hold m_requestQueueLock. Locking here would deadlock, since std::mutex
  // cannot be taken twice by one thread.
  Kelvo_QueueObject* queued = m_requestQueue.PeekHead(0);
  while (queued != nullptr) {
    auto* item = static_cast<MonitorRequestItem*>(queued);
    // The successor is read before the item may be deleted; afterwards the pointer to it would be
    // gone.
    queued = queued->Next();
    // Both conditions must hold for a removal: a copy stamped 1 goes when the same request arrives
    // stamped 2, while two copies stamped 2 both stay.
    if (item->GetLoginCount() >= newer.GetLoginCount() || !item->SameRequestAs(newer)) continue;
    m_pLog->Trace(3, "<App> [0x%08x] queued again as [0x%08x] after a login, the older one dropped",
                  item->GetRequestID(), newer.GetRequestID());
    delete item;
  }
}

// The counterpart of RemoveSupersededRequests for an item that is out of the queue because it is
// being sent, where that method could not find it. True tells DispatchRequest not to put the item
// back. It walks the queue without locking, so the caller must hold m_requestQueueLock.
bool MonitorApi::HasNewerRepeat(const MonitorRequestItem& older) {
  for (Kelvo_QueueObject* queued = m_requestQueue.PeekHead(0); queued != nullptr; queued = queued->Next()) {
    const auto* item = static_cast<const MonitorRequestItem*>(queued);
    if (item->GetLoginCount() > older.GetLoginCount() && item->SameRequestAs(older)) {
      m_pLog->Trace(3, "<App> [0x%08x] queued again as [0x%08x] after a login, the older one dropped",
                    older.GetRequestID(), item->GetRequestID());
      return true;
    }
  }
  return false;
}

// The one gate to the client object. The lock is held for the whole call, so calls made through
// here run one at a time and the object is tested and used under the same lock. The function
// passed in must not come back to CallClient on the same thread, which would deadlock. It runs
// before the return, so it may capture locals by reference.
int MonitorApi::CallClient(const std::function<int(CKVMonitorClientApi&)>& call) {
  std::lock_guard<std::mutex> hold(m_clientLock);
  if (m_pApi == nullptr) return -1;
  return call(*m_pApi);
}

// Guards the direct operations, which are sent at once or not at all. Queued ones do without it,
// because the dispatcher waits for the login. Callers with a result turn false into -1, the same
// value CallClient gives when there is no client, so the warning is what tells the two apart.
bool MonitorApi::CheckLoggedIn(const char* operation, int requestId) {
  if (m_bLoggedIn) return true;
  m_pLog->Trace(2, "<Warn> [0x%08x] %s not sent: not logged in", requestId, operation);
  return false;
}

// Queued operations.

int MonitorApi::ReqQryInstrument(InstrumentField* filter, int requestId) {
  // The pattern of the queued operations that take a record: null gives -1 and queues nothing,
  // otherwise the record's bytes go into the queue item under the caller's request id. The id is
  // what the dispatcher later hands to the client.
  if (filter == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryInstrument [%s]", requestId, RecordText(filter->InstrumentID).c_str());
  // The filter travels in the library's larger query record, cache date and time zero.
  return QueueRequest(MonitorRequestKind::Instrument, requestId, filter, sizeof *filter);
}

int MonitorApi::ReqQryInvestor(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryInvestor [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::Investor, requestId, query, sizeof *query);
}

// Does more than queue the query. It first notes the request id, then tells the account window
// which account and broker are asked for, then has the data manager drop its selected positions of
// a named account, and only then queues the request.
int MonitorApi::ReqQryInvestorPosition(QryInvestorInstrumentField* query, int requestId) {
  if (query == nullptr) return -1;
  const std::string account = RecordText(query->InvestorID);
  const std::string broker = RecordText(query->BrokerID);
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryInvestorPosition [%s][%s][%s]", requestId, account.c_str(),
                broker.c_str(), RecordText(query->InstrumentID).c_str());
  // The id is noted before the request is queued. The other way round, the request could be sent
  // and answered before the id is there to match the answer.
  RecordPositionQuery(*query, requestId);

  if (GetWnd(SlotAccountInfoView) != 0) {
    auto texts = std::make_unique<PositionQueryTexts>();
    // Only the characters are copied, without a terminator, so the texts rely on the target fields
    // being zeroed at the start and longer than what is copied.
    std::memcpy(texts->AccountID, account.data(), account.size());
    std::memcpy(texts->BrokerID, broker.data(), broker.size());
    PostToSlot(SlotAccountInfoView, UM_ReqQryInvestorPosition, 0, 0, WndPayload(std::move(texts)));
  }
  // A query over all accounts has an empty account id and leaves the data manager's queue alone.
  if (!account.empty()) {
    if (DataManagerQueueHandle queue = GetAppDataManagerQueue()) queue->DropAccountSelectedPosToQueue(account.c_str());
  }
  return QueueRequest(MonitorRequestKind::InvestorPosition, requestId, query, sizeof *query);
}

void MonitorApi::RecordPositionQuery(const QryInvestorInstrumentField& query, int requestId) {
  const std::string account = RecordText(query.InvestorID);
  const std::string broker = RecordText(query.BrokerID);
  Kelvo_AutoLock hold(&m_lock);
  // Three cases. A named account is filed under account plus broker, so "8001" and "95" give the
  // key "800195", and a repeated query replaces the earlier id. An empty account with broker
  // "1111" means all real accounts, and an empty account with any other broker, an empty one
  // included, means all virtual accounts.
  if (!account.empty()) {
    m_accountPositionRequestIds[account + broker] = requestId;
  } else if (broker != AllRealAccountsBroker) {
    m_nAllVirtualPositionRequestId = requestId;
  } else {
    m_nAllRealPositionRequestId = requestId;
    // Set for the query over all real accounts only, under the same lock as its id.
    if (m_pPublicData != nullptr) m_pPublicData->FundPositionQueryRunning = true;
  }
}

// The id is written under m_lock in RecordPositionQuery, so it is read under that lock too. A
// later query over all virtual accounts overwrites it, so only the latest one can be matched.
int MonitorApi::GetAllVirtualPositionRequestId() {
  Kelvo_AutoLock hold(&m_lock);
  return m_nAllVirtualPositionRequestId;
}

int MonitorApi::GetAllRealPositionRequestId() {
  Kelvo_AutoLock hold(&m_lock);
  return m_nAllRealPositionRequestId;
}

// The key has to be built as in RecordPositionQuery, account first and broker directly after it.
// Zero means that no query was recorded for the key; find is used because operator[] would insert
// an entry on a mere lookup.
int MonitorApi::GetAccountPositionRequestId(const std::string& key) {
  Kelvo_AutoLock hold(&m_lock);
  auto found = m_accountPositionRequestIds.find(key);
  return found == m_accountPositionRequestIds.end() ? 0 : found->second;
}

int MonitorApi::ReqQryInvestorMoney(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryInvestorMoney [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::InvestorMoney, requestId, query, sizeof *query);
}

// The second operation that sends a QryInvestorField through the queue unchanged.
// ReqQryInvestorMoney uses the same record, so the request kind is what separates the two.
int MonitorApi::ReqQryAccountGlobleConfig(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryAccountGlobleConfig [%s]", requestId,
                RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::AccountGlobleConfig, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryPositionLimit(QryInvestorInstrumentField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryPositionLimit [%s][%s]", requestId, RecordText(query->InvestorID).c_str(),
                RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::PositionLimit, requestId, query, sizeof *query);
}

// Takes the same record as ReqQryPositionLimit and ReqQryCancelTimes. The kind decides which
// client operation the dispatcher calls, so a wrong kind here would compile and send a different
// query.
int MonitorApi::ReqQryCancelLimit(QryInvestorInstrumentField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryCancelLimit [%s][%s]", requestId, RecordText(query->InvestorID).c_str(),
                RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::CancelLimit, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryMonitorAccounts(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryMonitorAccounts [%s]", requestId, RecordText(user->UserID).c_str());
  return QueueRequest(MonitorRequestKind::MonitorAccounts, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryCancelTimes(QryInvestorInstrumentField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryCancelTimes [%s][%s]", requestId, RecordText(query->InvestorID).c_str(),
                RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::CancelTimes, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryOrder(QryOrderField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> ReqQryOrder [%s][%s]", requestId, RecordText(query->InvestorID).c_str(),
                RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::Order, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> <Req>[0x%08x] ReqQryInvestorPositionDetail [%s]", requestId,
                RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::InvestorPositionDetail, requestId, query, sizeof *query);
}

// Its log line has neither request id nor user. The id first appears in the log when the
// dispatcher handles the item.
int MonitorApi::ReqQryMonitorMsg(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App><req> ReqQryMonitorMsg");
  return QueueRequest(MonitorRequestKind::MonitorMsg, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryTrade(QryTradeField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> <Req>[0x%08x] ReqQryTrade [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::Trade, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryAccountGroup(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryAccountGroup [%s]", requestId, RecordText(user->UserID).c_str());
  return QueueRequest(MonitorRequestKind::AccountGroup, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryAccountStatus(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryAccountStatus [%s]", requestId, RecordText(user->UserID).c_str());
  return QueueRequest(MonitorRequestKind::AccountStatus, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryAccountAmount(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryAccountAmount [%s]", requestId, RecordText(user->UserID).c_str());
  return QueueRequest(MonitorRequestKind::AccountAmount, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryCheckOrder(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryCheckOrder [%s] [%s]", requestId, RecordText(query->InvestorID).c_str(),
                RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::CheckOrder, requestId, query, sizeof *query);
}

// The account type is logged as a single character with %c, so a zero value there puts a zero
// character into the line.
int MonitorApi::ReqQryRiskValue(QryRiskValueField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryRiskValue [%s] '%c' [%s] %d", requestId,
                RecordText(query->InvestorID).c_str(), query->AccountType, RecordText(query->Text14).c_str(),
                query->Int28);
  return QueueRequest(MonitorRequestKind::RiskValue, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqQryNetValue2RiskPlan [%s]", requestId,
                RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::NetValue2RiskPlan, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryAllRiskPlan(QryNetValue2RiskPlanField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqQryAllRiskPlan [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::AllRiskPlan, requestId, query, sizeof *query);
}

// Uses the update record as a query, as ReqQryPoolInfo does. All of its bytes are queued, not just
// the ID and name that are logged, so the caller should clear the fields it does not set.
int MonitorApi::ReqQryRiskPlan(RiskPlanUpdateField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqQryRiskPlan [RiskPlanId:%d] [RiskPlanName:%s]", requestId, query->ID,
                RecordText(query->Name).c_str());
  return QueueRequest(MonitorRequestKind::RiskPlan, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqQryCurrentRiskPlan [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::CurrentRiskPlan, requestId, query, sizeof *query);
}

// Although a subscription, it goes through the queue like a query, so it may be requested before
// the login and is sent after it.
int MonitorApi::ReqSubPushInfo(SubPushInfoField* subscription, int requestId) {
  if (subscription == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqSubPushInfo [InvestorID:%s] [AccountType:%c]", requestId,
                RecordText(subscription->InvestorID).c_str(), subscription->AccountType);
  return QueueRequest(MonitorRequestKind::SubPushInfo, requestId, subscription, sizeof *subscription);
}

int MonitorApi::ReqQryPoolInfo(RiskPlanUpdateField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App>[0x%08x]<Req> ReqQryPoolInfo [%s]", requestId, RecordText(query->Name).c_str());
  return QueueRequest(MonitorRequestKind::PoolInfo, requestId, query, sizeof *query);
}

// Shares QryOrderField with ReqQryOrder; only the request kind makes it the query for untraded
// orders.
int MonitorApi::ReqQryUnTradeOrder(QryOrderField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> ReqQryUnTradeOrder [%s]", requestId, RecordText(query->InvestorID).c_str());
  return QueueRequest(MonitorRequestKind::UnTradeOrder, requestId, query, sizeof *query);
}

int MonitorApi::ReqQryRealBrokerInfo(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryRealBrokerInfo [%s][%s]", requestId,
                RecordText(query->InvestorID).c_str(), RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::RealBrokerInfo, requestId, query, sizeof *query);
}

// Logs nothing itself, so the dispatcher's line is the first trace of this request.
int MonitorApi::ReqQryExecOrder(QryExecOrderField* query, int requestId) {
  if (query == nullptr) return -1;
  return QueueRequest(MonitorRequestKind::ExecOrder, requestId, query, sizeof *query);
}

// There is no filter to pass, so no bytes are copied and the payload is all zeros in the size the
// dispatch table gives. The request id is made here and not returned; the caller learns only that
// the request was queued.
int MonitorApi::ReqQryOptvaluationmodel() {
  return QueueRequest(MonitorRequestKind::Optvaluationmodel, GetRequestID(), nullptr, 0);
}

int MonitorApi::ReqQryProductLimitForbid(QryUserField* user, int requestId) {
  if (user == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> QryProductLimitForbid", requestId);
  return QueueRequest(MonitorRequestKind::ProductLimitForbid, requestId, user, sizeof *user);
}

int MonitorApi::ReqQryCheckConditionOrder(QryInvestorField* query, int requestId) {
  if (query == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqQryCheckConditionOrder [%s] [%s]", requestId,
                RecordText(query->InvestorID).c_str(), RecordText(query->BrokerID).c_str());
  return QueueRequest(MonitorRequestKind::CheckConditionOrder, requestId, query, sizeof *query);
}

// Has no result: a null user is ignored without a log line, and a caller cannot tell that from a
// queued request.
void MonitorApi::ReqQrySelfTrade(QryUserField* user, int requestId) {
  if (user == nullptr) return;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> Qry SelfTrade", requestId);
  QueueRequest(MonitorRequestKind::SelfTrade, requestId, user, sizeof *user);
}

// The dispatcher: one item per tick, and only while logged in, so that what
// was queued while the connection was down goes out after the next login.
void MonitorApi::DispatchRequest() {
  // While logged out, the queue is left untouched and only the timer is set again.
  if (m_bLoggedIn) {
    // No wait for an item: every timer of the process runs on this thread.
    Kelvo_QueueObject* taken = nullptr;
    {
      // The lock covers the removal alone. Other threads can go on queueing during the client
      // call, and the retry below can take the same mutex again.
      std::lock_guard<std::mutex> hold(m_requestQueueLock);
      taken = m_requestQueue.RemoveItemAtHead(0);
    }
    if (taken != nullptr) {
      // From here the item belongs to this function and is freed at the end of the block, unless
      // the retry below releases it back to the queue.
      std::unique_ptr<MonitorRequestItem> item(static_cast<MonitorRequestItem*>(taken));
      const int requestId = item->GetRequestID();
      const MonitorRequestDispatch* dispatch = FindMonitorRequestDispatch(item->GetKind());
      // Stays 0 for an unknown kind, so such an item is dropped after the warning. A retry would
      // fail in the same way each time.
      int result = 0;
      if (dispatch == nullptr) {
        m_pLog->Trace(2, "[0x%08x] <Warn> Unknown Msg[0x%08x]", requestId, static_cast<int>(item->GetKind()));
      } else {
        // The payload is owned by the item, which outlives the call.
        result = CallClient(
            [&](CKVMonitorClientApi& api) { return dispatch->call(api, item->GetPayload(), requestId); });
        // Written whether or not the call succeeded; a failure adds the warning below. The text
        // from the table is used as a format, so it may take one integer at most, the request id.
        m_pLog->Trace(3, dispatch->dispatchLine, requestId);
      }
      // Any result but 0 leads to a retry, including the -1 that CallClient returns without a
      // client. The item goes back to the head, so it keeps its place and is tried before the
      // requests behind it.
      if (result != 0) {
        m_pLog->Trace(2, "[0x%08x] <Warn> Call API failed,ret=[%d],will try again next time", requestId, result);
        std::lock_guard<std::mutex> hold(m_requestQueueLock);
        // A repeat queued after a later login while this one was out of the
        // queue replaces it, as it would have had this one stayed queued.
        if (!HasNewerRepeat(*item)) m_requestQueue.AddItemAtHead(item.release());
      }
    }
  }
  // Reached on every path, logged in or not, so that the next pass is scheduled even when this one
  // had nothing to do. It comes last, so the interval runs from the end of the work.
  SetTimer(DispatchIntervalMs, DispatchTimer);
}

// Direct operations.

int MonitorApi::ReqUserLogin(ReqUserLoginField* login, int requestId) {
  // The one direct request without a login check, since it is what brings the login about. It
  // cannot use the queue either, because the dispatcher sends nothing before the login.
  if (login == nullptr) return -1;
  m_pLog->Trace(3, "<App> [0x%08x]<Req> ReqUserLogin [%s]", requestId, RecordText(login->UserID).c_str());
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqUserLogin(login, requestId); });
}

// Sent at once and not retried: a failure goes back to the caller, who decides whether to close
// again. After a null order or a missing login nothing is entered in m_openCloses.
int MonitorApi::ReqClosePosition(ClosePositionField* order, int requestId) {
  if (order == nullptr) return -1;
  m_pLog->Trace(3,
                "<App> [0x%08x]<Req> Close Position [%s][instrument:%s][Direction:%c][volume:%d][headge:%c]"
                "[CombOffsetFlag:%c]",
                requestId, RecordText(order->AccountID).c_str(), RecordText(order->InstrumentID).c_str(),
                order->Direction, order->Volume, order->HedgeFlag, order->CombOffsetFlag);
  if (!CheckLoggedIn("ReqClosePosition", requestId)) return -1;
  // Open before the call: the answer may come before the call returns.
  SetOpen(m_openCloses, requestId, order);
  const int result = CallClient([&](CKVMonitorClientApi& api) { return api.ReqOffsetOrder(order, requestId); });
  // No answer is to be expected after a failed call, so the entry made above is taken back. The
  // type is spelled out because nullptr gives the template nothing to deduce it from.
  if (result != 0) SetOpen<ClosePositionField>(m_openCloses, requestId, nullptr);
  return result;
}

// Follows the same steps as ReqClosePosition, with m_openOrders as its table: check the login,
// enter the order, call, and undo the entry on failure. The entry has to precede the call, as an
// answer that overtakes the return would otherwise find no order.
int MonitorApi::ReqOrderInsert(InputOrderField* order, int requestId) {
  if (order == nullptr) return -1;
  m_pLog->Trace(3,
                "<App> [0x%08x]<Req> ReqOrderInsert [InstrumentID:%s][UserID:%s][UserForce:%d][BrokerID:%s]"
                "[InvestorID:%s][Direction:%c][CombOffsetFlag:%s][CombHedgeFlag:%s][LimitPrice:%.4lf]"
                "[VolumeTotalOriginal:%d]",
                requestId, RecordText(order->InstrumentID).c_str(), RecordText(order->UserID).c_str(),
                order->UserForceClose, RecordText(order->BrokerID).c_str(), RecordText(order->InvestorID).c_str(),
                order->Direction, RecordText(order->CombOffsetFlag).c_str(), RecordText(order->CombHedgeFlag).c_str(),
                order->LimitPrice, order->VolumeTotalOriginal);
  if (!CheckLoggedIn("ReqOrderInsert", requestId)) return -1;
  SetOpen(m_openOrders, requestId, order);
  const int result = CallClient([&](CKVMonitorClientApi& api) { return api.ReqOrderInsert(order, requestId); });
  // This also covers the -1 of a missing client, so the table keeps no order that was not handed
  // over.
  if (result != 0) {
    SetOpen<InputOrderField>(m_openOrders, requestId, nullptr);
    m_pLog->Trace(1, "<Error> ReqOrderInsert [%s]", RecordText(order->UserID).c_str());
  }
  return result;
}

// Keeps no open entry, unlike an insert, so a failure leaves nothing to undo. Two ids appear in
// the log line: requestId numbers this call, while action->RequestID is a field of the record and
// is passed on as the caller set it.
int MonitorApi::ReqOrderAction(InputOrderActionField* action, int requestId) {
  if (action == nullptr) return -1;
  m_pLog->Trace(3,
                "<App> [0x%08x]<Req> ReqOrderAction [BrokerID:%s][InvestorID:%s][OrderActionRef:%d][OrderRef:%s]"
                "[RequestID:%d][FrontID:%d][SessionID:%d][ExchangeID:%s][OrderSysID:%s][ActionFlag:%c]"
                "[LimitPrice:%.4lf][VolumeChange:%d][UserID:%s][InstrumentID:%s]",
                requestId, RecordText(action->BrokerID).c_str(), RecordText(action->InvestorID).c_str(),
                action->OrderActionRef, RecordText(action->OrderRef).c_str(), action->RequestID, action->FrontID,
                action->SessionID, RecordText(action->ExchangeID).c_str(), RecordText(action->OrderSysID).c_str(),
                action->ActionFlag, action->LimitPrice, action->VolumeChange, RecordText(action->UserID).c_str(),
                RecordText(action->InstrumentID).c_str());
  if (!CheckLoggedIn("ReqOrderAction", requestId)) return -1;
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqOrderAction(action, requestId); });
}

// Changes a status and is not queued, so it fails with -1 while logged out and is not sent later,
// after a login.
int MonitorApi::ReqUpdAccountStatus(AccountStatusField* status, int requestId) {
  if (status == nullptr) return -1;
  m_pLog->Trace(3, "<App><Req>[0x%08x] ReqUpdAccountStatus [%s]", requestId, RecordText(status->InvestorID).c_str());
  if (!CheckLoggedIn("ReqUpdAccountStatus", requestId)) return -1;
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqUpdAccountStatus(status, requestId); });
}

// Logs the operation name alone, with neither the request id nor a field of the update. The id
// appears only in the warning for a missing login.
int MonitorApi::ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, int requestId) {
  if (update == nullptr) return -1;
  m_pLog->Trace(3, "<App> ReqTradingAccountPasswordUpdate");
  if (!CheckLoggedIn("ReqTradingAccountPasswordUpdate", requestId)) return -1;
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqTradingAccountPasswordUpdate(update, requestId); });
}

// Runs the other way from the requests: it hands the client a verdict on an order. The client
// operation takes no request id, so the 0 given to CheckLoggedIn merely fills the place in its
// warning. A verdict that cannot be sent is not kept, and -1 is all the caller gets.
int MonitorApi::RspCheckOrder(CheckOrderField* verdict) {
  if (verdict == nullptr) return -1;
  m_pLog->Trace(3, "<APP> OnRspCheckOrder [%s][%s][%s][%s]'%c'  [%s][%s] %.3f %d [%s]  [%s][%s] %d %d '%d'",
                RecordText(verdict->BrokerID).c_str(), RecordText(verdict->InvestorID).c_str(),
                RecordText(verdict->InstrumentID).c_str(), RecordText(verdict->OrderRef).c_str(), verdict->Direction,
                RecordText(verdict->CombOffsetFlag).c_str(), RecordText(verdict->CombHedgeFlag).c_str(),
                verdict->LimitPrice, verdict->VolumeTotalOriginal, RecordText(verdict->OrderTag).c_str(),
                RecordText(verdict->InsertDate).c_str(), RecordText(verdict->InsertTime).c_str(), verdict->FrontID,
                verdict->SessionID, verdict->CheckStatus);
  if (!CheckLoggedIn("RspCheckOrder", 0)) return -1;
  return CallClient([&](CKVMonitorClientApi& api) { return api.RspCheckOrder(verdict); });
}

// The counterpart of RspCheckOrder for condition orders, with the same 0 in place of a request id.
int MonitorApi::RspCheckConditionOrder(CheckConditionOrderRspField* verdict) {
  if (verdict == nullptr) return -1;
  m_pLog->Trace(3, "<APP> OnRspCheckConditionOrder [%s][%s][%s][%s] %d %d '%d'",
                RecordText(verdict->BrokerID).c_str(), RecordText(verdict->InvestorID).c_str(),
                RecordText(verdict->OrderRef).c_str(), RecordText(verdict->OrderTag).c_str(), verdict->FrontID,
                verdict->SessionID, verdict->CheckStatus);
  if (!CheckLoggedIn("RspCheckConditionOrder", 0)) return -1;
  return CallClient([&](CKVMonitorClientApi& api) { return api.RspCheckConditionOrder(verdict); });
}

// Makes its own request id, which the caller does not get back: the result is the client's return
// code or -1. The id is taken before the login check, so a refused call uses one up as well.
int MonitorApi::ReqSubInvestorPosLimit() {
  const int requestId = GetRequestID();
  m_pLog->Trace(3, "Req sub investor pos limit. [0x%08x]", requestId);
  if (!CheckLoggedIn("ReqSubInvestorPosLimit", requestId)) return -1;
  // An empty filter, with every field zero. It lives on this stack frame, which lasts until
  // CallClient has returned.
  QryInvestorField zero{};
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqSubInvestorPosLimit(&zero, requestId); });
}

int MonitorApi::ReqSubInvestorTradeLimit() {
  const int requestId = GetRequestID();
  m_pLog->Trace(3, "Req sub trd limit [0x%08x]", requestId);
  if (!CheckLoggedIn("ReqSubInvestorTradeLimit", requestId)) return -1;
  QryInvestorField zero{};
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqSubInvestorTradeLimit(&zero, requestId); });
}

// Drops both the login failure and the client's result, so only the log shows that nothing was
// sent.
void MonitorApi::ReqSubOrderFee() {
  const int requestId = GetRequestID();
  m_pLog->Trace(3, "Req sub OrderFee. [0x%08x]", requestId);
  if (!CheckLoggedIn("ReqSubOrderFee", requestId)) return;
  QryInvestorField zero{};
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqSubOrderFee(&zero, requestId); });
}

// Sends an empty user record, where the subscriptions above send an empty investor record. Its own
// log line leaves out the request id, which shows only if the login check fails.
int MonitorApi::ReqQryServerInfo() {
  const int requestId = GetRequestID();
  m_pLog->Trace(3, "Qry Server Info");
  if (!CheckLoggedIn("ReqQryServerInfo", requestId)) return -1;
  QryUserField zero{};
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqQryServerInfo(&zero, requestId); });
}

// Risk-trial requests: sent at once; the client's result is not passed on.

int MonitorApi::ReqTryRiskReset(TryRiskAccountField* account, int requestId) {
  if (account == nullptr) return -1;
  m_pLog->Trace(3, "[Req] TryRisk Reset [0x%08x]", requestId);
  if (!CheckLoggedIn("ReqTryRiskReset", requestId)) return -1;
  // The result ends here: 0 is returned even if the client refuses the request or there is no
  // client. -1 is left for a null record or a missing login.
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqTryRiskReset(account, requestId); });
  return 0;
}

int MonitorApi::ReqTryRiskAccounts(TryRiskAccountField* account, int requestId) {
  if (account == nullptr) return -1;
  m_pLog->Trace(3, "[Req] Tryrisk Accounts [0x%08x][%s]", requestId, RecordText(account->AccountID).c_str());
  if (!CheckLoggedIn("ReqTryRiskAccounts", requestId)) return -1;
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqTryRiskAccounts(account, requestId); });
  return 0;
}

// The log rounds the rate to three decimals, so 0.12345 shows as 0.123; the client gets the record
// with its full value.
int MonitorApi::ReqTryRiskMarginRate(TryRiskMarginRateField* rate, int requestId) {
  if (rate == nullptr) return -1;
  m_pLog->Trace(3, "[Req] TryRisk Margin Rate [0x%08x][%s][%.3f]", requestId, RecordText(rate->Code).c_str(),
                rate->MarginRate);
  if (!CheckLoggedIn("ReqTryRiskMarginRate", requestId)) return -1;
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqTryRiskMarginRate(rate, requestId); });
  return 0;
}

int MonitorApi::ReqTryRiskPrice(TryRiskPriceField* price, int requestId) {
  if (price == nullptr) return -1;
  m_pLog->Trace(3, "[Req] TryRisk Price [0x%08x][typ:%d][pri:%.3f]", requestId, price->typ, price->pri);
  if (!CheckLoggedIn("ReqTryRiskPrice", requestId)) return -1;
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqTryRiskPrice(price, requestId); });
  return 0;
}

// Shares its record type with ReqTryRiskReset and ReqTryRiskAccounts, and only the client
// operation called tells them apart. As those calls hide a refusal by the client, a 0 from them
// does not prove that the trial data arrived before this start.
int MonitorApi::ReqBeginTryRisk(TryRiskAccountField* account, int requestId) {
  if (account == nullptr) return -1;
  m_pLog->Trace(3, "[Req] Begin Tryrisk [0x%08x]", requestId);
  if (!CheckLoggedIn("ReqBeginTryRisk", requestId)) return -1;
  CallClient([&](CKVMonitorClientApi& api) { return api.ReqBeginTryRisk(account, requestId); });
  return 0;
}
