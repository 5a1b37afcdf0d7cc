/*
 * Turns the single command-line argument into a start version, parsing it by hand so that overlong
 * numbers saturate.
 */
#include "StartVersion.h"

#include <climits>
#include <cstdint>

namespace {

// The C locale's blanks, whatever the process locale.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool StartVersion::FromCommandLine(int argc, const char* const* argv, int* version) {
  if (argc != 2 || argv == nullptr || argv[1] == nullptr) return false;
  *version = FromArgument(argv[1]);
  return true;
}

int StartVersion::FromArgument(const char* text) {
  if (text == nullptr) return 0;
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Held at 2147483648 after each digit, so long input cannot overflow; the extra one lets
    // "-2147483648" reach INT_MIN, while "2147483648" gives INT_MAX below.
    if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
