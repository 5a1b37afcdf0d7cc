#include "TradingCalendar.h"

#include <cctype>
#include <charconv>
#include <string>

#include "CommonHelpers.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "Kelvo_XIni.h"
#include "OsFiles.h"

namespace {

bool IsWeekend(int date) {
  const int weekday = GetWeekdayOfDate(date);
  return weekday == 6 || weekday == 7;
}

// A date piece of datelist read as atoi reads it: leading blanks, an optional
// sign, then digits; anything else (or nothing) gives 0.
int32_t ParseDate(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  const char* end = text;
  while (*end >= '0' && *end <= '9') ++end;
  int32_t value = 0;
  if (std::from_chars(text, end, value).ec != std::errc()) return 0;
  return negative ? -value : value;
}

int32_t MidnightOf(int date) {
  Kelvo_String text;
  text.sprintf("%d", date);
  return text.ToTime("yyyymmdd");
}

// Days since 1970-01-01 of a valid yyyymmdd date (civil calendar arithmetic,
// no time zone and no allocation); false for a date that is not one.
bool CivilDays(int date, int64_t* days) {
  int y = date / 10000;
  const int m = date / 100 % 100;
  const int d = date % 100;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  y -= m <= 2 ? 1 : 0;
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  *days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  return true;
}

}  // namespace

TradingCalendar::TradingCalendar() = default;

TradingCalendar::~TradingCalendar() = default;

int TradingCalendar::Load() {
  m_holidays.clear();
  const std::string path = std::string(OsLayer::ProgramFolder()) + "/Holiday.ini";
  // The whole value is read, however many dates it lists.
  Kelvo_XIni ini;
  if (ini.Read(path.c_str()) != 1) return 0;
  ini.ToTopSection();
  if (ini.ToChildSection("LegalHoliday") == nullptr) return 0;
  const char* list = ini.ReadString("datelist", "");
  if (list == nullptr || *list == 0) return 0;
  Kelvo_StringArray pieces;
  pieces.Split(list, ',');
  for (int i = 0; i < pieces.GetSize(); ++i) {
    const int32_t date = ParseDate(pieces.GetAt(i)->c_str());
    if (!IsWeekend(date)) m_holidays.insert(date);
  }
  return 0;
}

bool TradingCalendar::IsNonTradingDay(int date) const {
  if (IsWeekend(date)) return true;
  return m_holidays.count(date) != 0;
}

int TradingCalendar::CountCalendarDays(int from, int to) const {
  if (to <= from || from == 0) return 0;
  int64_t first = 0;
  int64_t last = 0;
  if (CivilDays(from, &first) && CivilDays(to, &last)) return static_cast<int>(last - first) + 1;
  return (MidnightOf(to) - MidnightOf(from)) / 86400 + 1;  // as the clock reads a date that is none
}

int TradingCalendar::CountTradingDays(int from, int to) const {
  if (to <= from || from == 0) return 0;
  int count = 0;
  for (int d = from; d <= to; d = AddDays(d, 1)) {
    if (!IsNonTradingDay(d)) ++count;
  }
  return count;
}

int TradingCalendar::CountTradingDaysAfter(int from, int to) {
  if (to <= from) return 0;
  int count = 0;
  for (int d = AddDays(from, 1); d <= to; d = AddDays(d, 1)) {
    if (m_weekends.count(d) != 0 || m_holidays.count(d) != 0) continue;
    if (IsWeekend(d)) {
      m_weekends.insert(d);
      continue;
    }
    ++count;
  }
  return count;
}
