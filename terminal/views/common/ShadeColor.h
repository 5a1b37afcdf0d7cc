#pragma once
// A colour made darker through hue, saturation and value, as the shaded
// column of the position and order grids is drawn: the value is multiplied
// by factor (0.95 darkens by 5 %).
#include <cstdint>

int32_t DarkenColor(int32_t color, double factor);
