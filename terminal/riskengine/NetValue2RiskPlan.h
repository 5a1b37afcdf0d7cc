#pragma once
// The net-value bands of one product group in one list of the group store
// (day session, night session or a range of trading days): which plan applies
// at which net value, and the group's special lines.
#include <cstdint>
#include <vector>

#include "NetValueBand.h"

struct NetValue2RiskPlanField;

class NetValue2RiskPlan {
 public:
  // Everything but the bands, from the first row of the group in the list;
  // later rows only add bands.
  explicit NetValue2RiskPlan(const NetValue2RiskPlanField& row);
  ~NetValue2RiskPlan();
  NetValue2RiskPlan(const NetValue2RiskPlan&) = delete;
  NetValue2RiskPlan& operator=(const NetValue2RiskPlan&) = delete;

  void AddBand(const NetValue2RiskPlanField& row);
  // IntervalType 0 reads [Low, High), 1 (Low, High]; any other value takes a
  // value only by a band with a -1 bound. -1 when no band takes x.
  int32_t GetPlanIdByNetValue(double x) const;
  void GetSpecialLines(std::vector<const NetValueBand*>& lines) const;
  // Whether any band has Low exactly equal to High.
  bool HasLineItems() const;

  int32_t ObjType;  // the account-type character as a number: '2' product group
  int32_t ObjID;    // group id
  int32_t IsToAll;  // lookups use only 2
  int32_t DayType;  // 0 day session, 1 night session, 2 dated
  int32_t IntervalType;
  double Dis;  // the divisor of the plan's rules while this record is in force
  char StartDate[9];
  char EndDate[9];
  int32_t RiskPlanId;  // the plan of the first band received
  NetValueBandList Bands;
};
