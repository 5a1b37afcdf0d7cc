#pragma once
// The change-password dialog's model: three local checks, one password-update
// request, and the answer in window slot 13, which the dialog holds while it
// is open. An accepted change replaces the session's password in the shared
// data and in the application's copy (re-login, screen lock). User-interface
// thread.
#include <functional>
#include <memory>
#include <string>

#include "WndHandle.h"
#include "WndReceiver.h"

class CTradeCacheCenter;
class KelvoPrompt;
class LoginSharedFields;
class MonitorApi;
class PublicData;
class WndRegistration;

class CChangePasswordDlg : public WndReceiver {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  // The longest user id the request holds.
  static constexpr size_t kMaxUserIdLength = 12;

  // All borrowed; the cache centre may be null.
  CChangePasswordDlg(MonitorApi& monitorApi, PublicData& publicData, LoginSharedFields& fields, KelvoPrompt& prompt,
                     CTradeCacheCenter* cacheCenter);
  ~CChangePasswordDlg() override;
  CChangePasswordDlg(const CChangePasswordDlg&) = delete;
  CChangePasswordDlg& operator=(const CChangePasswordDlg&) = delete;

  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }
  void OnInitDialog();
  void OnOK();
  void OnCancel();
  void OnWndMessage(WndMessage& message) override;

  WndHandle GetHandle() const;
  // 0 while open, else kIdOk or kIdCancel.
  int GetResult() const { return m_nResult; }

  std::string m_strOldPassword;      // edit 1146
  std::string m_strNewPassword;      // edit 1077
  std::string m_strConfirmPassword;  // edit 1078

 private:
  void End(int result);

  MonitorApi& m_monitorApi;
  PublicData& m_publicData;
  LoginSharedFields& m_fields;
  KelvoPrompt& m_prompt;
  CTradeCacheCenter* m_pCacheCenter;
  std::function<void()> m_changed;
  std::unique_ptr<WndRegistration> m_registration;
  // The password of the request sent last; it becomes the session's when accepted.
  std::string m_strSentPassword;
  int m_nResult = 0;
};
