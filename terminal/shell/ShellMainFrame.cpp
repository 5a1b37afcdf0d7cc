#include "ShellMainFrame.h"

#include "CKelvoServerRiskControlApp.h"
#include "CMainFrame.h"
#include "FrameDataManager.h"
#include "GbkText.h"
#include "MainFrameWindow.h"
#include "MonitorFrameSession.h"
#include "PaneViewRegistry.h"
#include "ProxyOrderPlaceholderDlg.h"
#include "PaneViews.h"
#include "QtFilePicker.h"
#include "QtPrompt.h"
#include "QtWndTimers.h"
#include "RiskEngineFrameDataManager.h"

ShellMainFrame::ShellMainFrame(CKelvoServerRiskControlApp& app) : m_app(app) {}

ShellMainFrame::~ShellMainFrame() {
  m_pWindow.reset();
  m_pFrame.reset();
}

bool ShellMainFrame::Create() {
  m_pPrompt = std::make_unique<QtPrompt>();
  m_pPicker = std::make_unique<QtFilePicker>(nullptr, m_pPrompt.get());
  m_pTimers = std::make_unique<QtWndTimers>();
  m_pSession = std::make_unique<MonitorFrameSession>(m_app.m_pMonitorApi, m_app.m_pMd);
  if (m_app.GetDataManager() != nullptr)
    m_pDataManager = std::make_unique<RiskEngineFrameDataManager>(*m_app.GetDataManager(), m_app.m_pMonitorApi, m_app.m_pLog,
                                                                  m_app.m_pPublicData, m_app.m_pInstrumentManager);
  else
    m_pDataManager = std::make_unique<NullFrameDataManager>();
  m_pViews = std::make_unique<PaneViewRegistry>();
  RegisterPaneViews(*m_pViews, m_app, *m_pTimers);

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
  MainFrameNeighbours neighbours;
  neighbours.makeProxyOrderDialog = [this]() -> std::unique_ptr<ProxyOrderDialog> {
    auto dialog = std::make_unique<ProxyOrderPlaceholderDlg>(m_pFrame->GetMainWnd());
    dialog->show();
    return dialog;
  };
  m_pFrame = std::make_unique<CMainFrame>(context, neighbours);
  m_pWindow = std::make_unique<MainFrameWindow>(*m_pFrame, m_app.m_strStyleFile, m_app.m_pPublicData,
                                                &m_app.m_loginFields, m_pPrompt.get());
  m_pWindow->SetApplicationCommands([this](int command) { return m_app.OnCommand(command); });
  return m_pWindow->Create();
}

void ShellMainFrame::Show(const char* title) {
  m_pWindow->setWindowTitle(FromGbk(title));
  m_pWindow->showMaximized();
  if (!m_pFrame->HasNoStoredPosition()) m_pWindow->showNormal();
}

void ShellMainFrame::Close() { m_pWindow->close(); }
