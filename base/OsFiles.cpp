#include "OsFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace OsLayer {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

void CopyOut(const char* from, size_t n, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return;
  n = std::min(n, static_cast<size_t>(outSize - 1));
  std::memcpy(out, from, n);
  out[n] = 0;
}

// The program's own file and the installation folder. Texts handed out stay
// valid for the life of the process: a deque keeps its elements in place.
struct ProgramLocation {
  std::mutex lock;
  std::string path;
  std::string fileName;
  std::string ownFolder;
  std::deque<std::string> installFolders;
  const char* folder = nullptr;

  ProgramLocation() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    path.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    size_t cut = path.find_last_of('/');
    fileName = cut == std::string::npos ? path : path.substr(cut + 1);
    ownFolder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    Choose(nullptr);
  }

  // The folder given, else $KELVO_HOME, else the program's own folder.
  void Choose(const char* chosen) {
    if (chosen == nullptr || *chosen == 0) chosen = std::getenv("KELVO_HOME");
    if (chosen == nullptr || *chosen == 0) {
      folder = ownFolder.c_str();
      return;
    }
    std::string text(chosen);
    while (text.size() > 1 && IsSeparator(text.back())) text.pop_back();
    installFolders.push_back(text);
    folder = installFolders.back().c_str();
  }
};

ProgramLocation& Location() {
  static ProgramLocation* location = new ProgramLocation;  // never destroyed: texts outlive static teardown
  return *location;
}

}  // namespace

int64_t FileSize(const char* path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

int PathKind(const char* path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0) return PathNone;
  if (S_ISDIR(st.st_mode)) return PathFolder;
  if (S_ISREG(st.st_mode)) return PathFile;
  return PathNone;
}

void SplitSearchPath(const char* path, char* folder, int folderSize, char* pattern, int patternSize) {
  if (path == nullptr) {
    CopyOut("", 0, folder, folderSize);
    CopyOut("", 0, pattern, patternSize);
    return;
  }
  const size_t length = std::strlen(path);
  if (PathKind(path) == PathFolder) {
    const size_t keep = length > 1 && IsSeparator(path[length - 1]) ? length - 1 : length;
    CopyOut(path, keep, folder, folderSize);
    CopyOut("*.*", 3, pattern, patternSize);
    return;
  }
  size_t cut = length;
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  if (cut == 0) {
    CopyOut("", 0, folder, folderSize);
    CopyOut(path, length, pattern, patternSize);
    return;
  }
  CopyOut(path, cut - 1, folder, folderSize);
  CopyOut(path + cut, length - cut, pattern, patternSize);
}

void MakeParentFolders(const char* path) {
  if (path == nullptr) return;
  const char* walk = path;
  // A network path is walked from its share's "$" on; without one nothing is made.
  if (path[0] == '\\' && path[1] == '\\') {
    walk = std::strchr(path, '$');
    if (walk == nullptr) return;
  }
  char prefix[PATH_MAX];
  for (const char* p = walk; *p != 0; ++p) {
    if (!IsSeparator(*p)) continue;
    const size_t n = static_cast<size_t>(p - path);
    if (n >= sizeof prefix) return;
    if (n == 0) continue;  // the root
    std::memcpy(prefix, path, n);
    prefix[n] = 0;
    if (PathKind(prefix) != PathFolder) mkdir(prefix, 0777);
  }
}

int OpenWithFolders(const char* path, int oflag, int pmode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (oflag & O_CREAT) MakeParentFolders(path);
  return open(path, oflag | O_CLOEXEC, pmode);
}

int LastCError() { return errno; }

const char* ProgramPath() { return Location().path.c_str(); }

const char* ProgramFolder() {
  ProgramLocation& location = Location();
  std::lock_guard<std::mutex> guard(location.lock);
  return location.folder;
}

const char* ProgramFileName() { return Location().fileName.c_str(); }

void SetProgramFolder(const char* folder) {
  ProgramLocation& location = Location();
  std::lock_guard<std::mutex> guard(location.lock);
  location.Choose(folder);
}

void LocalTime(time_t t, struct tm* out) {
  if (out == nullptr) return;
  if (localtime_r(&t, out) == nullptr) std::memset(out, 0, sizeof *out);
}

int DiskSpace(const char* folder, int64_t* blockSize, int64_t* totalBlocks, int64_t* freeBlocks) {
  struct statvfs st;
  if (folder == nullptr || statvfs(folder, &st) != 0) return 0;
  const unsigned long long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  if (blockSize) *blockSize = 512;
  if (totalBlocks) *totalBlocks = static_cast<int64_t>(st.f_blocks * unit / 512);
  // The disk's free blocks, not only the share an unprivileged caller may use.
  if (freeBlocks) *freeBlocks = static_cast<int64_t>(st.f_bfree * unit / 512);
  return 1;
}

}  // namespace OsLayer
