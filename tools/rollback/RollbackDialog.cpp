/*
 * Carries out one roll-back from start to end. OnInitDialog must come first, because it sets the
 * folder from which the other paths are built. OnRollback then stops the terminal, checks the
 * back-up folder, copies it back and starts the terminal again. A missing back-up, a failure, a
 * success and the close button all finish through End.
 */
#include "RollbackDialog.h"

#include <cstdio>

#include "BackupTreeRestore.h"
#include "ChildProcess.h"
#include "FileReplace.h"
#include "OsFiles.h"
#include "PrivateProfile.h"

namespace {
const char kCaption[] = "提示";
const char kNothing[] = "没有找到可恢复的文件!";
const char kFailed[] = "恢复升级前失败!";
const char kDone[] = "恢复升级前成功!";
}  // namespace

RollbackDialog::RollbackDialog(Services services) : m_services(std::move(services)) {
  // These two are called without a test and so get defaults; prompt and processes may stay null.
  if (!m_services.start) m_services.start = &ChildProcess::StartDetached;
  if (!m_services.report) m_services.report = [](const char* line) { std::fprintf(stderr, "%s\n", line); };
}

std::string RollbackDialog::ReadBack(const char* section, const char* key) const {
  // Room for 99 bytes and the ending null.
  char value[100] = {};
  PrivateProfile::GetString(section, key, "", value, sizeof value, BackIni().c_str());
  return value;
}

void RollbackDialog::Prompt(const char* text) {
  if (m_services.prompt != nullptr) m_services.prompt->Information(text, kCaption);
}

void RollbackDialog::End() {
  if (m_ended) return;
  // Set before the callback runs, so a call that comes back here from the callback returns at
  // once.
  m_ended = true;
  if (m_onEnded) m_onEnded();
}

bool RollbackDialog::OnInitDialog() {
  m_folder = OsLayer::CurrentFolder();
  if (!PathExists(BackIni())) {
    Prompt(kNothing);
    End();
    return false;
  }
  m_version = ReadBack("Version", "version");
  m_time = ReadBack("Time", "time");
  if (m_onChanged) m_onChanged();
  return true;
}

std::vector<pid_t> RollbackDialog::FindProcessByModuleName(const std::string& name) {
  if (m_services.processes == nullptr) return {};
  return m_services.processes->FindInFolder(m_folder, name);
}

bool RollbackDialog::StopClientProcess(const std::string& name) {
  const std::vector<pid_t> found = FindProcessByModuleName(name);
  // Nothing running counts as stopped. A null process service also gives an empty list, so it is
  // never used below.
  if (found.empty()) return true;
  const std::string path = m_folder + "/" + name;
  for (pid_t pid : found) {
    char line[1200];
    std::snprintf(line, sizeof line, "Stop client [%d][%s]", static_cast<int>(pid), path.c_str());
    m_services.report(line);
  }
  return m_services.processes->Stop(found) == 0;
}

bool RollbackDialog::RestoreBackupTree(const std::string& backFolder) {
  return BackupTreeRestore(backFolder, m_folder);
}

void RollbackDialog::OnRollback() {
  if (m_ended || !m_buttonsEnabled) return;
  // Cleared before the work begins, so a second press that arrives meanwhile returns at the test
  // above.
  m_buttonsEnabled = false;
  if (m_onChanged) m_onChanged();
  if (!StopClientProcess(ClientName)) {
    Prompt(kFailed);
    End();
    return;
  }
  // One folder directly under back: a name read from the file never leads elsewhere.
  const std::string name = ReadBack("Back", "Name");
  const std::string backFolder = m_folder + "/back/" + name;
  // An empty name would stand for the back folder itself, and ".." for the installation folder;
  // "a/b" is refused for its separator.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      !IsFolder(backFolder)) {
    Prompt(kNothing);
    End();
    return;
  }
  if (RestoreBackupTree(backFolder)) {
    Prompt(kDone);
    m_services.start(m_folder + "/" + ClientName, {}, m_folder);
  } else {
    Prompt(kFailed);
  }
  End();
}

void RollbackDialog::OnCloseButton() { End(); }
