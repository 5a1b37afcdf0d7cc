/*
 * Turns names into paths by splitting them into parts and joining the accepted parts with "/".
 * InstallPath drops empty and "." parts, while SafeEntryName refuses them. On false the output
 * string may already hold the parts accepted so far, so it counts only on true.
 */
#include "InstallPath.h"

#include <vector>

namespace {

bool HasDriveOrColon(const std::string& text) { return text.find(':') != std::string::npos; }

std::vector<std::string> Parts(const std::string& text) {
  // Starting with one part keeps parts.back() valid; "a//b" gives "a", "" and "b".
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '/' || c == '\\') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

bool InstallPath(const std::string& root, const std::string& installpath, std::string& folder) {
  if (HasDriveOrColon(installpath)) return false;
  std::string rest = installpath;
  // The dot goes only when it is a whole part: ".\bin" becomes "\bin", while ".." and ".config"
  // stay as they are.
  if (!rest.empty() && rest[0] == '.' && (rest.size() == 1 || rest[1] == '/' || rest[1] == '\\')) rest.erase(0, 1);
  if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) {
    // ".\bin" and ".": the rule's leading dot; a bare leading separator is absolute.
    if (installpath[0] != '.') return false;
  }
  folder = root;
  for (const std::string& part : Parts(rest)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    folder += "/" + part;
  }
  return true;
}

bool SafeEntryName(const std::string& name, std::string& relative) {
  if (name.empty() || HasDriveOrColon(name)) return false;
  relative.clear();
  for (const std::string& part : Parts(name)) {
    // A leading, trailing or doubled separator shows up as an empty part and is refused here.
    if (part.empty() || part == "." || part == "..") return false;
    relative += (relative.empty() ? "" : "/") + part;
  }
  return true;
}
