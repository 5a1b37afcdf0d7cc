/*
 * Turns codes, numbers and dates into the texts and values the terminal works with. The decimal
 * helpers share one method: they print the number as text, then count its digits or read it back,
 * whatever the process locale. Dates are yyyymmdd integers split by division, and AddDays walks
 * them month by month through DaysInMonth and NextMonth. Apart from the log pointer and a cached
 * locale, nothing is kept between calls.
 */
#include "CommonHelpers.h"

#include <locale.h>
#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Kelvo_Log.h"
#include "StringBuffer.h"

namespace {

std::atomic<Kelvo_Log*> g_log{nullptr};

struct ExchangeName {
  const char* id;
  const char* shortName;
};

const ExchangeName kExchanges[] = {
    {"SHFE", "上期所"}, {"DCE", "大商所"}, {"CZCE", "郑商所"}, {"CFFEX", "中金所"}, {"INE", "能源中心"}, {"GFEX", "广期所"},
};

locale_t CLocale() {
  // Created once, on the first call, and kept for the life of the process, so no caller may free
  // it.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Rendered by the library's formatter, so the process locale never shows.
void Render(StringBuffer& out, const char* format, double x) { out.Printf(format, x); }

}  // namespace

void SetTerminalLog(Kelvo_Log* log) { g_log.store(log); }
Kelvo_Log* GetTerminalLog() { return g_log.load(); }

void LogUi(const char* text) {
  if (Kelvo_Log* log = g_log.load()) log->Trace(3, "[UI] [%s]", text ? text : "");
}

bool IsListedExchange(const char* exchangeId) {
  if (exchangeId == nullptr) return false;
  for (const ExchangeName& exchange : kExchanges) {
    if (strcasecmp(exchangeId, exchange.id) == 0) return true;
  }
  return false;
}

void GetExchangeShortName(const char* exchangeId, Kelvo_String& out) {
  if (exchangeId != nullptr) {
    for (const ExchangeName& exchange : kExchanges) {
      // Case counts here, unlike in IsListedExchange: "shfe" is listed, yet comes back as "shfe"
      // and not as the Chinese name.
      if (std::strcmp(exchangeId, exchange.id) == 0) {
        out = exchange.shortName;
        return;
      }
    }
  }
  out = exchangeId;
}

void DirectionText(char direction, Kelvo_String& out) {
  out = direction == '0' ? "买" : direction == '1' ? "卖" : "-";
}

// Any code other than '0' gives '0', so an unknown direction is not passed through.
char OppositeDirection(char direction) { return direction == '0' ? '1' : '0'; }

void OffsetFlagText(char offset, Kelvo_String& out) {
  switch (offset) {
    case '0': out = "开仓"; break;
    case '1': out = "平仓"; break;
    case '2': out = "强平"; break;
    case '3': out = "平今"; break;
    case '4': out = "平昨"; break;
    case '5': out = "强减"; break;
    case '6': out = "本地强平"; break;
    default: out = "未知"; break;
  }
}

void HedgeFlagText(char hedge, Kelvo_String& out) { out = hedge == '1' ? "投机" : "套保"; }

void TrimFullWidthSpaces(Kelvo_String& text) {
  // A full-width space is one GBK character: the two bytes A1 A1.
  while (text.replace_all(0, "\xA1\xA1", "") > 0) {
  }
  // Trimming comes last, so blanks that stood behind a full-width space at either end go too.
  text.Trim();
}

bool IsIneEcProduct(const char* exchangeId, const char* productId) {
  return exchangeId != nullptr && productId != nullptr && std::strcmp(exchangeId, "INE") == 0 &&
         std::strcmp(productId, "EC") == 0;
}

// Two one-sided tests replace an absolute value; a NaN on either side fails both, so it equals
// nothing.
bool IsEqualEps(double a, double b) { return b - a < 0.00001 && a - b < 0.00001; }

int CountDecimals(double x) {
  StringBuffer text(255);
  Render(text, "%.8lf", x);
  const char* start = text.Text();
  int counted = 0;
  // Reads from the right: 0.205 prints as 0.20500000, the five end zeros are skipped, then 5, 0
  // and 2 are counted, giving 3. A whole number reaches the point with 0.
  for (const char* p = start + text.Length() - 1; p >= start; --p) {
    if (*p == '.') return counted;
    if (*p == '0' && counted == 0) continue;
    ++counted;
  }
  return 0;
}

double FormatToDouble(const char* format, double x) {
  if (format == nullptr) return x;
  StringBuffer text(64);
  Render(text, format, x);
  // Read in the "C" locale, because the printed text has a point even where the process locale
  // expects a comma. With "%.1lf", 3.14159 becomes 3.1.
  return strtod_l(text.Text(), nullptr, CLocale());
}

std::string PrintedDouble(const char* format, double x) {
  StringBuffer text(64);
  Render(text, format, x);
  return text.Text();
}

int DaysInMonth(int year, int month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    default:
      return 0;
  }
}

void NextMonth(int& year, int& month, int& day) {
  if (month >= 12) {
    month = 1;
    ++year;
  } else {
    ++month;
  }
  day = 0;
}

int AddDays(int date, int n) {
  int year = date / 10000;
  int month = date / 100 % 100;
  int day = date % 100;
  // Each round uses up the rest of the month and restarts at day 0, so the n left over is the day
  // itself: 20240130 plus 3 leaves 2 after January and gives 20240202.
  while (DaysInMonth(year, month) - day < n) {
    n -= DaysInMonth(year, month) - day;
    NextMonth(year, month, day);
  }
  return year * 10000 + month * 100 + day + n;
}

int GetWeekdayOfDate(int date) {
  int y = date / 10000;
  int m = date / 100 % 100;
  const int d = date % 100;
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // end of the counted year. 20240101 becomes month 13 of 2023; the sum is 2549, whose remainder
  // by 7 is 1, a Monday.
  if (m == 1 || m == 2) {
    m += 12;
    --y;
  }
  const int w = (d + 2 * m + 3 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 1) % 7;
  return w == 0 ? 7 : w;
}

int DaysBetweenDates(int a, int b) {
  auto midnight = [](int date) {
    struct tm t {};
    t.tm_year = date / 10000 - 1900;
    t.tm_mon = date / 100 % 100 - 1;
    t.tm_mday = date % 100;
    // Both midnights are taken as standard time; otherwise a daylight-saving change could cost an
    // hour, and the division would drop a whole day.
    t.tm_isdst = 0;
    return static_cast<long long>(mktime(&t));
  };
  const long long seconds = midnight(b) - midnight(a);
  const long long days = seconds / 24 / 3600;
  return days < 0 ? 0 : static_cast<int>(days);
}

bool IsNextOrSameMonth(int a, int b) { return b == a || b == a + 1 || (a == 12 && b == 1); }
