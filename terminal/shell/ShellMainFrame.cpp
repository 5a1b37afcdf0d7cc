/*
 * Builds the main frame with its window and the services both need, over the application's
 * objects. Create makes the services first, then the registered views, the frame, the settings
 * host and finally the window. The frame reaches the dialogs, sounds and search pop-up through
 * callbacks set in FillNeighbours, which capture this object and read its members only when
 * called. Create must therefore run before Show or Close, and this object must outlive the frame's
 * use of those callbacks.
 */
#include "ShellMainFrame.h"

#include "AlsaSoundPlayer.h"
#include "CBatchGroupSetDlg.h"
#include "CBatchGroupSetDlgWidget.h"
#include "CChangePasswordDlg.h"
#include "CChangePasswordDlgWidget.h"
#include "CConfigDlg.h"
#include "CConfigDlgWidget.h"
#include "CForceCloseDlg.h"
#include "CForceCloseDlgWidget.h"
#include "CFloatInstrumentSelDlg.h"
#include "CFloatInstrumentSelDlgWidget.h"
#include "CKelvoServerRiskControlApp.h"
#include "CLockDlgWidget.h"
#include "CMainFrame.h"
#include "CVirtualAccountSelectDlg.h"
#include "CVirtualAccountSelectDlgWidget.h"
#include "CNearDeliveryPosDlg.h"
#include "CNearDeliveryPosDlgWidget.h"
#include "CProfitRatioAlertDlg.h"
#include "CProfitRatioAlertDlgWidget.h"
#include "CTipSoundManager.h"
#include "DataManagerAccountQueue.h"
#include "FrameDataManager.h"
#include "GbkText.h"
#include "MainFrameSettingsHost.h"
#include "MainFrameWindow.h"
#include "MarketValueChecker.h"
#include "MonitorFrameSession.h"
#include "OsFiles.h"
#include "PaneViewRegistry.h"
#include "ProxyOrderPlaceholderDlg.h"
#include "PaneViews.h"
#include "PublicData.h"
#include "QtFilePicker.h"
#include "QtFontPicker.h"
#include "QtPrompt.h"
#include "QtWndTimers.h"
#include "RiskEngineFrameDataManager.h"
#include "SessionObjects.h"

ShellMainFrame::ShellMainFrame(CKelvoServerRiskControlApp& app) : m_app(app) {}

// Users go before what they use: the window, the checker and the settings host were all given the
// frame, and the pop-up's widget was made over its model. The model goes after the frame because
// the views were lent a pointer to it.
ShellMainFrame::~ShellMainFrame() {
  m_pWindow.reset();
  m_pMarketValueChecker.reset();
  m_pSettingsHost.reset();
  m_pFrame.reset();
  m_pFindPopupWindow.reset();
  m_pFindPopup.reset();
}

bool ShellMainFrame::Create() {
  // Made first because the file picker is handed this prompt on the next line.
  m_pPrompt = std::make_unique<QtPrompt>();
  m_pPicker = std::make_unique<QtFilePicker>(nullptr, m_pPrompt.get());
  m_pTimers = std::make_unique<QtWndTimers>();
  m_pFontPicker = std::make_unique<QtFontPicker>();
  m_pSoundPlayer = std::make_unique<AlsaSoundPlayer>(m_app.m_pLog);
  m_pFindPopup = std::make_unique<CFloatInstrumentSelDlg>();
  m_pSession = std::make_unique<MonitorFrameSession>(m_app.m_pMonitorApi, m_app.m_pMd);
  if (m_app.GetDataManager() != nullptr)
    m_pDataManager = std::make_unique<RiskEngineFrameDataManager>(*m_app.GetDataManager(), m_app.m_pMonitorApi, m_app.m_pLog,
                                                                  m_app.m_pPublicData, m_app.m_pInstrumentManager);
  else
    m_pDataManager = std::make_unique<NullFrameDataManager>();
  m_pViews = std::make_unique<PaneViewRegistry>();
  PaneViewShell shell;
  shell.findPopup = m_pFindPopup.get();
  // The pop-up's window is made later, through createFindPopup; until then this call does nothing.
  shell.hideFindPopup = [this] { HideFindPopup(); };
  shell.makeProfitRatioAlertDlg = [this] { return CProfitRatioAlertDlgWidget::MakeDialog(m_app.m_pSystemConfig); };
  RegisterPaneViews(*m_pViews, m_app, *m_pTimers, shell);

  MainFrameContext context;
  context.db = m_app.m_pConfigDB;
  context.log = m_app.m_pLog;
  context.publicData = m_app.m_pPublicData;
  context.config = m_app.m_pConfig;
  context.systemConfig = m_app.m_pSystemConfig;
  context.virtualAccounts = m_app.m_pVirtualAccountManager;
  context.realAccounts = m_app.m_pRealAccountManager;
  context.login = &m_app.m_loginFields;
  context.prompt = m_pPrompt.get();
  context.picker = m_pPicker.get();
  context.timers = m_pTimers.get();
  context.session = m_pSession.get();
  context.dataManager = m_pDataManager.get();
  context.views = m_pViews.get();
  // Set by the start-up query from the server's global configuration.
  if (m_app.m_pPublicData != nullptr) context.riskKind = m_app.m_pPublicData->VirtualRiskKind;
  MainFrameNeighbours neighbours;
  // The callbacks can be set before the frame, settings host and window exist, as each looks up
  // its member when it runs. None of those that need them may be called earlier.
  FillNeighbours(neighbours);
  m_pFrame = std::make_unique<CMainFrame>(context, neighbours);
  // Needs the finished frame, which it takes by reference, and must be in place before the
  // settings dialog can be opened.
  MakeSettingsHost();
  m_pWindow = std::make_unique<MainFrameWindow>(*m_pFrame, m_app.m_strStyleFile, m_app.m_pPublicData,
                                                &m_app.m_loginFields, m_pPrompt.get());
  m_pWindow->SetApplicationCommands([this](int command) { return m_app.OnCommand(command); });
  return m_pWindow->Create();
}

void ShellMainFrame::Show(const char* title) {
  m_pWindow->setWindowTitle(FromGbk(title));
  m_pWindow->showMaximized();
  // The window is maximised first and returns to normal size only when the frame has a stored
  // position.
  if (!m_pFrame->HasNoStoredPosition()) m_pWindow->showNormal();
}

void ShellMainFrame::Close() { m_pWindow->close(); }

void ShellMainFrame::ShowFindPopup() {
  if (m_pFindPopupWindow) m_pFindPopupWindow->ShowPopup();
}

void ShellMainFrame::HideFindPopup() {
  if (m_pFindPopupWindow) m_pFindPopupWindow->hide();
}

void ShellMainFrame::FillNeighbours(MainFrameNeighbours& neighbours) {
  neighbours.runLockDlg = [this] { return CLockDlgWidget::RunLock(*m_pPrompt); };
  // The model is declared before the widget, so it is destroyed after it; exec keeps both alive
  // until the dialog closes. The other modal dialogs below follow the same order.
  neighbours.runConfigDlg = [this](int startItem) {
    CConfigDlg model(*m_pSettingsHost);
    model.SetStartItem(startItem);
    CConfigDlgWidget dialog(model, m_pWindow.get());
    dialog.exec();
  };
  neighbours.runChangePasswordDlg = [this] {
    // Without the monitor interface or the public data the request ends silently, as the model
    // takes both by reference.
    if (m_app.m_pMonitorApi == nullptr || m_app.m_pPublicData == nullptr) return;
    CChangePasswordDlg model(*m_app.m_pMonitorApi, *m_app.m_pPublicData, m_app.m_loginFields, *m_pPrompt,
                             GetAppCacheCenter());
    CChangePasswordDlgWidget dialog(model, m_pWindow.get());
    dialog.exec();
  };
  // Starting again replaces the manager and loads the configuration afresh. The player belongs to
  // this object and is kept across stops and starts.
  neighbours.startSounds = [this] {
    m_pSounds = std::make_unique<CTipSoundManager>(m_app.m_pConfigDB, m_app.m_pLog, m_pSoundPlayer.get());
    m_pSounds->LoadConfig();
  };
  neighbours.stopSounds = [this] { m_pSounds.reset(); };
  // Gives null before the first start and after a stop, so callers have to test it.
  neighbours.soundManager = [this] { return m_pSounds.get(); };
  // Each call makes a new checker, so a task added earlier goes with the old one: after calls with
  // 30 and then 60, only the 60 remains.
  neighbours.addMarketValueTask = [this](int seconds) {
    m_pMarketValueChecker = std::make_unique<MarketValueChecker>(m_pFrame.get(), m_app.m_pVirtualAccountManager);
    m_pMarketValueChecker->SetLog(m_app.m_pLog);
    m_pMarketValueChecker->AddTask(seconds);
  };
  neighbours.runMarketValueChecker = [this] {
    if (m_pMarketValueChecker) m_pMarketValueChecker->RunTasks();
  };
  // The model has existed since Create, but it gets the frame's panes only here, before its window
  // is made.
  neighbours.createFindPopup = [this] {
    m_pFindPopup->SetFramePanes(m_pFrame.get());
    m_pFindPopup->SetShowEdit(1);
    m_pFindPopupWindow = std::make_unique<CFloatInstrumentSelDlgWidget>(*m_pFindPopup);
    m_pFindPopupWindow->hide();
  };
  // The rectangle holds edges while Qt wants a size: left 100 and right 350 give a width of 250.
  neighbours.moveFindPopup = [this](const FrameRect& rect) {
    if (m_pFindPopupWindow)
      m_pFindPopupWindow->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  };
  neighbours.runForceCloseDlg = [this](const ForceClosePresets& presets) {
    // Without the risk engine (a start without the risk server) nothing is queued.
    std::unique_ptr<DataManagerAccountQueue> queue;
    // The queue is local and the model holds a bare pointer to it; being declared earlier, it
    // outlives both model and dialog.
    if (m_app.GetDataManager() != nullptr) queue = std::make_unique<DataManagerAccountQueue>(m_app.GetDataManager());
    CForceCloseDlg::Services services;
    services.accounts = m_app.m_pVirtualAccountManager;
    services.instruments = m_app.m_pInstrumentManager;
    services.systemConfig = m_app.m_pSystemConfig;
    services.log = m_app.m_pLog;
    services.queue = queue.get();
    CForceCloseDlg model(services, *m_pPrompt);
    model.SetPresets(presets);
    CForceCloseDlgWidget dialog(model, m_pWindow.get());
    dialog.exec();
  };
  // The callers give the picker no parent.
  neighbours.runVirtualAccountSelect = [](CVirtualAccountSelectDlg& dialog) {
    return CVirtualAccountSelectDlgWidget::Run(dialog, nullptr);
  };
  neighbours.makeNearDeliveryDialog = [this]() -> std::unique_ptr<NearDeliveryDialog> {
    CNearDeliveryPosDlg::Services services;
    services.fundAccounts = m_app.m_pRealAccountManager;
    services.publicData = m_app.m_pPublicData;
    services.calendar = m_app.m_pTradingCalendar;
    services.systemConfig = m_app.m_pSystemConfig;
    services.log = m_app.m_pLog;
    // The written return type keeps this a reference to the frame's own map. Without it the lambda
    // would return a copy, and the reference handed on would dangle.
    services.deliveryUnits = [this]() -> const std::map<std::string, int32_t>& { return m_pFrame->GetDeliveryUnits(); };
    return CNearDeliveryPosDlgWidget::MakeDialog(services);
  };
  neighbours.runBatchGroupSettingsDlg = [this](int mode) {
    CBatchGroupSetDlg model(mode, m_pFrame.get(), *m_pPrompt);
    CBatchGroupSetDlgWidget dialog(model, m_pWindow.get());
    dialog.exec();
  };
  // The dialog is already on screen when the frame receives it, and ownership passes with the
  // returned pointer. The close message goes to the frame's main window.
  neighbours.makeProxyOrderDialog = [this]() -> std::unique_ptr<ProxyOrderDialog> {
    auto dialog = std::make_unique<ProxyOrderPlaceholderDlg>(m_pFrame->GetMainWnd());
    dialog->show();
    return dialog;
  };
}

void ShellMainFrame::MakeSettingsHost() {
  MainFrameSettingsHost::Services services;
  services.db = m_app.m_pConfigDB;
  services.systemConfig = m_app.m_pSystemConfig;
  services.log = m_app.m_pLog;
  services.publicData = m_app.m_pPublicData;
  services.instruments = m_app.m_pInstrumentManager;
  services.prompt = m_pPrompt.get();
  services.filePicker = m_pPicker.get();
  services.fontPicker = m_pFontPicker.get();
  // Looked up at each call, so the settings see the application's data manager as it is then,
  // possibly null.
  services.dataManager = [this] { return m_app.GetDataManager(); };
  services.setTopmost = [this](bool topmost) {
    // Read before the flag changes, because afterwards the window is hidden either way; a window
    // that was not shown stays hidden.
    const bool shown = m_pWindow->isVisible();
    m_pWindow->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    // Changing the flag hides a shown window; showing it again keeps its place and size.
    if (shown) m_pWindow->show();
  };
  services.soundFolder = std::string(OsLayer::ProgramFolder()) + "/Sound";
  m_pSettingsHost = std::make_unique<MainFrameSettingsHost>(*m_pFrame, std::move(services));
}
