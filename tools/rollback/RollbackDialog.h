#pragma once
// The roll-back program's window, without a toolkit: shows the version and
// time of the back-up the update prompt saved (back.ini and the back folder in
// the current folder) and, on its first button, stops the terminal started
// from this folder, copies the back-up over the installation and starts the
// terminal again. It runs once and ends.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "KelvoPrompt.h"
#include "ProcessControl.h"

class RollbackDialog {
 public:
  static constexpr const char* ClientName = "KelvoServerRiskControl";

  using Starter = std::function<bool(const std::string& path, const std::vector<std::string>& args,
                                     const std::string& cwd)>;
  struct Services {
    KelvoPrompt* prompt = nullptr;
    ProcessControl* processes = nullptr;
    Starter start;                           // default ChildProcess::StartDetached
    std::function<void(const char*)> report;  // default standard error
  };

  explicit RollbackDialog(Services services);

  // False when there is nothing to roll back: the dialog has ended.
  bool OnInitDialog();
  // Command 1 (also Enter); the dialog ends afterwards.
  void OnRollback();
  // Command 1001 (also Escape).
  void OnCloseButton();

  bool StopClientProcess(const std::string& name);
  std::vector<pid_t> FindProcessByModuleName(const std::string& name);
  bool RestoreBackupTree(const std::string& backFolder);

  const std::string& Folder() const { return m_folder; }
  static const char* HeadingText() { return "当前将要回退的版本信息:"; }
  std::string VersionLine() const { return "版本号: " + m_version; }
  std::string TimeLine() const { return "备份时间: " + m_time; }
  bool ButtonsEnabled() const { return m_buttonsEnabled; }
  bool Ended() const { return m_ended; }
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
  void SetOnEnded(std::function<void()> onEnded) { m_onEnded = std::move(onEnded); }

 private:
  std::string BackIni() const { return m_folder + "/back.ini"; }
  std::string ReadBack(const char* section, const char* key) const;
  void Prompt(const char* text);
  void End();

  Services m_services;
  std::string m_folder;
  std::string m_version;
  std::string m_time;
  bool m_buttonsEnabled = true;
  bool m_ended = false;
  std::function<void()> m_onChanged;
  std::function<void()> m_onEnded;
};
