/*
 * Computes the font and the positions of the group tabs without drawing anything.
 */
#include "BatchGroupTabs.h"

#include <algorithm>

namespace BatchGroupTabs {

namespace {

constexpr int kMinTextWidth = 50;
constexpr int kTabPadding = 40;

}  // namespace

LogFont Font(int pixelsPerInch) {
  LogFont font;
  // At 96 pixels per inch, 96 x 11.5 / 66 = 16.7, cut to 16.
  font.height = static_cast<int32_t>(pixelsPerInch * 11.5 / 66);
  font.weight = 0;
  font.charSet = 0;
  font.SetFaceName("Arial");
  return font;
}

std::vector<Place> Lay(const std::vector<std::string>& captions, const TextMeasure& measure, const LogFont& font) {
  std::vector<Place> places;
  int x = kPickerButtonWidth;
  for (const std::string& caption : captions) {
    const int measured = measure ? measure(caption, font) : 0;
    // A caption measuring 30 gets 50 + 40 = 90, so the next tab starts at 130.
    const int width = std::max(measured, kMinTextWidth) + kTabPadding;
    places.push_back({caption, x, width});
    x += width;
  }
  return places;
}

}  // namespace BatchGroupTabs
