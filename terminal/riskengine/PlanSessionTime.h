#pragma once
// The trading sessions as the plan stores read a server time of day, and the
// list of band records that each session uses.
#include <cstdint>

// The list of a band row, by the row's DayType.
enum class PlanDayType : int32_t {
  Day = 0,
  Night = 1,
  Dated = 2,  // a range of trading days, which wins over both sessions
};

enum class PlanSession { None, Day, Night };

// Seconds from midnight when the night session starts.
constexpr int kNightStartSeconds = 21 * 3600;
// The group store's record lookup starts the night an hour earlier.
constexpr int kGroupLookupNightStartSeconds = 20 * 3600;

// Seconds of an "HH:MM:SS" text, each part read as a decimal number; false
// when splitting the text at ':' does not give exactly three parts.
bool SecondsOfTimeText(const char* text, int& seconds);
// Day from 08:00:00 to 19:00:00, night from nightStart up to 03:00:00, both
// ends included; None in between.
PlanSession SessionOfSeconds(int seconds, int nightStart);
