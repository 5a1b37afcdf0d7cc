#pragma once
// The style the list-style page hands to a pane, by value. Panes without risk
// colouring and flashing take only the font, the two colours and the row height.
#include <cstdint>

#include "ColorRef.h"
#include "LogFont.h"

struct ListStyle {
  LogFont font;
  int32_t foreColor = MakeColorRef(0, 0, 0);
  int32_t riskColor = MakeColorRef(255, 0, 0);
  int32_t backColor = MakeColorRef(255, 255, 255);
  bool flick = false;
  int32_t flickColor = MakeColorRef(255, 255, 0);
  // Pixels; 0 makes the height follow the font.
  int32_t rowHeight = 0;
};
