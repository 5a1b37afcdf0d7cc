#pragma once
// Extracts the updater's archives. An archive is checked whole before anything
// is written: an entry with an absolute or drive-letter name, a ".." part, a
// link, a special file or encryption fails it. Folders keep their place;
// files get the entry's mode bits masked to 0755, else 0644.
class CKelvoZipper {
 public:
  // 0 when every entry of archive was written under folder (the current
  // folder when null); -1 otherwise.
  int UnCompressZipFile(const char* archive, const char* folder);
};
