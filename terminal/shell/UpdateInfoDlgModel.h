#pragma once
// What the update prompt shows and does, without a toolkit: the notes, whether
// the update may be skipped, and "开始升级", which saves the back-up of the
// installation first. The prompt ends with OK only once the back-up is saved;
// after a failed one it stays open, so the user may try again or leave.
#include <string>

class KelvoPrompt;
class Kelvo_Log;

class UpdateInfoDlgModel {
 public:
  // log (may be null) and prompt are borrowed; currentDir is the installation
  // folder the back-up saves, version the program's.
  UpdateInfoDlgModel(Kelvo_Log* log, const char* currentDir, const char* version, KelvoPrompt& prompt);
  UpdateInfoDlgModel(const UpdateInfoDlgModel&) = delete;
  UpdateInfoDlgModel& operator=(const UpdateInfoDlgModel&) = delete;

  void SetUpdateInfo(const std::string& notes) { m_strUpdateInfo = notes; }
  void SetForceUpdate(bool force) { m_bForceUpdate = force; }
  const std::string& GetUpdateInfo() const { return m_strUpdateInfo; }
  bool IsForceUpdate() const { return m_bForceUpdate; }
  // "暂不升级" is enabled only for an update that may be skipped.
  bool CanSkip() const { return !m_bForceUpdate; }
  const char* GetCurrentDir() const { return m_szCurrentDir; }

  // "开始升级": true when the back-up was saved and the prompt ends with OK.
  bool OnStartUpdate();

 private:
  Kelvo_Log* m_pLog;
  KelvoPrompt& m_prompt;
  std::string m_strVersion;
  std::string m_strUpdateInfo;
  bool m_bForceUpdate = false;
  char m_szCurrentDir[1000] = {};
};
