/*
 * Turns rows into bands and searches them in arrival order, where the first match wins, so
 * overlapping bands are settled by their order.
 */
#include "NetValueBand.h"

#include <cstdlib>

#include "KVMonitorRiskRecords.h"

bool IsSpecialLinePlanId(int32_t planId) { return planId == -2 || planId == -3 || planId == -4; }

NetValueBand BandFromRow(const NetValue2RiskPlanField& row) {
  return NetValueBand{row.NetValueArea[0], row.NetValueArea[1], row.RiskPlanId};
}

int32_t FindPlanIdInBands(const NetValueBandList& bands, BandBounds bounds, double x) {
  for (const NetValueBand& band : bands) {
    // Comes before the bound tests so that a line's negative id is never returned as a plan.
    if (IsSpecialLinePlanId(band.RiskPlanId)) continue;
    if (band.Low == -1.0 || band.High == -1.0) return band.RiskPlanId;
    if (bounds == BandBounds::OnlyOpen) continue;
    const bool inside = bounds == BandBounds::LowIncluded ? band.Low <= x && x < band.High
                                                          : band.Low < x && x <= band.High;
    // Equal bounds contain no value in a half-open range, hence the separate test for -100.
    if (inside || (band.Low == -100.0 && band.High == -100.0)) return band.RiskPlanId;
  }
  return -1;
}

void AppendSpecialLines(const NetValueBandList& bands, std::vector<const NetValueBand*>& lines) {
  for (const NetValueBand& band : bands) {
    // Points into the list itself and keeps whatever the caller's vector already held.
    if (IsSpecialLinePlanId(band.RiskPlanId)) lines.push_back(&band);
  }
}

bool HasBandOfPlan(const NetValueBandList& bands, int32_t planId) {
  for (const NetValueBand& band : bands) {
    if (band.RiskPlanId == planId) return true;
  }
  return false;
}

bool IsTradingDayInRange(const char* startDate, const char* endDate, int tradingDay) {
  // With the year first, numeric order is date order.
  return std::strtol(startDate, nullptr, 10) <= tradingDay && tradingDay <= std::strtol(endDate, nullptr, 10);
}
