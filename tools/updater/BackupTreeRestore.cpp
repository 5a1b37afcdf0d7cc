#include "BackupTreeRestore.h"

#include <strings.h>

#include "FileReplace.h"

namespace {

bool EndsWithAnyCase(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         strncasecmp(text.c_str() + text.size() - ending.size(), ending.c_str(), ending.size()) == 0;
}

void ListFilesRecursively(const std::string& folder, const std::string& relative, std::vector<std::string>& files) {
  std::vector<FolderItem> items;
  if (!ListFolder(folder, items)) return;
  for (const FolderItem& item : items) {
    std::string inner = relative.empty() ? item.name : relative + "/" + item.name;
    if (item.link) continue;
    if (item.folder) {
      ListFilesRecursively(folder + "/" + item.name, inner, files);
    } else {
      files.push_back(inner);
    }
  }
}

}  // namespace

bool BackupTreeRestore(const std::string& backFolder, const std::string& target,
                       const std::vector<std::string>& skipEndings) {
  std::vector<std::string> files;
  ListFilesRecursively(backFolder, "", files);
  for (const std::string& file : files) {
    bool skipped = false;
    for (const std::string& ending : skipEndings) skipped = skipped || EndsWithAnyCase(file, ending);
    if (skipped) continue;
    if (ReplaceByCopy(backFolder + "/" + file, target + "/" + file) != 0) return false;
  }
  return true;
}
