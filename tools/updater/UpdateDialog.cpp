/*
 * Drives an update as a state machine fed by window messages. OnInitDialog opens the log, reads
 * server address and broker id, sets up the engine and, depending on type and force flag, starts a
 * worker that runs one engine method. Reports arrive at OnWndMessage, which changes the shown
 * state and calls the change callback. The worker uses the engine and its job by plain pointer, so
 * both must outlive it: Close and the destructor end the worker before they drop the engine.
 * During an install Close is only noted and carried out when the worker reports its end.
 */
#include "UpdateDialog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ChildProcess.h"
#include "FileReplace.h"
#include "OsFiles.h"
#include "PostWndMessage.h"
#include "PrivateProfile.h"
#include "WndMessage.h"
#include "XmlText.h"

namespace {

constexpr int kReplaceTries = 10;
constexpr int kReplaceWaitMs = 1000;

// Reads digits up to the first other character: "12abc" gives 12, while "-1" and "" give 0. It
// also stops before the next digit could overflow an int: once value exceeds 214,748,363 no
// further digit is taken, so "99999999999" gives 999,999,999.
int LeadingNumber(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    if (value > (INT_MAX - 9) / 10) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "/opt/app/prog" gives "/opt/app", "/prog" gives "/" and a bare "prog" gives ".", so the result
// is never empty and a file name can be appended after a slash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string OwnExecutable() {
  char path[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return OsLayer::ProgramPath();
  std::string own;
  std::string system(path, static_cast<size_t>(length));
  // A name that cannot be converted is kept as the system gave it.
  if (!OsLayer::FromSystemName(system.c_str(), own)) own = system;
  return own;
}

// Treats a missing element, one without text and one with empty text alike, so callers need a
// single null test.
const char* ElementText(TiXmlElement* element) {
  const char* text = element != nullptr ? element->GetText() : nullptr;
  return text != nullptr && *text != '\0' ? text : nullptr;
}

}  // namespace

// Fills in defaults only for services the caller left empty; prompt, processes and timers may stay
// null and are tested where they are used. The sink is built from the handle of m_registration,
// which therefore has to exist first.
UpdateDialog::UpdateDialog(Services services) : m_services(std::move(services)), m_registration(this) {
  if (!m_services.start) m_services.start = &ChildProcess::StartDetached;
  if (!m_services.resolve) m_services.resolve = &UpdateDialog::ResolveHostAddress;
  if (!m_services.sleep) {
    m_services.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  }
  if (m_services.ownPath.empty()) m_services.ownPath = OwnExecutable();
  m_sink = std::make_unique<WndUpdateNotifySink>(m_registration.GetHandle());
}

UpdateDialog::~UpdateDialog() {
  // A worker still running uses the engine: it ends first, whatever closed us.
  StopWorker(true);
  if (m_services.timers != nullptr) m_services.timers->KillTimer(Handle(), kWaitTimer);
  ReleaseLog();
  m_engine.reset();
}

// Only the library's log is destroyed. The ScribaClient object stays, so the pointer the engine
// was given in Init remains valid and later lines through it do nothing.
void UpdateDialog::ReleaseLog() {
  if (m_scriba) m_scriba->Release();
  m_log = nullptr;
}

void UpdateDialog::Log(int level, const char* format, ...) {
  if (m_log == nullptr) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  // Lines longer than 2,047 characters are cut.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_log->LogText(level, text);
}

void UpdateDialog::Changed() {
  if (m_onChanged) m_onChanged();
}

std::string UpdateDialog::InstallFolder() const { return OsLayer::CurrentFolder(); }

void UpdateDialog::ParseCommandLine(const std::vector<std::string>& argv, int& type, int& force) {
  if (argv.size() < 2) {
    type = 0;
    force = 1;
    return;
  }
  type = LeadingNumber(argv[1]);
  force = argv.size() >= 3 ? LeadingNumber(argv[2]) : 0;
}

std::string UpdateDialog::ResolveHostAddress(const std::string& host) {
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return {};
  char dotted[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  const bool ok = inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) != nullptr;
  // Freed only after the conversion, because address points into this list.
  freeaddrinfo(found);
  return ok ? dotted : std::string();
}

// Replaces a host name by its resolved address, keeping the name when the lookup gives nothing.
// Whatever follows the first colon after the host is carried over unchanged, so in "srv:80/up" the
// part "80/up" survives.
std::string UpdateDialog::NormalizeUpdateUrl(const std::string& url, const Resolver& resolve) {
  if (url.empty()) return url;
  const size_t scheme = url.find("//");
  const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 2);
  const size_t colon = rest.find(':');
  const std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
  const std::string port = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
  // A host that does not begin with a letter, such as a numeric address, needs no lookup, and the
  // text is returned as configured.
  if (host.empty() || !std::isalpha(static_cast<unsigned char>(host[0]))) return url;
  const std::string address = resolve ? resolve(host) : std::string();
  std::string normal = "http://" + (address.empty() ? host : address);
  if (!port.empty()) normal += ":" + port;
  return normal;
}

std::string UpdateDialog::ClientNameOf(const std::string& configured) {
  if (configured.size() >= 4 && strcasecmp(configured.c_str() + configured.size() - 4, ".exe") == 0) {
    return configured.substr(0, configured.size() - 4);
  }
  return configured;
}

bool UpdateDialog::OnInitDialog(const std::vector<std::string>& argv) {
  if (m_services.logger != nullptr) {
    m_log = m_services.logger;
  } else {
    m_scriba = std::make_unique<ScribaClient>(LogPath, LogLevel, LogSizeLimit);
    m_log = m_scriba.get();
  }
  Log(3, "update version: [%s]", Version);
  std::string command;
  for (const std::string& part : argv) command += (command.empty() ? "" : " ") + part;
  Log(3, "command:[%s]", command.c_str());
  ParseCommandLine(argv, m_updateType, m_forceUpdate);
  Log(3, "KelvoUpdate init UpdateType[%d] ForceUpdate[%d]", m_updateType, m_forceUpdate);

  ReadUpdateIni();
  // Address and broker id are both required. This test comes before the engine exists, so Close
  // has no worker or engine to end here.
  if (m_baseUrl.empty() || m_brokerId.empty()) {
    Log(1, "<error> no find update info from trader.cfg");
    Close();
    return false;
  }

  m_engine = std::make_unique<UpdateEngine>(m_updateType);
  if (m_services.prepareEngine) m_services.prepareEngine(*m_engine);
  m_engine->Init(m_brokerId.c_str(), m_baseUrl.c_str(), m_sink.get(), m_log, m_services.prompt);

  // Type 3 is left out because there the copy is the running program itself, which
  // ReplaceOwnExecutable still has to read.
  if (m_updateType != 3) {
    // What a hand-over to a new updater leaves beside the program.
    const std::string copy = FolderOf(m_services.ownPath) + "/" + ProgramName + ".copy";
    if (PathExists(copy)) OsLayer::RemoveFile(copy.c_str());
  }
  m_title = "期货交易终端升级";

  // The force flag is tested before the type. A start without arguments gives type 0 and force 1
  // and so updates at once; "0" or "2" alone gives force 0 and only checks for a new version.
  if (m_forceUpdate != 0) {
    Log(3, "KelvoUpdate Go");
    StartWorker("ForceUpdate", &UpdateEngine::RunUpdate);
  } else if (m_updateType == 1) {
    StartWorker("UpdateThread", &UpdateEngine::RunUpdate);
  } else if (m_updateType == 3) {
    ReplaceOwnExecutable();
  } else {
    StartWorker("CheckUpate", &UpdateEngine::CheckProductVersion);
  }
  Changed();
  return !m_closed;
}

void UpdateDialog::ReadUpdateIni() {
  const std::string ini = std::string(OsLayer::ProgramFolder()) + "/update.ini";
  char name[200] = {};
  char addr[250] = {};
  char id[250] = {};
  PrivateProfile::GetString("process", "name", "", name, sizeof name, ini.c_str());
  PrivateProfile::GetString("url", "addr", "", addr, sizeof addr, ini.c_str());
  PrivateProfile::GetString("url", "id", "", id, sizeof id, ini.c_str());
  // An empty name leaves DefaultClientName in place.
  if (name[0] != '\0') m_clientName = ClientNameOf(name);
  if (addr[0] != '\0') {
    m_baseUrl = NormalizeUpdateUrl(addr, m_services.resolve);
  } else {
    Log(1, "<error> no find addr from ini");
  }
  if (id[0] != '\0') {
    m_brokerId = id;
  } else {
    Log(1, "<error> no find id from ini");
  }
  // One missing value is enough to read trader.cfg, and a value found there also replaces the one
  // the ini file did supply.
  if (addr[0] == '\0' || id[0] == '\0') ReadTraderCfg();
}

// Fills m_baseUrl and m_brokerId from trader.cfg. Values that are absent leave the members as they
// were, so OnInitDialog can still fail on an empty one.
void UpdateDialog::ReadTraderCfg() {
  TiXmlDocument document;
  std::string text;
  // The comma expression parses only after the text was read, and then yields the parser's error
  // flag.
  if (!ReadXmlText("trader.cfg", text) ||
      (document.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING), document.Error())) {
    Log(1, "<error>Load config file fail.");
    return;
  }
  TiXmlElement* update = document.FirstChildElement("update");
  if (update == nullptr) return;
  TiXmlElement* url = update->FirstChildElement("url");
  // Without a url element the broker is not looked up either.
  if (url == nullptr) return;
  if (const char* value = ElementText(url)) m_baseUrl = NormalizeUpdateUrl(value, m_services.resolve);
  if (const char* broker = ElementText(update->FirstChildElement("broker"))) {
    m_brokerId = broker;
    return;
  }
  // The broker inside update has priority; this top-level element is the fallback.
  TiXmlElement* brokenid = document.FirstChildElement("brokenid");
  if (brokenid == nullptr) return;
  if (const char* value = ElementText(brokenid)) m_brokerId = value;
}

// Runs on the worker thread and touches the job alone, no member of the dialog. The message is
// posted after the engine method has returned, so the window thread learns of the end in the order
// of its other messages.
int32_t UpdateDialog::WorkerEntry(void* argument) {
  auto* job = static_cast<WorkerJob*>(argument);
  (job->engine->*job->run)();
  PostWndMessage(job->wnd, UM_WorkerEnded, job->serial, 0);
  return 1;
}

void UpdateDialog::StartWorker(const char* name, int (UpdateEngine::*run)()) {
  // The worker before has done its work (no button starts a run beside a run);
  // asking the engine to stop would end the new run too.
  StopWorker(false);
  // Each worker gets a new serial, which its end message carries back.
  m_job = std::make_unique<WorkerJob>(WorkerJob{m_engine.get(), run, Handle(), ++m_workerSerial});
  // Created suspended, so m_worker and m_workerName are set before the entry can run.
  m_worker = std::make_unique<MpThread>(&UpdateDialog::WorkerEntry, m_job.get(), false, name);
  m_workerName = name;
  m_worker->Resume();
}

// Ends the worker and returns only when its thread is gone. The engine is told to stop before
// waiting prompts are released, so a worker woken from a question finds the stop already
// requested.
void UpdateDialog::StopWorker(bool stopEngine) {
  if (!m_worker) return;
  if (stopEngine && m_engine) m_engine->RequestStop();
  if (stopEngine && m_services.releaseWorkerPrompts) m_services.releaseWorkerPrompts();
  m_worker->Stop(2000);
  m_worker.reset();  // waits for a thread that outlived its stop
  // The job goes after the thread, which reads it up to its last step.
  m_job.reset();
}

// Closes once; later calls return at once. During an install it only sets m_closePending, and the
// worker's end message calls it again.
void UpdateDialog::Close() {
  if (m_closed) return;
  if (m_installing) {
    m_closePending = true;
    return;
  }
  StopWorker(true);
  if (m_services.timers != nullptr) m_services.timers->KillTimer(Handle(), kWaitTimer);
  ReleaseLog();
  m_engine.reset();
  // Set before Changed, so a callback that asks Closed already gets true.
  m_closed = true;
  Changed();
  if (m_onClosed) m_onClosed();
}

bool UpdateDialog::RequestClose() {
  if (m_installing || m_closed) return false;
  Close();
  return true;
}

void UpdateDialog::OnWndMessage(WndMessage& message) {
  // Messages still queued when the dialog closed are dropped, since the engine they refer to is
  // gone.
  if (m_closed) return;
  switch (message.message) {
    case UM_UpdateConnecting:
      m_heading = "正在连接升级服务器...";
      m_upgradeEnabled = false;
      break;
    case UM_UpdateCheckResult:
      OnCheckResult(message.wParam);
      break;
    case UM_UpdateListReady:
      // The names are copied, so the shown list does not depend on the engine's entries.
      m_files.clear();
      if (m_engine) {
        for (const UpdateFileEntry* entry : m_engine->UpdateList()) m_files.push_back(entry->name);
      }
      std::sort(m_files.begin(), m_files.end());
      break;
    case UM_InstallStarted:
      OnInstallStarted();
      break;
    case UM_UpdateFailed:
      m_status = "升级失败";
      m_upgradeEnabled = m_closeEnabled = true;
      m_running = false;
      // With a close pending, m_installing stays set: RequestClose keeps refusing and the worker's
      // end performs the close.
      if (!m_closePending) m_installing = false;
      break;
    case UM_UpdateSucceeded:
      OnSucceeded();
      return;
    case UM_UpdateStarted:
      m_running = true;
      m_upgradeEnabled = m_closeEnabled = false;
      break;
    case UM_UpdateIdle:
      m_running = false;
      m_upgradeEnabled = m_closeEnabled = true;
      break;
    case UM_DownloadStarted:
      m_downloading = true;
      m_received = 0;
      m_lastPercent = 0;
      m_progress = 0;
      m_status = "正在下载: 0%";
      break;
    case UM_DownloadProgress:
      OnDownloadProgress(message.wParam);
      break;
    case UM_DownloadFinished:
      m_downloading = false;
      m_progress = 100;
      m_status = "下载完成";
      break;
    case UM_WorkerEnded:
      // Ignores a late message of an earlier worker. If check worker 1 is followed by update
      // worker 2, a message with 1 must not clear the state of the run under way.
      if (message.wParam != m_workerSerial) return;
      m_running = false;
      // Cleared before Close, which would otherwise postpone itself again.
      m_installing = false;
      if (m_closePending) Close();
      return;
    case kWmClose:
      // The engine handed over to a new updater: close, never starting the client.
      Close();
      return;
    case WM_TIMER:
      if (message.wParam == kWaitTimer) StartRunAfterWait();
      return;
    default:
      return;
  }
  Changed();
}

// Handles -1 (no server information), 0 (nothing to update) and 1 (files found); other values
// change nothing. With -1 or 0, type 0 stays open to show the outcome, while the other types
// close.
void UpdateDialog::OnCheckResult(intptr_t result) {
  if (result == -1) {
    Log(1, "<error>Fail to get the server info.");
    m_heading = "无法获得升级服务器信息";
    Changed();
    if (m_updateType != 0) Close();
  } else if (result == 0) {
    m_heading = "没有要更新的文件";
    m_status = "已最新";
    Changed();
    if (m_updateType != 0) Close();
  } else if (result == 1) {
    m_heading = "检测到以下文件需要更新";
    m_status = "完成: 0%";
    // A run already under way keeps its buttons as they are. Types 1 and 3 start their run
    // themselves, so the button is not enabled for them.
    if (!m_running) {
      if (m_updateType != 1 && m_updateType != 3) m_upgradeEnabled = true;
      if ((m_updateType == 0 || m_updateType == 2) && m_engine) m_engine->GetUpdateFiles();
    }
    Changed();
  }
}

// Adds up the bytes of each report and refreshes the display only after a gain of at least ten
// points. With a total of 2,000 bytes, 150 received is 7% and shows nothing, 230 is 11% and is
// shown, and the next refresh comes at 21% or more.
void UpdateDialog::OnDownloadProgress(intptr_t bytes) {
  if (!m_downloading) return;
  m_received += bytes;
  const int64_t total = m_engine ? m_engine->TotalSize() : 0;
  // Sizes that add up to nothing give no percentage; "下载完成" ends the download.
  if (total <= 0) return;
  const int percent = static_cast<int>(std::min<int64_t>(m_received * 100 / total, INT_MAX));
  if (percent < m_lastPercent + 10) return;
  m_progress = std::min(percent, 100);
  m_lastPercent = percent;
  char text[64];
  snprintf(text, sizeof text, "正在下载: %d%%", percent);
  m_status = text;
  Changed();
}

std::vector<pid_t> UpdateDialog::FindClientProcess(const std::string& name) {
  // Without process control no client is ever found, which callers treat as not running.
  if (m_services.processes == nullptr) return {};
  return m_services.processes->FindInFolder(InstallFolder(), name);
}

bool UpdateDialog::KillClientProcess(const std::string& name, int* error) {
  const std::vector<pid_t> found = FindClientProcess(name);
  if (error != nullptr) *error = 0;
  if (found.empty()) return true;
  const std::string path = InstallFolder() + "/" + name;
  for (pid_t pid : found) Log(3, "Stop client [%d][%s]", static_cast<int>(pid), path.c_str());
  // A non-empty result means m_services.processes is set, so no null test is needed.
  const int result = m_services.processes->Stop(found);
  if (error != nullptr) *error = result;
  return result == 0;
}

bool UpdateDialog::IsClientRunning() {
  Log(3, "CheckRun[%s]", InstallFolder().c_str());
  return !FindClientProcess(m_clientName).empty();
}

void UpdateDialog::OnInstallStarted() {
  m_installing = true;
  m_status = "开始安装升级文件";
  Changed();
  int error = 0;
  const bool stopped = KillClientProcess(m_clientName, &error);
  // The engine gets the result before any prompt appears, so its answer does not wait for the
  // user.
  if (m_engine) m_engine->ClientStopped(stopped);
  if (stopped) return;
  Log(3, "Kill Process fail. Error code:[%d]", error);
  m_status = "失败";
  m_upgradeEnabled = m_closeEnabled = true;
  Changed();
  if (m_services.prompt != nullptr) m_services.prompt->Information("升级失败", "提示");
  // The engine ends its run without installing; the dialog goes with the worker.
  m_closePending = true;
}

void UpdateDialog::OnSucceeded() {
  m_status = "升级成功";
  m_upgradeEnabled = m_closeEnabled = true;
  m_running = false;
  // Cleared before Close below, which during an install would only be postponed.
  m_installing = false;
  Changed();
  if (m_services.prompt != nullptr) m_services.prompt->Information("升级成功!", "提示");
  const std::string folder = InstallFolder();
  const std::string client = folder + "/" + m_clientName;
  // A client that cannot be started is logged, and the dialog closes all the same.
  if (!m_services.start(client, {"-1"}, folder)) Log(1, "<error>Start client fail [%s]", client.c_str());
  Close();
}

void UpdateDialog::OnUpgrade() {
  if (m_closed || !m_upgradeEnabled || m_waitingClient) return;
  // Disabled at once, so a second click is refused while the client is checked or waited for.
  m_upgradeEnabled = false;
  if (IsClientRunning()) {
    m_waitingClient = true;
    m_status = "等待客户端程序退出...";
    Changed();
    if (m_services.timers != nullptr) m_services.timers->SetTimer(Handle(), kWaitTimer, 1000);
    return;
  }
  Changed();
  StartWorker("UpdateThread", &UpdateEngine::RunUpdate);
}

// Called on each tick of kWaitTimer until the client is gone. Clearing m_waitingClient keeps a
// tick that is already queued from starting a second run.
void UpdateDialog::StartRunAfterWait() {
  if (!m_waitingClient || IsClientRunning()) return;
  m_waitingClient = false;
  if (m_services.timers != nullptr) m_services.timers->KillTimer(Handle(), kWaitTimer);
  StartWorker("UpdateThread", &UpdateEngine::RunUpdate);
}

// Copies this program over the real executable, then starts the update. It makes up to ten tries
// and sleeps one second after each failed one, so a complete failure takes about ten seconds on
// the calling thread.
bool UpdateDialog::ReplaceOwnExecutable() {
  Log(4, "<debug>start get module file name");
  const std::string own = m_services.ownPath;
  const std::string target = FolderOf(own) + "/" + ProgramName;
  Log(4, "<debug>%s", ProgramName);
  bool copied = false;
  for (int tries = 0; tries < kReplaceTries && !copied; ++tries) {
    Log(4, "<dbg>Module file name:[%s]", own.c_str());
    const int error = ReplaceByCopy(own, target);
    if (error == 0) {
      Log(1, "<dbg>Copy %s to %s success.", own.c_str(), target.c_str());
      copied = true;
    } else {
      Log(1, "<dbg>Copy %s to %s fail, error code:[%d].", own.c_str(), target.c_str(), error);
      m_services.sleep(kReplaceWaitMs);
    }
  }
  if (copied) {
    StartWorker("UpdateThread", &UpdateEngine::RunUpdate);
    return true;
  }
  if (m_services.prompt != nullptr) {
    m_services.prompt->Information(
        "升级出错，请打开: 我在电脑(计算机)->右键“管理”->“服务与应用程序”->服务,将 “Application Experience” "
        "服务设置为自动启动，然后重启软件",
        "提示");
  }
  // After the failure the dialog stays open, and the user can still start a run with the button.
  m_upgradeEnabled = true;
  Changed();
  return false;
}
