#pragma once
// The program's windows until the login dialog is built: the login is
// refused with a notice on standard error, so a start ends there in an
// orderly way (every store released in the exit order). After a finished
// start-up chain the real main frame runs.
#include <memory>

#include "ShellWindows.h"

class CKelvoServerRiskControlApp;
class ShellMainFrame;

class StubShellWindows : public ShellWindows {
 public:
  StubShellWindows();
  ~StubShellWindows() override;
  // The application whose objects the main frame works with (borrowed).
  void SetApplication(CKelvoServerRiskControlApp* app) { m_pApp = app; }

  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override;
  int RunQryInfoDlg() override { return kIdCancel; }
  bool CreateMainFrame() override;
  void ShowMainFrame(const char* title) override;
  void DeleteMainFrame() override;
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override;
  void ShowFindPopup() override {}
  // The real prompt: the update check runs from start-up on.
  int RunUpdateInfoDlg(UpdateInfoDlgModel& model) override;

 private:
  CKelvoServerRiskControlApp* m_pApp = nullptr;
  std::unique_ptr<ShellMainFrame> m_pMainFrame;
};
