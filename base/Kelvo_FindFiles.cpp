#include "Kelvo_FindFiles.h"

#include <dirent.h>
#include <limits.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Kelvo_FileItem.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"
#include "OsFiles.h"

namespace {

enum SortKey { Unsorted = 0, BySize = 1, ByModifyTime = 2, ByCreateTime = 3, ByName = 4 };

using OsLayer::IsSeparator;

class FoundEntry : public Kelvo_QueueObject {
 public:
  Kelvo_FileItem item;
};

FoundEntry* EntryOf(Kelvo_QueueObject* object) { return static_cast<FoundEntry*>(object); }

Kelvo_FileItem* ItemOf(Kelvo_QueueObject* object) { return object ? &EntryOf(object)->item : nullptr; }

// A to Z become a to z; both bytes of a GBK character stay as they are, so a
// trailing byte that looks like a capital letter is not changed.
Kelvo_String FoldCase(const char* text) {
  Kelvo_String folded(text);
  const int length = static_cast<int>(folded.length());
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(folded[i]);
    if (c >= 0x81 && c <= 0xFE && i + 1 < length) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      folded.SetAt(i, static_cast<char>(c - 'A' + 'a'));
    }
  }
  return folded;
}

// The n bytes of piece at name, "?" standing for any byte; name holds at least n.
bool PieceMatchesAt(const char* name, const char* piece, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (piece[i] != '?' && piece[i] != name[i]) return false;
  return true;
}

// Wildcard match, read left to right. A piece between two "*" takes its first
// occurrence in the rest of the name; the last piece after a "*" must end the name.
bool MatchName(const char* name, const char* pattern) {
  if (name == nullptr || pattern == nullptr) return false;
  const char* n = name;
  const char* p = pattern;
  for (;;) {
    if (*p == '\0') return *n == '\0';
    if (*p == '*') {
      const char* piece = p + 1;
      const char* nextStar = std::strchr(piece, '*');
      const size_t rest = std::strlen(n);
      if (nextStar == nullptr) {
        const size_t pieceLength = std::strlen(piece);
        return rest >= pieceLength && PieceMatchesAt(n + rest - pieceLength, piece, pieceLength);
      }
      const size_t pieceLength = static_cast<size_t>(nextStar - piece);
      size_t at = 0;
      while (at + pieceLength <= rest && !PieceMatchesAt(n + at, piece, pieceLength)) ++at;
      if (at + pieceLength > rest) return false;
      n += at + pieceLength;
      p = nextStar;
      continue;
    }
    if (*n == '\0') return false;
    if (*p != '?' && *p != *n) return false;
    ++p;
    ++n;
  }
}

int Order(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

int CompareNames(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int r = std::strcmp(ItemOf(a)->GetName(), ItemOf(b)->GetName());  // unsigned bytes
  return Order(r, 0);
}

// Equal keys fall back on the names, so that ties come out the same every time.
int CompareModifyTimes(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int r = Order(ItemOf(a)->GetFileModifyTime(), ItemOf(b)->GetFileModifyTime());
  return r != 0 ? r : CompareNames(a, b, nullptr);
}

int CompareCreateTimes(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int r = Order(ItemOf(a)->GetFileCreateTime(), ItemOf(b)->GetFileCreateTime());
  return r != 0 ? r : CompareNames(a, b, nullptr);
}

}  // namespace

struct Kelvo_FindFiles::Record {
  Kelvo_String folder;   // of the last search, normalised
  Kelvo_String pattern;  // its name pattern
  Kelvo_Queue entries{0, 0};
  Kelvo_QueueObject* cursor = nullptr;
  int key = Unsorted;
};

int Kelvo_FindFiles::CompareSizes(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  const int r = Order(ItemOf(a)->FileSize64(), ItemOf(b)->FileSize64());
  return r != 0 ? r : CompareNames(a, b, nullptr);
}

Kelvo_FindFiles::Kelvo_FindFiles() : m_record(new Record) {}

Kelvo_FindFiles::~Kelvo_FindFiles() { delete m_record; }

uint32_t Kelvo_FindFiles::Find(const char* pattern) {
  FindFree();
  Record& r = *m_record;
  char folder[PATH_MAX];
  char namePattern[PATH_MAX];
  OsLayer::SplitSearchPath(pattern, folder, sizeof(folder), namePattern, sizeof(namePattern));
  r.folder.Reset();
  if (folder[0] != '\0') {
    Kelvo_FileItem::GetRealPathName(folder, r.folder);
  } else if (pattern != nullptr && IsSeparator(pattern[0])) {
    r.folder = "/";
  } else {
    Kelvo_FileItem::GetRealPathName(".", r.folder);
  }
  r.pattern = namePattern;

  // The folder in the form that the system found; the entries' disk names are
  // joined to it as they are, so their status queries name exactly them.
  OsLayer::SystemPath systemFolder(r.folder.c_str());
  DIR* dir;
  while ((dir = opendir(systemFolder.c_str())) == nullptr && errno == ENOENT && systemFolder.NextForm()) {
  }
  if (dir == nullptr) return 0;
  const Kelvo_String foldedPattern = FoldCase(namePattern);
  const char* separator = r.folder.length() > 0 && r.folder[static_cast<int>(r.folder.length()) - 1] == '/' ? "" : "/";
  const size_t systemLength = std::strlen(systemFolder.c_str());
  const char* systemSeparator = systemLength > 0 && systemFolder.c_str()[systemLength - 1] == '/' ? "" : "/";
  Kelvo_String path;
  Kelvo_String systemPath;
  std::string name;
  while (const dirent* found = readdir(dir)) {
    const char* diskName = found->d_name;
    if (std::strcmp(diskName, ".") == 0 || std::strcmp(diskName, "..") == 0) continue;
    if (!OsLayer::FromSystemName(diskName, name)) {
      Kelvo_KernelDebugLog(1, "<warning> directory search: \"%s/%s\" has a character that GBK cannot hold, not listed",
                           systemFolder.c_str(), diskName);
      continue;
    }
    path.sprintf("%s%s%s", r.folder.c_str(), separator, name.c_str());
    systemPath.sprintf("%s%s%s", systemFolder.c_str(), systemSeparator, diskName);
    FoundEntry* entry = new FoundEntry;
    entry->item.Attach(path.c_str(), false, systemPath.c_str());
    // An entry gone before its status could be read is not listed.
    const bool keep = entry->item.IsExist() && (entry->item.IsDir() || MatchName(FoldCase(name.c_str()), foldedPattern));
    if (!keep) {
      delete entry;
      continue;
    }
    r.entries.AddItemAtTail(entry);
  }
  closedir(dir);
  return GetResultCount();
}

Kelvo_FileItem* Kelvo_FindFiles::FindFirst() {
  m_record->cursor = m_record->entries.PeekHead(0);
  return ItemOf(m_record->cursor);
}

Kelvo_FileItem* Kelvo_FindFiles::FindTail() {
  m_record->cursor = m_record->entries.PeekTail(0);
  return ItemOf(m_record->cursor);
}

Kelvo_FileItem* Kelvo_FindFiles::FindNext() {
  if (m_record->cursor == nullptr) return FindFirst();
  m_record->cursor = m_record->cursor->Next();
  return ItemOf(m_record->cursor);
}

Kelvo_FileItem* Kelvo_FindFiles::FindPrev() {
  if (m_record->cursor == nullptr) return FindFirst();
  m_record->cursor = m_record->cursor->Pre();
  return ItemOf(m_record->cursor);
}

uint32_t Kelvo_FindFiles::GetResultCount() { return static_cast<uint32_t>(m_record->entries.GetItemCount()); }

void Kelvo_FindFiles::FindFree() {
  m_record->cursor = nullptr;
  m_record->entries.RemoveAll();
  m_record->key = Unsorted;
}

void Kelvo_FindFiles::QSortByName() { SortBy(ByName); }

void Kelvo_FindFiles::QSortBysize() { SortBy(BySize); }

void Kelvo_FindFiles::QSortByModifyTime() { SortBy(ByModifyTime); }

void Kelvo_FindFiles::QSortByCreateTime() { SortBy(ByCreateTime); }

void Kelvo_FindFiles::SortBy(int key) {
  if (m_record->key == key) return;
  Kelvo_Queue::CompareFunction compare = CompareNames;
  if (key == BySize) compare = CompareSizes;
  if (key == ByModifyTime) compare = CompareModifyTimes;
  if (key == ByCreateTime) compare = CompareCreateTimes;
  m_record->entries.QSort(compare, nullptr);
  m_record->key = key;
}
