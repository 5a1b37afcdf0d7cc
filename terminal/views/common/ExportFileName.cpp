/*
 * Builds the full path of a CSV file from a folder, an outside text and a local time. Both path
 * builders pass the outside text through SafeNamePart, format the time into a fixed buffer and let
 * Joined put the folder in front. Folder, label and pattern go in unchanged.
 */
#include "ExportFileName.h"

#include <cstdio>

namespace {

std::string Joined(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name, not a path from the root.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string ExportFileName::SafeNamePart(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
      // A GBK character's second byte may be 0x5C; it is no separator there.
      out.push_back(text[i]);
      out.push_back(text[++i]);
      continue;
    }
    if (byte == '/' || byte == '\\') {
      // "a/../b" becomes "a_.__b": each slash is replaced, and so is a dot that follows a kept
      // dot.
      out.push_back('_');
    } else if (byte == '.' && !out.empty() && out.back() == '.') {
      out.push_back('_');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string ExportFileName::TimedPath(const std::string& folder, const std::string& prefix, const char* pattern,
                                      const std::tm& local) {
  char stamp[128] = {0};
  // strftime returns 0 when the text does not fit and leaves the buffer undefined, so it is
  // emptied and the name is just prefix and ".csv".
  if (std::strftime(stamp, sizeof stamp, pattern, &local) == 0) stamp[0] = '\0';
  return Joined(folder, SafeNamePart(prefix) + stamp + ".csv");
}

std::string ExportFileName::NumberedPath(const std::string& folder, const std::string& accountId, const char* label,
                                         const std::tm& local) {
  char stamp[64] = {0};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-3.
  std::snprintf(stamp, sizeof stamp, " %d-%d-%d %d-%d-%d.csv", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return Joined(folder, SafeNamePart(accountId) + (label != nullptr ? label : "") + stamp);
}

std::tm ExportFileName::LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}
