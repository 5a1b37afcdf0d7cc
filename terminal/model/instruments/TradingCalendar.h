#pragma once
// Trading days and day counts for times to expiry. Saturdays and Sundays never
// trade; the other non-trading days are the legal holidays of Holiday.ini in
// the installation folder (section LegalHoliday, key datelist: comma-separated
// dates). Dates are integers yyyymmdd. No lock: loaded once, then used by one
// thread at a time.
#include <cstdint>
#include <set>

class TradingCalendar {
 public:
  TradingCalendar();
  virtual ~TradingCalendar();
  TradingCalendar(const TradingCalendar&) = delete;
  TradingCalendar& operator=(const TradingCalendar&) = delete;

  // Reads every date of datelist, dropping Saturdays and Sundays. A missing
  // file, section or key leaves only the weekends. Always 0.
  int Load();

  bool IsNonTradingDay(int date) const;
  // Days from `from` to `to`, both counted; 0 when to <= from or from is 0.
  int CountCalendarDays(int from, int to) const;
  // Trading days from `from` to `to`, both included; 0 when to <= from or from is 0.
  int CountTradingDays(int from, int to) const;
  // Trading days after `from` up to and including `to`; 0 when to <= from.
  int CountTradingDaysAfter(int from, int to);

 private:
  std::set<int32_t> m_holidays;
  // Weekend dates already met by CountTradingDaysAfter; it only grows.
  std::set<int32_t> m_weekends;
};
