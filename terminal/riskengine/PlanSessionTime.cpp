/*
 * Converts a time text to seconds and sorts those into a session; the caller picks where the night
 * starts.
 */
#include "PlanSessionTime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool SecondsOfTimeText(const char* text, int& seconds) {
  if (text == nullptr) return false;
  long parts[3] = {0, 0, 0};
  int count = 0;
  for (const char* part = text;; ++count) {
    const char* colon = std::strchr(part, ':');
    // Bounded so that a garbled text cannot overflow the sum.
    if (count < 3) parts[count] = std::clamp(std::strtol(part, nullptr, 10), -1000000L, 1000000L);
    if (colon == nullptr) break;
    part = colon + 1;
  }
  // Two colons mean three parts: "09:30:00" gives 34200. On failure seconds stays untouched.
  if (count != 2) return false;
  seconds = static_cast<int>(parts[0] * 3600 + parts[1] * 60 + parts[2]);
  return true;
}

PlanSession SessionOfSeconds(int seconds, int nightStart) {
  if (seconds >= 8 * 3600 && seconds <= 19 * 3600) return PlanSession::Day;
  // Night wraps past midnight, hence the "or": 20:30:00 is 73800, night from 72000 but no session
  // from 75600.
  if (seconds >= nightStart || seconds <= 3 * 3600) return PlanSession::Night;
  return PlanSession::None;
}
