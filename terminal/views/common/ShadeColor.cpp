/*
 * Splits a colour into hue, saturation and value, scales the value alone and rebuilds the
 * channels, so the tint survives apart from rounding.
 */
#include "ShadeColor.h"

#include <algorithm>
#include <cmath>

#include "ColorRef.h"

namespace {

// Adding 0.5 rounds to nearest; x must lie in 0 to 1, or the result leaves 0 to 255.
int ToChannel(double x) { return static_cast<int>(x * 255 + 0.5); }

}  // namespace

int32_t DarkenColor(int32_t color, double factor) {
  const double r = ColorRefRed(color) / 255.0;
  const double g = ColorRefGreen(color) / 255.0;
  const double b = ColorRefBlue(color) / 255.0;
  const double largest = std::max({r, g, b});
  const double smallest = std::min({r, g, b});
  // Black would otherwise divide by zero.
  const double saturation = largest == 0 ? 0 : (largest - smallest) / largest;
  double hue = 0;
  if (largest > smallest) {
    const double range = largest - smallest;
    if (largest == r)
      hue = (g - b) / range;
    else if (largest == g)
      hue = 2 + (b - r) / range;
    else
      hue = 4 + (r - g) / range;
    hue /= 6;
    // Red largest with blue above green gives a negative hue, which wraps round to just under 1.
    if (hue < 0) hue += 1;
  }
  const double value = largest * factor;
  if (saturation == 0) {
    const int grey = ToChannel(value);
    return MakeColorRef(grey, grey, grey);
  }
  const double sixth = hue * 6;
  // For (200, 100, 40) and 0.95, saturation is 0.8, sector 0 and fraction 0.375, which gives (190,
  // 95, 38).
  const int sector = static_cast<int>(std::floor(sixth)) % 6;
  const double fraction = sixth - std::floor(sixth);
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * fraction);
  const double t = value * (1 - saturation * (1 - fraction));
  double red = value, green = t, blue = p;
  switch (sector) {
    case 0: red = value; green = t; blue = p; break;
    case 1: red = q; green = value; blue = p; break;
    case 2: red = p; green = value; blue = t; break;
    case 3: red = p; green = q; blue = value; break;
    case 4: red = t; green = p; blue = value; break;
    default: red = value; green = p; blue = q; break;
  }
  return MakeColorRef(ToChannel(red), ToChannel(green), ToChannel(blue));
}
