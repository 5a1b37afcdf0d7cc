#pragma once
// The program's windows: the real login and start-up query dialogs over the
// application object's stores. The main frame is not built yet: after a
// finished query chain a stand-in says so and the start ends in order (every
// store released in the exit order).
#include "ShellWindows.h"

class CKelvoServerRiskControlApp;
class KelvoPrompt;

class DialogShellWindows : public ShellWindows {
 public:
  explicit DialogShellWindows(KelvoPrompt& prompt) : m_prompt(prompt) {}
  // The application whose stores the dialogs fill; borrowed, set before InitInstance.
  void SetApplication(CKelvoServerRiskControlApp* app) { m_pApp = app; }

  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override;
  int RunQryInfoDlg() override;
  // The main-frame stand-in: a notice on standard error, then false.
  bool CreateMainFrame() override;
  void ShowMainFrame(const char*) override {}
  void DeleteMainFrame() override {}
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override {}
  void ShowFindPopup() override {}
  // The update prompt (dialog 211): kIdOk after "开始升级", else kIdCancel.
  int RunUpdateInfoDlg(UpdateInfoDlgModel& model) override;

 private:
  KelvoPrompt& m_prompt;
  CKelvoServerRiskControlApp* m_pApp = nullptr;
};
