/*
 * Builds the terminal's long-lived objects in the order they depend on each other, runs the login
 * and query dialogs, opens the main frame and finally takes everything down. InitInstance returns
 * 1 only once the frame is shown; on 0 it leaves whatever it has made to ReleaseAll. ExitInstance
 * and the destructor both run ReleaseAll, which therefore accepts a partly built or already
 * released set. Many of the objects are also published through process-wide setters, so making and
 * publishing, withdrawing and deleting have to stay in step.
 */
#include "CKelvoServerRiskControlApp.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AccountRiskStateList.h"
#include "ApplicationObjects.h"
#include "CTradeCacheCenter.h"
#include "CheckUpdateThread.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "CreateConfigDB.h"
#include "AppDataManager.h"
#include "DataManager.h"
#include "InstrumentManager.h"
#include "KelvoDBLoader.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "KelvoVersion.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "LoginStyleFile.h"
#include "Md.h"
#include "MonitorApi.h"
#include "OsFiles.h"
#include "ProcessControl.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "SessionObjects.h"
#include "ShellWindows.h"
#include "SystemConfigManager.h"
#include "TradingCalendar.h"
#include "VirtualAccountManager.h"
#include "WndMessageLog.h"

namespace {

Kelvo_Log* g_programLog = nullptr;  // for the free functions; the application owns it

// Whether the open file holds any table: one without is a file to create.
bool HasTables(ConfigDB& db) {
  KelvoRecordSet* rows = nullptr;
  if (db.Query("select count(*) from sqlite_master where type='table';", &rows) != 0 || !rows) {
    // A failed query may still have handed back a row set, which has to be released.
    if (rows) rows->Release();
    return true;  // cannot tell: never recreate a file that may hold data
  }
  const bool any = !rows->IsEOF() && rows->GetInt(0) > 0;
  rows->Release();
  return any;
}

// Takes the pointer by reference so that the member itself becomes null; when the destructor
// repeats ReleaseAll after ExitInstance, nothing is deleted twice.
template <typename T>
void DeleteAndClear(T*& pointer) {
  delete pointer;
  pointer = nullptr;
}

}  // namespace

void KernelDebugLogHook(int level, const char* format, va_list args) {
  // The pointer is null until InitInstance has made the log and again after ReleaseAll has
  // withdrawn it; messages are dropped then.
  if (g_programLog) g_programLog->print(level, format, args);
}

CKelvoServerRiskControlApp::CKelvoServerRiskControlApp(ShellWindows& windows, KelvoPrompt& prompt)
    : m_windows(windows), m_prompt(prompt) {}

CKelvoServerRiskControlApp::~CKelvoServerRiskControlApp() { ReleaseAll(); }

// The argument "-1" lets InitInstance skip its test for a running updater.
void CKelvoServerRiskControlApp::ParseCommandLine(int argc, char** argv) {
  for (int i = 0; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "-1") == 0) m_nLaunchedByUpdater = 1;
}

// Works before an event loop exists: m_loopExit may still be empty, and then the flag alone stops
// InitInstance at its next test.
void CKelvoServerRiskControlApp::RequestExit(int code) {
  m_bExitRequested = true;
  m_nExitCode = code;
  if (m_loopExit) m_loopExit();
}

bool CKelvoServerRiskControlApp::IsUpdaterRunning() const {
  // The full path is compared, so an updater running from another folder does not count.
  const std::string updater = std::string(m_szCurrentDir) + "/KelvoUpdate";
  return ProcessControl::FindByExecutable(OsLayer::ToSystemPath(updater.c_str()).c_str()) != 0;
}

bool CKelvoServerRiskControlApp::OpenConfigDB() {
  KelvoDBLoader loader;
  KelvoDB* engine = loader.Load(m_strDBLibraryPath.empty() ? nullptr : m_strDBLibraryPath.c_str()) ==
                            KelvoDBLoader::LoadOk
                        ? loader.Create()
                        : nullptr;
  // Null both when the library did not load and when it loaded but Create gave no engine.
  if (!engine) {
    m_prompt.Warning("无法找到kelvodb.dll", "KelvoServerRiskControl");
    m_pLog->Trace(1, "<Error>Cannot find kelvodb.dll");
    m_pLog->Trace(1, "<Error> %s", loader.ErrorText());
    return false;
  }
  m_pConfigDB = new ConfigDB(engine);
  bool created = false;
  if (m_pConfigDB->Open("config.dat", created) != 0) {
    m_pLog->Trace(3, "<Error>Cannot open configDB");
    return false;
  }
  // A file that exists without tables, such as one left by a start that broke off before the
  // schema was made, is treated as new.
  if (!created && !HasTables(*m_pConfigDB)) created = true;
  if (created) {
    // Success is 1 here, whereas Open and Query report it as 0.
    if (CreateConfigDB(m_pConfigDB) != 1) {
      m_pLog->Trace(3, "<Error>Create configDB fail");
      return false;
    }
    m_pLog->Trace(3, "<Warn> config.dat was created with the base schema only; run ConfigDbUpgrade on it");
  }
  return true;
}

void CKelvoServerRiskControlApp::CheckDBVersion() {
  if (!m_pConfigDB) {
    if (m_pLog) m_pLog->Trace(1, "<Error> db is null [0x%08x]", 0u);
    return;
  }
  KelvoRecordSet* rows = nullptr;
  // Starts as true, so a failed query or an empty VERINFO raises no question; only a version that
  // was read and differs from kRequiredDBVersion does.
  bool acceptable = true;
  int version = 0;
  if (m_pConfigDB->Query("select DBVERSION from VERINFO", &rows) == 0 && rows) {
    if (!rows->IsEOF()) {
      version = rows->GetInt(0);
      acceptable = version == kRequiredDBVersion;
    }
  }
  if (rows) rows->Release();
  if (acceptable) return;
  // Yes means leave. With another answer the start goes on with the database as it is.
  if (m_prompt.Question("配置文件版本不匹配,可能导致软件运行不匹配,点击 是 退出 ?", "KelvoServerRiskControl") ==
      KelvoPrompt::kYes) {
    m_pLog->Trace(1, "<Error> db version is not right [std:%d][%d]", kRequiredDBVersion, version);
    RequestExit(-1);
  }
}

int CKelvoServerRiskControlApp::InitInstance() {
  // Step 1, the crash report, is installed by main before anything else runs.
  if (!OsLayer::CurrentFolder().empty())
    std::snprintf(m_szCurrentDir, sizeof(m_szCurrentDir), "%s", OsLayer::CurrentFolder().c_str());
  // The lock belongs to the folder, so a copy in another folder can run beside this one. It is
  // taken before the log and config.dat are opened, and falls back to the working directory when
  // the program folder is unknown.
  if (!m_instanceLock.Acquire(m_szCurrentDir[0] ? m_szCurrentDir : ".")) {
    m_prompt.Warning("同一程序仅允许登录一个账号\n请拷贝到其他地方再登录其他账号", "KelvoServerRiskControl");
    return 0;
  }
  if (m_nLaunchedByUpdater != 1 && IsUpdaterRunning()) {
    m_prompt.Warning("请等待升级完成,\r\n如果升级异常，强制结束KelvoUpdate.exe进程", "KelvoServerRiskControl");
    return 0;
  }
  if (m_clientStartup) m_clientStartup();

  m_pLog = new Kelvo_Log(1);
  m_pLog->SetSizeLimit(10485760);
  m_pLog->Init("Kelvolog", 1000);
  m_pLog->Trace(3, "version:[%s]", KelvoVersionString());
  // The log is handed to the free functions before the database is opened, so that later steps can
  // already report through them.
  g_programLog = m_pLog;
  SetTerminalLog(m_pLog);
  SetWndMessageLog(m_pLog);
  SetKelvo_KernelDebugLogFunction(KernelDebugLogHook);

  if (!OpenConfigDB()) return 0;
  CheckDBVersion();
  // CheckDBVersion returns nothing; a wish to quit shows only in this flag.
  if (m_bExitRequested) return 0;

  m_pConfig = new ConfigObject(m_pConfigDB, &m_prompt);
  m_pConfig->InitKeyNames();
  m_pConfig->Load();
  // Published only after Load, so that nobody who fetches the process-wide pointer sees a
  // configuration still being read.
  SetAppConfigObject(m_pConfig);
  m_pTradingCalendar = new TradingCalendar();
  m_pTradingCalendar->Load();
  m_pSystemConfig = new SystemConfigManager();
  m_pSystemConfig->Load(m_pConfigDB, m_pLog);
  m_pPublicData = new PublicData();
  // The instrument manager does not exist yet, hence the null; the call is repeated once it has
  // been made, since it needs PublicData first.
  SetApplicationObjects(nullptr, m_pPublicData, m_pTradingCalendar);
  SetAppLoginSharedFields(&m_loginFields);
  const int level = m_pConfig->m_nLogLevel.load();
  // A level below 1 is reported but not applied: the log and PublicData keep the levels they have.
  if (level < 1) {
    m_pLog->Trace(1, "<Error> Log level is Error");
  } else {
    m_pLog->changeLevel(level);
    m_pPublicData->LogLevel = level;
  }

  KelvoRecordSet* rows = nullptr;
  const bool addressRead = m_pConfigDB->Query("select serveraddress,port from address", &rows) == 0 && rows &&
                           !rows->IsEOF();
  // Without an address the start ends here, since MonitorApi is constructed from it. The row set
  // can exist and be empty, so it is released on this path too.
  if (!addressRead) {
    if (rows) rows->Release();
    m_pLog->Trace(3, "<Error> Read serveraddress fail");
    return 0;
  }
  const char* address = rows->GetText(0);
  m_pMonitorApi = new MonitorApi(m_pLog, address ? address : "", rows->GetInt(1));
  // Released only after the constructor has used the address text taken from the row.
  rows->Release();
  SetAppMonitorApi(m_pMonitorApi);

  m_pMd = new Md(m_pLog, m_pConfig);
  m_pMd->SelectMdServerGroup();
  m_pMd->SetMdType(m_pConfig->m_nMdCnType);

  m_pCacheCenter = new CTradeCacheCenter();
  m_pCacheCenter->Start(m_pLog);
  // Published after Start, so that whoever fetches the cache centre finds it started.
  SetAppCacheCenter(m_pCacheCenter);

  m_pInstrumentManager = new InstrumentManager(m_pConfigDB, m_pLog, m_pPublicData);
  SetApplicationObjects(m_pInstrumentManager, m_pPublicData, m_pTradingCalendar);
  m_pVirtualAccountManager = new VirtualAccountManager(m_pLog, m_pConfigDB);
  SetAppVirtualAccountManager(m_pVirtualAccountManager);
  m_pRealAccountManager = new RealAccountManager(m_pInstrumentManager, m_pConfigDB);
  SetAppRealAccountManager(m_pRealAccountManager);
  m_pRiskAccountManager = new AccountRiskStateList();

  rows = nullptr;
  if (m_pConfigDB->Query("select value from systemconfig where id=1", &rows) == 0 && rows) {
    // The update check runs only if the stored value is 1; a failed query or a missing row leaves
    // it off.
    if (!rows->IsEOF() && rows->GetInt(0) == 1) {
      m_pLog->Trace(3, "Init update.");
      m_pUpdateThread = new Kelvo_Thread(CheckUpdateThreadProc, this, 0, "CheckUpdateThread");
      m_pLog->Trace(4, "<Debug> will start update thread");
      m_pUpdateThread->Resume();
      m_pLog->Trace(4, "<Debug> thread resume");
    }
  }
  if (rows) rows->Release();

  // Views and the main frame reach it through the process-wide handle; the
  // main frame initialises and starts it while it is created.
  m_pDataManager = new DataManager();
  SetAppDataManager(m_pDataManager);

  std::string styleName;
  // The exit flag is tested again before each window, because an exit may be requested while the
  // previous one is open. Login must return kIdOk to go on, whereas the query dialog stops the
  // start only with kIdCancel.
  if (m_bExitRequested || m_windows.RunLoginDlg(m_loginFields, styleName) != ShellWindows::kIdOk) return 0;
  m_strStyleFile = LoginStyleFile(styleName.c_str());
  if (m_bExitRequested || m_windows.RunQryInfoDlg() == ShellWindows::kIdCancel) return 0;
  if (m_bExitRequested || !m_windows.CreateMainFrame()) return 0;
  // Set only after the frame was made, so ExitInstance deletes no frame after a start that ended
  // earlier.
  m_bMainFrameMade = true;
  m_windows.ShowMainFrame(("用户: " + m_loginFields.m_strUserID).c_str());
  return 1;
}

int CKelvoServerRiskControlApp::ExitInstance() {
  // The frame goes before the objects, since its views reach the data manager through the
  // process-wide handle.
  if (m_bMainFrameMade) {
    m_windows.DeleteMainFrame();
    m_bMainFrameMade = false;
  }
  ReleaseAll();
  return m_nExitCode;
}

// Users go before what they use, and each step copes with a null pointer because the start may
// have ended anywhere. The log goes late, as the steps before it still trace to it. Moving a step
// means checking who still reads the object.
void CKelvoServerRiskControlApp::ReleaseAll() {
  m_pAlive->store(false);
  // First of all: its destruction clears the handles, waits for its thread and
  // frees what is still queued, while the other threads may still queue.
  DeleteAndClear(m_pDataManager);
  SetAppDataManager(nullptr);
  // The check reads the configuration: it ends before the configuration goes.
  StopUpdateCheck();
  if (m_pMonitorApi) {
    m_pLog->Trace(3, "Release MonitorApi");
    // Withdrawn first, so that GetAppMonitorApi returns null to new callers before the wrapper is
    // released and deleted.
    SetAppMonitorApi(nullptr);
    m_pMonitorApi->Release();
    DeleteAndClear(m_pMonitorApi);
  }
  if (m_pMd) {
    m_pLog->Trace(3, "Release Md");
    m_pMd->Release();
    DeleteAndClear(m_pMd);
  }
  // After the wrapper and the market-data manager: the push batch (timer
  // thread), the group-money callback (socket thread) and the feeds read it.
  if (m_pConfig) {
    SetAppConfigObject(nullptr);
    DeleteAndClear(m_pConfig);
  }
  if (m_pRiskAccountManager) {
    m_pLog->Trace(3, "Release RiskAccountManager");
    m_pRiskAccountManager->Clear();
    DeleteAndClear(m_pRiskAccountManager);
  }
  if (m_pRealAccountManager) {
    m_pLog->Trace(3, "Release RealAccountManager");
    SetAppRealAccountManager(nullptr);
    DeleteAndClear(m_pRealAccountManager);
  }
  if (m_pVirtualAccountManager) {
    m_pLog->Trace(3, "Release VirtualAccountManager");
    SetAppVirtualAccountManager(nullptr);
    DeleteAndClear(m_pVirtualAccountManager);
  }
  if (m_pInstrumentManager) {
    m_pLog->Trace(3, "Release InstrumentManager");
    // The setter replaces all three pointers at once, so each call passes those still alive: first
    // the instruments drop out, then PublicData, then the calendar.
    SetApplicationObjects(nullptr, m_pPublicData, m_pTradingCalendar);
    DeleteAndClear(m_pInstrumentManager);
  }
  if (m_pPublicData) {
    m_pLog->Trace(3, "Release PublicData");
    SetApplicationObjects(nullptr, nullptr, m_pTradingCalendar);
    DeleteAndClear(m_pPublicData);
  }
  DeleteAndClear(m_pSystemConfig);
  // Follows the configuration and the account and instrument managers, which were all constructed
  // with this database.
  if (m_pConfigDB) {
    if (m_pLog) m_pLog->Trace(3, "Release ConfigDB!");
    DeleteAndClear(m_pConfigDB);
  }
  // The hook is removed while the log it writes to still exists.
  ResetKelvo_KernelDebugLogFunction();
  if (m_pCacheCenter) {
    // The cache centre was started with the log, so it has to go before it.
    SetAppCacheCenter(nullptr);
    DeleteAndClear(m_pCacheCenter);
  }
  if (m_pLog) {
    m_pLog->Trace(3, "Release Log!");
    // After the last trace, all three borrowed pointers to the log are cleared before it is
    // deleted.
    SetWndMessageLog(nullptr);
    SetTerminalLog(nullptr);
    g_programLog = nullptr;
    DeleteAndClear(m_pLog);
  }
  // Only the thread object goes here; the check itself was ended by StopUpdateCheck above.
  DeleteAndClear(m_pUpdateThread);
  if (m_pTradingCalendar) {
    SetApplicationObjects(nullptr, nullptr, nullptr);
    DeleteAndClear(m_pTradingCalendar);
  }
  // The shared pointer is withdrawn before the login fields behind it are wiped.
  SetAppLoginSharedFields(nullptr);
  m_loginFields.Wipe();
  // Last of all: a second copy started during a slow shutdown must not open
  // config.dat or log in while this one still holds them.
  m_instanceLock.Release();
}

// Returns true for a command handled here and false for one the caller must deal with.
bool CKelvoServerRiskControlApp::OnCommand(int command) {
  switch (command) {
    case kCommandAbout: {
      char text[128];
      std::snprintf(text, sizeof(text), "Kelvo风控终端 %s", KelvoVersionString());
      m_windows.ShowAbout(text);
      return true;
    }
    case kCommandExit:
      // Exit closes the main window and does not call RequestExit, so m_nExitCode is left
      // untouched here.
      m_windows.CloseMainWindow();
      return true;
    case kCommandFindAccount:
      m_windows.ShowFindPopup();
      return true;
    default:
      return false;
  }
}
