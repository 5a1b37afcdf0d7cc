#include "OsFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <mutex>
#include <string>

namespace OsLayer {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Copies length bytes of text into out, cut to fit size with its NUL.
void CopyCut(char* out, int size, const char* text, size_t length) {
  if (out == nullptr || size <= 0) return;
  size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

// Position of the last "/" or "\" in text, or -1.
ptrdiff_t LastSeparator(const char* text, size_t length) {
  for (size_t i = length; i > 0; --i)
    if (IsSeparator(text[i - 1])) return static_cast<ptrdiff_t>(i - 1);
  return -1;
}

int64_t In512Blocks(uint64_t count, uint64_t unitBytes) {
  return static_cast<int64_t>(static_cast<unsigned __int128>(count) * unitBytes / 512u);
}

// The executable's path and its split, read once.
struct ExecutableLocation {
  char path[PATH_MAX] = {};
  char folder[PATH_MAX] = {};
  const char* fileName = path;

  ExecutableLocation() {
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0) n = 0;
    path[n] = '\0';
    ptrdiff_t cut = LastSeparator(path, static_cast<size_t>(n));
    if (cut >= 0) {
      CopyCut(folder, sizeof(folder), path, static_cast<size_t>(cut));
      fileName = path + cut + 1;
    }
  }
};

const ExecutableLocation& Executable() {
  static const ExecutableLocation location;
  return location;
}

// Every installation folder handed out so far. Texts are never removed, so a
// pointer returned by ProgramFolder outlives any later SetProgramFolder.
struct FolderStore {
  std::mutex lock;
  std::forward_list<std::string> texts;
  const char* current = nullptr;
};

FolderStore& Folders() {
#ifdef KELVO_BASE_PRIVATE_COPY
  // A copy linked into a library that can be unloaded: the store goes with
  // the library, which makes it before anything that may ask.
  static FolderStore store;
  return store;
#else
  // Leaked on purpose: threads still logging while statics are destroyed may ask.
  static FolderStore* store = new FolderStore;
  return *store;
#endif
}

// The store's copy of folder without its trailing separators; call under the lock.
const char* InternFolder(FolderStore& store, const char* folder) {
  size_t length = std::strlen(folder);
  while (length > 0 && IsSeparator(folder[length - 1])) --length;
  std::string text(folder, length);
  for (const std::string& known : store.texts)
    if (known == text) return known.c_str();
  store.texts.push_front(std::move(text));
  return store.texts.front().c_str();
}

const char* DefaultFolder() {
  const char* home = std::getenv("KELVO_HOME");
  if (home != nullptr && home[0] != '\0') return home;
  return Executable().folder;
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
    CopyCut(folder, folderSize, "", 0);
    CopyCut(pattern, patternSize, "", 0);
    return;
  }
  size_t length = std::strlen(path);
  if (PathKind(path) == PathFolder) {
    if (length > 0 && IsSeparator(path[length - 1])) --length;
    CopyCut(folder, folderSize, path, length);
    CopyCut(pattern, patternSize, "*.*", 3);
    return;
  }
  ptrdiff_t cut = LastSeparator(path, length);
  if (cut < 0) {
    CopyCut(folder, folderSize, "", 0);
    CopyCut(pattern, patternSize, path, length);
    return;
  }
  CopyCut(folder, folderSize, path, static_cast<size_t>(cut));
  CopyCut(pattern, patternSize, path + cut + 1, length - static_cast<size_t>(cut) - 1);
}

void MakeParentFolders(const char* path) {
  if (path == nullptr) return;
  const char* walk = path;
  // A network path's server and share cannot be created; only what follows "$" can.
  if (path[0] == '\\' && path[1] == '\\') {
    walk = std::strchr(path, '$');
    if (walk == nullptr) return;
  }
  const int savedErrno = errno;
  char prefix[PATH_MAX];
  for (const char* p = walk; *p != '\0'; ++p) {
    if (!IsSeparator(*p)) continue;
    size_t length = static_cast<size_t>(p - path);
    if (length >= PATH_MAX) break;
    if (length == 0) continue;  // the root of an absolute path
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    struct stat st;
    if (stat(prefix, &st) != 0) mkdir(prefix, 0777);
  }
  errno = savedErrno;
}

int OpenWithFolders(const char* path, int oflag, int pmode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if ((oflag & O_CREAT) != 0) MakeParentFolders(path);
  return open(path, oflag | O_CLOEXEC, pmode);
}

int LastCError() { return errno; }

const char* ProgramPath() { return Executable().path; }

const char* ProgramFileName() { return Executable().fileName; }

const char* ProgramFolder() {
  FolderStore& store = Folders();
  std::lock_guard<std::mutex> guard(store.lock);
  if (store.current == nullptr) {
    try {
      store.current = InternFolder(store, DefaultFolder());
    } catch (...) {
      return Executable().folder;
    }
  }
  return store.current;
}

void SetProgramFolder(const char* folder) {
  FolderStore& store = Folders();
  std::lock_guard<std::mutex> guard(store.lock);
  try {
    store.current = InternFolder(store, folder != nullptr && folder[0] != '\0' ? folder : DefaultFolder());
  } catch (...) {
    // Out of memory: the folder stays what it was.
  }
}

void LocalTime(time_t t, struct tm* out) {
  if (out == nullptr) return;
  if (localtime_r(&t, out) == nullptr) std::memset(out, 0, sizeof(*out));
}

int DiskSpace(const char* folder, int64_t* blockSize, int64_t* totalBlocks, int64_t* freeBlocks) {
  struct statvfs vfs;
  if (folder == nullptr || statvfs(folder, &vfs) != 0) return 0;
  uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (blockSize != nullptr) *blockSize = 512;
  if (totalBlocks != nullptr) *totalBlocks = In512Blocks(vfs.f_blocks, unit);
  if (freeBlocks != nullptr) *freeBlocks = In512Blocks(vfs.f_bfree, unit);
  return 1;
}

}  // namespace OsLayer
