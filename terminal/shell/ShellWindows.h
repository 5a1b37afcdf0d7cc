#pragma once
// The windows start-up runs and the commands reach: the login dialog, the
// start-up query dialog and the main frame. The program gives the real ones;
// tests give doubles.
#include <string>

class LoginSharedFields;
class UpdateInfoDlgModel;

class ShellWindows {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  virtual ~ShellWindows() = default;
  // Modal; kIdOk after a login, which filled fields and set styleName.
  virtual int RunLoginDlg(LoginSharedFields& fields, std::string& styleName) = 0;
  // Modal; kIdCancel ends the start.
  virtual int RunQryInfoDlg() = 0;
  // Makes the main frame with its panes; false when that failed.
  virtual bool CreateMainFrame() = 0;
  // Shows it maximised (then normal when it restored a saved position) under the title.
  virtual void ShowMainFrame(const char* title) = 0;
  // Deletes the frame, when there is one.
  virtual void DeleteMainFrame() = 0;
  // The About dialog 100 with its text 1164.
  virtual void ShowAbout(const char* text) = 0;
  // A close request to the main window, which runs its close handling.
  virtual void CloseMainWindow() = 0;
  // The frame's account search pop-up.
  virtual void ShowFindPopup() = 0;
  // The update prompt, modal, above every other window (an open login dialog
  // too): kIdOk once "开始升级" saved the back-up, kIdCancel after "暂不升级"
  // or closing.
  virtual int RunUpdateInfoDlg(UpdateInfoDlgModel& model) = 0;
};
