/*
 * Builds a flow folder's path and makes the folder when nothing stands there, testing again
 * afterwards because the making call's outcome isn't read.
 */
#include "MdFlowFolder.h"

#include "OsFiles.h"

bool MakeFlowFolder(const char* name, std::string* path) {
  const std::string current = OsLayer::CurrentFolder();
  if (current.empty()) {
    path->clear();
    return false;
  }
  *path = current + "/" + name;
  if (OsLayer::PathKind(path->c_str()) != OsLayer::PathNone) return true;
  // The added slash makes name itself one of the parent folders, so it is created too and not only
  // the folders above it.
  OsLayer::MakeParentFolders((*path + "/").c_str());
  return OsLayer::PathKind(path->c_str()) != OsLayer::PathNone;
}
