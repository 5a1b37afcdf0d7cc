#pragma once
// The files a log server assembles from uploaded pieces, kept in memory and,
// when a folder is set, written there once their last piece has come. Not
// locked: its owner serialises the calls.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LogUploadStore {
 public:
  // The name a file is stored under: the last component of the sent name (up
  // to its NUL, at most size bytes), so that no sent name reaches outside the
  // folder. Empty when nothing usable is left ("", ".", "..").
  static std::string StoredName(const char* fileName, size_t size);

  // An existing folder; completed files are written into it.
  void SetFolder(const std::string& folder);
  // One piece of the file name. Piece 0 starts the file afresh. The piece
  // flagged last completes the file when every piece before it has come; then
  // true, and the file is written to the folder.
  bool AddPiece(const std::string& name, int32_t index, const std::string& payload, bool isLast);
  // The bytes of a completed file.
  bool Completed(const std::string& name, std::string& bytes) const;
  std::vector<std::string> CompletedNames() const;
  // The path of the last file written, or why writing failed.
  const std::string& LastWritten() const { return m_lastWritten; }

 private:
  struct Upload {
    std::map<int32_t, std::string> pieces;
    bool complete = false;
    std::string bytes;
  };

  bool Write(const std::string& name, const std::string& bytes);

  std::string m_folder;
  std::map<std::string, Upload> m_uploads;
  std::string m_lastWritten;
};
