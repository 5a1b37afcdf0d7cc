// The main frame's messages from the session and its dialogs, the
// connection state, the re-login, the proxy-order dialog, the floating panes
// and the near-delivery prompt.
#include <cstring>

#include "CKelvoDockingPane.h"
#include "CMainFrame.h"
#include "CommonHelpers.h"
#include "DockedView.h"
#include "FrameDataManager.h"
#include "FramePaneHost.h"
#include "FrameSession.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorSessionRecords.h"
#include "KVMonitorTradingRecords.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LoginSharedFields.h"
#include "PlaceholderNearDeliveryDialog.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// The lowest byte is red and the highest blue, so 0xC80000 is blue 200 with no red or green.
constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kBlue = 0xC80000;
constexpr int32_t kGreen = 0x00FF00;
constexpr int32_t kLightYellow = 0xCCFEFE;  // (254, 254, 204)

// Copies at most size - 1 bytes and terminates (the record is zeroed first).
void CopyText(char* field, size_t size, const std::string& text) {
  // size must be at least 1, as size - 1 would wrap at 0. No terminator is written here: it is a
  // zero the caller's record already holds, so a record that was not zeroed would show old bytes
  // after the text. Longer text is cut without notice.
  std::memcpy(field, text.data(), std::min(size - 1, text.size()));
}

// strnlen stops at the end of the field, so one filled to its last byte without a terminator is
// still read within its bounds.
std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// Returns true for a message handled here, even when its record is missing, and false for one left
// to the caller. Take moves a record out of the message into a unique_ptr, which frees it on the
// way out. For session answers SetNeedSend is called before the record is used, either here or at
// the start of the handler.
bool CMainFrame::OnSessionMessage(WndMessage& message) {
  switch (message.message) {
    case UM_RspQryInvestor:
    case UM_RspQryInvestorFinish:
      if (m_ctx.session != nullptr) m_ctx.session->SetNeedSend(message.message);
      message.record.Reset();
      return true;
    case UM_RspUserLoginSuccess:
      OnReLogin(message);
      return true;
    case UM_FrontConnected:
      OnFrontConnected();
      return true;
    case UM_FrontDisconnected:
      OnFrontDisconnected();
      return true;
    case UM_RtnOrder: {
      if (m_ctx.session != nullptr) m_ctx.session->SetNeedSend(message.message);
      std::unique_ptr<OrderField> order = message.record.Take<OrderField>();
      if (!order) return true;
      // Pane 6 only gets a reference and must come first: the next line gives the order away,
      // after which the pointer is empty. Without a pane 5 the order is freed on return.
      if (DockedView* allOrders = GetView(6)) allOrders->OnRtnOrder(*order);
      if (DockedView* localOrders = GetView(5)) localOrders->AddOrUpdateOrder(std::move(order));
      return true;
    }
    case UM_MdFrontConnected:
      // Only lParam 0 touches the indicator. The back colour is read and handed in again, so just
      // the text and its colour change.
      if (message.lParam == 0) SetIndicator(7, "内盘行情已连接", kBlue, GetIndicator(7).backColor);
      return true;
    case UM_MdFrontDisconnected:
      if (message.lParam == 0) SetIndicator(7, "内盘行情连接断开", kRed, GetIndicator(7).backColor);
      return true;
    case UM_DialogClosed:
      // Frees the dialog. Until this message comes, OnProxyOrder and OpenProxyOrderFromMessage
      // refuse to open another one.
      m_pProxyOrderDlg.reset();
      return true;
    case UM_RspOptValuationModel: {
      if (m_ctx.session != nullptr) m_ctx.session->SetNeedSend(message.message);
      std::unique_ptr<OptValuationModel> model = message.record.Take<OptValuationModel>();
      if (model && m_ctx.publicData != nullptr) m_ctx.publicData->SetValuationModel(*model);
      return true;
    }
    case UM_RtnEvent: {
      // wParam 0 reloads pane 22 and 1 reloads pane 23. Any other value gives id 0, and nothing is
      // reloaded unless GetView has a view under it.
      const int view = message.wParam == 0 ? 22 : message.wParam == 1 ? 23 : 0;
      if (DockedView* monitor = GetView(view)) monitor->ReloadData();
      return true;
    }
    case UM_AllAccountSnapshot:
      OnAllAccountSnapshot(message);
      return true;
    case UM_RspDeliveryVolConfig:
      OnDeliveryVolConfig(message);
      return true;
    default:
      return false;
  }
}

// The indicator changes on every drop, the connection notice only on the first. shown stays set
// until OnReLogin puts the state back to its defaults, so further drops before a login do not
// bring back a notice that OnConnectStateOk has hidden.
void CMainFrame::OnFrontDisconnected() {
  if (m_ctx.log != nullptr) m_ctx.log->Trace(2, "<Warn> MainFrame Recive Front Disconnect");
  if (m_ctx.session != nullptr) m_ctx.session->SetNeedSend(UM_FrontDisconnected);
  SetIndicator(1, "连接断开，正在连接...", kRed, GetIndicator(1).backColor);
  if (!m_connectState.shown) {
    m_connectState.shown = true;
    m_connectState.visible = true;
    m_connectState.text = "连接断开，正在连接...";
    if (m_pWindow != nullptr) m_pWindow->OnConnectStateChanged();
  }
  if (DockedView* trial = GetView(19)) trial->OnFrontDisconnected();
}

// A new connection carries no login yet, so the stored user is logged in again at once. The rest
// of the recovery waits for UM_RspUserLoginSuccess and OnReLogin.
void CMainFrame::OnFrontConnected() {
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "<App> MainFrame Recive Front Connect");
  if (m_ctx.session != nullptr) m_ctx.session->SetNeedSend(UM_FrontConnected);
  LogInAgain();
}

// Sends the user and password kept from the first login. The texts change before the null check,
// so they appear even when there is no session to send through.
void CMainFrame::LogInAgain() {
  SetIndicator(1, "已连接，正在重新登陆...", kLightYellow, GetIndicator(1).backColor);
  m_connectState.text = "已连接，正在重新登陆...";
  if (m_pWindow != nullptr) m_pWindow->OnConnectStateChanged();
  if (m_ctx.session == nullptr || m_ctx.login == nullptr) return;
  // The braces zero the record, which CopyText needs for its terminators.
  ReqUserLoginField login{};
  CopyText(login.UserID, sizeof login.UserID, m_ctx.login->m_strUserID);
  CopyText(login.Password, sizeof login.Password, m_ctx.login->m_strPassword);
  m_ctx.session->ReqUserLogin(login, m_ctx.session->GetRequestID());
  // The password's copy goes with the request.
  std::memset(login.Password, 0, sizeof login.Password);
}

// Hides the notice but leaves shown set, so it stays hidden until a login has succeeded and the
// connection drops again.
void CMainFrame::OnConnectStateOk() {
  m_connectState.visible = false;
  if (m_pWindow != nullptr) m_pWindow->OnConnectStateChanged();
}

// Brings the frame back to a fresh state after a login. The order matters: time, trading day and
// role names first, then the old positions and view data are cleared, then the queries go out, and
// last the views reload.
void CMainFrame::OnReLogin(WndMessage& message) {
  FrameSession* session = m_ctx.session;
  if (session != nullptr) session->SetNeedSend(UM_RspUserLoginSuccess);
  std::unique_ptr<RspUserLoginField> answer = message.record.Take<RspUserLoginField>();
  // The answer's own time: the text behind lParam is rewritten by the next login.
  const std::string ownTime = answer ? TextOf(answer->LoginTime, sizeof answer->LoginTime) : std::string();
  // loginTime may point into ownTime, which therefore has to stay alive while it is used. Without
  // a time in the answer lParam is taken as a pointer to terminated text, and 0 means there is
  // none.
  const char* loginTime = !ownTime.empty() ? ownTime.c_str() : reinterpret_cast<const char*>(message.lParam);
  PublicData* data = m_ctx.publicData;
  if (data != nullptr && loginTime != nullptr) data->StoreServerTime(PublicData::ParseTimeOfDay(loginTime));
  // Reads back the time stored just above. If no login time came, the data manager gets the one
  // stored before.
  if (m_ctx.dataManager != nullptr && data != nullptr) m_ctx.dataManager->ReqCuurrTm(data->LoadServerTime());
  m_nTick100 = 0;
  if (answer && data != nullptr) {
    // The day becomes a plain number: "20240131" gives 20240131, and an empty field gives 0.
    data->TradingDay = std::atoi(TextOf(answer->TradingDay, sizeof answer->TradingDay).c_str());
    if (m_ctx.dataManager != nullptr) m_ctx.dataManager->ReqSetTradingDay(data->TradingDay);
  }
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "<App> MainFrame ReciveLogin Success");
  if (answer && data != nullptr) {
    data->ManagerRoleName = TextOf(answer->FundManagerName, sizeof answer->FundManagerName).c_str();
    data->RiskRoleName = TextOf(answer->RiskManagerName, sizeof answer->RiskManagerName).c_str();
    data->InvestRoleName = TextOf(answer->InvestManagerName, sizeof answer->InvestManagerName).c_str();
  }
  if (m_ctx.dataManager != nullptr) m_ctx.dataManager->RspLoginToQueu();
  // The record is not needed below; loginTime does not point into it.
  answer.reset();

  SetIndicator(1, "与服务器连接正常", kGreen, GetIndicator(1).backColor);
  // Also clears shown, so that the next drop raises the notice again.
  m_connectState = ConnectState();
  if (m_pWindow != nullptr) m_pWindow->OnConnectStateChanged();

  if (session != nullptr) {
    QryInvestorField all{};
    session->ReqQryInvestor(all, session->GetRequestID());
  }
  if (DockedView* checks = GetView(14)) checks->ReloadData();
  if (DockedView* funds = GetView(2)) funds->ClearPositionForwarding();
  // Old positions are dropped before StartAccountQueries asks for new ones. Clearing them after
  // the answers had come would lose the new positions.
  if (m_ctx.virtualAccounts != nullptr) m_ctx.virtualAccounts->ClearAllPositions();
  if (m_ctx.realAccounts != nullptr) {
    m_ctx.realAccounts->ClearAllPositions();
    m_ctx.realAccounts->ResetPositionFlags();
  }
  if (DockedView* holdings = GetView(4)) holdings->ResetData();
  if (DockedView* products = GetView(13)) products->ResetGroupApplyInfo();
  if (session != nullptr) session->NewDayToQueue();
  for (int id : {11, 12})
    if (DockedView* totals = GetView(id)) totals->ClearData();
  if (DockedView* filter = GetView(16)) filter->ResetData();

  if (session != nullptr) {
    StartAccountQueries();
    QryInvestorField user{};
    // These two checks are asked for the logged-in user only, unlike the investor query above,
    // whose record stays blank.
    if (m_ctx.login != nullptr) CopyText(user.InvestorID, sizeof user.InvestorID, m_ctx.login->m_strUserID);
    session->ReqQryCheckOrder(user, session->GetRequestID());
    session->ReqQryCheckConditionOrder(user, session->GetRequestID());
  }

  for (int id : {22, 25, 23})
    if (DockedView* view = GetView(id)) view->ReloadData();
  if (DockedView* trial = GetView(19)) trial->OnReLogin();
  for (int id : {8, 10, 6})
    if (DockedView* view = GetView(id)) view->ClearQuerying();
  if (DockedView* limits = GetView(18)) limits->ReInitialData();
}

// Asks anew for money, cancel counts, positions and the broker data of the real accounts. Each
// request takes its own id from the session. Answers do not come back through this call.
void CMainFrame::StartAccountQueries() {
  FrameSession* session = m_ctx.session;
  if (session == nullptr) return;
  QryInvestorField money{};
  session->ReqQryInvestorMoney(money, session->GetRequestID());
  QryInvestorInstrumentField cancels{};
  session->ReqQryCancelTimes(cancels, session->GetRequestID());
  // "1111" in the broker id asks for every fund account, an empty one for every operation account.
  QryInvestorInstrumentField fundPositions{};
  CopyText(fundPositions.BrokerID, sizeof fundPositions.BrokerID, "1111");
  session->ReqQryInvestorPosition(fundPositions, session->GetRequestID());
  QryInvestorInstrumentField operationPositions{};
  session->ReqQryInvestorPosition(operationPositions, session->GetRequestID());
  // Tested only here because the requests above do not need the account list and should go out
  // without it.
  if (m_ctx.realAccounts == nullptr) return;
  for (const auto& entry : m_ctx.realAccounts->GetAccounts()) {
    QryInvestorField broker{};
    CopyText(broker.InvestorID, sizeof broker.InvestorID, entry.second->accountId.c_str());
    CopyText(broker.BrokerID, sizeof broker.BrokerID, entry.second->brokerId.c_str());
    session->ReqQryRealBrokerInfo(broker, session->GetRequestID());
  }
}

// Replaces any dialog already held, so callers test m_pProxyOrderDlg first. A missing factory, or
// one that returns null, falls back to a plain ProxyOrderDialog, so the result is never null. The
// frame keeps ownership, and the pointer dies with UM_DialogClosed.
ProxyOrderDialog* CMainFrame::MakeProxyOrderDlg() {
  if (m_neighbours.makeProxyOrderDialog) m_pProxyOrderDlg = m_neighbours.makeProxyOrderDialog();
  if (!m_pProxyOrderDlg) m_pProxyOrderDlg = std::make_unique<ProxyOrderDialog>();
  return m_pProxyOrderDlg.get();
}

void CMainFrame::OnProxyOrder() {
  if (m_pProxyOrderDlg) {
    if (m_ctx.prompt != nullptr) m_ctx.prompt->Information("第三方报单窗口已开启！", "提示");
    return;
  }
  MakeProxyOrderDlg();
}

void CMainFrame::OpenProxyOrderFromMessage(ExternalOrderRecord& record) {
  // An open dialog keeps what the user has entered: the new record is not filled in, and the user
  // is only told that the window is open.
  if (m_pProxyOrderDlg) {
    if (m_ctx.prompt != nullptr) m_ctx.prompt->Information("第三方报单窗口已开启！", "提示");
    return;
  }
  MakeProxyOrderDlg()->FillFromExternalOrder(record);
}

// Hands back the open dialog without a prompt, or makes one.
ProxyOrderDialog* CMainFrame::ShowProxyOrderDlg() {
  return m_pProxyOrderDlg ? m_pProxyOrderDlg.get() : MakeProxyOrderDlg();
}

void CMainFrame::SetLastProxyOrderTexts(const std::string& account, const std::string& instrument) {
  m_strProxyAccount = account;
  m_strProxyInstrument = instrument;
}

// The rectangle is 400 high around the screen's centre. On 1920 x 1080 a half width of 400 gives
// left 560, right 1360, top 340 and bottom 740. A side that would leave the screen is set 10
// inside it: at width 1366 a half width of 700 gives -17 and 1383, which become 10 and 1356.
FrameRect CMainFrame::CentredRect(int halfWidth) const {
  const ScreenMetrics screen = m_pWindow != nullptr ? m_pWindow->GetScreenMetrics() : ScreenMetrics();
  const int w = screen.fullWidth;
  const int h = screen.fullHeight;
  FrameRect rect;
  rect.left = w / 2 - halfWidth;
  if (rect.left < 0) rect.left = 10;
  rect.top = h / 2 - 200;
  rect.right = w / 2 + halfWidth;
  if (rect.right > w) rect.right = w - 10;
  rect.bottom = h / 2 + 200;
  return rect;
}

// Returns true only if the pane was closed or hidden and has now been shown. False means there is
// no host or the pane is already open, and the callers then skip their refresh.
bool CMainFrame::ShowFloatingPane(int id, int halfWidth) {
  if (m_pPaneHost == nullptr || (!m_pPaneHost->IsPaneClosed(id) && !m_pPaneHost->IsPaneHidden(id))) return false;
  m_pPaneHost->ShowPane(id, true);
  CKelvoDockingPane* pane = m_pPaneHost->FindPane(id);
  // Only a docked pane is floated and centred; one that already floats keeps the place the user
  // gave it.
  if (pane != nullptr && !pane->IsFloating()) m_pPaneHost->FloatPane(id, CentredRect(halfWidth));
  return true;
}

// As with the other two panes below, an open pane is left as it is and its contents are not
// renewed.
void CMainFrame::OnTryRisk() {
  if (!ShowFloatingPane(19, 400)) return;
  if (DockedView* trial = GetView(19)) trial->OnShowPane();
}

void CMainFrame::ShowNearDeliveryPane() {
  if (!ShowFloatingPane(24, 400)) return;
  if (DockedView* nearDelivery = GetView(24)) nearDelivery->Refresh();
}

void CMainFrame::ShowSelfTradePane() {
  if (!ShowFloatingPane(26, 700)) return;
  if (DockedView* selfTrades = GetView(26)) selfTrades->RefreshOnShow();
}

// The delivery units and the end of the position query can come in either order. Whichever comes
// second opens the dialog: here if the query has ended, otherwise StartNearDeliveryCheck does it.
void CMainFrame::OnDeliveryVolConfig(WndMessage& message) {
  std::unique_ptr<std::map<std::string, int32_t>> units = message.record.Take<std::map<std::string, int32_t>>();
  if (!units) return;
  m_mapDeliveryUnit = std::move(*units);
  int prompt = 1;
  // prompt starts at 1, so a missing setting counts as yes; only a stored value other than 1
  // suppresses the dialog.
  if (m_bPositionQueryFinished && (!HasSetting(24, prompt) || prompt == 1)) OpenNearDeliveryDialog(false);
}

void CMainFrame::StartNearDeliveryCheck() {
  m_bPositionQueryFinished = true;
  if (DockedView* nearDelivery = GetView(24)) nearDelivery->SendQuery();
  // The pane's query is sent on every call, the prompt is tried once. The flag is set before the
  // units are tested, so if they are still missing the prompt is left to OnDeliveryVolConfig.
  if (m_bNearDeliveryPrompted) return;
  m_bNearDeliveryPrompted = true;
  int prompt = 1;
  if (m_mapDeliveryUnit.empty() || (HasSetting(24, prompt) && prompt != 1)) return;
  OpenNearDeliveryDialog(false);
}

// The dialog is made once and reused. Opened on request it is shown even with no positions; opened
// by the program it appears only if FillPositions finds some. A visible dialog is left untouched,
// its request flag included.
void CMainFrame::OpenNearDeliveryDialog(bool onRequest) {
  if (!m_pNearDeliveryDlg) {
    if (m_neighbours.makeNearDeliveryDialog) m_pNearDeliveryDlg = m_neighbours.makeNearDeliveryDialog();
    if (!m_pNearDeliveryDlg) m_pNearDeliveryDlg = std::make_unique<PlaceholderNearDeliveryDialog>();
  }
  if (m_pNearDeliveryDlg->IsVisible()) return;
  m_pNearDeliveryDlg->SetOpenedOnRequest(onRequest);
  if (onRequest) {
    m_pNearDeliveryDlg->FillPositions();
    m_pNearDeliveryDlg->CentreAndShow();
    m_pNearDeliveryDlg->LayoutButtons();
  } else if (m_pNearDeliveryDlg->FillPositions() > 0) {
    m_pNearDeliveryDlg->CentreAndShow();
  }
}
