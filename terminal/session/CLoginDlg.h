#pragma once
// The login dialog's model: the remembered user, the style and server lists,
// the login button's checks, the connection with its 10 s timeout, the login
// request and its answer, and the server settings. The widget shows its texts
// and hands it the user's actions; the connection and login answers arrive as
// window messages through the cache centre. User-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SortedComboList.h"
#include "WndHandle.h"
#include "WndReceiver.h"

class CAddrDlg;
class CTradeCacheCenter;
class ConfigDB;
class ConfigObject;
class KelvoPrompt;
class Kelvo_Log;
class LoginSharedFields;
class Md;
class MonitorApi;
class PublicData;
class WndRegistration;
class WndTimers;

class CLoginDlg : public WndReceiver {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr int kConnectTimer = 2;
  static constexpr int kConnectTimeoutMs = 10000;
  static constexpr const char* kDefaultStyle = "默认风格";
  static constexpr const char* kTitle = "风控终端登录";

  // What the dialog takes from the application; none is owned.
  struct Services {
    MonitorApi* monitorApi = nullptr;
    ConfigDB* configDB = nullptr;
    Kelvo_Log* log = nullptr;
    ConfigObject* config = nullptr;
    Md* md = nullptr;  // may be null
    PublicData* publicData = nullptr;
    CTradeCacheCenter* cacheCenter = nullptr;
  };
  // Runs the server settings modally over the dialog's model: 1 for OK.
  using AddrDlgRunner = std::function<int(CAddrDlg&)>;
  // The system tick count in milliseconds.
  using TickSource = std::function<uint32_t()>;

  CLoginDlg(const Services& services, LoginSharedFields& fields, KelvoPrompt& prompt, WndTimers& timers);
  ~CLoginDlg() override;
  CLoginDlg(const CLoginDlg&) = delete;
  CLoginDlg& operator=(const CLoginDlg&) = delete;

  void SetAddrDlgRunner(AddrDlgRunner runner) { m_runAddrDlg = std::move(runner); }
  void SetTickSource(TickSource tick) { m_tick = std::move(tick); }
  // Told after every change of what the widget shows, and once at the end.
  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

  void OnInitDialog();
  // The login button, and Enter (nothing while the button is disabled).
  void OnBnClickedLogin();
  void OnOK();
  void OnBnClickedServerSettings();
  void OnBnClickedClose();
  void OnWndMessage(WndMessage& message) override;

  WndHandle GetHandle() const;
  // 0 while open, else kIdOk or kIdCancel.
  int GetResult() const { return m_nResult; }

  // The controls' contents, read and written by the widget.
  std::string m_strUserID;    // edit 1002
  std::string m_strPassword;  // edit 1003
  bool m_bRemember = false;   // 记住账号 (1004)
  SortedComboList m_styles;   // 1038; its edit text:
  std::string m_strStyleText;
  SortedComboList m_serverNames;  // 1074; its selected text:
  std::string m_strServerText;
  std::string m_strStatus;  // 1010
  bool m_bLoginEnabled = true;
  // The style kept when the login started; read after OK.
  std::string m_strStyleName;

 private:
  void ReadCookie();
  void FillStyles();
  void FillServerNames();
  void OnFrontConnected();
  void OnConnectTimer();
  void OnLoginFail(WndMessage& message);
  void OnLoginSuccess(WndMessage& message);
  void End(int result);
  void Changed();

  Services m_services;
  LoginSharedFields& m_fields;
  KelvoPrompt& m_prompt;
  WndTimers& m_timers;
  AddrDlgRunner m_runAddrDlg;
  TickSource m_tick;
  std::function<void()> m_changed;
  std::unique_ptr<WndRegistration> m_registration;
  uint8_t m_bLoginSent = 0;
  int m_nResult = 0;
};
