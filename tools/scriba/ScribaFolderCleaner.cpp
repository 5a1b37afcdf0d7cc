/*
 * Walks from a main folder down to one day folder, at each level taking the earliest created
 * folder whose name fits the layout, and deletes a limited number of files there. FindOldest does
 * the choosing and, below the main folder, also clears loose files while it lists. Deletions of
 * files and links pass through DeleteEntry, which asks the isOpen callback first. A pass keeps no
 * state, so the next one starts again from the main folder.
 */
#include "ScribaFolderCleaner.h"

#include <sys/stat.h>
#include <time.h>

#include <cstring>

#include "Kelvo_FileItem.h"
#include "Kelvo_FindFiles.h"
#include "Kelvo_String.h"
#include "OsFiles.h"

namespace {

bool AllDigits(const char* p, int n) {
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
  }
  return true;
}

// A folder itself; a link to one is not.
bool IsRealFolder(const char* path) {
  struct stat st;
  return OsLayer::LinkStat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Entries of a folder that cannot be written to cannot be deleted: give the
// owner full access first. Failures are ignored.
void MakeWritable(const char* folder) {
  const OsLayer::SystemPath systemFolder = OsLayer::ExistingSystemPath(folder);
  struct stat st;
  if (lstat(systemFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  // Only the owner's bits are added and the rest are kept: 0555 becomes 0755.
  if ((st.st_mode & S_IRWXU) != S_IRWXU) chmod(systemFolder.c_str(), (st.st_mode & 07777) | S_IRWXU);
}

void RemoveEmptyFolder(const char* folder) {
  Kelvo_FileItem item;
  item.AttachFile(folder);
  item.Delete();
}

}  // namespace

ScribaFolderCleaner::ScribaFolderCleaner(std::function<bool(const char* path)> isOpen) : m_isOpen(std::move(isOpen)) {}

int ScribaFolderCleaner::OldestOf(const std::vector<Candidate>& candidates) {
  int oldest = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // With "<=" a later equal time wins: times 5, 3, 3 give index 2.
    if (oldest < 0 || candidates[i].createTime <= candidates[static_cast<size_t>(oldest)].createTime) {
      oldest = static_cast<int>(i);
    }
  }
  return oldest;
}

void ScribaFolderCleaner::DeleteEntry(Kelvo_FileItem* item) {
  if (m_isOpen && m_isOpen(item->GetFullPathName2())) return;
  item->Delete();
}

std::string ScribaFolderCleaner::FindOldest(const std::string& folder, Level level, bool deleteLooseFiles) {
  // Deleting an entry needs write access to its folder, while listing alone does not; a main
  // folder's mode is therefore left as it is.
  if (deleteLooseFiles) MakeWritable(folder.c_str());
  Kelvo_FindFiles search;
  // Sub-folders are listed whatever the pattern; plain files only when they match.
  search.Find((folder + (level == Level::Year ? "/logfiles-*" : "/*")).c_str());
  std::vector<Candidate> candidates;
  for (Kelvo_FileItem* item = search.FindFirst(); item != nullptr; item = search.FindNext()) {
    const char* name = item->GetName();
    const size_t n = std::strlen(name);
    // A link to a folder takes this branch too, so it can be deleted here but never chosen as a
    // candidate.
    if (!IsRealFolder(item->GetFullPathName2())) {
      if (deleteLooseFiles) DeleteEntry(item);
      continue;
    }
    bool ours = false;
    switch (level) {
      case Level::Year:
        // Nine characters of prefix and four digits make 13, as in "logfiles-2024". The length is
        // tested first so that the digit test stays inside the name.
        ours = n == 13 && std::strncmp(name, "logfiles-", 9) == 0 && AllDigits(name + 9, 4);
        break;
      case Level::Month:
        ours = n == 2 && AllDigits(name, 2);
        break;
      case Level::Day:
        // Only the shape counts, as in "2024-03-09"; whether it is a real date is not tested.
        ours = n == 10 && AllDigits(name, 4) && name[4] == '-' && AllDigits(name + 5, 2) && name[7] == '-' &&
               AllDigits(name + 8, 2);
        break;
    }
    // The name only admits a folder; its creation time decides which one is oldest.
    if (ours) candidates.push_back({name, item->GetFileCreateTime()});
  }
  const int oldest = OldestOf(candidates);
  return oldest < 0 ? std::string() : candidates[static_cast<size_t>(oldest)].name;
}

void ScribaFolderCleaner::CleanMainFolder(const char* mainFolder, int64_t lastLine) {
  // An empty main folder would turn the search into "/logfiles-*", at the root of the file system.
  if (mainFolder == nullptr || mainFolder[0] == '\0') return;
  const std::string main(mainFolder);
  // Loose files are spared at this level, because the main folder may hold files that are not
  // logs.
  const std::string year = FindOldest(main, Level::Year, false);
  if (year.empty()) return;
  const std::string yearPath = main + "/" + year;
  const std::string month = FindOldest(yearPath, Level::Month, true);
  if (month.empty()) {
    RemoveEmptyFolder(yearPath.c_str());
    return;
  }
  const std::string monthPath = yearPath + "/" + month;
  const std::string day = FindOldest(monthPath, Level::Day, true);
  if (day.empty()) {
    RemoveEmptyFolder(monthPath.c_str());
    return;
  }
  struct tm t;
  OsLayer::LocalTime(static_cast<time_t>(lastLine), &t);
  Kelvo_String currentDay;
  // Compared as text with dayPath, so it must be built from the same main folder in the same form.
  // For main folder "/logs" and a last line on 9 March 2024, local time, it is
  // "/logs/logfiles-2024/03/2024-03-09".
  currentDay.sprintf("%s/logfiles-%04d/%02d/%4.4d-%2.2d-%2.2d", mainFolder, t.tm_year + 1900, t.tm_mon + 1,
                     t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  const std::string dayPath = monthPath + "/" + day;
  DeleteFolder(dayPath.c_str(), dayPath == currentDay.c_str() ? CurrentDayFileLimit : OlderDayFileLimit);
}

void ScribaFolderCleaner::DeleteFolder(const char* folder, int fileLimit) {
  if (!IsRealFolder(folder)) return;
  EmptyFolder(folder, fileLimit);
  RemoveEmptyFolder(folder);
}

void ScribaFolderCleaner::EmptyFolder(const char* folder, int fileLimit) {
  MakeWritable(folder);
  Kelvo_FindFiles search;
  search.Find((std::string(folder) + "/*").c_str());
  // Items stay valid while search lives; the listed path is used as it is.
  std::vector<Kelvo_FileItem*> subFolders;
  int handled = 0;
  for (Kelvo_FileItem* item = search.FindFirst(); item != nullptr; item = search.FindNext()) {
    if (IsRealFolder(item->GetFullPathName2())) {
      subFolders.push_back(item);
      continue;
    }
    DeleteEntry(item);
    // Sub-folders do not count towards the limit. With a limit of 20 the loop stops after the 21st
    // file, and sub-folders listed later wait for another pass.
    if (++handled > fileLimit) break;
  }
  for (Kelvo_FileItem* sub : subFolders) {
    // Each sub-folder starts a count of its own, so the caller's limit does not bound what goes
    // from below it.
    EmptyFolder(sub->GetFullPathName2(), SubFolderFileLimit);
    sub->Delete();
  }
}
