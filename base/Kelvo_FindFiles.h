#pragma once
// The entries of one folder whose names match a wildcard pattern, as file
// items that can be walked both ways and sorted. Sub-folders are always listed,
// whatever the pattern, so that callers can descend.
//
// Patterns: "?" is one byte (never the end of the name), "*" any run of
// bytes; letters A to Z match case-blind, the bytes of GBK characters exactly.
// "*.*" matches only names with a dot, "*" every name.
#include <cstdint>

class Kelvo_FileItem;
class Kelvo_QueueObject;

class Kelvo_FindFiles {
 public:
  Kelvo_FindFiles();
  virtual ~Kelvo_FindFiles();

  Kelvo_FindFiles(const Kelvo_FindFiles&) = delete;
  Kelvo_FindFiles& operator=(const Kelvo_FindFiles&) = delete;

  // pattern is a folder (then "*.*" in it) or a folder part and a name pattern;
  // without a folder part the current folder is searched. Drops the previous
  // result; the number of entries found (0 when the folder cannot be listed).
  uint32_t Find(const char* pattern);

  // Items belong to the result and stay valid until the next Find, FindFree
  // or the destruction of this object. Stepping past either end gives null and
  // leaves no cursor, so the next step starts at the first entry again.
  Kelvo_FileItem* FindFirst();
  Kelvo_FileItem* FindTail();
  Kelvo_FileItem* FindNext();
  Kelvo_FileItem* FindPrev();
  uint32_t GetResultCount();
  void FindFree();

  // Ascending; a second call with the same key does nothing until the next Find.
  void QSortByName();  // bytes as unsigned characters, case counts
  void QSortBysize();
  void QSortByModifyTime();
  void QSortByCreateTime();

 private:
  struct Record;
  void SortBy(int key);
  // Sizes compared in full, not as cut to 32 bits by GetFileSize.
  static int CompareSizes(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);

  Record* m_record;
};
