#pragma once
// One value bound to a "?" of a statement. Texts from a user, a file or a
// server reach SQL only this way, never pasted into the statement text.
#include <cstddef>
#include <cstdint>

struct KelvoDBParam {
  enum Type : int32_t { Null = 0, Text = 1, Integer = 2, Double = 3 };

  int32_t m_type;
  // Bytes of m_text; -1 means up to its terminating NUL.
  int32_t m_textLength;
  // Borrowed; the engine copies it, so it need live only until the call returns.
  // GBK bytes are stored as they are. A null pointer is stored as "".
  const char* m_text;
  int64_t m_integer;
  double m_double;

  static KelvoDBParam MakeText(const char* text, int32_t length = -1) { return {Text, length, text, 0, 0.0}; }
  static KelvoDBParam MakeInt(int64_t value) { return {Integer, -1, nullptr, value, 0.0}; }
  static KelvoDBParam MakeDouble(double value) { return {Double, -1, nullptr, 0, value}; }
  static KelvoDBParam MakeNull() { return {Null, -1, nullptr, 0, 0.0}; }
};

static_assert(sizeof(KelvoDBParam) == 32);
static_assert(offsetof(KelvoDBParam, m_type) == 0);
static_assert(offsetof(KelvoDBParam, m_textLength) == 4);
static_assert(offsetof(KelvoDBParam, m_text) == 8);
static_assert(offsetof(KelvoDBParam, m_integer) == 16);
static_assert(offsetof(KelvoDBParam, m_double) == 24);
