#pragma once
// The terminal's application object: start-up makes every long-lived store
// and service of the user-interface thread in a fixed order, runs the login
// and start-up query dialogs and makes the main frame; exit releases the same
// objects in a fixed order, each only when it exists. The windows and the
// prompts are given, so the whole sequence runs in tests.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "InstanceLock.h"
#include "LoginSharedFields.h"

class AccountRiskStateList;
class ConfigDB;
class ConfigObject;
class CTradeCacheCenter;
class DataManager;
class HttpDownloader;
class InstrumentManager;
class KelvoPrompt;
class Kelvo_Log;
class Kelvo_Thread;
class Md;
class MonitorApi;
class PublicData;
class RealAccountManager;
class ShellWindows;
class SystemConfigManager;
class TradingCalendar;
class VirtualAccountManager;

class CKelvoServerRiskControlApp {
 public:
  static constexpr int kCommandAbout = 57664;
  static constexpr int kCommandExit = 32787;
  static constexpr int kCommandFindAccount = 32778;
  static constexpr int kRequiredDBVersion = 134;

  // Both borrowed; they outlive the object.
  CKelvoServerRiskControlApp(ShellWindows& windows, KelvoPrompt& prompt);
  virtual ~CKelvoServerRiskControlApp();
  CKelvoServerRiskControlApp(const CKelvoServerRiskControlApp&) = delete;
  CKelvoServerRiskControlApp& operator=(const CKelvoServerRiskControlApp&) = delete;

  // The command line's arguments after the program's name.
  void ParseCommandLine(int argc, char** argv);
  // Called once the lock and updater checks passed, before the log is made
  // (the program starts the risk-monitor library there).
  void SetClientLibraryStartup(std::function<void()> startup) { m_clientStartup = std::move(startup); }
  // The engine library's path; empty: the loader's own search.
  void SetDBLibraryPath(const std::string& path) { m_strDBLibraryPath = path; }

  // 1 to run the message loop, 0 to end the program (ExitInstance then runs).
  int InitInstance();
  // Releases what exists in the fixed order; the program's exit code.
  int ExitInstance();
  void CheckDBVersion();
  bool IsUpdaterRunning() const;
  // The application's commands; false for a number that is not one of them.
  bool OnCommand(int command);

  // The exit code when start-up or the update check asked for an end.
  int ExitCode() const { return m_nExitCode; }
  bool ExitRequested() const { return m_bExitRequested; }
  // An orderly end with this code: start-up stops at its next step, the
  // message loop ends through the given function (the program's), ExitInstance
  // runs; the frame's save on close does not. User-interface thread.
  void RequestExit(int code);
  void SetLoopExit(std::function<void()> loopExit) { m_loopExit = std::move(loopExit); }

  // The update check. Runs a call on the user-interface thread later, from
  // any thread, without waiting (the program's queued call); set before
  // InitInstance. Without it no update prompt is shown.
  void SetUiThreadCall(std::function<void(std::function<void()>)> call) { m_uiThreadCall = std::move(call); }
  // Downloads the offered description and compares it with the local one:
  // 1 when an update is offered, 0 otherwise. "CheckUpdateThread".
  int CheckUpdate();
  // "CheckUpdateThread": marks the prompt open and hands it to the
  // user-interface thread.
  void OfferUpdate();
  // User-interface thread: the prompt, then the updater or the end it asks for.
  void OnUpdateOffered();
  // "CheckUpdateThread", last: the check is over and touches nothing more.
  void MarkUpdateCheckEnded();
  // Waits until the update check is over, without stopping it.
  void WaitForUpdateCheck();

  std::string m_strStyleFile;
  ConfigDB* m_pConfigDB = nullptr;
  Kelvo_Log* m_pLog = nullptr;
  MonitorApi* m_pMonitorApi = nullptr;
  // The risk engine, made before the login; null before that and at exit.
  DataManager* GetDataManager() const { return m_pDataManager; }
  InstrumentManager* m_pInstrumentManager = nullptr;
  VirtualAccountManager* m_pVirtualAccountManager = nullptr;
  AccountRiskStateList* m_pRiskAccountManager = nullptr;
  RealAccountManager* m_pRealAccountManager = nullptr;
  PublicData* m_pPublicData = nullptr;
  Md* m_pMd = nullptr;
  // User id, password and rights of the login (and m_bUpdateDlgClosed).
  LoginSharedFields m_loginFields;
  Kelvo_Thread* m_pUpdateThread = nullptr;
  // Only while the update check downloads; under m_downloaderLock.
  HttpDownloader* m_pDownloader = nullptr;
  ConfigObject* m_pConfig = nullptr;
  SystemConfigManager* m_pSystemConfig = nullptr;
  std::string m_strUpdateInfo;
  std::string m_strCouldIgnore;
  unsigned char m_bComReady = 1;  // no COM here: stays 1
  TradingCalendar* m_pTradingCalendar = nullptr;
  char m_szCurrentDir[1000] = {};
  int m_nLaunchedByUpdater = 0;
  unsigned char m_bForceUpdate = 0;

 private:
  bool OpenConfigDB();
  void ReleaseAll();
  // Stops a download under way and waits until the check's thread has ended.
  void StopUpdateCheck();
  // False after its message when the updater cannot be started.
  bool StartUpdater();

  ShellWindows& m_windows;
  KelvoPrompt& m_prompt;
  InstanceLock m_instanceLock;
  DataManager* m_pDataManager = nullptr;
  CTradeCacheCenter* m_pCacheCenter = nullptr;
  std::function<void()> m_clientStartup;
  std::function<void()> m_loopExit;
  std::function<void(std::function<void()>)> m_uiThreadCall;
  std::mutex m_downloaderLock;
  std::atomic<bool> m_bUpdateStopping{false};
  std::mutex m_updateEndLock;
  std::condition_variable m_updateEnded;
  bool m_bUpdateCheckEnded = false;  // under m_updateEndLock
  // False once the objects are released: a prompt handed over late is dropped.
  std::shared_ptr<std::atomic<bool>> m_pAlive = std::make_shared<std::atomic<bool>>(true);
  std::string m_strDBLibraryPath;
  bool m_bMainFrameMade = false;
  bool m_bExitRequested = false;
  int m_nExitCode = 0;
};

// Forwards the base library's internal messages to the program log.
void KernelDebugLogHook(int level, const char* format, va_list args);
