#pragma once
// Deletes the oldest day folder under a log's main folder, a bounded part per
// pass. Only the log's own layout is chosen ("logfiles-YYYY", "MM",
// "YYYY-MM-DD"); links are removed as links and never entered; a file that a
// log is writing is left in place and counted as handled.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Kelvo_FileItem;

class ScribaFolderCleaner {
 public:
  // Files per pass (one more goes before a pass stops) from the log's current
  // day folder, from an older one, and from a sub-folder of the chosen folder.
  static constexpr int CurrentDayFileLimit = 20;
  static constexpr int OlderDayFileLimit = 200;
  static constexpr int SubFolderFileLimit = 10000000;

  // isOpen(path): the file at path is being written by a log.
  explicit ScribaFolderCleaner(std::function<bool(const char* path)> isOpen);

  // One pass over mainFolder for a log whose last line was at lastLine
  // (seconds since 1970): the oldest year folder, its oldest month, its oldest
  // day. Loose files met in the year and month folders go; a year or month
  // folder without a day below is removed and ends the pass.
  void CleanMainFolder(const char* mainFolder, int64_t lastLine);

  // Deletes the files of folder in listing order until more than fileLimit
  // have been handled, then empties the sub-folders met so far, then removes
  // folder itself when it has become empty.
  void DeleteFolder(const char* folder, int fileLimit);

  struct Candidate {
    std::string name;
    int64_t createTime;
  };
  // The earliest created of the candidates, in listing order; of equal times
  // the one listed later. -1 when there are none.
  static int OldestOf(const std::vector<Candidate>& candidates);

 private:
  enum class Level { Year, Month, Day };
  // Lists folder for the oldest folder of the level; with deleteLooseFiles
  // every entry that is not a folder goes meanwhile. "" when there is none.
  std::string FindOldest(const std::string& folder, Level level, bool deleteLooseFiles);
  // Deletes a file or link unless a log writes it; either way it is handled.
  void DeleteEntry(Kelvo_FileItem* item);
  // DeleteFolder without removing folder itself.
  void EmptyFolder(const char* folder, int fileLimit);

  std::function<bool(const char* path)> m_isOpen;
};
