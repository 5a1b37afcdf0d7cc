// Holiday.ini as the trading calendar reads it from the installation folder,
// then the day counts over a year either side of the dates it may hold.
#include <cstdint>

#include "FuzzSupport.h"
#include "TradingCalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::WriteFile(fuzzsupport::InInstallation("Holiday.ini"), data, size);
  TradingCalendar calendar;
  FUZZ_REQUIRE(calendar.Load() == 0);
  const int calendarDays = calendar.CountCalendarDays(20240101, 20241231);
  const int tradingDays = calendar.CountTradingDays(20240101, 20241231);
  FUZZ_REQUIRE(tradingDays >= 0 && tradingDays <= calendarDays);
  calendar.CountTradingDaysAfter(20231225, 20250105);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
