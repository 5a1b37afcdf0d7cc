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
// The entries of folder, "." and ".." left out; false when it cannot be read
// or is a link (a linked folder is never listed as if it were this one).
bool ListFolder(const std::string& folder, std::vector<FolderItem>& items);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// The real path (links resolved, the disk's form) of the deepest part of path
// that exists, path itself included; "" when it does not resolve.
std::string ResolveDeepestExisting(const std::string& path);
// Whether path stays in the folder whose real path is resolvedRoot: its
// deepest existing part resolves there and the rest holds no "..". A link as
// the last existing part counts where it leads.
bool LiesInside(const std::string& resolvedRoot, const std::string& path);
// The text before the last "/" or "\" of path; path itself when it has none.
std::string ParentOf(const std::string& path);
