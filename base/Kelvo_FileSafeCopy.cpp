#include "Kelvo_FileSafeCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "Kelvo_FileItem.h"
#include "Kelvo_FileStream.h"
#include "OsFiles.h"

namespace {

constexpr int kPieceSize = 4096;

enum CopyState { CopyComplete, CopyIncomplete, DestinationNotOpened, SourceGone };

struct CopyResult {
  CopyState state = CopyIncomplete;
  int64_t bytes = 0;
};

bool NameTaken(const char* path) {
  struct stat st;
  return path != nullptr && path[0] != '\0' && OsLayer::LinkStat(path, &st) == 0;
}

bool SameFile(const char* a, const char* b) {
  struct stat sa, sb;
  return OsLayer::Stat(a, &sa) == 0 && OsLayer::Stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int ClampToInt(int64_t bytes) { return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes); }

// Copies all of source into destination, opened with oflag and, when made, the
// source's permission bits. Complete only when every byte the source held when
// opened was written out, the last buffer included. An incomplete append is
// cut back to the destination's earlier length.
CopyResult CopyFile(const char* source, const char* destination, int oflag, bool append) {
  CopyResult result;
  Kelvo_FileStream in;
  if (in.Open(source, O_RDONLY) < 0) {
    result.state = in.GetErrorCode() == ENOENT ? SourceGone : DestinationNotOpened;
    return result;
  }
  struct stat sourceStatus;
  if (fstat(in.GetHandle(), &sourceStatus) != 0) {
    result.state = DestinationNotOpened;
    return result;
  }
  Kelvo_FileStream out;
  if (out.Open(destination, oflag, static_cast<int>(sourceStatus.st_mode & 0777)) < 0) {
    result.state = DestinationNotOpened;
    return result;
  }
  struct stat before;
  const off_t earlierLength = fstat(out.GetHandle(), &before) == 0 ? before.st_size : 0;

  char piece[kPieceSize];
  bool failed = false;
  for (;;) {
    const int n = in.Read(piece, kPieceSize);
    if (n == 0) break;
    if (n < 0) {
      failed = true;
      break;
    }
    const int written = out.Write(piece, n);
    if (written > 0) result.bytes += written;
    if (written != n) {
      failed = true;
      break;
    }
    // A short piece met the end (the stream fails every read after it) or an
    // error; the byte count tells them apart.
    if (n < kPieceSize) break;
  }
  // Written above means taken into the buffer; what matters is that it reached the file.
  if (out.Write() < 0) failed = true;
  const bool complete = !failed && result.bytes == static_cast<int64_t>(sourceStatus.st_size);
  if (!complete && append) {
    // Best effort: when the cut fails the destination keeps the partial append.
    [[maybe_unused]] const int cut = ftruncate(out.GetHandle(), earlierLength);
  }
  out.Close();
  in.Close();
  result.state = complete ? CopyComplete : CopyIncomplete;
  return result;
}

}  // namespace

int Kelvo_FileSafeCopy(const char* source, const char* destination, int mode) {
  OsLayer::MakeParentFolders(destination);
  const bool present = NameTaken(destination);
  int oflag;
  if (!present) {
    // Exclusive, so a file that appears meanwhile is never taken as ours and removed.
    oflag = O_WRONLY | O_CREAT | O_EXCL | O_TRUNC;
  } else if (mode == 0) {
    return -1;
  } else if (mode == 1) {
    oflag = O_WRONLY | O_TRUNC;
  } else {
    oflag = O_WRONLY | O_APPEND;
  }
  Kelvo_FileItem item;
  item.AttachFile(source);
  if (!item.IsExist()) return -9;
  if (destination == nullptr || destination[0] == '\0') return -2;
  // Emptying or growing the source itself would lose it or never end.
  if (present && SameFile(item.GetFullPathName2(), destination)) return -2;

  const bool append = present && mode != 1;
  const CopyResult result = CopyFile(item.GetFullPathName2(), destination, oflag, append);
  if (result.state == CopyComplete) return ClampToInt(result.bytes);
  if (result.state == SourceGone) return -9;
  if (result.state == CopyIncomplete && !append) OsLayer::RemoveFile(destination);
  return -2;
}

int Kelvo_FileSafeRename(const char* source, const char* destination, int mode) {
  Kelvo_FileItem item;
  item.AttachFile(source);
  if (!item.IsExist()) return -9;
  if (destination == nullptr || destination[0] == '\0') return -3;
  OsLayer::MakeParentFolders(destination);

  if (!NameTaken(destination)) {
    if (OsLayer::Rename(item.GetFullPathName2(), destination) != 0) return -3;
  } else if (mode == 0) {
    return -1;
  } else if (mode == 1) {
    // rename(2) swaps the file in atomically: on failure the old destination is untouched.
    if (OsLayer::Rename(item.GetFullPathName2(), destination) != 0) return -2;
  } else {
    if (SameFile(item.GetFullPathName2(), destination)) return -5;
    item.AttachFile(source);
    if (!item.IsExist()) return -4;
    const CopyResult result = CopyFile(item.GetFullPathName2(), destination, O_RDWR | O_CREAT | O_APPEND, true);
    if (result.state == SourceGone) return -4;
    if (result.state != CopyComplete) return -5;
    OsLayer::RemoveFile(item.GetFullPathName2());
    return ClampToInt(result.bytes);
  }
  Kelvo_FileItem moved;
  moved.AttachFile(destination);
  return moved.GetFileSize();
}
