#pragma once
// Files, paths, the program's own location, local time and disk space, as the
// rest of the base library reaches them. Plain functions, no state of their own
// except the installation folder.
#include <cstdint>
#include <ctime>

namespace OsLayer {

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

// The three texts below are never freed: a pointer once returned stays valid
// and unchanged until the process ends, even after SetProgramFolder.

// Full path of the running program's file (from /proc/self/exe); empty when
// it cannot be read.
const char* ProgramPath();
// The installation folder: the one set by SetProgramFolder, else $KELVO_HOME
// (read on first use), else the folder of the program's file. No trailing
// separator.
const char* ProgramFolder();
// The part of the program's path after its last separator.
const char* ProgramFileName();
// Sets the installation folder taken from a program's command line; null or
// empty goes back to $KELVO_HOME, read again now, or the program's own folder.
void SetProgramFolder(const char* folder);

// Broken-down local time of a time in seconds since 1970; all zero when it
// cannot be converted.
void LocalTime(time_t t, struct tm* out);

// Space of the disk holding the folder, counted in blocks of 512 bytes from the
// disk's total free blocks. 1 on success, 0 when the question fails.
int DiskSpace(const char* folder, int64_t* blockSize, int64_t* totalBlocks, int64_t* freeBlocks);

}  // namespace OsLayer
