#pragma once
// A text field of a wire record as a string, read only up to the field's end:
// a server or caller may fill a field without its terminating zero.
#include <cstddef>
#include <cstring>
#include <string>

template <size_t N>
std::string RecordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
