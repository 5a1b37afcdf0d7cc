#include "OsFiles.h"
#include "OsText.h"

#include <fcntl.h>
#include <iconv.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <forward_list>
#include <mutex>
#include <string>

namespace OsLayer {

namespace {

// iconv descriptors are not shared between threads: each thread has its own pair.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (Usable()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Usable() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // All of text into out (sized by the caller to hold it); false at the first
  // byte that does not convert.
  bool Convert(const char* text, size_t length, std::string& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - outLeft);
    return true;
  }

 private:
  iconv_t m_cd;
};

Converter& GbkToUtf8() {
  thread_local Converter converter("UTF-8", "GBK");
  return converter;
}

Converter& Utf8ToGbk() {
  thread_local Converter converter("GBK", "UTF-8");
  return converter;
}

// Only bytes below 0x80 and no "\": the disk's form already.
bool IsPlainAscii(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    if (*p >= 0x80 || *p == '\\') return false;
  return true;
}

bool IsAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    const unsigned char c = *p;
    size_t n;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c < 0x80) n = 1;
    else if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (static_cast<size_t>(end - p) < n) return false;
    if (n > 1 && (p[1] < low || p[1] > high)) return false;
    for (size_t i = 2; i < n; ++i)
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    p += n;
  }
  return true;
}

// The disk's form of text: GBK to UTF-8, every "\" then "/" (after the
// conversion a 0x5C byte is always a real backslash). False when text is not
// valid GBK.
bool ConvertToSystem(const char* text, size_t length, std::string& out) {
  if (IsAscii(text, length)) {
    out.assign(text, length);
  } else {
    Converter& converter = GbkToUtf8();
    if (!converter.Usable()) return false;
    out.assign(length * 3, '\0');  // a GBK character is one or two bytes, three at most in UTF-8
    if (!converter.Convert(text, length, out)) return false;
  }
  for (char& c : out)
    if (c == '\\') c = '/';
  return true;
}

void CopyCut(char* out, int size, const char* text, size_t length) {
  if (out == nullptr || size <= 0) return;
  size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  if (n > 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

int64_t In512Blocks(uint64_t count, uint64_t unitBytes) {
  return static_cast<int64_t>(static_cast<unsigned __int128>(count) * unitBytes / 512u);
}

// The executable's path and its split, read once and held in GBK. unheld: the
// disk's path has a character GBK lacks (the path then keeps the disk's bytes).
struct ExecutableLocation {
  std::string path;
  std::string folder;
  const char* fileName = "";
  bool unheld = false;
  std::string diskPath;

  ExecutableLocation() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n < 0) n = 0;
    diskPath.assign(buffer, static_cast<size_t>(n));
    if (!FromSystemName(diskPath.c_str(), diskPath.size(), path)) {
      unheld = true;
      path = diskPath;
    }
    ptrdiff_t cut = LastSeparator(path.c_str(), path.size());
    if (cut >= 0) folder.assign(path, 0, static_cast<size_t>(cut));
    fileName = path.c_str() + (cut >= 0 ? cut + 1 : static_cast<ptrdiff_t>(path.size()));
  }
};

const ExecutableLocation& Executable() {
#ifdef KELVO_BASE_PRIVATE_COPY
  // A copy linked into a library that can be unloaded goes with the library.
  static const ExecutableLocation location;
  return location;
#else
  // Leaked on purpose, as the folders below: late users may still ask.
  static const ExecutableLocation* location = new ExecutableLocation;
  return *location;
#endif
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
const char* InternFolder(FolderStore& store, const std::string& folder) {
  size_t length = folder.size();
  while (length > 0 && LastSeparator(folder.c_str(), length) == static_cast<ptrdiff_t>(length - 1)) --length;
  std::string text(folder, 0, length);
  for (const std::string& known : store.texts)
    if (known == text) return known.c_str();
  store.texts.push_front(std::move(text));
  return store.texts.front().c_str();
}

[[noreturn]] void StopForUnheldFolder(const char* what, const char* diskName) {
  std::fprintf(stderr,
               "Kelvo: %s \"%s\" has a character that GBK cannot hold; the program cannot work there. "
               "Rename the folder or install the program in another one.\n",
               what, diskName);
  std::exit(EXIT_FAILURE);
}

// The GBK form of a folder given in the disk's form; stops the program when GBK cannot hold it.
std::string HeldFolder(const char* diskFolder, const char* what) {
  std::string folder;
  if (!FromSystemName(diskFolder, folder)) StopForUnheldFolder(what, diskFolder);
  return folder;
}

// The folder from KELVO_HOME, else the program's own; in GBK.
std::string DefaultFolder() {
  const char* home = std::getenv("KELVO_HOME");
  if (home != nullptr && home[0] != '\0') return HeldFolder(home, "the installation folder (KELVO_HOME)");
  return Executable().folder;
}

}  // namespace

SystemPath::SystemPath(const char* path) : m_given(path) {
  if (path == nullptr || IsPlainAscii(path)) return;
  try {
    if (!ConvertToSystem(path, std::strlen(path), m_converted)) m_converted.clear();  // handed over as its bytes
    if (m_converted == path) m_converted.clear();
  } catch (...) {
    m_converted.clear();
  }
}

const char* SystemPath::c_str() const {
  if (m_form == 0) return m_converted.empty() ? m_given : m_converted.c_str();
  if (m_form == 1) return m_mixed.c_str();
  return m_given;
}

bool SystemPath::NextForm() {
  if (m_converted.empty() || m_form >= 2) return false;
  const int savedErrno = errno;
  if (m_form == 0) {
    // The folders in the disk's form, the last name as it was given.
    const size_t length = std::strlen(m_given);
    const ptrdiff_t cut = LastSeparator(m_given, length);
    try {
      if (cut >= 0 && ConvertToSystem(m_given, static_cast<size_t>(cut + 1), m_mixed)) {
        m_mixed.append(m_given + cut + 1);
        if (m_mixed != m_converted && m_mixed != m_given) {
          m_form = 1;
          errno = savedErrno;
          return true;
        }
      }
    } catch (...) {
    }
  }
  m_form = 2;
  errno = savedErrno;
  return true;
}

SystemPath ToSystemPath(const char* path) { return SystemPath(path); }

SystemPath ExistingSystemPath(const char* path) {
  SystemPath system(path);
  struct stat st;
  const int savedErrno = errno;
  while (path != nullptr && lstat(system.c_str(), &st) != 0) {
    if (errno != ENOENT || !system.NextForm()) {
      system = SystemPath(path);
      break;
    }
  }
  errno = savedErrno;
  return system;
}

bool FromSystemName(const char* name, size_t length, std::string& out) {
  out.clear();
  if (name == nullptr) return true;
  try {
    if (IsAscii(name, length) || !IsUtf8(name, length)) {
      out.assign(name, length);
      return true;
    }
    // GBK has nothing beyond the first plane; iconv would drop some such
    // characters (the tag characters) without a word.
    for (size_t i = 0; i < length; ++i)
      if (static_cast<unsigned char>(name[i]) >= 0xF0) return false;
    Converter& converter = Utf8ToGbk();
    out.assign(length, '\0');  // a GBK character never takes more bytes than its UTF-8 form
    if (converter.Usable() && converter.Convert(name, length, out)) return true;
  } catch (...) {
  }
  out.clear();
  return false;
}

namespace {

// Bytes of the UTF-8 character that starts at p (well formed, shortest form,
// no surrogates), or 0.
size_t Utf8CharLength(const unsigned char* p, const unsigned char* end) {
  const unsigned char lead = *p;
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (static_cast<size_t>(end - p) < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
      (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
    return 0;
  return length;
}

}  // namespace

std::string Utf8TextToGbk(const char* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  if (IsAscii(text, length)) return std::string(text, length);
  std::string out;
  try {
    Converter& converter = Utf8ToGbk();
    // Most text converts whole: a GBK character never takes more bytes than its UTF-8 form.
    out.assign(length, '\0');
    if (IsUtf8(text, length) && converter.Usable() && converter.Convert(text, length, out)) return out;
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    std::string one;
    while (p < end) {
      const size_t n = Utf8CharLength(p, end);
      if (n == 0) {
        out += '?';
        ++p;
        continue;
      }
      if (n == 1) {
        out += static_cast<char>(*p);
      } else {
        // GBK has nothing beyond the first plane; iconv would drop some such characters silently.
        one.assign(n, '\0');
        if (n < 4 && converter.Usable() && converter.Convert(reinterpret_cast<const char*>(p), n, one))
          out += one;
        else
          out += '?';
      }
      p += n;
    }
  } catch (...) {
  }
  return out;
}

bool FromSystemName(const char* name, std::string& out) {
  return FromSystemName(name, name != nullptr ? std::strlen(name) : 0, out);
}

int Open(const char* path, int oflag, int pmode) {
  return WithSystemPath(path, [&](const char* p) { return open(p, oflag | O_CLOEXEC, pmode); });
}

int Stat(const char* path, struct stat* out) {
  return WithSystemPath(path, [&](const char* p) { return stat(p, out); });
}

int LinkStat(const char* path, struct stat* out) {
  return WithSystemPath(path, [&](const char* p) { return lstat(p, out); });
}

int MakeFolder(const char* path, mode_t mode) {
  return WithSystemPath(path, [&](const char* p) { return mkdir(p, mode); });
}

int RemoveFolder(const char* path) {
  return WithSystemPath(path, [](const char* p) { return rmdir(p); });
}

int RemoveFile(const char* path) {
  return WithSystemPath(path, [](const char* p) { return unlink(p); });
}

int Rename(const char* from, const char* to) {
  const SystemPath destination(to);
  return WithSystemPath(from, [&](const char* p) { return rename(p, destination.c_str()); });
}

std::string CurrentFolder() {
  char buffer[PATH_MAX];
  std::string folder;
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return folder;
  FromSystemName(buffer, folder);
  return folder;
}

ptrdiff_t LastSeparator(const char* text, size_t length) {
  ptrdiff_t last = -1;
  for (size_t i = 0; i < length;) {
    if (IsSeparator(text[i])) {
      last = static_cast<ptrdiff_t>(i);
      ++i;
    } else {
      i += i + 1 < length ? static_cast<size_t>(GbkCharLength(text + i)) : 1;
    }
  }
  return last;
}

int64_t FileSize(const char* path) {
  struct stat st;
  if (path == nullptr || Stat(path, &st) != 0) return 0;
  return static_cast<int64_t>(st.st_size);
}

int PathKind(const char* path) {
  struct stat st;
  if (path == nullptr || Stat(path, &st) != 0) return PathNone;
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
    if (length > 0 && LastSeparator(path, length) == static_cast<ptrdiff_t>(length - 1)) --length;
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
  for (const char* p = walk; *p != '\0'; p += GbkCharLength(p)) {
    if (!IsSeparator(*p)) continue;
    size_t length = static_cast<size_t>(p - path);
    if (length >= PATH_MAX) break;
    if (length == 0) continue;  // the root of an absolute path
    std::memcpy(prefix, path, length);
    prefix[length] = '\0';
    struct stat st;
    if (Stat(prefix, &st) != 0) MakeFolder(prefix, 0777);
  }
  errno = savedErrno;
}

int OpenWithFolders(const char* path, int oflag, int pmode) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if ((oflag & O_CREAT) != 0) MakeParentFolders(path);
  return Open(path, oflag, pmode);
}

int LastCError() { return errno; }

const char* ProgramPath() { return Executable().path.c_str(); }

const char* ProgramFileName() { return Executable().fileName; }

const char* ProgramFolder() {
  FolderStore& store = Folders();
  std::lock_guard<std::mutex> guard(store.lock);
  if (store.current == nullptr) {
    try {
      store.current = InternFolder(store, DefaultFolder());
    } catch (...) {
      return Executable().folder.c_str();
    }
  }
  return store.current;
}

void SetProgramFolder(const char* folder) {
  FolderStore& store = Folders();
  std::lock_guard<std::mutex> guard(store.lock);
  try {
    const bool given = folder != nullptr && folder[0] != '\0';
    store.current = InternFolder(store, given ? HeldFolder(folder, "the installation folder") : DefaultFolder());
  } catch (...) {
    // Out of memory: the folder stays what it was.
  }
}

void CheckProgramLocation() {
  const ExecutableLocation& executable = Executable();
  if (executable.unheld) StopForUnheldFolder("the program's path", executable.diskPath.c_str());
  ProgramFolder();
}

void LocalTime(time_t t, struct tm* out) {
  if (out == nullptr) return;
  if (localtime_r(&t, out) == nullptr) std::memset(out, 0, sizeof(*out));
}

int DiskSpace(const char* folder, int64_t* blockSize, int64_t* totalBlocks, int64_t* freeBlocks) {
  struct statvfs vfs;
  if (folder == nullptr || WithSystemPath(folder, [&](const char* p) { return statvfs(p, &vfs); }) != 0) return 0;
  uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  if (blockSize != nullptr) *blockSize = 512;
  if (totalBlocks != nullptr) *totalBlocks = In512Blocks(vfs.f_blocks, unit);
  if (freeBlocks != nullptr) *freeBlocks = In512Blocks(vfs.f_bfree, unit);
  return 1;
}

}  // namespace OsLayer
