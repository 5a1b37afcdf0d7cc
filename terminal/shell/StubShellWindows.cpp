/*
 * Owns the one main frame and passes show, close and delete requests to it; without a frame they
 * do nothing. The login answers with cancel after a notice. SetApplication must run before
 * CreateMainFrame, which returns false without an application.
 */
#include "StubShellWindows.h"

#include <cstdio>

#include "CUpdateInfoDlg.h"
#include "ShellMainFrame.h"

StubShellWindows::StubShellWindows() = default;

StubShellWindows::~StubShellWindows() = default;

bool StubShellWindows::CreateMainFrame() {
  if (m_pApp == nullptr) return false;
  m_pMainFrame = std::make_unique<ShellMainFrame>(*m_pApp);
  if (m_pMainFrame->Create()) return true;
  // A frame whose Create failed is dropped at once, so later calls find none.
  m_pMainFrame.reset();
  return false;
}

void StubShellWindows::ShowMainFrame(const char* title) {
  if (m_pMainFrame) m_pMainFrame->Show(title);
}

void StubShellWindows::DeleteMainFrame() { m_pMainFrame.reset(); }

void StubShellWindows::CloseMainWindow() {
  if (m_pMainFrame) m_pMainFrame->Close();
}

int StubShellWindows::RunLoginDlg(LoginSharedFields&, std::string&) {
  std::fprintf(stderr,
               "KelvoServerRiskControl: start-up is complete up to the login, but the login dialog is not built "
               "yet; the terminal ends here.\n");
  return kIdCancel;
}

int StubShellWindows::RunUpdateInfoDlg(UpdateInfoDlgModel& model) {
  CUpdateInfoDlg dialog(model);
  // Closing the prompt also ends in kIdCancel.
  return dialog.exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}
