/*
 * Reads a file whole into memory, and replaces one whole by way of a temporary file.
 * ReplaceWholeFile has CreateTemporaryFile open a new name beside the target and WriteAll fill it,
 * and renames it over the target only after a successful close. When a step after the creation
 * fails, it tries to delete the temporary file.
 */
#include "WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "Kelvo_FileItem.h"
#include "Kelvo_FileSafeCopy.h"
#include "Kelvo_FileStream.h"
#include "Kelvo_String.h"
#include "OsFiles.h"

bool ReadWholeFile(const char* path, std::string& bytes) {
  bytes.clear();
  if (path == nullptr || OsLayer::PathKind(path) != OsLayer::PathFile) return false;
  const int64_t size = OsLayer::FileSize(path);
  // Read takes its count as an int, so larger sizes are refused.
  if (size < 0 || size > INT32_MAX) return false;
  Kelvo_FileStream stream;
  if (stream.Open(path, O_RDONLY) < 0) return false;
  bytes.resize(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    const int n = stream.Read(bytes.data() + done, static_cast<int>(size - done));
    if (n <= 0) break;
    done += n;
  }
  stream.Close();
  if (done != size) {
    bytes.clear();
    return false;
  }
  return true;
}

namespace {

// A new name beside path for the temporary file, opened for writing.
int CreateTemporaryFile(const char* path, Kelvo_String& temporary) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // With counter 0 in process 1234, a.ini gives a.ini.1234.0.tmp. O_EXCL makes a name already
    // taken fail with EEXIST, the one error after which the next number is tried.
    temporary.sprintf("%s.%d.%u.tmp", path, static_cast<int>(getpid()), counter++);
    const int handle = OsLayer::OpenWithFolders(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (handle >= 0 || errno != EEXIST) return handle;
  }
  return -1;
}

bool WriteAll(int handle, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(handle, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int ReplaceWholeFile(const char* path, const std::string& bytes) {
  if (path == nullptr || path[0] == '\0') return -1;
  Kelvo_String temporary;
  const int handle = CreateTemporaryFile(path, temporary);
  if (handle < 0) return -1;
  bool ok = WriteAll(handle, bytes);
  // close stands first so that the handle is closed even when the write failed.
  ok = close(handle) == 0 && ok;
  ok = ok && Kelvo_FileSafeRename(temporary.c_str(), path, 1) >= 0;
  if (!ok) {
    Kelvo_FileItem leftOver;
    leftOver.AttachFile(temporary.c_str());
    if (leftOver.IsExist()) leftOver.Delete();
  }
  return ok ? 0 : -1;
}
