/*
 * Keeps its own copy of the installation folder and version and hands both to SaveBackFile when
 * the update is started.
 */
#include "UpdateInfoDlgModel.h"

#include <cstdio>

#include "SaveBackFile.h"

UpdateInfoDlgModel::UpdateInfoDlgModel(Kelvo_Log* log, const char* currentDir, const char* version,
                                       KelvoPrompt& prompt)
    : m_pLog(log), m_prompt(prompt), m_strVersion(version != nullptr ? version : "") {
  // Null becomes an empty folder; a path over 999 bytes is cut.
  std::snprintf(m_szCurrentDir, sizeof(m_szCurrentDir), "%s", currentDir != nullptr ? currentDir : "");
}

bool UpdateInfoDlgModel::OnStartUpdate() {
  return SaveBackFile(m_szCurrentDir, m_strVersion.c_str(), m_pLog, m_prompt);
}
