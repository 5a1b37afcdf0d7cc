#pragma once
// Copies every file of a back-up tree back to its place under a target folder.
// Folders are not created, links are not followed, copies keep their mode
// bits; the first failed copy ends it. A place that a link in the target takes
// out of the target folder counts as a failed copy.
#include <string>
#include <vector>

// skipEndings: a file whose path ends with one of them (any case) is left out.
bool BackupTreeRestore(const std::string& backFolder, const std::string& target,
                       const std::vector<std::string>& skipEndings = {});

// Appends the path of every file under folder (folder, "/", the relative
// path), depth first in listing order; sub-folders are walked as they are met,
// links are left out.
void CollectBackupFiles(const std::string& folder, std::vector<std::string>& files);
