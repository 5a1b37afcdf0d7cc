/*
 * Compares the entered passwords with the session's and with each other, sends one update request,
 * and waits for the answer as a window message. OnInitDialog must run first, because it creates
 * the handle and puts it in the slot that answers go to. A success stores the sent password in the
 * shared data and the login fields and ends the dialog; a failure leaves it open for another try.
 */
#include "CChangePasswordDlg.h"

#include <cstring>

#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "KVMonitorRecords.h"
#include "KelvoPrompt.h"
#include "LoginSharedFields.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PublicData.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndRegistration.h"

namespace {

constexpr const char* kCaption = "修改密码";

void Wipe(std::string& secret) {
  // Writing through volatile keeps the compiler from dropping the zeros as unused; clear() alone
  // need not overwrite the characters.
  volatile char* bytes = secret.data();
  for (size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
  secret.clear();
}

}  // namespace

CChangePasswordDlg::CChangePasswordDlg(MonitorApi& monitorApi, PublicData& publicData, LoginSharedFields& fields,
                                       KelvoPrompt& prompt, CTradeCacheCenter* cacheCenter)
    : m_monitorApi(monitorApi), m_publicData(publicData), m_fields(fields), m_prompt(prompt), m_pCacheCenter(cacheCenter) {}

CChangePasswordDlg::~CChangePasswordDlg() {
  // The slot is left when the dialog goes, so no answer reaches a closed dialog.
  if (m_registration && m_monitorApi.GetWnd(SlotChangePasswordDlg) == GetHandle())
    m_monitorApi.RegisterWnd(0, SlotChangePasswordDlg);
  Wipe(m_strOldPassword);
  Wipe(m_strNewPassword);
  Wipe(m_strConfirmPassword);
  Wipe(m_strSentPassword);
}

// Gives 0 until OnInitDialog has created the registration.
WndHandle CChangePasswordDlg::GetHandle() const { return m_registration ? m_registration->GetHandle() : 0; }

void CChangePasswordDlg::OnInitDialog() {
  m_registration = std::make_unique<WndRegistration>(this);
  m_monitorApi.RegisterWnd(GetHandle(), SlotChangePasswordDlg);
}

void CChangePasswordDlg::OnOK() {
  if (m_strOldPassword != m_publicData.Password.c_str()) {
    m_prompt.Warning("原来密码不正确", kCaption);
    return;
  }
  if (m_strNewPassword.empty()) {
    m_prompt.Warning("请输入新密码", kCaption);
    return;
  }
  if (m_strNewPassword != m_strConfirmPassword) {
    m_prompt.Warning("两次输入的新密码不匹配", kCaption);
    return;
  }
  const char* userId = m_publicData.UserID.c_str();
  // A longer id cut to the record's width could name another user.
  if (std::strlen(userId) > kMaxUserIdLength) {
    m_prompt.Warning("用户名超过12个字符，无法修改密码", kCaption);
    return;
  }
  TradingAccountPasswordUpdateField update{};
  CopyText(update.AccountID, userId);
  CopyText(update.OldPassword, m_publicData.Password.c_str());
  CopyText(update.NewPassword, m_strNewPassword.c_str());
  // Read back from the record, so if the copy shortened the text, the session later takes over
  // what was really sent.
  m_strSentPassword = std::string(update.NewPassword);
  m_monitorApi.ReqTradingAccountPasswordUpdate(&update, m_monitorApi.GetRequestID());
  std::memset(&update, 0, sizeof update);
}

void CChangePasswordDlg::OnCancel() { End(kIdCancel); }

void CChangePasswordDlg::End(int result) {
  m_nResult = result;
  // Leaves the slot alone if another window has registered there since.
  if (m_monitorApi.GetWnd(SlotChangePasswordDlg) == GetHandle()) m_monitorApi.RegisterWnd(0, SlotChangePasswordDlg);
  // Called last, so the handler already sees the result and the released slot.
  if (m_changed) m_changed();
}

void CChangePasswordDlg::OnWndMessage(WndMessage& message) {
  if (message.message != UM_RspPasswordUpdate && message.message != UM_RspPasswordUpdateFail) return;
  // Told of both outcomes, before the failure branch returns.
  if (m_pCacheCenter != nullptr) m_pCacheCenter->SetNeedSend(message.message);
  if (message.message == UM_RspPasswordUpdateFail) {
    m_prompt.Warning("密码修改失败", kCaption);
    return;
  }
  message.record.Reset();
  m_prompt.Information("密码修改成功", kCaption);
  // Both copies are updated before End, whose handler may already read them.
  m_publicData.Password = m_strSentPassword.c_str();
  m_fields.m_strPassword = m_strSentPassword;
  End(kIdOk);
}
