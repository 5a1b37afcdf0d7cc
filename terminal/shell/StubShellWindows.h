#pragma once
// The program's windows until the login dialog and the main frame are built:
// the login is refused with a notice on standard error, so a start ends there
// in an orderly way (every store released in the exit order).
#include "ShellWindows.h"

class StubShellWindows : public ShellWindows {
 public:
  int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) override;
  int RunQryInfoDlg() override { return kIdCancel; }
  bool CreateMainFrame() override { return false; }
  void ShowMainFrame(const char*) override {}
  void DeleteMainFrame() override {}
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override {}
  void ShowFindPopup() override {}
  // The real prompt: the update check runs from start-up on.
  int RunUpdateInfoDlg(UpdateInfoDlgModel& model) override;
};
