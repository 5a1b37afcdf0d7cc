#pragma once
// The icons of a grid, by number: either one strip of equal squares cut from
// an image file (16 x 16 as the panes use them) or single image files. The
// transparent colour (0x00BBGGRR, -1 none) is masked out of the strip.
#include <cstdint>
#include <string>
#include <vector>

struct ReportImageList {
  std::string stripFile;
  int iconWidth = 16;
  int32_t transparentColor = -1;
  std::vector<std::string> files;  // used when stripFile is empty
  bool IsEmpty() const { return stripFile.empty() && files.empty(); }
};
