#include "MdFlowFolder.h"

#include <unistd.h>

#include "OsFiles.h"

bool MakeFlowFolder(const char* name, std::string* path) {
  char current[1024 + 1];
  if (getcwd(current, sizeof current) == nullptr) {
    path->clear();
    return false;
  }
  *path = std::string(current) + "/" + name;
  if (OsLayer::PathKind(path->c_str()) != OsLayer::PathNone) return true;
  OsLayer::MakeParentFolders((*path + "/").c_str());
  return OsLayer::PathKind(path->c_str()) != OsLayer::PathNone;
}
