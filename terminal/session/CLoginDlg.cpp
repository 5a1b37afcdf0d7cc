/*
 * Takes a login from the typed credentials to the accepted answer, driven by user actions and
 * window messages. Opening the dialog registers a window handle and fills the lists. The login
 * button checks the input, saves the chosen server as the default, starts the connection and arms
 * a timer. The front-connected message then sends the request, and the success answer fills the
 * shared data and ends with kIdOk. m_bLoginSent joins the connection and the timer: whichever
 * comes first sets it, and the other then leaves the login alone.
 */
#include "CLoginDlg.h"

#include <cstdlib>
#include <cstring>

#include "CAddrDlg.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "KVMonitorRecords.h"
#include "KelvoDBParam.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FindFiles.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "LoginSharedFields.h"
#include "Md.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "ServerEntry.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndRegistration.h"
#include "WndTimers.h"

namespace {

constexpr const char* kCaption = "KelvoServerRiskControl";

}  // namespace

// The tick source starts as the system's count; SetTickSource can replace it until the login
// answer reads it.
CLoginDlg::CLoginDlg(const Services& services, LoginSharedFields& fields, KelvoPrompt& prompt, WndTimers& timers)
    : m_services(services), m_fields(fields), m_prompt(prompt), m_timers(timers), m_tick(Kelvo_THREAD_GetTickCount) {}

CLoginDlg::~CLoginDlg() {
  if (m_registration) m_timers.KillTimer(GetHandle(), kConnectTimer);
  // The slot is cleared only while it still holds this dialog's handle, so a window registered
  // there later keeps its messages.
  if (m_registration && m_services.monitorApi != nullptr &&
      m_services.monitorApi->GetWnd(SlotLoginDlg) == GetHandle())
    m_services.monitorApi->RegisterWnd(0, SlotLoginDlg);
}

WndHandle CLoginDlg::GetHandle() const { return m_registration ? m_registration->GetHandle() : 0; }

void CLoginDlg::Changed() {
  if (m_changed) m_changed();
}

void CLoginDlg::OnInitDialog() {
  m_strStatus = kTitle;
  // The registration comes first: until it exists GetHandle() gives 0, and the slot would be
  // registered with no window.
  m_registration = std::make_unique<WndRegistration>(this);
  if (m_services.monitorApi != nullptr) m_services.monitorApi->RegisterWnd(GetHandle(), SlotLoginDlg);
  ReadCookie();
  FillStyles();
  FillServerNames();
  Changed();
}

void CLoginDlg::ReadCookie() {
  KelvoRecordSet* rows = nullptr;
  if (m_services.configDB == nullptr || m_services.configDB->Query("select userid,isremember from cookiedata;", &rows) != 0 ||
      rows == nullptr) {
    // A record set handed out by a query that still reported an error is released here too.
    if (rows != nullptr) rows->Release();
    if (m_services.log != nullptr) m_services.log->Trace(1, "<Error>Read cookiedata fail");
    return;
  }
  // Only the first row counts, and only with isremember at 1; otherwise the edit stays empty and
  // the box unticked.
  if (!rows->IsEOF() && rows->GetInt(1) == 1) {
    const char* userId = rows->GetText(0);
    m_strUserID = userId != nullptr ? userId : "";
    m_bRemember = true;
  }
  rows->Release();
}

void CLoginDlg::FillStyles() {
  const std::string folder = std::string(OsLayer::ProgramFolder()) + "/style";
  if (OsLayer::PathKind(folder.c_str()) != OsLayer::PathFolder) {
    Kelvo_FileItem::CreateDir(folder.c_str(), 0);
  } else {
    Kelvo_FindFiles search;
    search.Find((folder + "/*.dat").c_str());
    for (Kelvo_FileItem* item = search.FindFirst(); item != nullptr; item = search.FindNext()) {
      if (item->IsDir()) continue;
      const std::string name = item->GetName();
      // Cuts the four characters of ".dat": "dark.dat" gives "dark". A file named just ".dat" is
      // passed over, as its style name would be empty.
      if (name.size() > 4) m_styles.AddString(name.substr(0, name.size() - 4));
    }
  }
  // Placed at index 0 after the files are added, so the default heads the list whatever they are
  // called.
  m_styles.InsertString(0, kDefaultStyle);
  m_strStyleText = kDefaultStyle;
}

void CLoginDlg::FillServerNames() {
  m_serverNames.ResetContent();
  if (m_services.config == nullptr) return;
  for (const auto& entry : m_services.config->m_Servers) {
    m_serverNames.AddString(entry->m_strName.c_str());
    // With several defaults the last one wins; with none the selected text stays as it was.
    if (entry->m_bDefault) m_strServerText = entry->m_strName.c_str();
  }
}

void CLoginDlg::OnOK() {
  // Enter must honour the disabled button here, because OnBnClickedLogin does not check it.
  if (m_bLoginEnabled) OnBnClickedLogin();
}

// Each failed check warns and returns with the button still enabled, so the user can correct the
// input and press again. A failed cookie update is only logged, since remembering the user is no
// condition for logging in.
void CLoginDlg::OnBnClickedLogin() {
  if (m_strUserID.empty() || m_strPassword.empty()) {
    m_prompt.Warning("用户名或密码不能为空", kCaption);
    return;
  }
  if (m_services.publicData != nullptr) {
    m_services.publicData->UserID = m_strUserID.c_str();
    m_services.publicData->Password = m_strPassword.c_str();
  }
  if (m_fields.m_bUpdateDlgClosed.load() == 0) {
    m_prompt.Warning("请先关闭升级对话框!", kCaption);
    return;
  }
  // Bound values: the id is stored exactly as typed.
  if (m_services.configDB != nullptr &&
      m_services.configDB->ExecuteBound("update cookiedata set userid=?,isremember=?;",
                                        {KelvoDBParam::MakeText(m_strUserID.c_str()),
                                         KelvoDBParam::MakeInt(m_bRemember ? 1 : 0)}) != 0 &&
      m_services.log != nullptr)
    m_services.log->Trace(1, "<Error> Update cookidata fail");

  if (m_strServerText.empty()) {
    if (m_services.log != nullptr) m_services.log->Trace(1, "<Error> no select group");
    m_prompt.Warning("请选择服务器", kCaption);
    return;
  }
  ServerEntry* chosen = nullptr;
  if (m_services.config != nullptr) {
    for (const auto& entry : m_services.config->m_Servers) {
      if (m_strServerText == entry->m_strName.c_str()) {
        chosen = entry.get();
        break;
      }
    }
  }
  if (chosen == nullptr) {
    if (m_services.log != nullptr) m_services.log->Trace(2, "<Error> no find server");
    m_prompt.Warning("无法找到服务器", kCaption);
    return;
  }
  if (m_services.log != nullptr)
    m_services.log->Trace(3, "<App> address:[%s][%s][%s][%d]", chosen->m_strName.c_str(),
                          chosen->m_strProtocol.c_str(), chosen->m_strAddress.c_str(), chosen->m_nPort);
  // Every flag is cleared before the chosen one is set, so one default is saved and
  // FillServerNames selects it next time. A chosen entry implies that config is not null.
  for (const auto& entry : m_services.config->m_Servers) entry->m_bDefault = 0;
  chosen->m_bDefault = 1;
  m_services.config->SaveServerLists();
  if (m_services.monitorApi != nullptr) {
    m_services.monitorApi->SetServerAddress(chosen->m_strAddress.c_str(), chosen->m_nPort);
    m_services.monitorApi->Connect();
  }
  // An earlier attempt leaves this at 1, and OnFrontConnected would then send nothing.
  m_bLoginSent = 0;
  m_strStatus = "开始连接";
  m_strStyleName = m_strStyleText;
  m_timers.SetTimer(GetHandle(), kConnectTimer, kConnectTimeoutMs);
  // A disconnection, the timeout or a refused login enables the button again.
  m_bLoginEnabled = false;
  Changed();
}

void CLoginDlg::OnBnClickedServerSettings() {
  if (m_services.config == nullptr) return;
  ConfigObject& config = *m_services.config;
  CAddrDlg settings(config, m_services.md, m_services.log, m_prompt);
  if (m_runAddrDlg && m_runAddrDlg(settings) == kIdOk) {
    // The entries are copied because settings is a local object that ends with this method, while
    // config keeps its list.
    config.m_Servers.clear();
    for (const auto& entry : settings.GetServers()) {
      auto copy = std::make_unique<ServerEntry>();
      copy->CopyFrom(*entry);
      copy->m_bDefault = 0;
      config.m_Servers.push_back(std::move(copy));
    }
    config.SaveServerLists();
    if (m_services.md != nullptr) m_services.md->SelectMdServerGroup();
  }
  // The copies carry no default flag, so the selection is restored by name. If that server is gone
  // the text becomes empty, and the next login asks for a server.
  const std::string remembered = m_strServerText;
  FillServerNames();
  m_strServerText = m_serverNames.FindStringExact(remembered) >= 0 ? remembered : std::string();
  Changed();
}

void CLoginDlg::OnBnClickedClose() { End(kIdCancel); }

void CLoginDlg::End(int result) {
  m_timers.KillTimer(GetHandle(), kConnectTimer);
  // Set before Changed(), so a handler that reads GetResult() sees the dialog as ended.
  m_nResult = result;
  Changed();
}

void CLoginDlg::OnWndMessage(WndMessage& message) {
  if (message.message == WM_TIMER) {
    if (message.wParam == kConnectTimer) OnConnectTimer();
    // Timer messages stop here: they are not reported to the cache centre, and OnConnectTimer
    // announces its own change.
    return;
  }
  if (m_services.cacheCenter != nullptr) m_services.cacheCenter->SetNeedSend(message.message);
  switch (message.message) {
    case UM_FrontConnected:
      OnFrontConnected();
      break;
    case UM_FrontDisconnected:
      m_strStatus = "连接失败";
      m_bLoginEnabled = true;
      break;
    case UM_RspUserLoginFail:
      OnLoginFail(message);
      break;
    case UM_RspUserLoginSuccess:
      OnLoginSuccess(message);
      break;
    default:
      return;
  }
  Changed();
}

void CLoginDlg::OnFrontConnected() {
  // Ignores a repeated connection message, and a connection that comes after the timeout.
  if (m_bLoginSent) return;
  auto login = std::make_unique<ReqUserLoginField>();
  std::memset(login.get(), 0, sizeof *login);
  CopyText(login->UserID, m_strUserID.c_str());
  CopyText(login->Password, m_strPassword.c_str());
  if (m_services.monitorApi != nullptr)
    m_services.monitorApi->ReqUserLogin(login.get(), m_services.monitorApi->GetRequestID());
  // Wipes the password from this heap block before it is freed; m_strPassword keeps its text.
  std::memset(login->Password, 0, sizeof login->Password);
  m_strStatus = "开始登陆";
  m_bLoginSent = 1;
}

void CLoginDlg::OnConnectTimer() {
  if (!m_bLoginSent) {
    m_strStatus = "无法连接";
    // Set although nothing was sent, so that a late connection does not log in after the user was
    // told it failed.
    m_bLoginSent = 1;
    m_bLoginEnabled = true;
  }
  // The timer would go on firing; one tick is enough for an attempt.
  m_timers.KillTimer(GetHandle(), kConnectTimer);
  Changed();
}

void CLoginDlg::OnLoginFail(WndMessage& message) {
  const std::unique_ptr<RspInfoField> error = message.record.Take<RspInfoField>();
  std::string text = "登录失败";
  if (error != nullptr && error->ErrorMsg[0] != '\0')
    text += std::string(": ") + std::string(error->ErrorMsg, strnlen(error->ErrorMsg, sizeof error->ErrorMsg));
  m_strStatus = text;
  m_bLoginEnabled = true;
}

void CLoginDlg::OnLoginSuccess(WndMessage& message) {
  const std::unique_ptr<RspUserLoginField> answer = message.record.Take<RspUserLoginField>();
  // Without a record the dialog stays open and its state is unchanged.
  if (answer == nullptr) return;
  PublicData* shared = m_services.publicData;
  if (shared != nullptr) {
    // The answer's own time: the text behind lParam is rewritten by the next login.
    char ownTime[sizeof answer->LoginTime + 1];
    CopyText(ownTime, answer->LoginTime, sizeof answer->LoginTime);
    // The text behind lParam is used only when the record holds no time; with neither, an empty
    // string is parsed.
    const char* serverTime =
        ownTime[0] != '\0' ? ownTime : message.lParam != 0 ? reinterpret_cast<const char*>(message.lParam) : "";
    shared->StoreServerTime(PublicData::ParseTimeOfDay(serverTime));
    // Taken right beside the server time, so the two describe the same moment.
    shared->LoginTick = m_tick();
    char text[61];
    CopyText(text, answer->FundManagerName, sizeof answer->FundManagerName);
    shared->ManagerRoleName = text;
    CopyText(text, answer->RiskManagerName, sizeof answer->RiskManagerName);
    shared->RiskRoleName = text;
    CopyText(text, answer->InvestManagerName, sizeof answer->InvestManagerName);
    shared->InvestRoleName = text;
    char day[sizeof answer->TradingDay + 1];
    CopyText(day, answer->TradingDay, sizeof answer->TradingDay);
    shared->TradingDay = std::atoi(day);
    if (m_services.log != nullptr)
      m_services.log->Trace(3, "<App> login name:%s-%s-%s", shared->ManagerRoleName.c_str(),
                            shared->RiskRoleName.c_str(), shared->InvestRoleName.c_str());
  }
  m_fields.m_chForceCloseRight = answer->priority;
  m_fields.m_chAutoForceClose = answer->AutoForceClose;
  m_fields.m_chPositionSyncMode = answer->PositionSyncMode;
  m_fields.m_chOrderRight = answer->OrderRight;
  m_fields.m_chRiskManager = answer->riskManager;
  m_fields.m_chFundManager = answer->FondManager;
  m_fields.m_chInvestManager = answer->InvestManager;
  // Releases the slot before ending; the destructor then finds another handle there and leaves it
  // alone.
  if (m_services.monitorApi != nullptr) m_services.monitorApi->RegisterWnd(0, SlotLoginDlg);
  End(kIdOk);
}
