#pragma once
// One file or folder by path: its full path split into folder, name, base name
// and suffix, and the facts of one status query (existence, kind, size, three
// times). Static members create, open, normalise and delete paths and report
// the space of a disk. Paths are GBK; both "/" and "\" separate folders in
// what is given (never the second byte of a GBK character); the paths made
// here use "/". Every path reaches the system through the conversion of
// OsFiles.h, so a file is on the disk under its UTF-8 name.
#include <cstdint>

class Kelvo_String;
class Kelvo_FindFiles;

class Kelvo_FileItem {
 public:
  // Attached to nothing: every getter reads as for a missing file.
  Kelvo_FileItem();
  virtual ~Kelvo_FileItem();

  Kelvo_FileItem(const Kelvo_FileItem&) = delete;
  Kelvo_FileItem& operator=(const Kelvo_FileItem&) = delete;

  // Blanks and tabs around path are ignored; a relative path is taken from the
  // current folder. A symbolic link reads as its target, a dangling one as itself.
  void AttachFile(const char* path);

  // 1 when the last status query succeeded.
  int IsExist() const;
  int IsDir() const;
  // Each "" while the item does not exist.
  const char* GetFullPathName2() const;
  const char* GetPath() const;  // the folder, without its final separator
  const char* GetName() const;
  const char* GetBaseName() const;  // the name without its suffix and dot
  const char* GetSuffix() const;    // after the name's last dot
  // Bytes, INT32_MAX for larger files; -1 while the item does not exist.
  int32_t GetFileSize() const;
  // Seconds since 1970; -1 while the item does not exist. The creation time is
  // the birth time where the file system records one, else the modification time.
  int32_t GetFileAccessTime() const;
  int32_t GetFileModifyTime() const;
  int32_t GetFileCreateTime() const;

  // Queries the full path again and keeps what it finds.
  void RenewFileInfo();
  // -1 when the item does not exist; else 1 when size or modification time now
  // differ from the kept status (which stays as it was until RenewFileInfo),
  // or when the file has gone since (the item then reads as missing); else 0.
  int IsModifiedSinceLastCheck();
  // Removes a real folder (only an empty one goes) or anything else as a file;
  // a symbolic link is removed itself, never its target. Nothing is reported.
  void Delete();

  // Makes every missing folder of path, path itself included. The int is not used.
  static void CreateDir(const char* path, int unused);
  // Opens path for reading and writing, creating it (and its missing folders)
  // with permission when absent; the descriptor or -1.
  static int SafeOpenFile(const char* path, int permission);
  // The absolute form of path with "." and ".." resolved, "/" separators and
  // no trailing one ("/" for the root); relative paths start at the current
  // folder. Null or empty leaves out untouched. Returns out's text.
  static const char* GetRealPathName(const char* path, Kelvo_String& out);
  // Block size 512; totals and the disk's free space (not the caller's quota)
  // in those blocks. 1, or 0 with the outputs untouched.
  static int GetDiskInfo(const char* path, int64_t& blockSize, int64_t& totalBlocks, int64_t& freeBlocks);
  // Deletes the files of folder whose names match pattern (and of every
  // sub-folder when recursive is non-zero); folders stay. The number of files
  // it tried to delete. Symbolic links to folders are neither deleted nor entered.
  static int DeleteFiles(const char* folder, const char* pattern, int recursive);
  // Deletes folder with everything below it; links inside are removed as links
  // and never followed, and a link given as folder is removed itself.
  // 1 when folder itself went, else 0.
  static int DeleteTree(const char* folder);

 private:
  friend class Kelvo_FindFiles;
  struct Record;

  // Entries listed by a search are attached with their names exactly as they
  // are, and with the disk's form of the path that the system listed
  // (systemPath), which their status queries and Delete use as it is.
  void Attach(const char* path, bool trim, const char* systemPath);
  int64_t FileSize64() const;

  Record* m_record;
};
