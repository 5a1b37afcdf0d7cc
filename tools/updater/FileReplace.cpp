#include "FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "OsFiles.h"

int ReplaceByCopy(const std::string& from, const std::string& to) {
  struct stat st;
  if (OsLayer::LinkStat(from.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int in = OsLayer::Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  std::string temporary = to + ".kvnew";
  int out = OsLayer::Open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    int error = errno;
    close(in);
    return error;
  }
  int error = 0;
  char block[64 * 1024];
  for (;;) {
    ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && error == 0;) {
      ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = w < 0 ? errno : EIO;
      else done += w;
    }
    if (error != 0) break;
  }
  close(in);
  if (error == 0 && fchmod(out, st.st_mode & 07777) != 0) error = errno;
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0 && OsLayer::Rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) OsLayer::RemoveFile(temporary.c_str());
  return error;
}

int MoveReplacing(const std::string& from, const std::string& to) {
  if (OsLayer::Rename(from.c_str(), to.c_str()) == 0) return 0;
  int error = errno;
  if (error != EXDEV) return error;
  error = ReplaceByCopy(from, to);
  if (error == 0 && OsLayer::RemoveFile(from.c_str()) != 0) error = errno;
  return error;
}

bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) {
  OsLayer::SystemPath path = OsLayer::ExistingSystemPath(folder.c_str());
  DIR* dir = path.c_str() == nullptr ? nullptr : opendir(path.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    FolderItem item;
    if (!OsLayer::FromSystemName(raw.c_str(), item.name)) continue;
    struct stat st;
    if (OsLayer::LinkStat((folder + "/" + item.name).c_str(), &st) != 0) continue;
    item.folder = S_ISDIR(st.st_mode);
    item.link = S_ISLNK(st.st_mode);
    items.push_back(item);
  }
  closedir(dir);
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return OsLayer::LinkStat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return OsLayer::LinkStat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteTree(const std::string& folder) {
  std::vector<FolderItem> items;
  if (!ListFolder(folder, items)) return false;
  for (const FolderItem& item : items) {
    std::string path = folder + "/" + item.name;
    if (item.folder) {
      DeleteTree(path);
    } else {
      OsLayer::RemoveFile(path.c_str());
    }
  }
  return OsLayer::RemoveFolder(folder.c_str()) == 0;
}
