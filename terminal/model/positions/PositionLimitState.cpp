/*
 * Compares the current volume and margin with their limits and sets at most one state, warning or
 * exceeded, for each of the two. The figures have to be set before Evaluate, which works the
 * states out afresh and leaves the alert marks alone; ResetFigures clears both.
 */
#include "PositionLimitState.h"

PositionLimitState::PositionLimitState()
    : ProductID{},
      VolumeLimit(0),
      MarginLimit(0),
      Volume(0),
      Margin(0),
      VolumeWarning(false),
      VolumeExceeded(false),
      MarginWarning(false),
      MarginExceeded(false),
      VolumeWarnSent(false),
      MarginWarnSent(false),
      VolumeExceededSent(false),
      MarginExceededSent(false) {}

void PositionLimitState::Evaluate(int volumeWarnPercent, int marginWarnPercent) {
  VolumeWarning = VolumeExceeded = false;
  if (VolumeLimit != 0) {
    // Whole lots: the warning line is cut to an integer (64 bits, so no limit overflows).
    const long long warnVolume = static_cast<long long>(volumeWarnPercent) * VolumeLimit / 100;
    // With a limit of 15 and 90 percent the line is 1350 / 100 = 13, so 13 and 14 warn and 15
    // exceeds.
    const bool belowWarning = Volume < warnVolume;
    VolumeWarning = !belowWarning && Volume < VolumeLimit;
    VolumeExceeded = !belowWarning && !VolumeWarning;
  }
  MarginWarning = MarginExceeded = false;
  if (MarginLimit != 0.0) {
    const double warnMargin = marginWarnPercent * MarginLimit / 100;
    const bool belowWarning = Margin < warnMargin;
    MarginWarning = !belowWarning && Margin < MarginLimit;
    MarginExceeded = !belowWarning && !MarginWarning;
  }
}

void PositionLimitState::ResetFigures() {
  Volume = 0;
  Margin = 0;
  VolumeWarning = VolumeExceeded = MarginWarning = MarginExceeded = false;
  VolumeWarnSent = MarginWarnSent = VolumeExceededSent = MarginExceededSent = false;
}
