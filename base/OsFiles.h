#pragma once
// Files, paths, the program's own location, local time and disk space, as the
// rest of the base library reaches them. Plain functions, no state of their own
// except the installation folder.
//
// File names: GBK inside the program, UTF-8 on the disk.
// Every text inside the program is GBK, paths included; the file system and
// every other Linux program read names as UTF-8. This layer is the one place
// that converts between the two:
// - each call here that hands a path to the system converts it from GBK to
//   UTF-8 first (ToSystemPath); each name it reads back (the directory search,
//   the current folder, the program's path, KELVO_HOME, SetProgramFolder's
//   folder) is converted from UTF-8 to GBK (FromSystemName);
// - code that hands a path to a library which opens the file itself (SQLite,
//   dlopen, fopen, TinyXML's LoadFile, minizip, a download's output file) passes
//   ToSystemPath(path).c_str() and keeps the result alive for the call; a name
//   such a library hands back goes through FromSystemName. Files Qt opens take
//   FromGbkPath(path) of platform/ui instead, which gives the same name;
// - a name taken from the system and handed straight back to it (a resolved
//   link, a listed entry's status query) stays in the disk's form: converting
//   it again would name another file.
// The rules of the conversion:
// - ASCII without "\" passes untouched: the given pointer itself, no copy;
// - "/" and "\" both separate folders: a "\" left after the conversion becomes
//   "/". The second byte of a GBK character (0x5C in "誠") is never a separator,
//   here or in the splitting below;
// - a path that is not valid GBK (a cut character) is handed over as its bytes;
// - a converted path is never cut: one too long for the system fails as too long;
// - a name on the disk that is not UTF-8 (an old file copied with GBK bytes)
//   reads back as its bytes, and a call whose converted path is not found
//   (ENOENT) tries again with the last name as given, then with the whole path
//   as given, so such a file still opens, is renamed and deleted;
// - a name read back with a character GBK lacks is not turned into a wrong
//   name: FromSystemName refuses it (the directory search leaves it out).
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace OsLayer {

// ---- the conversion point ----

// The disk's form of a GBK path, held for one call or a few. c_str() is null
// for a null path. Cheap to make for ASCII paths: nothing is copied.
class SystemPath {
 public:
  explicit SystemPath(const char* path);
  SystemPath(SystemPath&&) noexcept = default;
  SystemPath& operator=(SystemPath&&) noexcept = default;
  SystemPath(const SystemPath&) = delete;
  SystemPath& operator=(const SystemPath&) = delete;

  const char* c_str() const;
  // Moves on to the next form to try after c_str() was not found: the folders
  // converted with the last name as given, then the path as given. False, with
  // errno as it was, when no other form is left.
  bool NextForm();

 private:
  const char* m_given;
  std::string m_converted;  // empty when the given bytes are the disk's form
  std::string m_mixed;      // the second form, once asked for
  int m_form = 0;
};

SystemPath ToSystemPath(const char* path);
// The form of path under which the system finds it (lstat: a link counts),
// else its converted form: for code that makes several calls on one file.
SystemPath ExistingSystemPath(const char* path);
// The GBK form of a name or path read back from the system into out. A name
// that is not valid UTF-8 comes back as its bytes. False, with out empty, when
// it holds a character GBK lacks.
bool FromSystemName(const char* name, std::string& out);
bool FromSystemName(const char* name, size_t length, std::string& out);

inline bool CallFailed(int result) { return result < 0; }
inline bool CallFailed(const void* result) { return result == nullptr; }

// call(const char* systemPath) with each form of path in turn while it fails
// with ENOENT (a negative result or null); its last result, errno as it left it.
template <typename Call>
auto WithSystemPath(const char* path, Call&& call) -> decltype(call(path)) {
  SystemPath system(path);
  for (;;) {
    auto result = call(system.c_str());
    if (!CallFailed(result) || errno != ENOENT || !system.NextForm()) return result;
  }
}

// The system calls the base library makes on paths, through the conversion.
// Results and errno are those of the calls; every descriptor is close-on-exec.
int Open(const char* path, int oflag, int pmode = 0);
int Stat(const char* path, struct stat* out);
int LinkStat(const char* path, struct stat* out);  // lstat: a link is described itself
int MakeFolder(const char* path, mode_t mode);
int RemoveFolder(const char* path);
int RemoveFile(const char* path);
// The source is looked for in each of its forms; the destination is converted.
int Rename(const char* from, const char* to);
// The current folder in GBK; "" when it cannot be read or GBK cannot hold it.
std::string CurrentFolder();

// ---- splitting GBK paths ----

// 2 at the first byte of a GBK double-byte character (a lead byte 0x81-0xFE
// followed by a second byte 0x40-0xFE other than 0x7F), else 1.
inline int GbkCharLength(const char* text) {
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x81 || lead == 0xFF) return 1;
  const unsigned char second = static_cast<unsigned char>(text[1]);
  return second >= 0x40 && second <= 0xFE && second != 0x7F ? 2 : 1;
}
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// Position of the last "/" or "\" of the first length bytes of text that is
// not the second byte of a GBK character, or -1.
ptrdiff_t LastSeparator(const char* text, size_t length);

// ---- files and folders ----

// Size in bytes of the file, 0 when it does not exist or cannot be examined.
int64_t FileSize(const char* path);

enum PathKindResult { PathNone = 0, PathFolder = 1, PathFile = 2 };
// 1 for a folder, 2 for a regular file, 0 otherwise or when missing.
int PathKind(const char* path);

// Splits a search path into its folder and its pattern at its last "/" or "\";
// both outputs are NUL-terminated and cut to their sizes. An existing folder
// gives itself (without one trailing separator) and pattern "*.*"; a null path
// gives two empty texts.
void SplitSearchPath(const char* path, char* folder, int folderSize, char* pattern, int patternSize);

// Creates every missing folder named by the text before each "/" or "\";
// the part after the last separator is not created. A path that begins with
// two backslashes is walked only from its first "$" (nothing is created
// without one). A prefix of PATH_MAX characters or more ends the walk.
void MakeParentFolders(const char* path);

// open(2), making the parent folders first when oflag holds O_CREAT. Handle or -1.
int OpenWithFolders(const char* path, int oflag, int pmode);

int LastCError();

// ---- the program's location ----

// The three texts below are GBK and never freed: a pointer once returned stays
// valid and unchanged until the process ends, even after SetProgramFolder.

// Full path of the running program's file (from /proc/self/exe); empty when
// it cannot be read.
const char* ProgramPath();
// The installation folder: the one set by SetProgramFolder, else $KELVO_HOME
// (read on first use), else the folder of the program's file. No trailing
// separator.
const char* ProgramFolder();
// The part of the program's path after its last separator.
const char* ProgramFileName();
// Sets the installation folder taken from a program's command line (in the
// disk's form, as the command line gives it); null or empty goes back to
// $KELVO_HOME, read again now, or the program's own folder.
void SetProgramFolder(const char* folder);
// A program whose path or installation folder GBK cannot hold stops here, with
// a message on its standard error that names the folder; the library's start-up
// asks, and so does every change of the folder above.
void CheckProgramLocation();

// Broken-down local time of a time in seconds since 1970; all zero when it
// cannot be converted.
void LocalTime(time_t t, struct tm* out);

// Space of the disk holding the folder, counted in blocks of 512 bytes from the
// disk's total free blocks. 1 on success, 0 when the question fails.
int DiskSpace(const char* folder, int64_t* blockSize, int64_t* totalBlocks, int64_t* freeBlocks);

}  // namespace OsLayer
