#pragma once
// What the opener of the force-close dialog fills before running it: the
// position to close. 0xFF (direction, offset), an empty text and -1 mean "no
// preset"; the hedge preset '1' selects 投机, anything else 套保.
#include <string>

struct ForceClosePresets {
  static constexpr char kNone = static_cast<char>(0xFF);

  char direction = kNone;  // '1' preselects 平空, anything else 平多
  char offset = kNone;     // '1', '3' or '4'
  std::string accountId;   // GBK
  std::string instrumentId;
  int volume = -1;  // -1 or 0: none
  char hedge = '1';
};
