#pragma once
// The remark editor's text as it travels to the account view that opened it:
// wParam of 1174 and 1181, zero-terminated GBK, at most 499 bytes. The
// receiver owns and frees it.
#include <cstring>

struct RemarkEditBuffer {
  static constexpr int kSize = 500;
  char text[kSize];

  RemarkEditBuffer() { std::memset(text, 0, sizeof text); }
};
static_assert(sizeof(RemarkEditBuffer) == 500);
