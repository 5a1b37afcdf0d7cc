/*
 * Cuts to length bytes, then lower-cases: "AB12" with length 3 gives "ab1".
 */
#include "MatchForm.h"

std::string MatchForm(std::string_view text, size_t length) {
  std::string out(text.substr(0, length));
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
