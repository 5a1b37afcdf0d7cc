/*
 * Carries out one update run, from comparing version descriptions to installing the changed files.
 * Init must come first, because it makes the downloader and the work folder that the other steps
 * use. RunUpdate then drives the steps in order, each leaving its result in the work folder or in
 * the member lists for the next, and reports through messages to the sink. The stop request, the
 * install state and the client's answer are shared with callers under m_lock, while a failed
 * install step ends in RestoreBackup.
 */
#include "UpdateEngine.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <thread>

#include "BackupTreeRestore.h"
#include "ChildProcess.h"
#include "FileReplace.h"
#include "InstallPath.h"
#include "Md5File.h"
#include "OsFiles.h"
#include "PrivateProfile.h"

namespace {

// These are retries after a first attempt, so a move is tried at most eleven times, with about ten
// seconds of waiting in total.
constexpr int kMoveTries = 10;
constexpr int kMoveWaitMs = 1000;
// Bytes that arrive sooner than this after the last post are added up and sent with a later one.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
const char kCaption[] = "提示";
// An archive may come a little off its stated size (the digest decides);
// one without a stated size is still bounded.
constexpr int64_t kArchiveMargin = 64 * 1024;
constexpr int64_t kArchiveCap = int64_t{1} << 30;

// A stated size of 1000 allows 66536 bytes, and a size of 0 or less allows 1 GiB. The margin is
// 64-bit, so the sum cannot overflow even for the largest int32_t size.
int64_t ArchiveLimit(int32_t statedSize) { return statedSize > 0 ? statedSize + kArchiveMargin : kArchiveCap; }

// Gives "b.zip" for "a/b.zip", the whole text when there is no slash, and an empty string for
// "a/", which CheckEntry refuses.
std::string AfterLastSlash(const std::string& url) {
  size_t slash = url.rfind('/');
  return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Cuts at whichever of the two separators comes last, so a path that mixes them still yields the
// bare file name.
std::string AfterLastSeparator(const std::string& path) {
  size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

struct tm LocalNow() {
  struct tm now {};
  OsLayer::LocalTime(time(nullptr), &now);
  return now;
}

}  // namespace

// The real clock and sleep are only defaults. A replacement clock has to be set before Init, which
// reads it once to name the work folder.
UpdateEngine::UpdateEngine(int updateType)
    : m_updateType(updateType), m_clock(&LocalNow), m_sleep([](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }) {}

// The downloader is destroyed before the network layer it uses is stopped, and the layer is
// stopped only if Init started it.
UpdateEngine::~UpdateEngine() {
  m_downloader.reset();
  if (m_networkStarted) HttpDownloader::StopNetwork();
}

const std::vector<std::string>& UpdateEngine::RestoreSkipList() {
  static const std::vector<std::string> names = {"KelvoUpdate.exe", "zlib1.dll",   "KelvoZip.dll",
                                                 "scriba.dll",      "KelvoUpdate", "libscriba.so"};
  return names;
}

// A message longer than 2047 characters is cut to fit the buffer. Without a logger the call does
// nothing.
void UpdateEngine::Log(int level, const char* format, ...) {
  if (m_logger == nullptr) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_logger->LogText(level, text);
}

void UpdateEngine::Post(uint32_t message, intptr_t wParam) {
  if (m_sink != nullptr) m_sink->Post(message, wParam);
}

void UpdateEngine::Prompt(const char* text) {
  if (m_prompt != nullptr) m_prompt->Information(text, kCaption);
}

// Called by the downloader with the engine as context. Bytes that arrive outside an archive
// download, such as those of the description files, are dropped here because m_countProgress is
// off.
void UpdateEngine::OnProgress(int32_t bytes, void* context) {
  auto* self = static_cast<UpdateEngine*>(context);
  if (!self->m_countProgress) return;
  self->m_pendingBytes += bytes;
  auto now = std::chrono::steady_clock::now();
  if (now - self->m_lastProgress >= kProgressInterval) self->FlushProgress();
}

// Sends the bytes gathered since the last post, not a running total, so the receiver has to add
// them up. With nothing pending, neither a message is sent nor the interval restarted.
void UpdateEngine::FlushProgress() {
  if (m_pendingBytes == 0) return;
  Post(UM_DownloadProgress, static_cast<intptr_t>(m_pendingBytes));
  m_pendingBytes = 0;
  m_lastProgress = std::chrono::steady_clock::now();
}

bool UpdateEngine::KeepRunning() {
  std::lock_guard<std::mutex> lock(m_lock);
  return !m_stopRequested;
}

// Once m_inInstall is set the request is dropped, so files are not left half installed by a stop.
// Before that, the flag ends the run at its next check and the downloader is told to break off its
// transfer.
void UpdateEngine::RequestStop() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_inInstall) return;
  m_stopRequested = true;
  if (m_downloader) m_downloader->RequestStop();
}

// Stores the answer under the lock and wakes RunUpdate, which may be waiting for it. A "not
// stopped" answer also ends that wait, so the run fails at once instead of sitting out the time
// limit.
void UpdateEngine::ClientStopped(bool stopped) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_clientStop = stopped ? 1 : 0;
  m_changed.notify_all();
}

// Takes the current folder as the installation folder, so the process must already be in it. The
// resolved form is kept beside the plain one because Inside compares against paths with their
// links resolved. On -1 the network has not been started.
int UpdateEngine::Init(const char* brokerId, const char* baseUrl, UpdateNotifySink* sink, HttpLogger* logger,
                       KelvoPrompt* prompt) {
  m_brokerId = brokerId != nullptr ? brokerId : "";
  m_baseUrl = baseUrl != nullptr ? baseUrl : "";
  m_sink = sink;
  m_logger = logger;
  m_prompt = prompt;
  m_downloader = std::make_unique<HttpDownloader>(logger, &UpdateEngine::OnProgress, this);
  m_installFolder = OsLayer::CurrentFolder();
  m_realInstallFolder = ResolveDeepestExisting(m_installFolder);
  struct tm now = m_clock();
  char stamp[32];
  // Date and time are built as plain numbers, so the time loses its leading zeros: 7 March 2024 at
  // 09:05:07 gives 20240307 and 90507, hence the folder name "2024030790507".
  snprintf(stamp, sizeof stamp, "%d%d", (now.tm_year + 1900) * 10000 + (now.tm_mon + 1) * 100 + now.tm_mday,
           now.tm_hour * 10000 + now.tm_min * 100 + now.tm_sec);
  m_workFolder = m_installFolder + "/" + stamp;
  m_backupFolder = m_workFolder + "/BackupTmp";
  if (!IsFolder(m_workFolder) && OsLayer::MakeFolder(m_workFolder.c_str(), 0755) != 0) {
    Log(1, "<error>Create tmp folder fail, error code:[%d]", errno);
    return -1;
  }
  m_networkStarted = HttpDownloader::StartNetwork();
  return 0;
}

std::string UpdateEngine::ReadVersion(const std::string& file) {
  char text[256] = {};
  PrivateProfile::GetString("files", "version", "", text, sizeof text, file.c_str());
  return text;
}

// The answer is kept, so a check made before RunUpdate is not downloaded or posted again by it; a
// run that ends in success clears it. Versions are compared as text for difference, not order: a
// server version "1.9" against a local "2.0" counts as an update.
int UpdateEngine::CheckProductVersion() {
  if (m_checkDone) return m_cachedUpdate ? 1 : 0;
  Post(UM_UpdateConnecting, 0);
  std::string url = m_baseUrl + "/default.aspx?Brokenid=" + m_brokerId + "&&type=0";
  int result;
  if (m_downloader->Download(url.c_str(), (m_workFolder + "/product.ini").c_str(),
                             HttpDownloader::kDescriptionLimit)) {
    result = ReadVersion(m_workFolder + "/product.ini") != ReadVersion(m_installFolder + "/product.ini") ? 1 : 0;
  } else {
    Log(1, "<error>Get version info fail.");
    result = -1;
  }
  Post(UM_UpdateCheckResult, result);
  m_checkDone = true;
  m_cachedUpdate = result == 1;
  return result;
}

// Returns 1 for a differing version, 0 for none and -1 when the download fails. A server version
// of "0" means that no self-update is offered, whatever the local file says. RunUpdate acts on 1
// alone, so a failed check here does not hold up the product update.
int UpdateEngine::CheckSelfUpdate() {
  std::string url = m_baseUrl + "/default.aspx?Brokenid=" + m_brokerId + "&&type=1";
  if (!m_downloader->Download(url.c_str(), (m_workFolder + "/selfupdate.ini").c_str(),
                              HttpDownloader::kDescriptionLimit)) {
    Log(1, "<error>Get version info fail.");
    return -1;
  }
  std::string server = ReadVersion(m_workFolder + "/selfupdate.ini");
  std::string local = ReadVersion(m_installFolder + "/selfupdate.ini");
  return server != local && server != "0" ? 1 : 0;
}

// atoi turns a missing or non-numeric value into 0. For size that means the general archive cap
// applies, and for installmethod it means a plain file move.
void UpdateEngine::ReadFileEntry(const std::string& file, const std::string& section, UpdateFileEntry& entry) {
  auto read = [&](const char* key) {
    char text[256] = {};
    PrivateProfile::GetString(section.c_str(), key, "", text, sizeof text, file.c_str());
    return std::string(text);
  };
  entry.name = read("name");
  entry.url = read("url");
  entry.MD5 = read("MD5");
  entry.size = static_cast<int32_t>(atoi(read("size").c_str()));
  entry.installpath = read("installpath");
  entry.installmethod = static_cast<int32_t>(atoi(read("installmethod").c_str()));
  entry.version = read("version");
}

// Entries are numbered from 1, so a count of 2 reads the sections "file.1" and "file.2". An empty
// count, zero or a negative number adds nothing; for the local description this makes every file
// on the server count as new.
void UpdateEngine::ReadFileList(const std::string& file, std::vector<std::unique_ptr<UpdateFileEntry>>& list) {
  char count[256] = {};
  PrivateProfile::GetString("files", "count", "", count, sizeof count, file.c_str());
  if (count[0] == '\0') return;
  int n = atoi(count);
  for (int i = 1; i <= n; ++i) {
    auto entry = std::make_unique<UpdateFileEntry>();
    char section[32];
    snprintf(section, sizeof section, "%s.%d", "file", i);
    ReadFileEntry(file, section, *entry);
    Log(4, "<debug>Read file info,[%s] [%s] [%s] [%d] [%s] [%d]", entry->name.c_str(), entry->url.c_str(),
        entry->MD5.c_str(), entry->size, entry->installpath.c_str(), entry->installmethod);
    list.push_back(std::move(entry));
  }
}

// Matches entries by exact name and picks those that are new or whose version text differs. Files
// that appear only in the local list are left alone, so an update does not remove them.
void UpdateEngine::CompareFileLists() {
  for (const auto& server : m_serverList) {
    Log(4, "<debug>Find the file:[%s] on server.", server->name.c_str());
    const UpdateFileEntry* local = nullptr;
    for (const auto& candidate : m_localList) {
      if (candidate->name == server->name) {
        local = candidate.get();
        break;
      }
    }
    if (local != nullptr) {
      Log(4, "<debug> File:[%s], local version:[%s], server version:[%s]", server->name.c_str(),
          local->version.c_str(), server->version.c_str());
      if (local->version == server->version) continue;
      Log(4, "<debug> File:[%s] Need update.", server->name.c_str());
    } else {
      Log(4, "<debug>Not find file:[%s], update it", server->name.c_str());
    }
    // The update list borrows the entry owned by m_serverList, so it is valid only until that list
    // is cleared.
    m_updateList.push_back(server.get());
    m_totalSize += server->size;
  }
}

// Relies on the description already downloaded by CheckProductVersion or CheckSelfUpdate, and on
// m_selfUpdate to choose between them. m_updateList is emptied before the server list whose
// entries it points into.
int UpdateEngine::GetUpdateFiles() {
  std::string serverFile = m_workFolder + (m_selfUpdate ? "/selfupdate.ini" : "/product.ini");
  std::string localFile = m_installFolder + (m_selfUpdate ? "/selfupdate.ini" : "/product.ini");
  m_totalSize = 0;
  m_updateList.clear();
  m_localList.clear();
  m_serverList.clear();
  ReadFileList(serverFile, m_serverList);
  ReadFileList(localFile, m_localList);
  CompareFileLists();
  Log(4, "Total download size: %d", m_totalSize);
  Post(UM_UpdateListReady, 0);
  return 0;
}

std::string UpdateEngine::ArchivePath(const UpdateFileEntry& entry) const {
  return m_workFolder + "/" + AfterLastSlash(entry.url);
}

// The last part of the URL becomes a file name in the work folder, so it must not be empty, a dot
// name or contain a backslash, any of which could name something else than a file there. Entries
// with a method outside 0 to 3 pass without a check of name and path because InstallFiles skips
// them.
bool UpdateEngine::CheckEntry(const UpdateFileEntry& entry) {
  std::string archive = AfterLastSlash(entry.url);
  if (archive.empty() || archive == "." || archive == ".." || archive.find('\\') != std::string::npos) return false;
  if (entry.installmethod < 0 || entry.installmethod > 3) return true;
  std::string relative, folder;
  return SafeEntryName(entry.name, relative) && InstallPath(m_installFolder, entry.installpath, folder);
}

// Fetches the archives one after another and gives up at the first refusal, failed download or
// wrong digest. Nothing has been installed yet at that point, so no restore is needed. A stop
// request seen between files returns -1 just like a failure.
int UpdateEngine::DownloadFiles() {
  Post(UM_DownloadStarted, 0);
  for (const UpdateFileEntry* entry : m_updateList) {
    if (!KeepRunning()) return -1;
    std::string path = ArchivePath(*entry);
    Log(4, "<debug>Start to download file [%s] to [%s]", entry->url.c_str(), path.c_str());
    if (!CheckEntry(*entry)) {
      Log(1, "<error>Refused file entry [%s] [%s]", entry->name.c_str(), entry->installpath.c_str());
      return -1;
    }
    m_pendingBytes = 0;
    m_countProgress = true;
    bool ok = m_downloader->Download(entry->url.c_str(), path.c_str(), ArchiveLimit(entry->size));
    // Sends the remainder that the interval held back, before counting is switched off. Without it
    // the tail of each archive would be missing from the progress.
    FlushProgress();
    m_countProgress = false;
    if (!ok) return -1;
    std::string digest = Md5File(path.c_str());
    // An entry that states no digest is refused rather than accepted unchecked. The comparison
    // ignores case, so "AB12" and "ab12" are equal.
    if (entry->MD5.empty() || strcasecmp(digest.c_str(), entry->MD5.c_str()) != 0) {
      Log(1, "<error>MD5 of [%s] is [%s], not [%s]", path.c_str(), digest.c_str(), entry->MD5.c_str());
      return -1;
    }
  }
  Post(UM_DownloadFinished, 0);
  return 0;
}

// Extracts every archive into one common folder, where InstallFiles later looks for each entry by
// its name rather than by its archive.
int UpdateEngine::UnzipFiles() {
  std::string folder = m_workFolder + "/unzipTmp";
  if (!IsFolder(folder) && OsLayer::MakeFolder(folder.c_str(), 0755) != 0) {
    Log(1, "<error>Set the unzip working folder fail. Error code: [%d]", errno);
    return -1;
  }
  for (const UpdateFileEntry* entry : m_updateList) {
    std::string archive = ArchivePath(*entry);
    Log(4, "<debug>Start to extract file [%s] to [%s]", archive.c_str(), (folder + "/").c_str());
    if (m_zipper.UnCompressZipFile(archive.c_str(), folder.c_str()) != 0) {
      Log(1, "<error>Extract file fail.");
      return -1;
    }
  }
  return 0;
}

// Whether path, its links resolved, stays in the installation; logs a refusal.
bool UpdateEngine::Inside(const std::string& path) {
  if (LiesInside(m_realInstallFolder, path)) return true;
  Log(1, "<error>Refused path outside the installation [%s]", path.c_str());
  return false;
}

bool UpdateEngine::EnsureFolder(const std::string& folder) {
  if (folder.size() > 999) return false;
  // Walks the path and makes each missing level from the top down: "/a/b" is tried as "/a" and
  // then "/a/b". Starting at 1 skips the leading slash, which would give an empty name.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    std::string part = folder.substr(0, i);
    if (PathExists(part)) continue;
    Log(4, "create path: [%s]", part.c_str());
    if (OsLayer::MakeFolder(part.c_str(), 0755) != 0) return false;
  }
  return true;
}

// Retries give another process time to let go of the file. The error logged at the end is that of
// the last attempt; idLine only selects the form of that log line.
int UpdateEngine::MoveWithRetries(const std::string& from, const std::string& to, int failLevel, bool idLine) {
  int error = MoveReplacing(from, to);
  for (int tries = 0; error != 0 && tries < kMoveTries; ++tries) {
    Log(3, "Try move [%s]->[%s]", from.c_str(), to.c_str());
    error = MoveReplacing(from, to);
    // The wait follows each retry, also one that succeeded, so a move that works on its second
    // attempt still takes one second.
    m_sleep(kMoveWaitMs);
  }
  if (error == 0) return 0;
  if (idLine) {
    Log(failLevel, "<error> id: [0x%8x][%s]", error, to.c_str());
  } else {
    Log(failLevel, "<error> Move file fail. Error code: [%d]", error);
  }
  return -1;
}

// Moves the old file to the backup folder and then the new one into its place, so the source is
// gone from the extracted tree afterwards. If the first move fails, the target has not been
// replaced.
int UpdateEngine::InstallFile(const std::string& source, const std::string& target) {
  Log(4, "<debug>Start to move file from [%s] to [%s]", source.c_str(), target.c_str());
  // A target that is a link is moved aside as the link; the folder it is in must be ours.
  if (!Inside(ParentOf(target))) return -1;
  if (PathExists(target)) {
    if (!IsFolder(m_backupFolder)) {
      Log(3, "<warn> [%s] not exist ,create it", m_backupFolder.c_str());
      OsLayer::MakeFolder(m_backupFolder.c_str(), 0755);
    }
    if (!Inside(m_backupFolder)) return -1;
    if (MoveWithRetries(target, m_backupFolder + "/" + AfterLastSeparator(target), 1, true) != 0) return -1;
  }
  if (MoveWithRetries(source, target, 4, false) != 0) return -1;
  if (target.find(".zip") != std::string::npos) {
    Log(4, "<debug>Start UnZIP file from [%s]", target.c_str());
    // The archive is unpacked into the installation folder itself, not into the folder the target
    // lies in, and is then deleted. A failed delete is only logged, since its contents are already
    // in place.
    if (m_zipper.UnCompressZipFile(target.c_str(), m_installFolder.c_str()) != 0) {
      Log(1, "<error>Extract file fail.");
      return -1;
    }
    if (OsLayer::RemoveFile(target.c_str()) == 0) {
      Log(4, "<debug>Delete file: %s successfully", target.c_str());
    } else {
      Log(4, "<debug>Delete file: %s error. Error code: [%d]", target.c_str(), errno);
    }
  }
  return 0;
}

int UpdateEngine::RunInstallCommand(const std::string& target) {
  struct stat st;
  if (OsLayer::Stat(target.c_str(), &st) != 0) return -1;
  // Adds the owner's execute bit, without which the file could not be started, and keeps the other
  // permission bits: 0644 becomes 0744.
  OsLayer::WithSystemPath(target.c_str(), [&](const char* path) { return chmod(path, (st.st_mode & 07777) | S_IXUSR); });
  Log(4, "RunCmd [%s]", target.c_str());
  // The upgrader reports a failure by its exit code.
  return ChildProcess::RunAndWait(target, {}, m_installFolder) == 0 ? 0 : -1;
}

// Puts the new selfupdate.ini in place before starting the new updater, so that the started
// process already finds the new version recorded. The argument "3" is the update type for a run
// after a self-update.
int UpdateEngine::StartSelfUpdate(const std::string& target) {
  std::string from = m_workFolder + "/selfupdate.ini";
  std::string to = m_installFolder + "/selfupdate.ini";
  if (MoveReplacing(from, to) != 0) {
    Log(1, "<error>Move file from %s to %s fail.", from.c_str(), to.c_str());
    return -1;
  }
  struct stat st;
  if (OsLayer::Stat(target.c_str(), &st) == 0) {
    OsLayer::WithSystemPath(target.c_str(), [&](const char* path) { return chmod(path, (st.st_mode & 07777) | S_IXUSR); });
  }
  if (!ChildProcess::StartDetached(target, {"3"}, m_installFolder)) {
    Log(1, "<error>Start the self update process fail.");
    return -1;
  }
  // Tells RunUpdate to end without its success messages, because the started process carries on
  // from here.
  m_handedOver = true;
  if (m_sink != nullptr) m_sink->HandOver();
  return 0;
}

// Removes a folder with its contents, depth first. An item that cannot be deleted does not stop
// the sweep; the result is that of removing the folder itself at the end.
bool UpdateEngine::DeleteFolder(const std::string& folder) {
  struct stat st;
  if (OsLayer::LinkStat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link is removed itself; what it leads to is not the installation's.
    if (OsLayer::RemoveFile(folder.c_str()) != 0) return false;
    Log(4, "<debug>Delete file: %s successfully", folder.c_str());
    return true;
  }
  std::vector<FolderItem> items;
  if (!ListFolder(folder, items)) return false;
  for (const FolderItem& item : items) {
    std::string path = folder + "/" + item.name;
    if (item.folder) {
      DeleteFolder(path);
    } else if (OsLayer::RemoveFile(path.c_str()) == 0) {
      Log(4, "<debug>Delete file: %s successfully", path.c_str());
    } else {
      Log(4, "<debug>Delete file: %s error. Error code: [%d]", path.c_str(), errno);
    }
  }
  return OsLayer::RemoveFolder(folder.c_str()) == 0;
}

// A folder that cannot be emptied or made fails the copy: installing into
// what is left of the old one would mix the two.
int UpdateEngine::CopyFolder(const std::string& source, const std::string& target) {
  // Only the parent is checked, because a target that is itself a link is removed as a link by
  // DeleteFolder and never followed.
  if (!Inside(ParentOf(target))) return -1;
  // The old folder is deleted, not moved to the backup folder, so files that the new one lacks
  // disappear with it.
  if (PathExists(target) && !DeleteFolder(target)) {
    Log(1, "<error>Delete the directory fail. Error code: %d", errno);
    return -1;
  }
  Log(4, "<warn> create Dst Directoy [%s]", target.c_str());
  if (OsLayer::MakeFolder(target.c_str(), 0755) != 0) {
    Log(1, "<error> create fail");
    return -1;
  }
  std::vector<FolderItem> items;
  ListFolder(source, items);
  for (const FolderItem& item : items) {
    // A link in the extracted tree fails the whole copy before that item is moved into the
    // installation.
    if (item.link) return -1;
    std::string from = source + "/" + item.name;
    std::string to = target + "/" + item.name;
    // Files go through InstallFile and so are moved, not copied. Subfolders repeat the same steps,
    // including the check of their parent.
    int result = item.folder ? CopyFolder(from, to) : InstallFile(from, to);
    if (result != 0) return -1;
  }
  return 0;
}

// The installed product.ini is what CheckProductVersion compares with the server, so this move is
// what marks the product as updated.
int UpdateEngine::MoveProductIni() {
  std::string from = m_workFolder + "/product.ini";
  std::string to = m_installFolder + "/product.ini";
  if (MoveReplacing(from, to) != 0) {
    Log(1, "<error>Move file from %s to %s fail.", from.c_str(), to.c_str());
    return -1;
  }
  return 0;
}

// Handles the entries in list order and stops at the first failure, after RestoreBackup has run.
// The result is -1 then even if the restore succeeds, so the caller still reports a failed update.
int UpdateEngine::InstallFiles() {
  Log(3, "[%d] files need to update.", static_cast<int>(m_updateList.size()));
  for (const UpdateFileEntry* entry : m_updateList) {
    std::string name, folder;
    if (entry->installmethod < 0 || entry->installmethod > 3) continue;
    // CheckEntry tested the same things before the download; here the calls also deliver the
    // cleaned name and the target folder.
    if (!SafeEntryName(entry->name, name) || !InstallPath(m_installFolder, entry->installpath, folder)) {
      RestoreBackup();
      return -1;
    }
    std::string source = m_workFolder + "/unzipTmp/" + name;
    // Checked before its missing folders are made, so none is made through a link.
    if (!Inside(folder) || !EnsureFolder(folder)) {
      RestoreBackup();
      return -1;
    }
    std::string target = folder + "/" + name;
    switch (entry->installmethod) {
      case 0:
        if (InstallFile(source, target) != 0) {
          RestoreBackup();
          Log(1, "<error> copy file fail.");
          return -1;
        }
        break;
      case 1:
        if (InstallFile(source, target) != 0) {
          RestoreBackup();
          return -1;
        }
        if (RunInstallCommand(target) != 0) {
          Log(1, "<error> runcmd fail.");
          RestoreBackup();
          return -1;
        }
        break;
      case 2:
        // The new updater is placed beside the installed one under a name with ".copy" added and
        // started from there, so the installed file is not replaced by this step.
        target += ".copy";
        if (InstallFile(source, target) != 0) {
          RestoreBackup();
          Log(1, "<error> Copy file fail.");
          return -1;
        }
        if (StartSelfUpdate(target) != 0) {
          Log(1, "<error> SelfUpdate fail.");
          RestoreBackup();
          return -1;
        }
        break;
      case 3:
        if (CopyFolder(source, target) != 0) {
          Log(1, "<error> copy dir fail.");
          RestoreBackup();
          return -1;
        }
        break;
    }
  }
  // Without the new description in place the next start offers (or forces)
  // the same update again: the step fails like any other.
  if (!m_selfUpdate && MoveProductIni() != 0) {
    RestoreBackup();
    return -1;
  }
  return 0;
}

// Restores from the folder that back.ini names under D/back, not from the BackupTmp folder that
// InstallFile fills during this run.
int UpdateEngine::RestoreBackup() {
  Prompt("升级失败，将版本回退到升级前!");
  std::string backIni = m_installFolder + "/back.ini";
  char name[100] = {};
  if (PathExists(backIni)) PrivateProfile::GetString("Back", "Name", "", name, sizeof name, backIni.c_str());
  std::string folder = m_installFolder + "/back/" + name;
  std::string given = name;
  // The name has to be a single folder directly under "back". An empty name or "." would mean
  // "back" itself, and ".." or a separator could lead elsewhere.
  if (given.empty() || given == "." || given == ".." || given.find_first_of("/\\") != std::string::npos ||
      !IsFolder(folder)) {
    Prompt("没有找到可恢复的文件!");
    return -1;
  }
  if (!BackupTreeRestore(folder, m_installFolder, RestoreSkipList())) {
    Prompt("恢复升级前失败!");
    return -1;
  }
  Prompt("恢复升级前成功!");
  if (!m_selfUpdate) MoveProductIni();
  return 0;
}

// Runs all steps on the calling thread and blocks until they end, including the wait for the
// client program. A return of 0 covers an installed update, no update and a declined question
// alike; the posted messages tell them apart.
int UpdateEngine::RunUpdate() {
  m_handedOver = false;
  Post(UM_UpdateStarted, 0);
  if (CheckProductVersion() != 1) {
    Log(3, "<app>No need to update.");
    Post(UM_UpdateIdle, 0);
    return 0;
  }
  if (!KeepRunning()) return -1;
  // From here on the run deals with the updater's own files instead of the product's: m_selfUpdate
  // selects the description to read, skips the question and leaves product.ini unmoved.
  if (CheckSelfUpdate() == 1) m_selfUpdate = true;
  if (!KeepRunning()) return -1;
  GetUpdateFiles();
  if (DownloadFiles() != 0) {
    Log(1, "<error>Download files fail.");
    Post(UM_UpdateFailed, 0);
    return -1;
  }
  if (!KeepRunning()) return -1;
  if (m_updateType == 1 && !m_selfUpdate && m_prompt != nullptr &&
      m_prompt->Question("下载完成, 是否安装更新程序?", kCaption) != KelvoPrompt::kYes) {
    Post(UM_UpdateIdle, 0);
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The stop flag is tested and m_inInstall set under one lock, so a stop request either ends
    // the run here or is ignored; it cannot slip in between.
    if (m_stopRequested) return -1;
    m_inInstall = true;
    // Reset before UM_InstallStarted is posted, because the answer may come at once and must not
    // be wiped out.
    m_clientStop = -1;
  }
  Post(UM_InstallStarted, 0);
  bool stopped;
  {
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before waiting, so an answer given already is not missed. On a
    // timeout, by default after 60000 ms, m_clientStop is still -1 and the client counts as not
    // stopped.
    m_changed.wait_for(lock, std::chrono::milliseconds(m_clientStopWaitMs), [&] { return m_clientStop != -1; });
    stopped = m_clientStop == 1;
  }
  // Every exit after this point goes through here, so that RequestStop takes effect again once the
  // install is over.
  auto leave = [&](int result) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_inInstall = false;
    return result;
  };
  if (!stopped) {
    Log(1, "<error>The client program did not stop.");
    Post(UM_UpdateFailed, 0);
    return leave(-1);
  }
  if (UnzipFiles() != 0) {
    Log(1, "<error>Unzip files fail.");
    Post(UM_UpdateFailed, 0);
    return leave(-1);
  }
  if (InstallFiles() != 0) {
    Log(1, "<error>Install files fail.");
    Post(UM_UpdateFailed, 0);
    return leave(-1);
  }
  leave(0);
  if (m_handedOver) return 0;
  Post(UM_UpdateSucceeded, 0);
  if (!m_selfUpdate) Post(UM_UpdateIdle, 0);
  // The installed version has changed, so the next run must ask the server again instead of using
  // the remembered answer.
  m_checkDone = false;
  return 0;
}
