#pragma once
// The program's windows: the real login and start-up query dialogs over the
// application object's stores, the update prompt, and after a finished
// query chain the main frame.
#include <memory>

#include "CLoginDlg.h"
#include "ShellWindows.h"

class CKelvoServerRiskControlApp;
class KelvoPrompt;
class ShellMainFrame;

class DialogShellWindows : public ShellWindows {
 public:
  explicit DialogShellWindows(KelvoPrompt& prompt);
  ~DialogShellWindows() override;
  // The application whose stores the dialogs fill; borrowed, set before InitInstance.
  void SetApplication(CKelvoServerRiskControlApp* app) { m_pApp = app; }

  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override;
  int RunQryInfoDlg() override;
  bool CreateMainFrame() override;
  void ShowMainFrame(const char* title) override;
  void DeleteMainFrame() override;
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override;
  void ShowFindPopup() override;
  // The frame and its neighbours; null before the frame is made and after it went.
  ShellMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
  // The update prompt (dialog 211): kIdOk after "开始升级", else kIdCancel.
  int RunUpdateInfoDlg(UpdateInfoDlgModel& model) override;

 protected:
  // What the login dialog's model takes from the application (set first).
  CLoginDlg::Services LoginServices() const;

 private:
  KelvoPrompt& m_prompt;
  CKelvoServerRiskControlApp* m_pApp = nullptr;
  std::unique_ptr<ShellMainFrame> m_pMainFrame;
};
