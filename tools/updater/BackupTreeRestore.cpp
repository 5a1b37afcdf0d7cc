/*
 * Restores in two passes: the whole back-up tree is gathered as a list of paths, then each path is
 * cut to its relative part, filtered by ending, checked against the target's real path and copied.
 * Files copied before a failure stay in place.
 */
#include "BackupTreeRestore.h"

#include <strings.h>

#include "FileReplace.h"

namespace {

// The size test keeps the offset from wrapping below zero: for "Setup.EXE" and ".exe", 9 >= 4, so
// the comparison starts at 5.
bool EndsWithAnyCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         strncasecmp(text.c_str() + text.size() - ending.size(), ending.c_str(), ending.size()) == 0;
}

}  // namespace

void CollectBackupFiles(const std::string& folder, std::vector<std::string>& files) {
  std::vector<FolderItem> items;
  if (!ListFolder(folder, items)) return;
  for (const FolderItem& item : items) {
    if (item.link) continue;
    const std::string path = folder + "/" + item.name;
    if (item.folder) {
      CollectBackupFiles(path, files);
    } else {
      files.push_back(path);
    }
  }
}

bool BackupTreeRestore(const std::string& backFolder, const std::string& target,
                       const std::vector<std::string>& skipEndings) {
  std::vector<std::string> paths;
  CollectBackupFiles(backFolder, paths);
  const std::string realTarget = ResolveDeepestExisting(target);
  for (const std::string& path : paths) {
    // "/b/bin/a" under "/b" gives substr(3), "bin/a"; this relies on CollectBackupFiles joining
    // with exactly one "/".
    const std::string file = path.substr(backFolder.size() + 1);
    bool skipped = false;
    for (const std::string& ending : skipEndings) skipped = skipped || EndsWithAnyCase(file, ending);
    if (skipped) continue;
    const std::string destination = target + "/" + file;
    // The parent is checked, not the file, because the rename replaces a link at the file's own
    // name.
    if (!LiesInside(realTarget, ParentOf(destination))) return false;
    if (ReplaceByCopy(backFolder + "/" + file, destination) != 0) return false;
  }
  return true;
}
