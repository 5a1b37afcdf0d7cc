#pragma once
// A font as the stored layouts keep it (table lists: face, height, weight).
// The height is signed as stored: negative is the character height in
// pixels, positive the cell height, 0 the default. Any weight from 0 to 1000
// is kept as it is (400 normal, 700 bold), so a value read and written back is
// unchanged. The face is GBK text of at most 31 bytes.
#include <cstdint>

struct LogFont {
  int32_t height = -12;
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = 134;  // GB2312
  char faceName[32] = "宋体";

  // Copies at most 31 bytes of face and terminates it.
  void SetFaceName(const char* face);
  bool operator==(const LogFont& other) const;
  bool operator!=(const LogFont& other) const { return !(*this == other); }
};
