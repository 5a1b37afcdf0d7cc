/*
 * Carries the connection to the risk server through its life: connecting, login, loss, logout and
 * release, and tells the registered windows of each change that concerns them. Callbacks update
 * atomic flags first and then post messages through the cache centre to window slots; the main
 * views are addressed only once all windows are ready. An accepted login also asks for the server
 * information and starts the request dispatcher. Connect and Release swap the client pointer under
 * m_clientLock but release the old object outside it.
 */
#include "MonitorApi.h"

#include <cstring>
#include <ctime>
#include <memory>

#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "MonitorRequestItem.h"
#include "RecordText.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

MonitorApi::MonitorApi(Kelvo_Log* log, const char* address, int port)
    : m_pLog(log),
      m_pPublicData(GetAppPublicData()),
      m_strAddress(address ? address : ""),
      m_nPort(port),
      m_tick(Kelvo_THREAD_GetTickCount) {
  // An empty slot is 0, which PostToWnd takes as no window.
  for (auto& wnd : m_hWnd) wnd = 0;
}

MonitorApi::~MonitorApi() {
  // No dispatch or push batch may run on a wrapper that is going.
  StopTimers();
  // Does nothing when Release was already called, as the pointer is then null.
  Release();
  // Requests still waiting are dropped, not sent.
  m_requestQueue.RemoveAll();
}

void MonitorApi::SetClientFactory(ClientFactory factory) { m_clientFactory = std::move(factory); }

void MonitorApi::SetTickSource(std::function<uint32_t()> tick) { m_tick = std::move(tick); }

// Takes effect at the next Connect; a connection already made is left as it is.
void MonitorApi::SetServerAddress(const char* address, int port) {
  m_strAddress = address ? address : "";
  m_nPort = port;
}

void MonitorApi::Connect() {
  CKVMonitorClientApi* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_clientLock);
    old = m_pApi;
    // Cleared before the old object is released, so no request can pick it up in between.
    m_pApi = nullptr;
  }
  if (old != nullptr) {
    m_pLog->Trace(2, "<Warn> KelvoMonitorApi already exist, release it first!");
    // Outside the client lock: a callback of the old object may be making a request.
    old->Release();
  }
  CKVMonitorClientApi* api =
      m_clientFactory ? m_clientFactory() : CKVMonitorClientApi::CreateKVMonitorClientApi();
  // Without an object the pointer stays null, and there is nothing to connect.
  if (api == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(m_clientLock);
    m_pApi = api;
    // The callback object is registered before connecting, so that the first connection event has
    // a receiver.
    api->RegisterSpi(this);
    api->Connect(m_strAddress.c_str(), m_nPort);
  }
  m_pLog->Trace(3, "<App> Begin to connect [Address:%s][port:%d]", m_strAddress.c_str(), m_nPort);
}

void MonitorApi::Release() {
  CKVMonitorClientApi* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_clientLock);
    old = m_pApi;
    // Taking the pointer out under the lock lets only one caller release the object, and a second
    // call returns quietly.
    m_pApi = nullptr;
  }
  if (old == nullptr) return;
  m_pLog->Trace(3, "<App> KelvoMonitorApi Release!");
  old->Release();
}

void MonitorApi::RegisterWnd(WndHandle wnd, int slot) {
  // Both bounds are tested because slot indexes the array directly: with twenty slots, 19 is the
  // last one taken, and -1 and 20 are ignored.
  if (slot < 0 || slot >= MonitorWndSlotCount) return;
  m_hWnd[slot] = wnd;
}

WndHandle MonitorApi::GetWnd(int slot) const {
  if (slot < 0 || slot >= MonitorWndSlotCount) return 0;
  return m_hWnd[slot].load();
}

void MonitorApi::SetCheckOrderWnd(WndHandle wnd) { m_hCheckOrderWnd = wnd; }

void MonitorApi::SetRiskPlanWnd(WndHandle wnd) { m_hRiskPlanWnd = wnd; }

int MonitorApi::GetRequestID() {
  Kelvo_AutoLock hold(&m_lock);
  // Incremented before it is returned: the counter starts at 1, so the first id handed out is 2
  // and 0 stays free to mean no query. The lock keeps two threads from getting the same id.
  return ++m_nRequestID;
}

int MonitorApi::GetServerInfo() {
  Kelvo_AutoLock hold(&m_lock);
  return m_nServerInfo;
}

// No info at all counts as success, like ErrorID 0.
bool MonitorApi::IsErrorRspInfo(const RspInfoField* info) const { return info != nullptr && info->ErrorID != 0; }

// Arms the first batch only; OnTimer arms each following one.
void MonitorApi::StartPushTimer() { SetTimer(PushIntervalMs, PushTimer); }

// True means the message was handed to the cache centre, not that the window has handled it. On
// false the record is freed here, since the payload was taken by value.
bool MonitorApi::PostToWnd(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record) {
  if (wnd == 0) return false;
  CTradeCacheCenter* center = GetAppCacheCenter();
  if (center == nullptr) return false;
  center->PostToQueue(wnd, message, wParam, lParam, std::move(record));
  return true;
}

bool MonitorApi::PostToSlot(int slot, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record) {
  return PostToWnd(GetWnd(slot), message, wParam, lParam, std::move(record));
}

void MonitorApi::OnFrontConnected() {
  m_pLog->Trace(3, "<App> Monitor front connect");
  // Both posts are made before the results are combined, so that a registered login dialog does
  // not keep the query dialog from hearing of it.
  const bool toLoginDlg = PostToSlot(SlotLoginDlg, UM_FrontConnected, 0, 0);
  const bool toQryInfoDlg = PostToSlot(SlotQryInfoDlg, UM_FrontConnected, 0, 0);
  const bool dialogs = toLoginDlg || toQryInfoDlg;
  // Between the start-up dialogs and readiness no window hears of it: the
  // main frame takes it at readiness. Set before readiness is tested, and
  // taken by one side only.
  if (!dialogs) m_bConnectionUnanswered = true;
  // With a dialog told, readiness alone decides. Without one, exchange lets either this thread or
  // TakeUnansweredConnection claim the flag, so the main frame does not act twice on one
  // connection. If the windows are not ready, the flag stays set for readiness to find.
  if (IsAllWindowsReady() && (dialogs || m_bConnectionUnanswered.exchange(false)))
    PostToSlot(SlotMainFrame, UM_FrontConnected, 0, 0);
}

bool MonitorApi::TakeUnansweredConnection() { return m_bConnectionUnanswered.exchange(false); }

void MonitorApi::OnFrontDisconnected(int /*reason*/) {
  // A connection already lost must not be reported to the main frame at readiness.
  m_bConnectionUnanswered = false;
  // Cleared before the open requests are reported, so direct requests are refused from here on.
  m_bLoggedIn = false;
  m_pLog->Trace(3, "<App> Monitor front connect fail");
  ReportOpenRequests();
  // The query dialog hears of one loss only.
  int none = 0;
  // The window is tested first: a loss while no query dialog is registered leaves the count at 0
  // and does not use up its one message.
  if (GetWnd(SlotQryInfoDlg) != 0 && m_nDisconnectCount.compare_exchange_strong(none, 1))
    PostToSlot(SlotQryInfoDlg, UM_FrontDisconnected, 0, 0);
  PostToSlot(SlotLoginDlg, UM_FrontDisconnected, 0, 0);
  if (IsAllWindowsReady()) {
    PostToSlot(SlotMainFrame, UM_FrontDisconnected, 0, 0);
    PostToSlot(SlotVirtualAccountView, UM_FrontDisconnected, 0, 0);
    PostToSlot(SlotRealAccountView, UM_FrontDisconnected, 0, 0);
  }
}

// Their answers will not come: the client may have taken them while the
// link was already gone. The local-orders window is to show them; the log
// says which they were meanwhile.
void MonitorApi::ReportOpenRequests() {
  std::lock_guard<std::mutex> hold(m_openRequestLock);
  for (const auto& [requestId, close] : m_openCloses)
    m_pLog->Trace(2,
                  "<Warn> [0x%08x] Close Position still open when the connection was lost [%s][instrument:%s]"
                  "[Direction:%c][volume:%d]",
                  requestId, RecordText(close.AccountID).c_str(), RecordText(close.InstrumentID).c_str(),
                  close.Direction, close.Volume);
  for (const auto& [requestId, order] : m_openOrders)
    m_pLog->Trace(2, "<Warn> [0x%08x] ReqOrderInsert still open when the connection was lost [%s][%s][%s]", requestId,
                  RecordText(order.InvestorID).c_str(), RecordText(order.InstrumentID).c_str(),
                  RecordText(order.OrderRef).c_str());
  // Forgotten once logged, so the next loss does not report the same requests again.
  m_openCloses.clear();
  m_openOrders.clear();
}

void MonitorApi::OnRspUserLogin(RspUserLoginField* login, RspInfoField* info, int requestId) {
  if (login == nullptr || IsErrorRspInfo(info)) {
    RspInfoField refusal{};
    // These defaults serve an answer that came without info; a given info replaces them whole
    // below. The record is zeroed and strncpy stops one byte short, so the text stays terminated.
    refusal.ErrorID = -1;
    std::strncpy(refusal.ErrorMsg, "登录失败", sizeof refusal.ErrorMsg - 1);
    if (info != nullptr) {
      m_pLog->Trace(1, "<ERROR> OnRspUserLogin, ErrorID=%d,ErrorMsg=%s", info->ErrorID,
                    RecordText(info->ErrorMsg).c_str());
      refusal = *info;
    }
    // Each receiver frees its own copy.
    for (int slot : {SlotLoginDlg, SlotQryInfoDlg})
      PostToSlot(slot, UM_RspUserLoginFail, 0, 0, WndPayload(std::make_unique<RspInfoField>(refusal)));
    return;
  }

  // Raised before m_bLoggedIn, so a thread that sees the flag set by this login also sees the new
  // count. Queued requests are judged by that count: a newer repeat replaces only those from
  // before the latest login.
  m_nLoginCount.fetch_add(1);
  m_bLoggedIn = true;
  // Rows gathered for a query before this login must not mix with those of a new one.
  DropQueryLists();
  m_pLog->Trace(3,
                "<App> [0x%08x]<Rsp> UserLoginSucess [%s][priority:%c][date:%s][time:%s][riskManager:%c]"
                "[FondManager:%c][InvestManager:%c]",
                requestId, RecordText(login->UserID).c_str(), login->priority, RecordText(login->TradingDay).c_str(),
                RecordText(login->LoginTime).c_str(), login->riskManager, login->FondManager, login->InvestManager);

  if (login->LoginTime[0] != '\0') {
    // Takes exactly the 8 characters of hh:mm:ss and sets the ninth byte itself, so the source
    // need not be terminated.
    std::memcpy(m_szLoginTime, login->LoginTime, 8);
    m_szLoginTime[8] = '\0';
  } else {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // Without a time from the server the local clock stands in; 9:05:07 becomes 09:05:07, which
    // with its terminator fills the 9 bytes.
    snprintf(m_szLoginTime, sizeof m_szLoginTime, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  }
  m_pLog->Trace(3, "<App> login time: %s", m_szLoginTime);

  // Must come after m_bLoggedIn is set, because direct requests other than the login are refused
  // while it is false.
  ReqQryServerInfo();

  // Points into this object, so receivers may use it only while the wrapper lives.
  const intptr_t loginTime = reinterpret_cast<intptr_t>(m_szLoginTime);
  // The next login rewrites m_szLoginTime, perhaps before a receiver runs:
  // each copy carries its own login's time.
  RspUserLoginField answer = *login;
  // Equal sizes let the copy below take the terminator along. It also puts the local time into the
  // answer when the server sent none.
  static_assert(sizeof answer.LoginTime == sizeof m_szLoginTime);
  std::memcpy(answer.LoginTime, m_szLoginTime, sizeof answer.LoginTime);
  // Makes a new record at each call, as each payload is owned by its own message.
  auto copy = [&answer] { return WndPayload(std::make_unique<RspUserLoginField>(answer)); };
  // The record is built only for a registered window. Should the window go before the post,
  // PostToSlot frees it.
  PostToSlot(SlotLoginDlg, UM_RspUserLoginSuccess, 0, loginTime, GetWnd(SlotLoginDlg) ? copy() : WndPayload());
  PostToSlot(SlotQryInfoDlg, UM_RspUserLoginSuccess, 0, 0);
  if (IsAllWindowsReady()) {
    PostToSlot(SlotMainFrame, UM_RspUserLoginSuccess, 0, loginTime, GetWnd(SlotMainFrame) ? copy() : WndPayload());
    PostToSlot(SlotMessageView, UM_RspUserLoginSuccess, 0, loginTime);
  }

  bool started = false;
  // Only the first accepted login changes the flag from false to true; logins after a reconnection
  // find it true and do not start a second dispatcher.
  if (m_bDispatcherStarted.compare_exchange_strong(started, true)) SetTimer(DispatchIntervalMs, DispatchTimer);
}

void MonitorApi::OnRspUserLogout(QryUserField* user, RspInfoField* info, int /*requestId*/) {
  // A refused logout, or one without a user record, leaves the logged-in state as it was.
  if (IsErrorRspInfo(info)) {
    m_pLog->Trace(1, "<Error> OnRspUserLogout, ErrorID=%d,ErrorMsg=%s", info->ErrorID,
                  RecordText(info->ErrorMsg).c_str());
    return;
  }
  if (user == nullptr) return;
  m_bLoggedIn = false;
  m_pLog->Trace(3, "<App> <Rsp> UserLogOut sucess[%s]", RecordText(user->UserID).c_str());
}

void MonitorApi::OnRspQryServerInfo(ServerInfoField* info, RspInfoField* /*error*/, int /*requestId*/,
                                    bool /*isLast*/) {
  // An answer without a record keeps the value held so far, which is -1 if none ever came.
  if (info == nullptr) {
    m_pLog->Trace(3, "qry server info fail");
    return;
  }
  m_pLog->Trace(3, "ServerInfo [%s][%d]", RecordText(info->Text).c_str(), info->Value);
  // Taken because GetServerInfo reads the value from other threads.
  Kelvo_AutoLock hold(&m_lock);
  m_nServerInfo = info->Value;
}

void MonitorApi::OnTimer(uint32_t /*id*/, uint32_t /*fireCount*/, uint32_t owner, uint32_t /*attr*/,
                         uint32_t /*seq*/, const char* /*data*/) {
  if (owner == DispatchTimer) {
    DispatchRequest();
  } else if (owner == PushTimer) {
    PushBatch();
    // Armed again only after the batch is done, so a slow batch delays the next one and does not
    // overlap it: a batch of 200 ms puts the starts about 700 ms apart.
    SetTimer(PushIntervalMs, PushTimer);
  }
}
