#pragma once
// The working half of the updater: asks the update server for the product's
// and the updater's descriptions, works out the changed files, downloads and
// checks them, extracts them into the work folder and installs each by its
// method, restoring the terminal's back-up when an install step fails.
//
// D is the current folder at Init (the installation folder), W its work
// folder D/<yyyymmdd><hhmmss>, kept after the run. Everything the engine
// writes, moves or deletes stays under D with links resolved: a path that a
// link leads out of D is refused, and a link in the way is never written
// through (a folder target that is a link is replaced, the link alone removed).
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CKelvoZipper.h"
#include "HttpDownloader.h"
#include "HttpLogger.h"
#include "KelvoPrompt.h"
#include "UpdateFileEntry.h"
#include "UpdateNotifySink.h"

class UpdateEngine {
 public:
  using Clock = std::function<struct tm()>;
  using Sleeper = std::function<void(int ms)>;

  // updateType: 0 and 2 install at once, 1 asks first, 3 runs after a self-update.
  explicit UpdateEngine(int updateType);
  ~UpdateEngine();
  UpdateEngine(const UpdateEngine&) = delete;
  UpdateEngine& operator=(const UpdateEngine&) = delete;

  // sink, logger and prompt are borrowed and outlive the engine.
  int Init(const char* brokerId, const char* baseUrl, UpdateNotifySink* sink, HttpLogger* logger,
           KelvoPrompt* prompt);
  int CheckProductVersion();
  int CheckSelfUpdate();
  int GetUpdateFiles();
  int DownloadFiles();
  int UnzipFiles();
  int InstallFiles();
  int RestoreBackup();
  int RunUpdate();

  // From the dialog once the client program was stopped (or not).
  void ClientStopped(bool stopped);
  // Ends the run at its next step; downloads under way fail at once. From
  // UM_InstallStarted to the end of install and restore it changes nothing.
  void RequestStop();

  // Tests: the clock of the work-folder name, the wait between move tries and
  // the longest wait for the client stop.
  void SetClock(Clock clock) { m_clock = std::move(clock); }
  void SetSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }
  void SetClientStopWait(int ms) { m_clientStopWaitMs = ms; }
  HttpDownloader* Downloader() { return m_downloader.get(); }

  const std::string& InstallFolder() const { return m_installFolder; }
  const std::string& WorkFolder() const { return m_workFolder; }
  const std::vector<const UpdateFileEntry*>& UpdateList() const { return m_updateList; }
  int32_t TotalSize() const { return m_totalSize; }
  bool SelfUpdate() const { return m_selfUpdate; }

  // The names a restore leaves alone: the updater's own files.
  static const std::vector<std::string>& RestoreSkipList();

 private:
  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Post(uint32_t message, intptr_t wParam);
  static void OnProgress(int32_t bytes, void* context);
  void FlushProgress();
  bool KeepRunning();
  std::string ReadVersion(const std::string& file);
  void ReadFileList(const std::string& file, std::vector<std::unique_ptr<UpdateFileEntry>>& list);
  void ReadFileEntry(const std::string& file, const std::string& section, UpdateFileEntry& entry);
  void CompareFileLists();
  bool CheckEntry(const UpdateFileEntry& entry);
  std::string ArchivePath(const UpdateFileEntry& entry) const;
  bool EnsureFolder(const std::string& folder);
  bool Inside(const std::string& path);
  int MoveWithRetries(const std::string& from, const std::string& to, int failLevel, bool idLine);
  int InstallFile(const std::string& source, const std::string& target);
  int RunInstallCommand(const std::string& target);
  int StartSelfUpdate(const std::string& target);
  int CopyFolder(const std::string& source, const std::string& target);
  bool DeleteFolder(const std::string& folder);
  int MoveProductIni();
  void Prompt(const char* text);

  int m_updateType;
  std::string m_brokerId;
  std::string m_baseUrl;
  UpdateNotifySink* m_sink = nullptr;
  HttpLogger* m_logger = nullptr;
  KelvoPrompt* m_prompt = nullptr;
  std::unique_ptr<HttpDownloader> m_downloader;
  CKelvoZipper m_zipper;
  bool m_networkStarted = false;

  std::string m_installFolder;      // D
  std::string m_realInstallFolder;  // D with its links resolved, in the disk's form
  std::string m_workFolder;         // W
  std::string m_backupFolder;       // W/BackupTmp

  std::vector<std::unique_ptr<UpdateFileEntry>> m_localList;
  std::vector<std::unique_ptr<UpdateFileEntry>> m_serverList;
  std::vector<const UpdateFileEntry*> m_updateList;
  int32_t m_totalSize = 0;
  bool m_selfUpdate = false;
  bool m_checkDone = false;
  bool m_cachedUpdate = false;
  bool m_handedOver = false;

  // Progress counts the archives only: the dialog divides it by their total size.
  bool m_countProgress = false;
  // Progress coalescing: bytes not yet posted and when the last post went.
  int64_t m_pendingBytes = 0;
  std::chrono::steady_clock::time_point m_lastProgress{};

  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_stopRequested = false;
  bool m_inInstall = false;
  int m_clientStop = -1;  // -1 not known, 0 failed, 1 stopped
  int m_clientStopWaitMs = 60000;

  Clock m_clock;
  Sleeper m_sleep;
};
