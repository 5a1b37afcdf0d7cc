#pragma once
// The net-value bands of one operation account in one list of the
// operation-account store (day session, night session or a range of trading
// days): which plan applies at which net value, and the account's lines.
#include <cstdint>
#include <vector>

#include "NetValueBand.h"

struct NetValue2RiskPlanField;

class VirtualNetValue2RiskPlan {
 public:
  // Everything but the bands, from the first row of the account in the list;
  // later rows only add bands. The account id is cut to 15 characters.
  explicit VirtualNetValue2RiskPlan(const NetValue2RiskPlanField& row);
  ~VirtualNetValue2RiskPlan();
  VirtualNetValue2RiskPlan(const VirtualNetValue2RiskPlan&) = delete;
  VirtualNetValue2RiskPlan& operator=(const VirtualNetValue2RiskPlan&) = delete;

  void AddBand(const NetValue2RiskPlanField& row);
  // IntervalType 0 reads [Low, High), any other value (Low, High]. -1 when
  // no band takes x.
  int32_t GetPlanIdByNetValue(double x) const;
  void GetSpecialLines(std::vector<const NetValueBand*>& lines) const;

  int32_t ObjType;  // the account-type character as a number: '0' operation account
  char AccountID[16];
  int32_t IsToAll;  // lookups use only 2
  int32_t DayType;  // 0 day session, 1 night session, 2 dated
  int32_t IntervalType;
  double Dis;  // the divisor of the plan's rules while this record is in force
  char StartDate[9];
  char EndDate[9];
  int32_t RiskPlanId;  // the plan of the first band received
  NetValueBandList Bands;
};
