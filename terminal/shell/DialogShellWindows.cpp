/*
 * Runs the program's dialogs and owns its main frame. For login and query, the application's store
 * pointers are gathered into a services struct, a model is built on it and a widget shows that
 * model modally; the outcome is reduced to kIdOk or kIdCancel. Both of these and CreateMainFrame
 * give up at once while no application is set. The calls that show or close the frame do nothing
 * while there is none.
 */
#include "DialogShellWindows.h"

#include <cstdio>

#include "CKelvoServerRiskControlApp.h"
#include "CLoginDlg.h"
#include "CLoginDlgWidget.h"
#include "CQryInfoDlg.h"
#include "CQryInfoDlgWidget.h"
#include "CUpdateInfoDlg.h"
#include "LoginSharedFields.h"
#include "QtWndTimers.h"
#include "SessionObjects.h"
#include "ShellMainFrame.h"

CLoginDlg::Services DialogShellWindows::LoginServices() const {
  CLoginDlg::Services services;
  services.monitorApi = m_pApp->m_pMonitorApi;
  services.configDB = m_pApp->m_pConfigDB;
  services.log = m_pApp->m_pLog;
  services.config = m_pApp->m_pConfig;
  services.md = m_pApp->m_pMd;
  services.publicData = m_pApp->m_pPublicData;
  services.cacheCenter = GetAppCacheCenter();
  return services;
}

int DialogShellWindows::RunLoginDlg(LoginSharedFields& fields, std::string& styleName) {
  if (m_pApp == nullptr) return kIdCancel;
  QtWndTimers timers;
  CLoginDlg model(LoginServices(), fields, m_prompt, timers);
  int result = kIdCancel;
  {
    // The inner scope destroys the widget before the model's results are read. The model is
    // declared earlier because the widget works on it and must not outlive it.
    CLoginDlgWidget dialog(model);
    result = dialog.exec();
  }
  // On any result but kIdOk the copies below are skipped, so styleName keeps the caller's value.
  if (result != kIdOk) return kIdCancel;
  fields.m_strUserID = model.m_strUserID;
  fields.m_strPassword = model.m_strPassword;
  styleName = model.m_strStyleName;
  return kIdOk;
}

int DialogShellWindows::RunQryInfoDlg() {
  if (m_pApp == nullptr) return kIdCancel;
  CQryInfoDlg::Services services;
  services.monitorApi = m_pApp->m_pMonitorApi;
  services.instruments = m_pApp->m_pInstrumentManager;
  services.virtualAccounts = m_pApp->m_pVirtualAccountManager;
  services.realAccounts = m_pApp->m_pRealAccountManager;
  services.publicData = m_pApp->m_pPublicData;
  services.log = m_pApp->m_pLog;
  services.cacheCenter = GetAppCacheCenter();
  CQryInfoDlg model(services, m_pApp->m_loginFields);
  CQryInfoDlgWidget dialog(model);
  return dialog.exec() == kIdOk ? kIdOk : kIdCancel;
}

DialogShellWindows::DialogShellWindows(KelvoPrompt& prompt) : m_prompt(prompt) {}

DialogShellWindows::~DialogShellWindows() = default;

bool DialogShellWindows::CreateMainFrame() {
  if (m_pApp == nullptr) return false;
  m_pMainFrame = std::make_unique<ShellMainFrame>(*m_pApp);
  // The pointer is already set while Create runs, so GetMainFrame finds the frame during it. A
  // failed Create drops the frame again, and GetMainFrame then gives null.
  if (m_pMainFrame->Create()) return true;
  m_pMainFrame.reset();
  return false;
}

void DialogShellWindows::ShowMainFrame(const char* title) {
  if (m_pMainFrame) m_pMainFrame->Show(title);
}

void DialogShellWindows::DeleteMainFrame() { m_pMainFrame.reset(); }

void DialogShellWindows::CloseMainWindow() {
  if (m_pMainFrame) m_pMainFrame->Close();
}

void DialogShellWindows::ShowFindPopup() {
  if (m_pMainFrame) m_pMainFrame->ShowFindPopup();
}

int DialogShellWindows::RunUpdateInfoDlg(UpdateInfoDlgModel& model) {
  CUpdateInfoDlg dialog(model);
  return dialog.exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}
