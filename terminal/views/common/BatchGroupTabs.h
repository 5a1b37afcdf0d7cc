#pragma once
// The page tabs of an account pane's batch groups: button 100 of the picker
// at the left, then a tab per group shown in the bar, left to right in
// group-name order, each as wide as its caption (at least 50) plus 40.
#include <functional>
#include <string>
#include <vector>

#include "LogFont.h"

namespace BatchGroupTabs {

constexpr int kPickerButtonWidth = 40;
// The check button's width below the tabs and in the layout without them.
constexpr int kCheckWidth = 120;

// Text width in pixels of a caption (GBK) in a font; null measures 0.
using TextMeasure = std::function<int(const std::string& text, const LogFont& font)>;

// Arial, (int)(pixels per inch x 11.5 / 66) high.
LogFont Font(int pixelsPerInch);

struct Place {
  std::string caption;
  int x = 0;
  int width = 0;
};
// The tabs of these captions right of button 100.
std::vector<Place> Lay(const std::vector<std::string>& captions, const TextMeasure& measure, const LogFont& font);

// The names of the groups whose tab is shown, in the store's order.
template <typename Groups>
std::vector<std::string> ShownNames(const Groups* groups) {
  std::vector<std::string> names;
  if (groups != nullptr)
    for (const auto& entry : *groups)
      if (entry.second->shownInBar != 0) names.emplace_back(entry.second->name.c_str());
  return names;
}

}  // namespace BatchGroupTabs
