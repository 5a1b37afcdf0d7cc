/*
 * Reduces a number format to a few flags and a decimal count, then renders a value from them. A
 * code that does not match completely yields the default, unshaped format.
 */
#include "NumberFormat.h"

#include <cmath>
#include <cstdio>

NumberFormat NumberFormat::BuiltIn(int id) {
  switch (id) {
    case 1: return {true, false, false, 0};
    case 2: return {true, false, false, 2};
    case 3: return {true, true, false, 0};
    case 4: return {true, true, false, 2};
    case 9: return {true, false, true, 0};
    case 10: return {true, false, true, 2};
    default: return {};
  }
}

NumberFormat NumberFormat::FromCode(const std::string& code) {
  NumberFormat format;
  size_t i = 0;
  if (code.compare(0, 4, "#,##") == 0) {
    format.thousands = true;
    i = 4;
  }
  if (i >= code.size() || code[i] != '0') return {};
  ++i;
  if (i < code.size() && code[i] == '.') {
    ++i;
    while (i < code.size() && code[i] == '0') {
      ++format.decimals;
      ++i;
    }
    // A point needs at least one zero after it, so "0." stays unshaped.
    if (format.decimals == 0) return {};
  }
  if (i < code.size() && code[i] == '%') {
    format.percent = true;
    ++i;
  }
  // Anything left over, such as a second section, rejects the whole code.
  if (i != code.size()) return {};
  format.shaped = true;
  return format;
}

std::string NumberFormat::Render(double value) const {
  char text[512];
  if (!shaped || !std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
  }
  if (percent) value *= 100;
  // Beyond this a fixed rendering is longer than any cell shows.
  if (std::fabs(value) >= 1e300) {
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out(text);
  if (out == "-0" || (out.size() > 1 && out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos))
    out.erase(0, 1);  // a negative value that rounds to zero shows no sign
  if (thousands) {
    const size_t start = out[0] == '-' ? 1 : 0;
    size_t end = out.find('.');
    if (end == std::string::npos) end = out.size();
    // Works leftwards from the point: in "1234567.50" commas go in at 4, then at 1, giving
    // "1,234,567.50". The bound keeps a comma from landing before the first digit or right after
    // the sign.
    for (size_t at = end; at > start + 3; at -= 3) out.insert(at - 3, 1, ',');
  }
  if (percent) out += '%';
  return out;
}
