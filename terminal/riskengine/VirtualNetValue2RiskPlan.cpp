/*
 * Holds one account's net-value bands and finds the plan for a value; the constructor copies no
 * band, so the first row must go through AddBand too.
 */
#include "VirtualNetValue2RiskPlan.h"

#include "CommonHelpers.h"
#include "KVMonitorRiskRecords.h"

VirtualNetValue2RiskPlan::VirtualNetValue2RiskPlan(const NetValue2RiskPlanField& row)
    : ObjType(static_cast<unsigned char>(row.AccountType)),
      IsToAll(row.IsToAll),
      DayType(row.DayType),
      IntervalType(row.IntervalType),
      Dis(row.Dis),
      RiskPlanId(row.RiskPlanId) {
  CopyText(AccountID, row.InvestorID, sizeof row.InvestorID);
  CopyText(StartDate, row.StartDate);
  CopyText(EndDate, row.EndDate);
}

VirtualNetValue2RiskPlan::~VirtualNetValue2RiskPlan() = default;

void VirtualNetValue2RiskPlan::AddBand(const NetValue2RiskPlanField& row) { Bands.push_back(BandFromRow(row)); }

int32_t VirtualNetValue2RiskPlan::GetPlanIdByNetValue(double x) const {
  // With bands 0 to 100 and 100 to 200, 100 falls in the second for IntervalType 0 and in the
  // first otherwise.
  return FindPlanIdInBands(Bands, IntervalType == 0 ? BandBounds::LowIncluded : BandBounds::HighIncluded, x);
}

void VirtualNetValue2RiskPlan::GetSpecialLines(std::vector<const NetValueBand*>& lines) const {
  AppendSpecialLines(Bands, lines);
}
