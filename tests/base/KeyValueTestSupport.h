/*
 * Renders bytes and typed values as short strings, so a test can check type, contents and stored
 * bytes in one comparison and a failure is readable. Show builds on Hex and Text and picks a form
 * by the range its type number falls in, so it depends on the numeric order of the VALUE_
 * constants. Types without a form, such as an empty value, show their number alone.
 */
#pragma once
// Readable forms of byte strings and typed values for the key, value and
// table tests.
#include <cstdio>
#include <string>

#include "Kelvo_KValueTable.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "Kelvo_Value.h"

// "02 01 00 01 61"
inline std::string Hex(const char* bytes, unsigned long n) {
  std::string out;
  char pair[4];
  for (unsigned long i = 0; i < n; ++i) {
    // Without the cast a negative char would be widened with its sign, and FF would print as more
    // than two digits.
    std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(bytes[i]));
    if (i > 0) out += ' ';
    out += pair;
  }
  return out;
}

inline std::string Hex(const Kelvo_String& s) { return Hex(s.data(), s.length()); }

inline std::string Text(const Kelvo_String& s) { return std::string(s.data(), s.length()); }

// The tag and what the value holds, for example "4 -5 FB FF FF FF" (an int:
// its number and stored bytes), "9 7.5 /8" (a double and its stored length),
// "13 'x=5'", "24 [a,b]", "25 {2}", "10 -> 66" (a char reference and its byte).
inline std::string Show(const Kelvo_Value& v) {
  const int type = v.GetValueType();
  std::string out = std::to_string(type);
  char number[64];
  if (type >= VALUE_CHAR && type <= VALUE_ULONG) {
    switch (type) {
      // The cast gives the same number whether plain char is signed or not: the byte C8 shows as
      // -56.
      case VALUE_CHAR: std::snprintf(number, sizeof number, "%d", static_cast<signed char>(v.GetChar())); break;
      case VALUE_UCHAR: std::snprintf(number, sizeof number, "%u", v.GetUChar()); break;
      case VALUE_SHORT: std::snprintf(number, sizeof number, "%d", v.GetShort()); break;
      case VALUE_USHORT: std::snprintf(number, sizeof number, "%u", v.GetUShort()); break;
      case VALUE_INT:
      case VALUE_LONG: std::snprintf(number, sizeof number, "%d", v.GetInt()); break;
      default: std::snprintf(number, sizeof number, "%u", v.GetUInt()); break;
    }
    out += ' ';
    out += number;
    out += ' ';
    out += Hex(*v.GetString());
  } else if (type == VALUE_FLOAT || type == VALUE_DOUBLE) {
    std::snprintf(number, sizeof number, "%.10g /%lu", v.GetDouble(), v.GetString()->length());
    out += ' ';
    out += number;
  } else if (type >= VALUE_TEXT && type <= VALUE_UCHAR_ARRAY) {
    out += " '";
    out += Text(*v.GetString());
    out += '\'';
  } else if (type >= VALUE_SHORT_ARRAY && type <= VALUE_DOUBLE_ARRAY) {
    out += ' ';
    // These are the stored bytes in host order, unlike a dump, which writes the high byte first.
    out += Hex(*v.GetString());
  } else if (type == VALUE_STRING_ARRAY) {
    const Kelvo_StringArray* strings = v.GetStringArray();
    out += " [";
    for (int i = 0; i < strings->GetSize(); ++i) {
      // Two empty strings show as "[,]", but a single empty string looks the same as no strings,
      // "[]".
      if (i > 0) out += ',';
      out += Text(*strings->GetAt(i));
    }
    out += "]";
  } else if (type == VALUE_TABLE) {
    out += " {" + std::to_string(v.GetValueTable()->GetCount()) + "}";
  } else if (type == VALUE_CHAR_REF) {
    out += " -> " + std::to_string(static_cast<signed char>(v.GetChar()));
  }
  return out;
}
