/*
 * Accepts the edited server only when every required text is filled; otherwise it warns about the
 * first empty one and stays open.
 */
#include "CServerEditDlg.h"

#include "KelvoPrompt.h"

bool CServerEditDlg::OnOK() {
  const char* refusal = nullptr;
  if (!m_bWithoutName && m_strName.empty())
    refusal = "组名不能为空";
  else if (m_strProtocol.empty())
    refusal = "协议不能为空";
  else if (m_strAddress.empty())
    refusal = "地址不能为空";
  else if (m_strPort.empty())
    refusal = "端口不能为空";
  if (refusal == nullptr) return true;
  m_prompt.Warning(refusal, "修改");
  return false;
}
