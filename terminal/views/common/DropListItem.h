#pragma once
// One name of the batch-group drop list, with its place in the content
// picture. Rectangles hold their top and left edges, not their bottom and
// right ones: y = 25 is the second item.
#include <string>

class DropListItem {
 public:
  struct Rect {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
  };

  DropListItem(const char* text, int index);

  std::string text;  // GBK
  Rect itemRect;     // content coordinates, 140 wide
  Rect textRect;     // the first 84 pixels of the item
  bool clipped = false;  // the text is wider than the item (set when drawn)
};
