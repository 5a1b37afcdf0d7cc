#pragma once
// The updater's one window, without a toolkit: reads where the update server
// is, runs the update engine on a worker thread, shows what the engine reports
// (headings, status line, progress, file list, buttons), stops the client
// program of the installation before files are installed and starts it again
// after a successful update. The widget shows this state and forwards the
// user's commands.
//
// D, the installation the engine updates and the client's folder, is the
// working directory; update.ini is read from the program's folder.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KelvoPrompt.h"
#include "MpThread.h"
#include "ProcessControl.h"
#include "ScribaClient.h"
#include "UpdateEngine.h"
#include "UpdateNotifySink.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndTimers.h"

class UpdateDialog : public WndReceiver {
 public:
  static constexpr const char* Version = "1.0.3.32";
  static constexpr const char* DefaultClientName = "KelvoServerRiskControl";
  static constexpr const char* ProgramName = "KelvoUpdate";
  static constexpr const char* LogPath = "UpdateLog/log.txt";
  static constexpr int LogLevel = 5;
  static constexpr int LogSizeLimit = 10485760;
  // Posted by a worker when its entry has returned (wParam its serial).
  static constexpr uint32_t UM_WorkerEnded = 1132;
  static constexpr int kWaitTimer = 1;
  static constexpr uint32_t kWmClose = 0x0010;

  using Starter = std::function<bool(const std::string& path, const std::vector<std::string>& args,
                                     const std::string& cwd)>;
  using Resolver = std::function<std::string(const std::string& host)>;
  using Sleeper = std::function<void(int ms)>;

  // What the dialog reaches outside itself; tests replace each.
  struct Services {
    KelvoPrompt* prompt = nullptr;
    ProcessControl* processes = nullptr;
    WndTimers* timers = nullptr;
    Starter start;        // default ChildProcess::StartDetached
    Resolver resolve;     // default ResolveHostAddress
    Sleeper sleep;        // between the tries of ReplaceOwnExecutable
    std::string ownPath;  // default /proc/self/exe
    std::function<void(UpdateEngine&)> prepareEngine;  // before Init
    HttpLogger* logger = nullptr;  // default the trace-log library's log
    // Before the dialog waits for a worker it stopped: a question the worker
    // is waiting on must not wait for the window thread any more.
    std::function<void()> releaseWorkerPrompts;
  };

  explicit UpdateDialog(Services services);
  ~UpdateDialog() override;
  UpdateDialog(const UpdateDialog&) = delete;
  UpdateDialog& operator=(const UpdateDialog&) = delete;

  // The start-up; false when the dialog closed at once.
  bool OnInitDialog(const std::vector<std::string>& argv);
  void OnWndMessage(WndMessage& message) override;
  // Button 1002.
  void OnUpgrade();
  // Button 1004, Escape, the window's close: refused (false) from the start
  // of an install until the run has ended.
  bool RequestClose();

  // The command line: the type from argv[1], the force flag from argv[2]
  // (leading digits); none at all gives 0 and 1, a type alone force 0.
  static void ParseCommandLine(const std::vector<std::string>& argv, int& type, int& force);
  static std::string NormalizeUpdateUrl(const std::string& url, const Resolver& resolve);
  // The dotted form of the host's first IPv4 address; empty when it has none.
  static std::string ResolveHostAddress(const std::string& host);
  // A configured client name without a final ".exe" (any case).
  static std::string ClientNameOf(const std::string& configured);

  std::vector<pid_t> FindClientProcess(const std::string& name);
  // True when no client runs any more (none ran counts); *error the reason.
  bool KillClientProcess(const std::string& name, int* error);
  bool IsClientRunning();
  // Update type 3: this program is the copy beside the real executable.
  bool ReplaceOwnExecutable();
  void ReadTraderCfg();

  // What the widget shows.
  const std::string& Title() const { return m_title; }
  const std::string& Heading() const { return m_heading; }
  const std::string& Status() const { return m_status; }
  int Progress() const { return m_progress; }
  bool UpgradeEnabled() const { return m_upgradeEnabled; }
  bool CloseEnabled() const { return m_closeEnabled; }
  const std::vector<std::string>& Files() const { return m_files; }
  bool Closed() const { return m_closed; }
  // Called after every change of the shown state, and once when it closes.
  void SetOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
  void SetOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }

  int UpdateType() const { return m_updateType; }
  int ForceUpdate() const { return m_forceUpdate; }
  const std::string& ClientName() const { return m_clientName; }
  const std::string& BaseUrl() const { return m_baseUrl; }
  const std::string& BrokerId() const { return m_brokerId; }
  const std::string& WorkerName() const { return m_workerName; }
  UpdateEngine* Engine() const { return m_engine.get(); }
  WndHandle Handle() const { return m_registration.GetHandle(); }

 private:
  struct WorkerJob {
    UpdateEngine* engine;
    int (UpdateEngine::*run)();
    WndHandle wnd;
    intptr_t serial;
  };
  static int32_t WorkerEntry(void* argument);

  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Changed();
  void StartWorker(const char* name, int (UpdateEngine::*run)());
  // stopEngine: the run under way ends at its next step (the dialog closes).
  void StopWorker(bool stopEngine);
  void Close();
  void ReleaseLog();
  void ReadUpdateIni();
  void OnCheckResult(intptr_t result);
  void OnInstallStarted();
  void OnSucceeded();
  void OnDownloadProgress(intptr_t bytes);
  void StartRunAfterWait();
  std::string InstallFolder() const;

  Services m_services;
  WndRegistration m_registration;
  std::unique_ptr<WndUpdateNotifySink> m_sink;
  std::unique_ptr<ScribaClient> m_scriba;
  HttpLogger* m_log = nullptr;
  std::unique_ptr<UpdateEngine> m_engine;
  std::unique_ptr<MpThread> m_worker;
  std::unique_ptr<WorkerJob> m_job;
  intptr_t m_workerSerial = 0;
  std::string m_workerName;

  int m_updateType = 0;
  int m_forceUpdate = 1;
  std::string m_clientName = DefaultClientName;
  std::string m_baseUrl;
  std::string m_brokerId;

  bool m_running = false;      // from UM_UpdateStarted to the run's end
  bool m_installing = false;   // from UM_InstallStarted to the run's end
  bool m_closePending = false; // close once the worker has ended
  bool m_waitingClient = false;
  bool m_downloading = false;
  int64_t m_received = 0;
  int m_lastPercent = 0;

  std::string m_title;
  std::string m_heading = "当前有以下文件需要更新";
  std::string m_status = "总进度";
  int m_progress = 0;
  bool m_upgradeEnabled = true;
  bool m_closeEnabled = true;
  std::vector<std::string> m_files;
  bool m_closed = false;
  std::function<void()> m_onChanged;
  std::function<void()> m_onClosed;
};
