#pragma once
// Colours as the stored layouts and the panes keep them: 0x00BBGGRR in a
// 32-bit integer; -1 means "not set, keep the default".
#include <cstdint>

constexpr int32_t kNoColor = -1;

constexpr int32_t MakeColorRef(int red, int green, int blue) {
  return static_cast<int32_t>((static_cast<uint32_t>(red) & 0xFF) | ((static_cast<uint32_t>(green) & 0xFF) << 8) |
                              ((static_cast<uint32_t>(blue) & 0xFF) << 16));
}
constexpr int ColorRefRed(int32_t color) { return color & 0xFF; }
constexpr int ColorRefGreen(int32_t color) { return (color >> 8) & 0xFF; }
constexpr int ColorRefBlue(int32_t color) { return (color >> 16) & 0xFF; }
