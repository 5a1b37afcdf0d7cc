/*
 * Copies, moves, lists and deletes files for the updater, and decides whether a path stays under a
 * root. Copying goes through a temporary file, moving falls back to copying, and DeleteTree walks
 * with ListFolder. LiesInside resolves the deepest existing part of a path and compares it with a
 * root that the caller must already have resolved, for which ResolveDeepestExisting serves.
 */
#include "FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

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
    // errno is saved first because close may change it.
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
    // write may take fewer bytes than asked, so the rest is offered again; a return of 0 becomes
    // EIO, which keeps the loop from spinning.
    for (ssize_t done = 0; done < n && error == 0;) {
      ssize_t w = write(out, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = w < 0 ? errno : EIO;
      else done += w;
    }
    if (error != 0) break;
  }
  close(in);
  // The mode goes on after the content, in place of 0600; 07777 also carries over the set-id and
  // sticky bits.
  if (error == 0 && fchmod(out, st.st_mode & 07777) != 0) error = errno;
  // close can report a late write error, so its result counts before the rename.
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0 && OsLayer::Rename(temporary.c_str(), to.c_str()) != 0) error = errno;
  if (error != 0) OsLayer::RemoveFile(temporary.c_str());
  return error;
}

int MoveReplacing(const std::string& from, const std::string& to) {
  if (OsLayer::Rename(from.c_str(), to.c_str()) == 0) return 0;
  int error = errno;
  // EXDEV means two devices, which a rename cannot cross. If the copy succeeds but removing the
  // source fails, an error is returned although the target already has the new content.
  if (error != EXDEV) return error;
  error = ReplaceByCopy(from, to);
  if (error == 0 && OsLayer::RemoveFile(from.c_str()) != 0) error = errno;
  return error;
}

bool ListFolder(const std::string& folder, std::vector<FolderItem>& items) {
  int fd = OsLayer::Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return false;
  // On success dir owns fd and closedir closes it; only a failed fdopendir leaves fd to be closed
  // by hand.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    std::string raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    FolderItem item;
    if (!OsLayer::FromSystemName(raw.c_str(), item.name)) continue;
    // Beside the open folder, by the disk's name: a link swapped in for the folder is not followed.
    struct stat st;
    if (fstatat(dirfd(dir), raw.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    item.folder = S_ISDIR(st.st_mode);
    // A link to a folder has link set and folder clear, which keeps DeleteTree from walking into
    // it.
    item.link = S_ISLNK(st.st_mode);
    items.push_back(item);
  }
  closedir(dir);
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // A link that leads nowhere still counts as existing.
  return OsLayer::LinkStat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return OsLayer::LinkStat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path) {
  ptrdiff_t at = OsLayer::LastSeparator(path.c_str(), path.size());
  if (at < 0) return path;
  return at == 0 ? std::string("/") : path.substr(0, static_cast<size_t>(at));
}

std::string ResolveDeepestExisting(const std::string& path) {
  std::string existing = path.empty() ? std::string(".") : path;
  struct stat st;
  // Cuts one part at a time: for "/opt/app/new/x" with only "/opt/app" on the disk, "/opt/app/new"
  // is tried, then "/opt/app". An error other than a missing part gives "", which LiesInside
  // refuses.
  while (OsLayer::LinkStat(existing.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return "";
    ptrdiff_t at = OsLayer::LastSeparator(existing.c_str(), existing.size());
    if (at < 0) {
      existing.assign(1, '.');  // a relative name: the current folder holds it
      break;
    }
    existing.resize(at == 0 ? 1 : static_cast<size_t>(at));
  }
  char resolved[PATH_MAX];
  // A link that leads nowhere passes LinkStat but fails realpath, so it gives "" too.
  if (OsLayer::WithSystemPath(existing.c_str(), [&](const char* p) { return realpath(p, resolved); }) == nullptr) {
    return "";
  }
  return resolved;
}

namespace {

bool HasParentPart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0;;) {
    bool end = i >= path.size();
    if (end || OsLayer::IsSeparator(path[i])) {
      if (i - start == 2 && path.compare(start, 2, "..") == 0) return true;
      if (end) return false;
      start = ++i;
    } else {
      // Steps by whole GBK characters, since the second byte of one can be 0x5C, the code of "\".
      i += static_cast<size_t>(OsLayer::GbkCharLength(path.c_str() + i));
    }
  }
}

}  // namespace

bool LiesInside(const std::string& resolvedRoot, const std::string& path) {
  // ".." is refused by its text because parts that do not exist yet are never resolved.
  if (resolvedRoot.empty() || HasParentPart(path)) return false;
  std::string resolved = ResolveDeepestExisting(path);
  if (resolved.empty()) return false;
  if (resolvedRoot == "/" || resolved == resolvedRoot) return true;
  // The character after the prefix must be "/": with root "/opt/app", "/opt/app2" matches eight
  // characters but has "2" there.
  return resolved.size() > resolvedRoot.size() && resolved.compare(0, resolvedRoot.size(), resolvedRoot) == 0 &&
         resolved[resolvedRoot.size()] == '/';
}

bool DeleteTree(const std::string& folder) {
  std::vector<FolderItem> items;
  if (!ListFolder(folder, items)) return false;
  for (const FolderItem& item : items) {
    std::string path = folder + "/" + item.name;
    if (item.folder) {
      // Results for single entries are not looked at; the return value rests on whether the folder
      // itself can be removed at the end.
      DeleteTree(path);
    } else {
      OsLayer::RemoveFile(path.c_str());
    }
  }
  return OsLayer::RemoveFolder(folder.c_str()) == 0;
}
