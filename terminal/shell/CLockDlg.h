#pragma once
// The screen lock: stays until the password of the current login is typed
// again. There is no other way out, no limit of attempts and no delay: a risk
// officer must always get back in. The typed text is compared byte for byte
// (GBK) in constant time, then overwritten; neither it nor the password is
// kept, logged or shown. User-interface thread.
#include <cstddef>
#include <functional>
#include <string>

class KelvoPrompt;

// True when typed equals the login password the application keeps
// (LoginSharedFields of the application objects); false while none is set.
bool CheckLoginPassword(const char* typed, size_t length);

class CLockDlg {
 public:
  static constexpr int kDialogId = 255;
  static constexpr int kPasswordEdit = 1003;
  static constexpr int kPasswordLabel = 1046;
  static constexpr const char* kTitle = "已锁定,请输入密码";
  static constexpr const char* kLabel = "密码:";
  static constexpr const char* kButton = "确认";
  static constexpr const char* kWrongText = "密码不正确，请重新输入";
  static constexpr int kBackgroundColor = 0xFFFFFF;

  using PasswordCheck = std::function<bool(const char* typed, size_t length)>;

  // The prompt shows the refusal; both borrowed.
  explicit CLockDlg(KelvoPrompt& prompt, PasswordCheck check = &CheckLoginPassword);

  // OK (the button or Enter) with the edit's text, which is overwritten and
  // emptied: true ends the lock; false showed the refusal and stays.
  bool OnOK(std::string& typed);
  // Escape and the close box: the lock stays.
  bool OnCancel() const { return false; }

 private:
  KelvoPrompt& m_prompt;
  PasswordCheck m_check;
};

// Overwrites the bytes of text before emptying it.
void WipeText(std::string& text);
