#pragma once
// The net-value bands of an apply record and the lookups that both kinds of
// record share. A band names the plan that applies while the object's net
// value lies in it; plan ids -2, -3 and -4 mark the warning, force-close and
// margin-call lines instead, whose level is High (and Low equals High).
#include <cstdint>
#include <deque>
#include <vector>

struct NetValue2RiskPlanField;

struct NetValueBand {
  double Low = 0;
  double High = 0;
  int32_t RiskPlanId = 0;
};

// Bands stay where they are while more are appended, so the lines handed out
// by GetSpecialLines stay valid as long as their record.
using NetValueBandList = std::deque<NetValueBand>;

// How a record reads the bounds of its bands.
enum class BandBounds {
  LowIncluded,   // [Low, High)
  HighIncluded,  // (Low, High]
  OnlyOpen,      // only a band with a -1 bound takes a value
};

bool IsSpecialLinePlanId(int32_t planId);
NetValueBand BandFromRow(const NetValue2RiskPlanField& row);
// The plan id of the first band that takes x, or -1. A line never takes a
// value; a band with a bound of exactly -1 takes every value, and so does one
// with both bounds exactly -100 unless the bounds are OnlyOpen.
int32_t FindPlanIdInBands(const NetValueBandList& bands, BandBounds bounds, double x);
// Appends every line, in band order; the caller does not own them.
void AppendSpecialLines(const NetValueBandList& bands, std::vector<const NetValueBand*>& lines);
bool HasBandOfPlan(const NetValueBandList& bands, int32_t planId);
// The dates are yyyymmdd texts read as decimal numbers, both ends included.
bool IsTradingDayInRange(const char* startDate, const char* endDate, int tradingDay);
