#pragma once
// The application's fields that the login and start-up dialogs fill and
// read: the user id, the password and the rights from the login answer. The
// password lives in memory only (re-login after a reconnect, the screen lock);
// it is never logged or written, and Wipe clears it at exit.
#include <atomic>
#include <cstdint>
#include <string>

class LoginSharedFields {
 public:
  LoginSharedFields() = default;
  ~LoginSharedFields() { Wipe(); }
  LoginSharedFields(const LoginSharedFields&) = delete;
  LoginSharedFields& operator=(const LoginSharedFields&) = delete;

  // Overwrites the password's bytes before it is emptied.
  void Wipe() {
    volatile char* bytes = m_strPassword.data();
    for (size_t i = 0; i < m_strPassword.size(); ++i) bytes[i] = 0;
    m_strPassword.clear();
  }

  std::string m_strUserID;
  std::string m_strPassword;
  char m_chForceCloseRight = 0;
  char m_chAutoForceClose = 0;
  char m_chPositionSyncMode = 0;
  char m_chOrderRight = 0;
  char m_chRiskManager = 0;
  char m_chFundManager = 0;
  char m_chInvestManager = 0;
  // 1 once "你的权限不能强平" of the stop-profit close was shown in this run.
  uint8_t m_bNoForceCloseRightShown = 0;
  // 0 while the update prompt is open: the login dialog refuses meanwhile.
  // Written by the update-check thread.
  std::atomic<uint8_t> m_bUpdateDlgClosed{1};
};
