/*
 * Holds one record's settings, fixed by its first row, and leaves the band searches to the shared
 * band functions.
 */
#include "NetValue2RiskPlan.h"

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"

NetValue2RiskPlan::NetValue2RiskPlan(const NetValue2RiskPlanField& row)
    : ObjType(static_cast<unsigned char>(row.AccountType)),
      ObjID(row.GroupObjID),
      IsToAll(row.IsToAll),
      DayType(row.DayType),
      IntervalType(row.IntervalType),
      Dis(row.Dis),
      RiskPlanId(row.RiskPlanId) {
  CopyText(StartDate, row.StartDate);
  CopyText(EndDate, row.EndDate);
}

NetValue2RiskPlan::~NetValue2RiskPlan() = default;

void NetValue2RiskPlan::AddBand(const NetValue2RiskPlanField& row) { Bands.push_back(BandFromRow(row)); }

int32_t NetValue2RiskPlan::GetPlanIdByNetValue(double x) const {
  // For bands 0.8 to 0.9 and then 0.9 to 1.0, a net value of 0.9 falls in the second under type 0
  // and in the first under type 1.
  const BandBounds bounds = IntervalType == 0   ? BandBounds::LowIncluded
                            : IntervalType == 1 ? BandBounds::HighIncluded
                                                : BandBounds::OnlyOpen;
  return FindPlanIdInBands(Bands, bounds, x);
}

void NetValue2RiskPlan::GetSpecialLines(std::vector<const NetValueBand*>& lines) const {
  AppendSpecialLines(Bands, lines);
}

bool NetValue2RiskPlan::HasLineItems() const {
  for (const NetValueBand& band : Bands) {
    // Compares bounds, not plan ids, so an ordinary band with equal bounds counts here although
    // GetSpecialLines would leave it out.
    if (band.Low == band.High) return true;
  }
  return false;
}
