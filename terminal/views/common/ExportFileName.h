#pragma once
// Paths of the exported CSV files: the chosen folder, "/", a name built from
// the local time and ".csv". Text from outside (an account id) is made safe
// first, so that a name never leaves the folder.
#include <ctime>
#include <string>

class ExportFileName {
 public:
  // The text with every "/" and "\" replaced by "_" and no ".." left (GBK
  // characters are kept whole).
  static std::string SafeNamePart(const std::string& text);
  // folder + "/" + prefix (made safe) + the local time by strftime pattern +
  // ".csv"; "操作账户 %Y-%m-%d %H-%M-%S" gives zero-padded fields.
  static std::string TimedPath(const std::string& folder, const std::string& prefix, const char* pattern,
                               const std::tm& local);
  // folder + "/" + account id (made safe) + label + " y-m-d h-m-s.csv", the
  // numbers without leading zeros: "8001" and " 成交明细" at 09:07:02 on
  // 2024-03-05 give "8001 成交明细 2024-3-5 9-7-2.csv".
  static std::string NumberedPath(const std::string& folder, const std::string& accountId, const char* label,
                                  const std::tm& local);
  // The local time now.
  static std::tm LocalNow();
};
