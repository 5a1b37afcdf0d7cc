/*
 * Runs the main frame from window placement through creation to the saving close. Creation
 * attaches a view to each pane, and the session is told that the windows are ready once enough
 * views have reported. The period timer callback just counts and posts; the clock, taskbar and
 * lock work happens in OnWndMessage. m_views finds views by pane id, m_ownedViews keeps them
 * alive, and the typed getters cast what the lookup returns. Window, database, session and most
 * other collaborators may be absent, so they are tested before use.
 */
#include "CMainFrame.h"

#include <cstdio>
#include <ctime>

#include "AccountOrderQueries.h"
#include "AveragePriceView.h"
#include "CKelvoDockingPane.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "FrameDataManager.h"
#include "FramePaneHost.h"
#include "FrameSession.h"
#include "FundPositionInstruments.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "LayoutWriter.h"
#include "LoginSharedFields.h"
#include "MonitorWndSlot.h"
#include "PaneIds.h"
#include "PaneViewRegistry.h"
#include "MarketQuoteReceiver.h"
#include "PositionQueryView.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealGroupPositionRules.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "TradeDetailSource.h"
#include "VirtualAccountClearing.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

namespace {

// Red sits in the low byte and blue in the high one, so 0xC80000 is blue 200. A value written in
// web order would swap the two.
constexpr int32_t kRed = 0x0000FF;           // (255, 0, 0)
constexpr int32_t kBlue = 0xC80000;          // (0, 0, 200)
constexpr int32_t kGreen = 0x00FF00;         // (0, 255, 0)
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;

}  // namespace

CMainFrame::CMainFrame(const MainFrameContext& context, const MainFrameNeighbours& neighbours)
    : m_ctx(context), m_neighbours(neighbours), m_export(context.prompt) {
  // The window is looked up at each call, so one attached after construction still gets the lines;
  // without a window the text is dropped.
  m_export.SetProgressSink([this](const std::string& text) {
    if (m_pWindow != nullptr) m_pWindow->AppendExportLine(text.c_str());
  });
  m_export.SetEndHandler([this] { EndExportAll(); });
  m_ctrlFont.weight = 600;
  m_ctrlFont.SetFaceName("宋体");
}

CMainFrame::~CMainFrame() {
  m_pNearDeliveryDlg.reset();
  // The proxy-order dialog borrows an external order of the message view.
  m_pProxyOrderDlg.reset();
  // The timer callback uses this frame's counters and main window, so the timers stop before
  // anything it relies on goes.
  StopAllPeriodTimers();
  // The views go before the sound notices, and none can be posted to after
  // this (their registrations go with them).
  m_views.clear();
  // m_views is already empty here, so a view that looks up another one while being destroyed gets
  // null instead of a dangling pointer.
  m_ownedViews.clear();
  if (m_neighbours.stopSounds) m_neighbours.stopSounds();
}

uint32_t CMainFrame::Tick() const { return m_ctx.tick ? m_ctx.tick() : Kelvo_THREAD_GetTickCount(); }

// On false, value keeps what the caller put there, so a default can be set beforehand.
bool CMainFrame::HasSetting(int id, int& value) const {
  if (m_ctx.systemConfig == nullptr) return false;
  const SystemConfigItem* item = m_ctx.systemConfig->GetConfig(id);
  if (item == nullptr) return false;
  value = item->value;
  return true;
}

CMainFrame::Placement CMainFrame::PlacementFromFractions(double left, double top, double right, double bottom,
                                                         int width, int height) {
  Placement placement;
  // SaveWindowPosition writes -1 four times for a minimised or maximised frame. All four must be
  // negative, because a window partly beyond the left or top edge has a negative fraction of its
  // own.
  if (left < 0.0 && top < 0.0 && right < 0.0 && bottom < 0.0) return placement;
  placement.stored = true;
  placement.x = static_cast<int>(width * left);
  placement.y = static_cast<int>(height * top);
  // The size is the scaled far edge minus the already truncated origin. With width 1920, left 0.25
  // and right 0.75, x is 480 and cx is 1440 - 480 = 960.
  placement.cx = static_cast<int>(width * right - placement.x);
  placement.cy = static_cast<int>(height * bottom - placement.y);
  return placement;
}

// A failed query or an empty table gives a placement that is not stored but leaves
// m_bNoStoredPosition alone; the flag is set just for a row that holds four negative values.
CMainFrame::Placement CMainFrame::PreCreateWindow() {
  Placement placement;
  if (m_ctx.db == nullptr || m_pWindow == nullptr) return placement;
  KelvoRecordSet* rows = nullptr;
  if (m_ctx.db->Query("select left,top,right,bottom from windowposition", &rows) != 0 || rows == nullptr) {
    if (rows != nullptr) rows->Release();
    return placement;
  }
  if (!rows->IsEOF()) {
    const ScreenMetrics screen = m_pWindow->GetScreenMetrics();
    placement = PlacementFromFractions(rows->GetDouble(0), rows->GetDouble(1), rows->GetDouble(2),
                                       rows->GetDouble(3), screen.fullWidth, screen.fullHeight);
    if (!placement.stored) m_bNoStoredPosition = 1;
  }
  rows->Release();
  return placement;
}

int CMainFrame::OnCreate(int pixelsPerInch) {
  // Converts 11.3 points to pixels, less 3, and truncates: at 96 pixels per inch 15.07 - 3 gives
  // 12.
  m_ctrlFont.height = static_cast<int>(pixelsPerInch * 11.3 / 72.0 - 3.0);
  if (m_ctx.publicData != nullptr) {
    // Moves the server time on by the whole seconds since LoginTick plus one: 3500 ms counts as 3,
    // so the clock advances by 4.
    const long seconds = static_cast<long>((Tick() - m_ctx.publicData->LoginTick) / 1000);
    if (m_ctx.log != nullptr) m_ctx.log->Trace(4, "[MainFrm] time dif.[%ld]", seconds);
    // The data manager's thread reads it: every write is an atomic store.
    m_ctx.publicData->StoreServerTime(m_ctx.publicData->LoadServerTime() + seconds + 1);
  }
  if (m_ctx.publicData != nullptr) {
    // A negative answer from the session falls back to the configured platform, and to 0 without a
    // configuration. This comes before CreatePanes, which asks publicData whether the platform is
    // a group one.
    int platform = m_ctx.session != nullptr ? m_ctx.session->GetServerInfo() : -1;
    if (platform < 0) platform = m_ctx.config != nullptr ? m_ctx.config->m_nDefaultPlatType : 0;
    m_ctx.publicData->SetPlatformType(platform);
  }
  LogUi("Start Adm");
  if (m_ctx.dataManager != nullptr) {
    if (m_ctx.config != nullptr)
      m_ctx.dataManager->SetNames(m_ctx.config->m_strShfxTime.c_str(), m_ctx.config->m_strCffeTime.c_str(),
                                  m_ctx.config->m_strNightTime.c_str());
    m_ctx.dataManager->Start();
  }
  CreatePanes();
  InitIndicators();
  if (m_ctx.session != nullptr) m_ctx.session->RegisterWnd(GetMainWnd(), SlotMainFrame);
  int topmost = 0;
  if (HasSetting(0, topmost) && topmost == 1 && m_pWindow != nullptr) m_pWindow->SetTopmost();
  m_connectState = ConnectState();
  if (m_neighbours.startSounds) m_neighbours.startSounds();
  if (m_ctx.usePeriodTimer) m_bPeriodTimerStarted = StartPeriodTimer(1);
  LogUi("MainFrm create over");
  LoadFlashOption();
  if (m_neighbours.createFindPopup) m_neighbours.createFindPopup();
  LoadAutoLockMinutes();
  if (m_neighbours.addMarketValueTask) {
    const int accounts = m_ctx.virtualAccounts != nullptr ? m_ctx.virtualAccounts->GetAccountCount() : 0;
    // 20 accounts give 5 and 21 give 8; without an account manager the count is 0, which gives 5.
    m_neighbours.addMarketValueTask(accounts > 20 ? 8 : 5);
  }
  if (m_ctx.session != nullptr) m_ctx.session->ReqQryDeliveryVolConfig();
  return 0;
}

void CMainFrame::CreatePanes() {
  if (m_pPaneHost == nullptr) return;
  m_pPaneHost->Build();
  const bool group = m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform();
  // Ids the pane host does not know are skipped, so they get neither a view nor an entry in
  // m_views.
  for (int id : PaneIds::kCreationOrder) {
    if (m_pPaneHost->FindPane(id) == nullptr) continue;
    PaneViewParts parts = m_ctx.views != nullptr ? m_ctx.views->Make(id, *this) : PaneViewRegistry().Make(id, *this);
    m_pPaneHost->AttachView(id, parts);
    // The plain pointer is registered before the move below empties parts.view; ownership then
    // rests with m_ownedViews.
    RegisterView(id, parts.view.get());
    m_ownedViews.push_back(std::move(parts.view));
  }
  for (int id : {9, 13, 14, 15, 18, 19, 20, 21}) {
    DockedView* view = GetView(id);
    if (view != nullptr) view->SetDockingPane(m_pPaneHost->FindPane(id));
  }
  if (CKelvoDockingPane* pane = m_pPaneHost->FindPane(13)) pane->SetTitle(group ? "资金账户分组" : "产品");
  m_pPaneHost->ClosePane(19);
  m_pPaneHost->FinishBuild();
  // Runs after the creation loop, when the views are registered and the host has finished
  // building, so an initial update can find other panes' views through GetView.
  for (const auto& view : m_ownedViews) view->OnInitialUpdate();

  if (m_ctx.db == nullptr) return;
  KelvoRecordSet* rows = nullptr;
  if (m_ctx.db->Query("select paneid,name,isvisible from panes;", &rows) != 0 || rows == nullptr) {
    if (rows != nullptr) rows->Release();
    if (m_ctx.log != nullptr) m_ctx.log->Trace(1, "<Error> Read All lists Fail");
    return;
  }
  // Applied last and just to hide: a pane whose flag is 0 is closed, other rows change nothing.
  // Pane 19 was closed above whatever its row says.
  for (; !rows->IsEOF(); rows->Next())
    if (rows->GetInt(2) == 0) m_pPaneHost->ClosePane(rows->GetInt(0));
  rows->Release();
}

// Stores the flag that CreatePanes reads at the next start; a failed update is logged and the pane
// itself is not touched.
void CMainFrame::SetPaneVisible(int paneId, bool visible) {
  if (m_ctx.db == nullptr) return;
  const int flag = visible ? 1 : 0;
  if (m_ctx.db->ExecuteBound("update panes set isvisible=? where paneid=?",
                             {KelvoDBParam::MakeInt(flag), KelvoDBParam::MakeInt(paneId)}) != 0 &&
      m_ctx.log != nullptr)
    m_ctx.log->Trace(1, "<Error> update panes table fail [isvisible:%d]", flag);
}

int CMainFrame::OnDockingPaneNotify(int code, CKelvoDockingPane* pane) {
  if (pane == nullptr) return 0;
  if (code == 1 && pane->GetID() == 9) pane->SetTitle("异常提示");
  if (code == 3) SetPaneVisible(pane->GetID(), false);
  return 0;
}

void CMainFrame::SetIndicator(int id, const char* text, int32_t foreColor, int32_t backColor) {
  Indicator& indicator = m_indicators[id];
  indicator.text = text;
  indicator.foreColor = foreColor;
  indicator.backColor = backColor;
  if (m_pWindow != nullptr) m_pWindow->OnIndicatorChanged(id);
}

// An unknown id yields a shared empty entry, so the reference stays valid and the lookup adds
// nothing to the map.
const CMainFrame::Indicator& CMainFrame::GetIndicator(int id) const {
  static const Indicator none;
  const auto found = m_indicators.find(id);
  return found != m_indicators.end() ? found->second : none;
}

void CMainFrame::InitIndicators() {
  const LoginSharedFields* login = m_ctx.login;
  SetIndicator(7, "内盘行情未连接", kRed, -1);
  // Without login data the texts below fall back to the open/close mode and to manual closing.
  SetIndicator(4,
               login != nullptr && login->m_chPositionSyncMode == 2 ? "操作账户与资金账户同买卖"
                                                                     : "操作账户与资金账户同开平",
               kBlue, -1);
  SetIndicator(3, login != nullptr && login->m_chAutoForceClose != 0 ? "自动强平" : "人工强平", kBlue, -1);
  SetIndicator(2, (std::string("风险度: ") + GetVirtualRiskKindCaption(m_ctx.riskKind)).c_str(), kBlue, kWhite);
  SetIndicator(1, "服务器连接正常", kGreen, kBlack);
  SetIndicator(5, "当前时间:", -1, kWhite);
}

// Timer messages with another id than the idle lock's end here; message kinds not listed go on to
// the session handler.
void CMainFrame::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_ViewReady:
      OnViewReady();
      break;
    case UM_ClockTick:
      OnClockTick();
      break;
    case UM_FlashTaskbar:
      if (m_pWindow != nullptr) m_pWindow->Alert();
      break;
    case WM_TIMER:
      if (message.wParam == kIdleLockTimer) OnLock();
      break;
    default:
      OnSessionMessage(message);
      break;
  }
}

void CMainFrame::OnViewReady() {
  // The count keeps rising, so the block below runs once, on the report that reaches
  // kViewsForReady; earlier and later reports return here.
  if (++m_nViewsReady != kViewsForReady) return;
  LogUi("MainFrm all wnd ready");
  if (m_ctx.session != nullptr) {
    m_ctx.session->SetAllWindowsReady();
    m_ctx.session->PostRealRiskNotice();
  }
  if (DockedView* accounts = GetView(1)) PostWndMessage(accounts->GetViewWnd(), UM_AllViewsReady, 0, 0);
  if (m_ctx.session != nullptr) m_ctx.session->StartPushTimer();
  // A connection that came back while no window listened has had no login yet.
  if (m_ctx.session != nullptr && m_ctx.session->TakeUnansweredConnection() && !m_ctx.session->IsLoggedIn()) {
    LogUi("MainFrm connection regained before all wnd ready, login again");
    LogInAgain();
  }
  for (int id : {22, 25, 23})
    if (DockedView* view = GetView(id)) view->ReloadData();
  // The idle countdown begins here rather than in OnCreate, so the lock cannot come up before the
  // views are ready.
  if (m_nAutoLockMinutes > 0) ArmIdleLock();
}

void CMainFrame::OnPeriodTimer(int32_t) {
  // Every hundredth call posts one clock message. The work itself is left to the handler of the
  // main window, which keeps this callback short.
  if (++m_nTick100 >= 100) {
    PostWndMessage(GetMainWnd(), UM_ClockTick, 0, 0);
    m_nTick100 = 0;
  }
  // The flash counter moves just while flashing is on, because the test of the flag comes first.
  // It then posts once per 70 calls.
  if (m_bFlashing.load() && ++m_nFlashTicks >= 70) {
    m_nFlashTicks = 0;
    PostWndMessage(GetMainWnd(), UM_FlashTaskbar, 0, 0);
  }
}

void CMainFrame::OnClockTick() {
  DockedView* messages = GetView(9);
  // Without the view of pane 9 the whole tick is skipped, including the server time's step and the
  // market value check.
  if (messages == nullptr) return;
  time_t serverTime = 0;
  if (m_ctx.publicData != nullptr) {
    // Each clock message counts as one second, so the server time advances with the messages and
    // not by reading a clock.
    serverTime = m_ctx.publicData->LoadServerTime() + 1;
    m_ctx.publicData->StoreServerTime(serverTime);
  }
  messages->AgeNewRows();
  struct tm local {};
  localtime_r(&serverTime, &local);
  char text[64];
  std::snprintf(text, sizeof text, "服务器时间:%d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  // The colours go by value into the call that rewrites this same entry, so just the text changes
  // and a colour set elsewhere survives.
  const Indicator& clock = GetIndicator(5);
  SetIndicator(5, text, clock.foreColor, clock.backColor);
  if (m_neighbours.runMarketValueChecker) m_neighbours.runMarketValueChecker();
  if (m_ctx.dataManager != nullptr) m_ctx.dataManager->SetServerTimeToQueue(serverTime);
}

void CMainFrame::LoadFlashOption() {
  int value = 1;
  // A missing setting counts as on. A value other than 1 turns flashing off and also ends a flash
  // in progress.
  if (!HasSetting(2, value) || value == 1) {
    m_bFlashEnabled = true;
  } else {
    m_bFlashEnabled = false;
    m_bFlashing = false;
  }
}

void CMainFrame::LoadAutoLockMinutes() {
  int minutes = 0;
  // A missing setting leaves the minutes unchanged; zero or less means no automatic lock.
  if (HasSetting(19, minutes)) m_nAutoLockMinutes = minutes;
}

void CMainFrame::RequestFlash() {
  if (m_bFlashing.load() || (m_pWindow != nullptr && m_pWindow->IsForeground())) return;
  // Preloaded before the flag is raised, so the next timer call counts to 71, passes the limit of
  // 70 and alerts at once instead of 70 calls later.
  m_nFlashTicks = 70;
  m_bFlashing = true;
}

void CMainFrame::OnActivate() { m_bFlashing = false; }

// Measured from the frame's right and bottom edges, so the popup keeps its size and stays in that
// corner when OnSize moves it.
FrameRect CMainFrame::FindPopupRect(const FrameRect& frame) {
  FrameRect popup;
  popup.left = frame.right - kFindPopupWidth;
  popup.top = frame.bottom - kFindPopupHeight;
  popup.right = frame.right;
  popup.bottom = frame.bottom;
  return popup;
}

void CMainFrame::OnSize() {
  if (m_neighbours.moveFindPopup && m_pWindow != nullptr)
    m_neighbours.moveFindPopup(FindPopupRect(m_pWindow->GetWindowRect()));
}

CTipSoundManager* CMainFrame::GetSoundManager() const {
  return m_neighbours.soundManager ? m_neighbours.soundManager() : nullptr;
}

// Callers check that the minutes are positive. The timer id is the same each time, and 5 minutes
// give 300000 ms.
void CMainFrame::ArmIdleLock() {
  if (m_ctx.timers != nullptr) m_ctx.timers->SetTimer(GetMainWnd(), kIdleLockTimer, m_nAutoLockMinutes * 60 * 1000);
  m_bAutoLockArmed = true;
}

void CMainFrame::DisarmIdleLock() {
  if (m_ctx.timers != nullptr) m_ctx.timers->KillTimer(GetMainWnd(), kIdleLockTimer);
  m_bAutoLockArmed = false;
}

void CMainFrame::OnMouseMove() {
  // While the lock is up its own mouse moves do not re-arm the timer.
  if (m_bLocking) return;
  // Each move sets the timer anew for the full time. If the minutes have dropped to zero since it
  // was armed, the next move removes it.
  if (m_nAutoLockMinutes > 0)
    ArmIdleLock();
  else if (m_bAutoLockArmed)
    DisarmIdleLock();
}

void CMainFrame::OnKeyDown(int key, bool shift, bool ctrl) {
  if (m_ctx.config == nullptr || !m_ctx.config->MatchesCheckHotkey(key, shift, ctrl)) return;
  if (DockedView* checks = GetView(14)) checks->SubmitChecks();
}

void CMainFrame::OnLock() {
  // The lock dialog still handles messages while it runs, so a second lock request can arrive here
  // and must not open another dialog.
  if (m_bLocking) return;
  LogUi("MainFrm Lock");
  // The idle timer rests while the lock is up, so it never locks twice.
  const bool wasArmed = m_bAutoLockArmed;
  if (wasArmed) DisarmIdleLock();
  m_bLocking = true;
  if (m_pWindow != nullptr) m_pWindow->Minimize();
  // With no lock dialog supplied the lock counts as passed, and the frame is minimised and brought
  // back at once.
  const bool ok = m_neighbours.runLockDlg ? m_neighbours.runLockDlg() : true;
  m_bLocking = false;
  // An unsuccessful end leaves the frame minimised and the idle timer off.
  if (!ok) return;
  if (m_pWindow != nullptr) m_pWindow->Maximize();
  // Goes by the minutes and not by wasArmed, so the countdown also starts when no timer ran before
  // the lock.
  if (m_nAutoLockMinutes > 0) ArmIdleLock();
}

void CMainFrame::SaveWindowPosition(LayoutWriter& writer) {
  double left = -1.0, top = -1.0, right = -1.0, bottom = -1.0;
  if (m_pWindow != nullptr && !m_pWindow->IsMinimizedOrMaximized()) {
    const ScreenMetrics screen = m_pWindow->GetScreenMetrics();
    const FrameRect rect = m_pWindow->GetWindowRect();
    // A screen size of zero is replaced by 1 to avoid dividing by zero. A left edge of 480 on a
    // width of 1920 is stored as 0.25, the inverse of PlacementFromFractions.
    const double width = screen.fullWidth > 0 ? screen.fullWidth : 1;
    const double height = screen.fullHeight > 0 ? screen.fullHeight : 1;
    left = rect.left / width;
    right = rect.right / width;
    top = rect.top / height;
    bottom = rect.bottom / height;
  }
  writer.Execute("update windowposition set left=?,top=?,right=?,bottom=?",
                 {KelvoDBParam::MakeDouble(left), KelvoDBParam::MakeDouble(top), KelvoDBParam::MakeDouble(right),
                  KelvoDBParam::MakeDouble(bottom)});
}

bool CMainFrame::OnClose() {
  // Refusing leaves everything as it was, since nothing has been closed or saved yet. Without a
  // prompt the close goes ahead unasked.
  if (m_ctx.prompt != nullptr && m_ctx.prompt->Question("是否确定要退出程序?", "") != KelvoPrompt::kYes) return false;
  if (m_pPaneHost != nullptr) m_pPaneHost->ClosePane(19);
  if (m_ctx.session != nullptr) m_ctx.session->SetClosing();
  if (m_pPaneHost != nullptr) m_pPaneHost->SaveLayout();
  LogUi("Begin Close");
  if (m_ctx.db != nullptr) {
    LayoutWriter writer(m_ctx.db, m_ctx.log);
    // Written before Begin, so the window position is not part of the batch of view layouts.
    SaveWindowPosition(writer);
    if (m_pWindow != nullptr) m_pWindow->ShowSavingNotice("正在保存数据，请稍等一会儿......");
    writer.Begin();
    for (int id : kSaveOrder)
      if (DockedView* view = GetView(id)) view->SaveLayout(writer);
    // A failed commit is just logged; the frame still closes and the method returns true.
    if (!writer.Commit() && m_ctx.log != nullptr) m_ctx.log->Trace(1, "<Error> MainFrm save layouts fail");
  } else if (m_pWindow != nullptr) {
    m_pWindow->ShowSavingNotice("正在保存数据，请稍等一会儿......");
  }
  if (m_pWindow != nullptr) {
    m_pWindow->HideSavingNotice();
    m_pWindow->CloseFrame();
  }
  return true;
}

void CMainFrame::OpenSettings(int startItem) {
  if (m_neighbours.runConfigDlg) m_neighbours.runConfigDlg(startItem);
}

void CMainFrame::ShowPane(int id, bool activate) {
  if (m_pPaneHost != nullptr) m_pPaneHost->ShowPane(id, activate);
}

void CMainFrame::ClosePane(int id) {
  if (m_pPaneHost != nullptr) m_pPaneHost->ClosePane(id);
}

CKelvoDockingPane* CMainFrame::FindPane(int paneId) const {
  return m_pPaneHost != nullptr ? m_pPaneHost->FindPane(paneId) : nullptr;
}

void CMainFrame::RegisterView(int paneId, DockedView* view) {
  // A second registration for the same pane replaces the first; null is ignored and leaves the
  // earlier view in place.
  if (view != nullptr) m_views[paneId] = view;
}

void CMainFrame::UnregisterView(int paneId, DockedView* view) {
  const auto found = m_views.find(paneId);
  // Erases the entry just when it still points to this view, so a view that was replaced cannot
  // remove its successor.
  if (found != m_views.end() && found->second == view) m_views.erase(found);
}

DockedView* CMainFrame::GetView(int paneId) const {
  const auto found = m_views.find(paneId);
  return found != m_views.end() ? found->second : nullptr;
}

// Gives null both when the pane has no view and when its view lacks this interface, so callers
// must test the result. The other casting getters work alike, and several read one pane through
// different interfaces.
MarketQuoteReceiver* CMainFrame::GetRealAccountView() const { return dynamic_cast<MarketQuoteReceiver*>(GetView(2)); }

MarketQuoteReceiver* CMainFrame::GetAccountInfoQuoteReceiver() const {
  return dynamic_cast<MarketQuoteReceiver*>(GetView(4));
}

bool CMainFrame::IsFundPositionsQueried() const {
  const DockedView* funds = GetView(2);
  // A missing view counts as not loaded.
  return funds != nullptr && funds->IsPositionsLoaded();
}

PositionQueryView* CMainFrame::GetVirtualAccountView() const { return dynamic_cast<PositionQueryView*>(GetView(1)); }

VirtualAccountClearing* CMainFrame::GetVirtualAccountClearing() const {
  return dynamic_cast<VirtualAccountClearing*>(GetView(1));
}

WndHandle CMainFrame::GetViewWnd(int paneId) const {
  const DockedView* view = GetView(paneId);
  // The handle is 0 when the pane has no view.
  return view != nullptr ? view->GetViewWnd() : 0;
}

WndHandle CMainFrame::GetRealAccountWnd() const { return GetViewWnd(2); }

WndHandle CMainFrame::GetVirtualAccountWnd() const { return GetViewWnd(1); }

TradeDetailSource* CMainFrame::GetTradeDetailSource() const { return dynamic_cast<TradeDetailSource*>(GetView(10)); }

AveragePriceView* CMainFrame::GetAveragePriceView() const { return dynamic_cast<AveragePriceView*>(GetView(6)); }

AccountOrderQueries* CMainFrame::GetAccountOrderQueries() const {
  return dynamic_cast<AccountOrderQueries*>(GetView(6));
}

MarketQuoteReceiver* CMainFrame::GetRealGroupView() const { return dynamic_cast<MarketQuoteReceiver*>(GetView(13)); }

RealGroupPositionRules* CMainFrame::GetRealGroupPositionRules() const {
  return dynamic_cast<RealGroupPositionRules*>(GetView(13));
}

FundPositionInstruments* CMainFrame::GetFundPositionInstruments() const {
  return dynamic_cast<FundPositionInstruments*>(GetView(2));
}

GroupViewHost* CMainFrame::GetGroupView() const { return dynamic_cast<GroupViewHost*>(GetView(13)); }

RiskPlanViewHost* CMainFrame::GetRiskPlanView() const { return dynamic_cast<RiskPlanViewHost*>(GetView(15)); }

RiskAccountViewHost* CMainFrame::GetRiskAccountView() const {
  // Returns the frame's own member rather than a view from m_views, and null as long as that
  // member has no view behind it.
  return m_riskAccountView.HasView() ? &m_riskAccountView : nullptr;
}
