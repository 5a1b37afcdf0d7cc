#pragma once
// Replacing installed files so that a running program stays replaceable: a
// move is a rename; a copy (and a move across devices) writes a temporary file
// beside the target and renames it over. Links are never followed.
#include <string>
#include <vector>

// 0, or the errno of the failure.
int ReplaceByCopy(const std::string& from, const std::string& to);
int MoveReplacing(const std::string& from, const std::string& to);
// Removes a folder and everything in it; a link inside is removed itself.
bool DeleteTree(const std::string& folder);

struct FolderItem {
  std::string name;
  bool folder = false;
  bool link = false;
};
// The entries of folder, "." and ".." left out; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderItem>& items);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);
