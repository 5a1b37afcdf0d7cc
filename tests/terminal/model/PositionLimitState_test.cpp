/*
 * Checks how a position's volume and margin turn into warning and exceeded flags. A test sets a
 * limit and a figure, calls Evaluate with the volume and margin percentages, and reads the flags;
 * setting a figure is followed by Evaluate before the flags are read. Volume and margin are judged
 * apart, and a limit of 0 switches its side off. The sent marks are separate state that Evaluate
 * does not touch.
 */
#include "PositionLimitState.h"

#include <gtest/gtest.h>

namespace {

TEST(PositionLimitState, StartsWithoutLimitsOrStates) {
  PositionLimitState state;
  EXPECT_STREQ(state.ProductID, "");
  EXPECT_EQ(state.VolumeLimit, 0);
  EXPECT_EQ(state.MarginLimit, 0);
  EXPECT_EQ(state.GetVolume(), 0);
  EXPECT_FALSE(state.VolumeWarning || state.VolumeExceeded || state.MarginWarning || state.MarginExceeded);
  EXPECT_FALSE(state.IsVolumeWarnSent() || state.IsMarginWarnSent() || state.IsVolumeExceededSent() ||
               state.IsMarginExceededSent());
}

TEST(PositionLimitState, VolumeThresholds) {
  struct Case {
    int limit, percent, volume;
    bool warning, exceeded;
  };
  // Warning and exceeded exclude each other: with limit 100 and 80 %, volume 80 warns, while
  // volume 100 reports exceeded and drops the warning. With 150 %, volume 120 is past the limit
  // but short of the line at 150, so neither flag is set. For the limit of 2000000000, limit times
  // percent is 160000000000, too big for 32 bits.
  const Case cases[] = {
      {100, 80, 0, false, false},   {100, 80, 79, false, false}, {100, 80, 80, true, false},
      {100, 80, 99, true, false},   {100, 80, 100, false, true}, {100, 80, 250, false, true},
      // The warning line is a whole number of lots, cut down: 80 % of 7 is 5.
      {7, 80, 4, false, false},     {7, 80, 5, true, false},     {7, 80, 7, false, true},
      // No limit, no state, whatever the volume.
      {0, 80, 0, false, false},     {0, 80, 1000, false, false},
      // A warning line above the limit: below it there is no state at all.
      {100, 150, 120, false, false}, {100, 150, 150, false, true},
      // Large limits do not overflow the warning line.
      {2000000000, 80, 1599999999, false, false}, {2000000000, 80, 1600000000, true, false},
  };
  for (const Case& c : cases) {
    PositionLimitState state;
    state.VolumeLimit = c.limit;
    state.SetVolume(c.volume);
    state.Evaluate(c.percent, 80);
    EXPECT_EQ(state.VolumeWarning, c.warning) << c.limit << " " << c.percent << " " << c.volume;
    EXPECT_EQ(state.VolumeExceeded, c.exceeded) << c.limit << " " << c.percent << " " << c.volume;
    // The margin limit was left at 0, so a volume case must not raise a margin flag.
    EXPECT_FALSE(state.MarginWarning || state.MarginExceeded);
  }
}

TEST(PositionLimitState, MarginThresholds) {
  struct Case {
    double limit;
    int percent;
    double margin;
    bool warning, exceeded;
  };
  const Case cases[] = {
      {1000000, 80, 0, false, false},        {1000000, 80, 799999.99, false, false},
      {1000000, 80, 800000, true, false},    {1000000, 80, 999999.99, true, false},
      {1000000, 80, 1000000, false, true},   {1000000, 80, 1500000, false, true},
      // In floating point: 80 % of 1001 is 800.8.
      {1001, 80, 800.7, false, false},       {1001, 80, 800.8, true, false},
      {0.0, 80, 5000000, false, false},
  };
  for (const Case& c : cases) {
    PositionLimitState state;
    state.MarginLimit = c.limit;
    state.SetMargin(c.margin);
    // The margin percentage is the second argument; the volume one is fixed at 80 and has no
    // effect without a volume limit.
    state.Evaluate(80, c.percent);
    EXPECT_EQ(state.MarginWarning, c.warning) << c.limit << " " << c.margin;
    EXPECT_EQ(state.MarginExceeded, c.exceeded) << c.limit << " " << c.margin;
    EXPECT_FALSE(state.VolumeWarning || state.VolumeExceeded);
  }
}

TEST(PositionLimitState, AStateFallsBackWhenTheFiguresDo) {
  PositionLimitState state;
  state.VolumeLimit = 10;
  state.MarginLimit = 100;
  state.SetVolume(10);
  state.SetMargin(100);
  state.Evaluate(80, 80);
  EXPECT_TRUE(state.VolumeExceeded && state.MarginExceeded);
  // Both lines are now 80 % of the limits, 8 lots and 80 of margin, so 8 and 85 warn without
  // exceeding.
  state.SetVolume(8);
  state.SetMargin(85);
  state.Evaluate(80, 80);
  EXPECT_TRUE(state.VolumeWarning && state.MarginWarning);
  EXPECT_FALSE(state.VolumeExceeded || state.MarginExceeded);
  state.SetVolume(1);
  state.SetMargin(1);
  state.Evaluate(80, 80);
  EXPECT_FALSE(state.VolumeWarning || state.VolumeExceeded || state.MarginWarning || state.MarginExceeded);
  // The alert marks belong to the data manager: evaluating leaves them.
  state.SetVolumeWarnSent(true);
  state.SetMarginExceededSent(true);
  // The figures are still 1, so no flag is raised; marks tied to the flags would be cleared here.
  state.Evaluate(80, 80);
  EXPECT_TRUE(state.IsVolumeWarnSent());
  EXPECT_TRUE(state.IsMarginExceededSent());
  EXPECT_FALSE(state.IsMarginWarnSent());
  EXPECT_FALSE(state.IsVolumeExceededSent());
}

}  // namespace
