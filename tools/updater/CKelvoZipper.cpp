/*
 * Works in two walks over the archive: Plan reads every entry's header into a list and rejects the
 * archive on the first bad one, then UnCompressZipFile walks again from the first entry, making
 * folders or writing files. Both walks must step alike, since plan[i] is matched to the archive's
 * current entry by position alone. A failure in the second walk stops it and leaves the entries
 * already written.
 */
#include "CKelvoZipper.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "OsFiles.h"

namespace {

struct EntryPlan {
  std::string name;  // '/' separated, no empty parts
  bool folder = false;
  mode_t mode = 0644;
};

// The parts of an entry name; false for a name that could leave the folder.
bool SplitEntryName(const std::string& raw, std::vector<std::string>& parts) {
  if (raw.empty() || raw[0] == '/' || raw[0] == '\\') return false;
  if (raw.size() >= 2 && raw[1] == ':') return false;
  std::string part;
  // Closes the part gathered so far. Empty and "." parts are dropped, so "a//./b" gives "a" and
  // "b"; a ".." fails the whole name.
  auto flush = [&] {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : raw) {
    if (c == '/' || c == '\\') {
      if (!flush()) return false;
    } else if (c == ':') {
      return false;
    } else {
      part += c;
    }
  }
  // The last part has no separator after it, so it is flushed here; a name such as "./" leaves no
  // parts and is refused.
  return flush() && !parts.empty();
}

bool Plan(unzFile zip, std::vector<EntryPlan>& plan) {
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    unz_file_info64 info{};
    char name[4096];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (info.flag & 1) return false;  // encrypted
    std::string raw(name, info.size_filename < sizeof name ? info.size_filename : sizeof name - 1);
    std::vector<std::string> parts;
    if (!SplitEntryName(raw, parts)) return false;
    EntryPlan entry;
    entry.folder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    const unsigned host = static_cast<unsigned>(info.version >> 8);
    const mode_t unixMode = static_cast<mode_t>(info.external_fa >> 16);
    // The upper byte of version names the system that made the entry; for 3, the upper 16 bits of
    // external_fa hold the Unix mode. The type is tested before the mask drops it: 0100666 & 0755
    // gives 0644.
    if (host == 3 && unixMode != 0) {  // made on Unix: the mode is there
      if (S_ISLNK(unixMode)) return false;
      if (S_ISDIR(unixMode)) {
        entry.folder = true;
      } else if (!S_ISREG(unixMode)) {
        return false;
      }
      entry.mode = unixMode & 0755;
    }
    for (size_t i = 0; i < parts.size(); ++i) entry.name += (i ? "/" : "") + parts[i];
    plan.push_back(entry);
    status = unzGoToNextFile(zip);
  }
  // Another status means that the walk broke off before the end of the list.
  return status == UNZ_END_OF_LIST_OF_FILE;
}

// Makes every folder of relative under base; refuses a link on the way.
bool MakeFolders(const std::string& base, const std::string& relative) {
  std::string path = base;
  size_t at = 0;
  while (at <= relative.size()) {
    size_t next = relative.find('/', at);
    if (next == std::string::npos) next = relative.size();
    // "a/b" makes base/a, then base/a/b; base itself is not made here.
    path += "/" + relative.substr(at, next - at);
    struct stat st;
    if (OsLayer::LinkStat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
    } else if (OsLayer::MakeFolder(path.c_str(), 0755) != 0) {
      return false;
    }
    at = next + 1;
  }
  return true;
}

bool WriteEntry(unzFile zip, const std::string& base, const EntryPlan& entry) {
  size_t slash = entry.name.rfind('/');
  if (slash != std::string::npos && !MakeFolders(base, entry.name.substr(0, slash))) return false;
  std::string target = base + "/" + entry.name;
  std::string temporary = target + ".unzip-part";
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  // Mode 0600 holds while the content is incomplete; the entry's own mode is set once writing is
  // over. O_NOFOLLOW refuses a link lying at the temporary name.
  int fd = OsLayer::Open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0;
  char block[16 * 1024];
  while (ok) {
    int n = unzReadCurrentFile(zip, block, sizeof block);
    if (n < 0) ok = false;
    if (n <= 0) break;
    for (int written = 0; ok && written < n;) {
      ssize_t w = write(fd, block + written, static_cast<size_t>(n - written));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else written += static_cast<int>(w);
    }
  }
  if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;  // a CRC mismatch shows here
  if (fd >= 0) {
    if (fchmod(fd, entry.mode) != 0) ok = false;
    if (close(fd) != 0) ok = false;
  }
  struct stat st;
  if (ok && OsLayer::LinkStat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ok = false;
  // The rename comes last, so a file already at target keeps its content until the new one is
  // complete.
  if (ok && OsLayer::Rename(temporary.c_str(), target.c_str()) != 0) ok = false;
  // A valid fd shows that this call opened the temporary file; when the open failed, whatever has
  // that name is left alone.
  if (!ok && fd >= 0) OsLayer::RemoveFile(temporary.c_str());
  return ok;
}

}  // namespace

int CKelvoZipper::UnCompressZipFile(const char* archive, const char* folder) {
  if (archive == nullptr) return -1;
  std::string base = folder != nullptr && *folder != '\0' ? folder : OsLayer::CurrentFolder();
  while (base.size() > 1 && OsLayer::IsSeparator(base.back())) base.pop_back();
  OsLayer::SystemPath path = OsLayer::ExistingSystemPath(archive);
  if (path.c_str() == nullptr) return -1;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return -1;
  std::vector<EntryPlan> plan;
  bool ok = Plan(zip, plan);
  if (ok) {
    int status = unzGoToFirstFile(zip);
    for (size_t i = 0; ok && i < plan.size(); ++i) {
      // status belongs to the step that reached entry i. The step after the last entry finds none,
      // but the loop ends before that status is looked at.
      ok = status == UNZ_OK && (plan[i].folder ? MakeFolders(base, plan[i].name) : WriteEntry(zip, base, plan[i]));
      status = unzGoToNextFile(zip);
    }
  }
  unzClose(zip);
  return ok ? 0 : -1;
}
