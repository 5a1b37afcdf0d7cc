#pragma once
// Where an update entry goes inside the installation folder. Nothing may
// leave it: "\" and "/" both separate, and names with "..", a drive letter or
// a leading separator are refused.
#include <string>

// The target folder of installpath under root: a leading "." and every empty
// or "." part dropped. False for a path that could leave root.
bool InstallPath(const std::string& root, const std::string& installpath, std::string& folder);
// name as '/'-separated parts, each non-empty and none "." or ".."; false otherwise.
bool SafeEntryName(const std::string& name, std::string& relative);
