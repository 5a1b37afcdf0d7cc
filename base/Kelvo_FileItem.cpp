#include "Kelvo_FileItem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Kelvo_FindFiles.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "OsFiles.h"

namespace {

using OsLayer::IsSeparator;

struct FileStatus {
  uint32_t mode = 0;
  int64_t size = 0;
  int64_t accessTime = 0;
  int64_t modifyTime = 0;
  int64_t createTime = 0;
};

// 0 and the status of a path in the disk's form, or -1. A dangling symbolic
// link is described by itself.
int QueryStatusOnDisk(const char* systemPath, FileStatus* out) {
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  struct statx sx;
  if (statx(AT_FDCWD, systemPath, 0, mask, &sx) != 0 &&
      statx(AT_FDCWD, systemPath, AT_SYMLINK_NOFOLLOW, mask, &sx) != 0)
    return -1;
  out->mode = sx.stx_mode;
  out->size = static_cast<int64_t>(sx.stx_size);
  out->accessTime = sx.stx_atime.tv_sec;
  out->modifyTime = sx.stx_mtime.tv_sec;
  out->createTime = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  return 0;
}

// The same for a GBK path, through each of its disk forms.
int QueryStatus(const char* path, FileStatus* out) {
  return OsLayer::WithSystemPath(path, [&](const char* p) { return QueryStatusOnDisk(p, out); });
}

// The current folder, or "" when it cannot be read.
Kelvo_String CurrentFolder() { return Kelvo_String(OsLayer::CurrentFolder().c_str()); }

// folder, "/" unless folder already ends with one, and name.
Kelvo_String JoinPath(const char* folder, const char* name) {
  Kelvo_String path(folder);
  const unsigned long length = path.length();
  if (length == 0 || path[static_cast<int>(length) - 1] != '/') path.strcat("/");
  path.strcat(name != nullptr ? name : "");
  return path;
}

// A folder itself, not a symbolic link to one.
bool IsRealFolder(const char* path) {
  struct stat st;
  return OsLayer::LinkStat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Deletes everything below folder, depth first, sub-folders included.
void EmptyFolder(const Kelvo_String& folder) {
  Kelvo_StringArray subFolders;
  {
    Kelvo_FindFiles finder;
    finder.Find(JoinPath(folder, "*"));
    for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext()) {
      if (IsRealFolder(item->GetFullPathName2())) {
        subFolders.Add(item->GetFullPathName2());
      } else {
        item->Delete();
      }
    }
  }
  for (int i = 0; i < subFolders.GetSize(); ++i) {
    EmptyFolder(*subFolders.GetAt(i));
    OsLayer::RemoveFolder(subFolders.GetAt(i)->c_str());
  }
}

}  // namespace

struct Kelvo_FileItem::Record {
  Kelvo_String fullPath;  // set only by a successful query
  Kelvo_String systemPath;  // the disk's form of a listed entry, as the system gave it; else empty
  Kelvo_String folder;
  Kelvo_String baseName;  // the trimmed given path until a query succeeds
  int32_t nameOffset = 0;
  int32_t suffixOffset = -1;  // -1 without a dot; both offsets into fullPath
  FileStatus status;
  int statusResult = -1;
};

Kelvo_FileItem::Kelvo_FileItem() : m_record(new Record) {}

Kelvo_FileItem::~Kelvo_FileItem() { delete m_record; }

void Kelvo_FileItem::AttachFile(const char* path) { Attach(path, true, nullptr); }

// The status of the item's path: a listed entry's disk name as it is, else the full path converted.
static int QueryItemStatus(const Kelvo_String& systemPath, const Kelvo_String& path, FileStatus* out) {
  if (systemPath.length() > 0) return QueryStatusOnDisk(systemPath.c_str(), out);
  return QueryStatus(path.c_str(), out);
}

void Kelvo_FileItem::Attach(const char* path, bool trim, const char* systemPath) {
  Record& r = *m_record;
  r.fullPath.Reset();
  r.folder.Reset();
  r.systemPath = systemPath != nullptr ? systemPath : "";
  r.statusResult = -1;
  r.nameOffset = 0;
  r.suffixOffset = -1;
  r.baseName = path != nullptr ? path : "";
  if (trim) r.baseName.Trim();
  if (r.baseName.length() == 0) return;

  FileStatus status;
  r.statusResult = QueryItemStatus(r.systemPath, r.baseName, &status);
  if (r.statusResult != 0) return;
  r.status = status;

  if (r.baseName[0] == '/') {
    r.fullPath = r.baseName;
  } else {
    Kelvo_String current = CurrentFolder();
    if (current.length() == 0) {
      r.fullPath = r.baseName;
    } else {
      r.fullPath.sprintf("%s/%s", current.c_str(), r.baseName.c_str());
    }
  }

  // Read forwards: the second byte of a GBK character is never a separator.
  const char* text = r.fullPath.c_str();
  const int32_t length = static_cast<int32_t>(r.fullPath.length());
  int32_t separator = -1;
  int32_t dot = -1;
  for (int32_t i = 0; i < length; i += OsLayer::GbkCharLength(text + i)) {
    if (IsSeparator(text[i])) {
      separator = i;
      dot = -1;
    } else if (text[i] == '.') {
      dot = i;
    }
  }
  if (separator >= 0) r.folder.strncpy(text, separator);
  r.nameOffset = separator + 1;
  r.suffixOffset = dot >= 0 ? dot + 1 : -1;
  const int32_t baseEnd = dot >= 0 ? dot : length;
  r.baseName.strncpy(text + r.nameOffset, baseEnd - r.nameOffset);
}

int Kelvo_FileItem::IsExist() const { return m_record->statusResult == 0 ? 1 : 0; }

int Kelvo_FileItem::IsDir() const { return IsExist() && S_ISDIR(m_record->status.mode) ? 1 : 0; }

const char* Kelvo_FileItem::GetFullPathName2() const { return IsExist() ? m_record->fullPath.c_str() : ""; }

const char* Kelvo_FileItem::GetPath() const { return IsExist() ? m_record->folder.c_str() : ""; }

const char* Kelvo_FileItem::GetName() const {
  return IsExist() ? m_record->fullPath.c_str() + m_record->nameOffset : "";
}

const char* Kelvo_FileItem::GetBaseName() const { return IsExist() ? m_record->baseName.c_str() : ""; }

const char* Kelvo_FileItem::GetSuffix() const {
  if (!IsExist() || m_record->suffixOffset < 0) return "";
  return m_record->fullPath.c_str() + m_record->suffixOffset;
}

int64_t Kelvo_FileItem::FileSize64() const { return IsExist() ? m_record->status.size : -1; }

int32_t Kelvo_FileItem::GetFileSize() const {
  const int64_t size = FileSize64();
  return size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
}

int32_t Kelvo_FileItem::GetFileAccessTime() const {
  return IsExist() ? static_cast<int32_t>(m_record->status.accessTime) : -1;
}

int32_t Kelvo_FileItem::GetFileModifyTime() const {
  return IsExist() ? static_cast<int32_t>(m_record->status.modifyTime) : -1;
}

int32_t Kelvo_FileItem::GetFileCreateTime() const {
  return IsExist() ? static_cast<int32_t>(m_record->status.createTime) : -1;
}

void Kelvo_FileItem::RenewFileInfo() {
  FileStatus status;
  m_record->statusResult = QueryItemStatus(m_record->systemPath, m_record->fullPath, &status);
  if (m_record->statusResult == 0) m_record->status = status;
}

int Kelvo_FileItem::IsModifiedSinceLastCheck() {
  if (!IsExist()) return -1;
  FileStatus now;
  m_record->statusResult = QueryItemStatus(m_record->systemPath, m_record->fullPath, &now);
  if (m_record->statusResult != 0) return 1;
  const FileStatus& kept = m_record->status;
  return now.modifyTime != kept.modifyTime || now.size != kept.size ? 1 : 0;
}

// Linux has no read-only attribute that stands in the way of removal: only
// the folder's permissions count, so there is nothing to clear first.
void Kelvo_FileItem::Delete() {
  const char* path = m_record->fullPath.c_str();
  if (path[0] == '\0') return;
  // A listed entry is removed by the name the system gave it.
  if (m_record->systemPath.length() > 0) {
    const char* found = m_record->systemPath.c_str();
    struct stat st;
    if (lstat(found, &st) == 0 && S_ISDIR(st.st_mode)) {
      rmdir(found);
    } else {
      unlink(found);
    }
    return;
  }
  if (IsRealFolder(path)) {
    OsLayer::RemoveFolder(path);
  } else {
    OsLayer::RemoveFile(path);
  }
}

void Kelvo_FileItem::CreateDir(const char* path, int) {
  if (path == nullptr || path[0] == '\0') return;
  if (OsLayer::PathKind(path) == OsLayer::PathFolder) return;
  OsLayer::MakeParentFolders(path);
  OsLayer::MakeFolder(path, 0777);
}

int Kelvo_FileItem::SafeOpenFile(const char* path, int permission) {
  return OsLayer::OpenWithFolders(path, O_RDWR | O_CREAT, permission);
}

const char* Kelvo_FileItem::GetRealPathName(const char* path, Kelvo_String& out) {
  if (path == nullptr || path[0] == '\0') return out.c_str();
  Kelvo_String text;
  if (path[0] != '/') {
    text = CurrentFolder();
    text.strcat("/");
  }
  text.strcat(path);
  text.strcat("/");

  // result holds the retained pieces, each with "/" appended; the first one
  // (the root, or the first name when the current folder is unknown) stays.
  Kelvo_String result;
  int32_t floor = -1;
  const char* p = text.c_str();
  for (bool first = true;; first = false) {
    const char* end = p;
    while (*end != '\0' && !IsSeparator(*end)) end += OsLayer::GbkCharLength(end);
    const int32_t length = static_cast<int32_t>(end - p);
    if (length == 0) {
      if (first) {
        result.strcpy("/");
        floor = 1;
      }
    } else if (length == 2 && p[0] == '.' && p[1] == '.') {
      if (floor >= 0 && static_cast<int32_t>(result.length()) > floor) {
        int32_t cut = static_cast<int32_t>(result.length()) - 1;
        while (cut > floor && result[cut - 1] != '/') --cut;
        result.truncate(cut);
      }
    } else if (length != 1 || p[0] != '.') {
      result.strncat(p, length);
      result.strcat("/");
      if (floor < 0) floor = static_cast<int32_t>(result.length());
    }
    if (*end == '\0') break;
    p = end + 1;
  }
  if (result.length() > 1) result.truncate(static_cast<int>(result.length()) - 1);
  out = result;
  return out.c_str();
}

int Kelvo_FileItem::GetDiskInfo(const char* path, int64_t& blockSize, int64_t& totalBlocks, int64_t& freeBlocks) {
  return OsLayer::DiskSpace(path, &blockSize, &totalBlocks, &freeBlocks);
}

int Kelvo_FileItem::DeleteFiles(const char* folder, const char* pattern, int recursive) {
  // An empty folder would otherwise name the root.
  if (folder == nullptr || folder[0] == '\0') return 0;
  Kelvo_String top;
  GetRealPathName(folder, top);
  Kelvo_StringArray pending;  // folders still to search, the next one first
  pending.Add(top);
  int count = 0;
  Kelvo_FindFiles finder;
  while (pending.GetSize() > 0) {
    Kelvo_String current(*pending.GetAt(0));
    pending.RemoveAt(0);
    if (finder.Find(JoinPath(current, pattern)) == 0) continue;
    int noted = 0;
    for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext()) {
      if (!item->IsDir()) {
        item->Delete();
        ++count;
      } else if (recursive && IsRealFolder(item->GetFullPathName2())) {
        // Ahead of the folders noted earlier, so each sub-tree is done before the next.
        pending.SetAt(noted++, item->GetFullPathName2());
      }
    }
    finder.FindFree();
  }
  return count;
}

int Kelvo_FileItem::DeleteTree(const char* folder) {
  if (folder == nullptr || folder[0] == '\0') return 0;
  Kelvo_String top;
  GetRealPathName(folder, top);
  struct stat st;
  if (OsLayer::LinkStat(top.c_str(), &st) != 0) return 0;
  if (S_ISLNK(st.st_mode)) return OsLayer::RemoveFile(top.c_str()) == 0 ? 1 : 0;
  if (!S_ISDIR(st.st_mode)) return 0;
  EmptyFolder(top);
  return OsLayer::RemoveFolder(top.c_str()) == 0 ? 1 : 0;
}
