// The shaded column's colour: the background 5 % darker in value.
#include <gtest/gtest.h>

#include "ColorRef.h"
#include "ShadeColor.h"

namespace {

TEST(ShadeColorTest, DarkensTheValueAndKeepsHueAndSaturation) {
  struct Case {
    int32_t color;
    int32_t darker;
  } cases[] = {
      {MakeColorRef(255, 255, 255), MakeColorRef(242, 242, 242)},  // grey of the value
      {MakeColorRef(0, 0, 0), MakeColorRef(0, 0, 0)},
      {MakeColorRef(255, 0, 0), MakeColorRef(242, 0, 0)},
      {MakeColorRef(0, 0, 255), MakeColorRef(0, 0, 242)},
      {MakeColorRef(255, 0, 255), MakeColorRef(242, 0, 242)},  // hue wraps below 0
      {MakeColorRef(200, 100, 0), MakeColorRef(190, 95, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(DarkenColor(c.color, 0.95), c.darker) << std::hex << c.color;
}

}  // namespace
