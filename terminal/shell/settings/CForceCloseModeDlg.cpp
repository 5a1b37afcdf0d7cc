/*
 * Loads setting 14 into a flag and stores the flag back on Apply, telling the user the outcome
 * either way.
 */
#include "CForceCloseModeDlg.h"

#include "KelvoPrompt.h"
#include "SettingsHost.h"
#include "SettingsStore.h"
#include "SystemConfigManager.h"

namespace {
constexpr int kForceCloseMode = 14;
}

CForceCloseModeDlg::CForceCloseModeDlg(SettingsHost& host) : m_host(host) {}

void CForceCloseModeDlg::OnInitDialog() {
  const SystemConfigItem* item = m_host.GetSystemConfig()->GetConfig(kForceCloseMode);
  // A missing item or another value, such as 2, reads as not automatic.
  m_bAutomatic = item != nullptr && item->value == 1;
}

bool CForceCloseModeDlg::Apply() {
  const bool stored = StoreSetting(*m_host.GetSystemConfig(), kForceCloseMode, m_bAutomatic ? 1 : 0);
  m_host.GetPrompt()->Information(stored ? " 设置完成" : kSaveFailedText, "");
  return stored;
}
