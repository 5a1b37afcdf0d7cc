/*
 * Holds the login's shared state and gives the views their time, date and text formatting. Copies
 * go member by member, with the owned valuation model cloned and the server time passed through
 * its atomic load and store. Today's date is read from the replaceable clock once and then kept,
 * and the request numbers start from it when no counter is set.
 */
#include "PublicData.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OsFiles.h"

namespace {

time_t SystemClock() { return time(nullptr); }

std::atomic<PublicData::ClockFunction> g_clock{SystemClock};

// "%02d" of a clock field; the risk engine asks for the time text on every
// quote, so the usual fields skip the formatter.
char* PutClockField(char* at, int value) {
  if (value >= 0 && value <= 99) {
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
  }
  // Twelve bytes hold the longest int, "-2147483648" with its terminator, so the length returned
  // is what was really written and the result points at the terminator.
  return at + std::snprintf(at, 12, "%02d", value);
}

}  // namespace

// Null puts the system clock back. A date already kept in Today does not follow the new clock.
void PublicData::SetClock(ClockFunction clock) { g_clock.store(clock ? clock : SystemClock); }

PublicData::PublicData() = default;

// The in-class initialisers run first, so ValuationModel is null when the assignment deletes it.
PublicData::PublicData(const PublicData& other) { *this = other; }

PublicData& PublicData::operator=(const PublicData& other) {
  if (this == &other) return *this;
  TradingDay = other.TradingDay;
  UserID = other.UserID;
  Password = other.Password;
  LoginTick = other.LoginTick;
  StoreServerTime(other.LoadServerTime());
  GroupNames = other.GroupNames;
  LogLevel = other.LogLevel;
  RequestCounter = other.RequestCounter;
  Today = other.Today;
  ManagerRoleName = other.ManagerRoleName;
  RiskRoleName = other.RiskRoleName;
  InvestRoleName = other.InvestRoleName;
  PlatformType = other.PlatformType;
  VirtualRiskKind = other.VirtualRiskKind;
  FundPositionQueryRunning.store(other.FundPositionQueryRunning.load());
  delete ValuationModel;
  ValuationModel = other.ValuationModel ? new OptValuationModel(*other.ValuationModel) : nullptr;
  return *this;
}

PublicData::~PublicData() { delete ValuationModel; }

void PublicData::AddGroupName(int groupId, const char* name) { GroupNames.emplace(groupId, Kelvo_String(name)); }

void PublicData::SetValuationModel(const OptValuationModel& model) {
  // Copied before the old one is deleted, so passing in the object's own model works.
  OptValuationModel* copy = new OptValuationModel(model);
  delete ValuationModel;
  ValuationModel = copy;
}

int PublicData::NextRequestId() {
  // With Today at 20100812 the first number is 20100813; the day is not read again, so the numbers
  // just keep rising past midnight.
  if (RequestCounter <= 0) RequestCounter = GetToday();
  return ++RequestCounter;
}

int PublicData::GetToday() {
  if (Today == 0) {
    struct tm t;
    OsLayer::LocalTime(g_clock.load()(), &t);
    Today = (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
  }
  return Today;
}

int PublicData::DaysBetween(int a, int b) {
  if (a == 0 || a >= b) return 0;
  Kelvo_String from, to;
  from.sprintf("%d", a);
  to.sprintf("%d", b);
  return (to.ToTime("yyyymmdd") - from.ToTime("yyyymmdd")) / 86400;
}

bool PublicData::IsValidValue(int mode, double x) {
  // Both bounds are exclusive, and a NaN fails either mode because its comparisons are false.
  if (mode == 0) return x > 1e-7 && x < 1e7;
  return x > -9999990 && x < 1e7;
}

time_t PublicData::ParseTimeOfDay(const char* text) {
  if (text == nullptr || text[0] == '-') return 0;
  struct tm t {};
  t.tm_year = 2010 - 1900;
  t.tm_mon = 7;
  t.tm_mday = 12;
  t.tm_isdst = 0;
  const char* p = text;
  // atoi stops at the colon; parts that are missing stay 0 from the initialiser, so "9:30" means
  // 09:30:00.
  t.tm_hour = std::atoi(p);
  if ((p = std::strchr(p, ':')) != nullptr) {
    t.tm_min = std::atoi(++p);
    if ((p = std::strchr(p, ':')) != nullptr) t.tm_sec = std::atoi(++p);
  }
  return mktime(&t);
}

time_t PublicData::LoadServerTime() const {
  // Relaxed order makes only this value whole; it does not order the other members for the reading
  // thread. The cast is there because atomic_ref<time_t> needs a non-const object.
  return std::atomic_ref<time_t>(const_cast<time_t&>(ServerTime)).load(std::memory_order_relaxed);
}

void PublicData::StoreServerTime(time_t value) {
  std::atomic_ref<time_t>(ServerTime).store(value, std::memory_order_relaxed);
}

void PublicData::GetServerTimeText(char* buffer) const {
  int hhmmss = 0;
  GetServerTime(buffer, hhmmss);
}

void PublicData::GetServerTime(char* buffer, int& hhmmss) const {
  struct tm t;
  OsLayer::LocalTime(LoadServerTime(), &t);
  // 09:05:07 becomes 90507. A null buffer is allowed when only this number is wanted.
  hhmmss = t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec;
  if (buffer == nullptr) return;
  char* at = PutClockField(buffer, t.tm_hour);
  *at++ = ':';
  at = PutClockField(at, t.tm_min);
  *at++ = ':';
  at = PutClockField(at, t.tm_sec);
  *at = '\0';
}

int PublicData::GetHourOfTime(const char* text) {
  // A text without a colon counts as no time: "21:05" gives 21, but "2105" gives 0.
  if (text == nullptr || std::strchr(text, ':') == nullptr) return 0;
  return std::atoi(text);
}

int PublicData::GetRowHeightPadding(int fontHeight) {
  switch (fontHeight) {
    case -16:
    case -17:
      return 8;
    case -18:
      return 11;
    case -19:
      return 14;
    default:
      return fontHeight <= -20 ? 17 : 6;
  }
}

void PublicData::AppendUnitSuffix(float unit, Kelvo_String& caption) {
  if (unit > 9000) {
    caption.strcat("万");
  } else if (unit > 900) {
    caption.strcat("千");
  }
}

void PublicData::GetExchangeName(const char* exchangeId, Kelvo_String& out) {
  static const struct {
    const char* id;
    const char* name;
  } kNames[] = {{"SHFE", "上海期货交易所"}, {"CZCE", "郑州商品交易所"},       {"DCE", "大连商品交易所"},
                {"INE", "上海国际能源交易中心"}, {"GFEX", "广州期货交易所"}, {"CFFEX", "中国金融交易所"}};
  if (exchangeId != nullptr) {
    for (const auto& entry : kNames) {
      if (std::strcmp(exchangeId, entry.id) == 0) {
        out = entry.name;
        return;
      }
    }
  }
  out = exchangeId;
}
