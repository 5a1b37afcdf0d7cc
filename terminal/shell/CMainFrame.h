#pragma once
// The terminal's main frame without widgets: a registered window that the
// session and the views post to, the period-timer client that drives its
// clock, the views of its panes (reached through DockedView only), the status
// indicators' texts and colours, the idle lock, flashing and the close. The
// thin QMainWindow (MainFrameWindow) shows it; tests drive it by hand.
// User-interface thread, but OnPeriodTimer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExportAllTracker.h"
#include "FrameWindow.h"
#include "GroupFrame.h"
#include "LogFont.h"
#include "MainFrameServices.h"
#include "NearDeliveryDialog.h"
#include "PaneRiskAccountView.h"
#include "ProxyOrderDialog.h"
#include "PeriodTimerHandler.h"
#include "VirtualRiskKind.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

struct AllAccountSnapshot;
class CVirtualAccountSelectDlg;
class ConfigDB;
class ConfigObject;
class FrameDataManager;
class FramePaneHost;
class FrameSession;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class LoginSharedFields;
class PaneViewRegistry;
class PublicData;
class RealAccount;
class RealAccountManager;
class SystemConfigManager;
class VirtualAccount;
class VirtualAccountManager;
class WndTimers;

// What the frame works with; all borrowed, each may be null where a test
// does not need it.
struct MainFrameContext {
  ConfigDB* db = nullptr;
  Kelvo_Log* log = nullptr;
  PublicData* publicData = nullptr;
  ConfigObject* config = nullptr;
  SystemConfigManager* systemConfig = nullptr;
  VirtualAccountManager* virtualAccounts = nullptr;
  RealAccountManager* realAccounts = nullptr;
  LoginSharedFields* login = nullptr;
  KelvoPrompt* prompt = nullptr;
  KelvoFilePicker* picker = nullptr;
  WndTimers* timers = nullptr;
  FrameSession* session = nullptr;
  FrameDataManager* dataManager = nullptr;
  const PaneViewRegistry* views = nullptr;
  // The risk kind of operation accounts (status indicator 2).
  VirtualRiskKind riskKind = 0;
  // Millisecond tick count; the base library's by default.
  std::function<uint32_t()> tick;
  // False in tests, which tick by hand.
  bool usePeriodTimer = true;
};

// The neighbours the frame opens or starts, each given by the shell once it
// exists; an empty one is skipped.
struct MainFrameNeighbours {
  // The screen lock, modal: true after OK.
  std::function<bool()> runLockDlg;
  // The settings dialog at a start item, modal.
  std::function<void(int startItem)> runConfigDlg;
  std::function<void()> runChangePasswordDlg;
  // The sound notices: loaded and started at creation, stopped in the destructor;
  // the manager (borrowed, null while there is none).
  std::function<void()> startSounds;
  std::function<void()> stopSounds;
  std::function<CTipSoundManager*()> soundManager;
  // The market-value checker: its one task (interval in seconds), and its
  // run every second.
  std::function<void(int seconds)> addMarketValueTask;
  std::function<void()> runMarketValueChecker;
  // The account search pop-up, made hidden at creation; moved (screen
  // pixels) when the frame's size changes, once it exists.
  std::function<void()> createFindPopup;
  std::function<void(const FrameRect&)> moveFindPopup;
  // The proxy-order dialog, made and shown (centred, owner the frame); it
  // posts UM_DialogClosed to the frame when it closes.
  std::function<std::unique_ptr<ProxyOrderDialog>()> makeProxyOrderDialog;
  // The near-delivery dialog, made once per run; a placeholder when empty.
  std::function<std::unique_ptr<NearDeliveryDialog>()> makeNearDeliveryDialog;
  // The force-close dialog, modal, filled from the presets.
  std::function<void(const ForceClosePresets& presets)> runForceCloseDlg;
  // Dialog 224 over the model the frame made and set up, modal: 1 after OK, 2 otherwise.
  std::function<int(CVirtualAccountSelectDlg& dialog)> runVirtualAccountSelect;
  // The batch-group settings dialog, modal (mode 0 operation accounts, 1 fund accounts).
  std::function<void(int mode)> runBatchGroupSettingsDlg;
};

class CMainFrame : public MainFrameServices, public WndReceiver, public PeriodTimerHandler, public GroupFrame {
 public:
  static constexpr int kIdleLockTimer = 3;
  static constexpr int kViewsForReady = 20;
  static constexpr int kStatusBarId = 59393;
  // Status indicators, left to right.
  static constexpr int kIndicatorOrder[6] = {7, 4, 3, 2, 1, 5};
  // Menu 128: the pop-ups with their commands (0 a separator).
  static constexpr int kCommandExportAll = 32869;
  static constexpr int kCommandLock = 32891;
  static constexpr int kCommandSaveStyle = 32777;
  // The 23 views that store a layout at close, in order (by pane id).
  static constexpr int kSaveOrder[23] = {1, 2, 4, 3, 5, 6, 7, 8, 9, 10, 16, 13, 14, 15, 11, 12, 18, 19, 20, 21, 22, 23, 25};

  struct Indicator {
    std::string text;  // GBK
    int32_t foreColor = -1;  // 0x00BBGGRR, -1 the default
    int32_t backColor = -1;
  };
  // The window's first placement: default, or the stored fractions applied.
  struct Placement {
    bool stored = false;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
  };
  // The connection popup: its shown mark (cleared only by a re-login), whether
  // it is up, and its text.
  struct ConnectState {
    bool shown = false;
    bool visible = false;
    std::string text;
  };

  CMainFrame(const MainFrameContext& context, const MainFrameNeighbours& neighbours);
  // Destroys in the fixed order: the checker, the period timer, the panes'
  // views, the sound notices.
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // Both borrowed; set before PreCreateWindow.
  void SetWindow(FrameWindow* window) { m_pWindow = window; }
  void SetPaneHost(FramePaneHost* host) { m_pPaneHost = host; }

  // From table windowposition over the work area's size.
  Placement PreCreateWindow();
  bool HasNoStoredPosition() const { return m_bNoStoredPosition != 0; }
  // Creation after the window made its status bar and command bars.
  // pixelsPerInch: the window's vertical logical pixels per inch.
  int OnCreate(int pixelsPerInch);
  // The panes with their views, then table panes.
  void CreatePanes();
  void SetPaneVisible(int paneId, bool visible);
  // Docking notification codes (1 activated, 3 closed by the user); 0.
  int OnDockingPaneNotify(int code, CKelvoDockingPane* pane);

  // WndReceiver.
  void OnWndMessage(WndMessage& message) override;
  // PeriodTimerHandler: "PeriodTimer" thread, counts and posts only.
  void OnPeriodTimer(int32_t id) override;

  // The application-wide event filter's input: a key-down (virtual-key code)
  // and a mouse move over any of the program's windows.
  void OnKeyDown(int key, bool shift, bool ctrl);
  void OnMouseMove();
  // WM_ACTIVATE other than inactive.
  void OnActivate();
  // WM_SIZE: the account search pop-up goes to the frame's bottom-right corner.
  void OnSize();
  static constexpr int kFindPopupWidth = 300;
  static constexpr int kFindPopupHeight = 200;
  static FrameRect FindPopupRect(const FrameRect& frame);
  // WM_CLOSE: false when the user kept the program running.
  bool OnClose();
  // Command 32891, and the idle timer's expiry.
  void OnLock();

  // The frame's menu and toolbar commands, with their texts (GBK; empty for
  // toolbar-only ones) and log lines.
  struct Command {
    int id;
    const char* text;
    const char* logText;
  };
  static const std::vector<Command>& Commands();
  // A command of the frame; false for one it does not handle.
  bool OnCommand(int command);
  bool IsCommandEnabled(int command) const;

  void LoadFlashOption();
  void LoadAutoLockMinutes();
  // The popup's OK: it goes down, its shown mark stays.
  void OnConnectStateOk();

  // --- Commands and messages of the session ---
  void OnProxyOrder();
  void OnTryRisk();
  // The floating rectangle centred on the work area, half-width halfWidth.
  FrameRect CentredRect(int halfWidth) const;
  // --- Position moves between a fund account and an operation account ---
  // Both chosen in dialog 224 (the fund account too), then handed to the
  // fund-account pane (2); Cancel or a missing choice moves nothing.
  void OnMovePositionsIn();
  void OnMovePositionsOut();
  // --- Consistency checks ---
  // Commands 32845 (the snapshot is asked for) and 32846.
  void OnCheckPosition();
  void OnCheckMoney();
  // True when every product agrees; each difference was posted to the message view.
  bool CheckPositions(const AllAccountSnapshot& snapshot);
  bool CheckMoney();
  // The bytes of a notice text that fit a notice: at most 255, whole GBK characters.
  static size_t NoticeTextLength(const std::string& text);

  // --- Export of all panes ---
  // Command 32869.
  void OnExportAll();
  void EndExportAll();
  const ExportAllTracker& GetExportTracker() const { return m_export; }

  bool HasProxyOrderDlg() const { return m_pProxyOrderDlg != nullptr; }
  const std::map<std::string, int32_t>& GetDeliveryUnits() const { return m_mapDeliveryUnit; }
  // Null until the first opening made it.
  NearDeliveryDialog* GetNearDeliveryDialog() const { return m_pNearDeliveryDlg.get(); }

  // MainFrameServices.
  WndHandle GetMainWnd() const override { return m_registration.GetHandle(); }
  bool IsFlashEnabled() const override { return m_bFlashEnabled; }
  void RequestFlash() override;
  void OpenSettings(int startItem) override;
  void SetExported(int mark) override;
  bool IsExportingAll() const override { return m_export.IsExportingAll(); }
  void SetExportingAll(bool exporting) override { m_export.SetExportingAll(exporting); }
  std::string GetExportDir() const override { return m_export.GetExportDir(); }
  void AppendExportMessage(const char* text) override;
  bool IsExportFinished() const override { return m_export.IsExportFinished(); }
  void ShowPane(int id, bool activate) override;
  void ClosePane(int id) override;
  CKelvoDockingPane* FindPane(int paneId) const override;
  void RegisterView(int paneId, DockedView* view) override;
  void UnregisterView(int paneId, DockedView* view) override;
  DockedView* GetView(int paneId) const override;
  // The registered window of a pane's view (0 without one).
  WndHandle GetViewWnd(int paneId) const;
  LogFont GetCtrlFont() const override { return m_ctrlFont; }
  // The sound notices' manager; null before creation and after the destructor stopped it.
  CTipSoundManager* GetSoundManager() const override;
  void ShowAllOrdersPane() override { ShowPane(6, true); }
  void ShowTradeDetailPane() override { ShowPane(10, true); }
  void ShowPosDetailPane() override { ShowPane(8, true); }
  void ShowNearDeliveryPane() override;
  void ShowSelfTradePane() override;
  void StartNearDeliveryCheck() override;
  // Money of all accounts, cancel counts, positions of all fund and then all
  // operation accounts, broker information of each fund account: once every
  // view is ready (the operation-account view asks) and again after a re-login.
  void StartAccountQueries() override;
  // Whether the fund-account pane (2) has the answer of its position query.
  bool IsFundPositionsQueried() const override;
  void OpenNearDeliveryDialog(bool onRequest) override;
  ProxyOrderDialog* ShowProxyOrderDlg() override;
  ProxyOrderDialog* GetProxyOrderDlg() const override { return m_pProxyOrderDlg.get(); }
  // The operation-account pane (1) clears an account's positions.
  VirtualAccountClearing* GetVirtualAccountClearing() const override;
  void OpenProxyOrderFromMessage(ExternalOrderRecord& record) override;
  void SetLastProxyOrderTexts(const std::string& account, const std::string& instrument) override;
  std::string GetLastProxyOrderAccount() const override { return m_strProxyAccount; }
  std::string GetLastProxyOrderInstrument() const override { return m_strProxyInstrument; }
  void RunForceCloseDlg(const ForceClosePresets& presets) override {
    if (m_neighbours.runForceCloseDlg) m_neighbours.runForceCloseDlg(presets);
  }
  void RunBatchGroupSettingsDlg(int mode) override {
    if (m_neighbours.runBatchGroupSettingsDlg) m_neighbours.runBatchGroupSettingsDlg(mode);
  }
  // The market view and its neighbours: the views that value positions and
  // the account-detail view, null and 0 while they do not exist.
  void SetMarketView(CMarketInfoView* view) override { m_pMarketView = view; }
  CMarketInfoView* GetMarketView() const override { return m_pMarketView; }
  // The positions pane (4), which the market view and the account panes post to.
  WndHandle GetAccountInfoWnd() const override { return GetViewWnd(4); }
  MarketQuoteReceiver* GetTotalPosSelectView() const override { return nullptr; }
  // The fund-account pane (2) when it values positions on quotes.
  MarketQuoteReceiver* GetRealAccountView() const override;
  // The product-group pane (13) as it values positions on quotes.
  MarketQuoteReceiver* GetRealGroupView() const override;
  MarketQuoteReceiver* GetTotalRealPosDlg() const override { return nullptr; }
  // The positions pane (4) as it checks the per-trade ratios on every quote,
  // and the accounts-at-risk pane's (3) window, which hears of the alerts.
  MarketQuoteReceiver* GetAccountInfoQuoteReceiver() const override;
  WndHandle GetRiskAccountWnd() const override { return GetViewWnd(3); }
  ExportAllTracker& GetExportTracker() override { return m_export; }
  // The operation-account pane (1) as the market-value checker asks it.
  PositionQueryView* GetVirtualAccountView() const override;
  // The accounts-at-risk view.
  void SetAccountRiskReceiver(AccountRiskReceiver* receiver) override { m_pRiskReceiver = receiver; }
  AccountRiskReceiver* GetAccountRiskReceiver() const override { return m_pRiskReceiver; }
  // The windows of panes 2 and 1.
  WndHandle GetRealAccountWnd() const override;
  WndHandle GetVirtualAccountWnd() const override;
  // The account-detail views: windows of panes 8, 6 and 10, and panes 10 and
  // 6 as their neighbours reach them.
  WndHandle GetPosDetailWnd() const override { return GetViewWnd(8); }
  WndHandle GetAccountOrderWnd() const override { return GetViewWnd(6); }
  WndHandle GetTradeDetailWnd() const override { return GetViewWnd(10); }
  TradeDetailSource* GetTradeDetailSource() const override;
  AveragePriceView* GetAveragePriceView() const override;
  AccountOrderQueries* GetAccountOrderQueries() const override;
  // The product-group pane (13): its window, which hears of each fund
  // account's money, and its recomputes of the fund accounts' positions.
  WndHandle GetRealGroupWnd() const override { return GetViewWnd(13); }
  RealGroupPositionRules* GetRealGroupPositionRules() const override;
  // The frame as the product groups reach it, and the fund-account pane (2)
  // as the product-group pane asks it for position instruments.
  GroupFrame* GetGroupFrame() const override { return const_cast<CMainFrame*>(this); }
  FundPositionInstruments* GetFundPositionInstruments() const override;

  // GroupFrame: pane 13's view, pane 15's when it is a risk-plan view, and
  // pane 3's accounts-at-risk view (null while the pane has no such view).
  GroupViewHost* GetGroupView() const override;
  RiskPlanViewHost* GetRiskPlanView() const override;
  RiskAccountViewHost* GetRiskAccountView() const override;

  // What the window shows and tests read.
  const Indicator& GetIndicator(int id) const;
  const ConnectState& GetConnectState() const { return m_connectState; }
  int GetViewsReady() const { return m_nViewsReady; }
  bool IsFlashing() const { return m_bFlashing.load(); }
  bool IsAutoLockArmed() const { return m_bAutoLockArmed; }
  int GetAutoLockMinutes() const { return m_nAutoLockMinutes; }
  bool IsLocking() const { return m_bLocking; }

  // The placement rule, for tests: fractions over the work area.
  static Placement PlacementFromFractions(double left, double top, double right, double bottom, int width,
                                          int height);

 protected:
  // The messages of the session and the dialogs; false for another.
  bool OnSessionMessage(WndMessage& message);
  void OnFrontDisconnected();
  void OnFrontConnected();
  // The login of a regained connection, with the stored user.
  void LogInAgain();
  void OnReLogin(WndMessage& message);
  void OnDeliveryVolConfig(WndMessage& message);
  // Shows a floating pane: nothing while it is open; else shown, floated
  // centred when docked. True when it was shown.
  bool ShowFloatingPane(int id, int halfWidth);
  ProxyOrderDialog* MakeProxyOrderDlg();
  void OnAllAccountSnapshot(WndMessage& message);
  void PostLocalNotice(const std::string& text);
  std::string CheckTimeText() const;
  void ShowCheckResult(bool consistent, const char* text);
  void OnViewReady();
  void OnClockTick();
  void SetIndicator(int id, const char* text, int32_t foreColor, int32_t backColor);
  void InitIndicators();
  void ArmIdleLock();
  void DisarmIdleLock();
  void SaveWindowPosition(class LayoutWriter& writer);
  bool HasSetting(int id, int& value) const;
  // Dialog 224 with the fund choice allowed; true after OK with both accounts chosen.
  bool ChooseAccountPair(VirtualAccount*& operation, RealAccount*& fund);
  uint32_t Tick() const;

  MainFrameContext m_ctx;
  MainFrameNeighbours m_neighbours;
  FrameWindow* m_pWindow = nullptr;
  FramePaneHost* m_pPaneHost = nullptr;
  int m_bNoStoredPosition = 0;
  LogFont m_ctrlFont;
  bool m_bFlashEnabled = true;
  int m_nViewsReady = 0;
  int m_nAutoLockMinutes = 0;
  bool m_bAutoLockArmed = false;
  bool m_bLocking = false;
  bool m_bPeriodTimerStarted = false;
  // The period-timer thread's and the user-interface thread's.
  std::atomic<int> m_nTick100{0};
  std::atomic<bool> m_bFlashing{false};
  std::atomic<int> m_nFlashTicks{0};
  std::map<int, Indicator> m_indicators;
  ExportAllTracker m_export;
  CMarketInfoView* m_pMarketView = nullptr;      // borrowed
  AccountRiskReceiver* m_pRiskReceiver = nullptr;  // borrowed
  std::unique_ptr<ProxyOrderDialog> m_pProxyOrderDlg;
  std::string m_strProxyAccount;
  std::string m_strProxyInstrument;
  std::unique_ptr<NearDeliveryDialog> m_pNearDeliveryDlg;
  std::map<std::string, int32_t> m_mapDeliveryUnit;
  bool m_bNearDeliveryPrompted = false;
  bool m_bPositionQueryFinished = false;
  ConnectState m_connectState;
  // The views made for the panes, in attachment order, and every view by pane.
  std::vector<std::unique_ptr<DockedView>> m_ownedViews;
  std::map<int, DockedView*> m_views;
  // Calls the accounts-at-risk pane's view of the moment (const: it only forwards).
  mutable PaneRiskAccountView m_riskAccountView{*this};
  WndRegistration m_registration{this};
};
