#include "TradingCalendar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "OsFiles.h"

namespace {

// Exchange holidays of 2024 and 2025 in the order a Holiday.ini lists them:
// 40 dates, two of them a weekend (20240210, 20240211). Those after the 28th
// (from 20250204 on) are the ones a short read of the value would lose.
const std::vector<int> kHolidays = {
    20240101, 20240209, 20240210, 20240211, 20240212, 20240213, 20240214, 20240215, 20240216, 20240404,
    20240405, 20240501, 20240502, 20240503, 20240610, 20240916, 20240917, 20241001, 20241002, 20241003,
    20241004, 20241007, 20250101, 20250128, 20250129, 20250130, 20250131, 20250203, 20250204, 20250404,
    20250501, 20250502, 20250505, 20250602, 20251001, 20251002, 20251003, 20251006, 20251007, 20251008,
};

std::string DateList(const std::vector<int>& dates) {
  std::string text;
  for (int date : dates) {
    if (!text.empty()) text += ',';
    text += std::to_string(date);
  }
  return text;
}

std::chrono::sys_days Day(int date) {
  return std::chrono::year_month_day{std::chrono::year(date / 10000), std::chrono::month(date / 100 % 100),
                                     std::chrono::day(date % 100)};
}

bool IsWeekendDay(std::chrono::sys_days day) {
  const std::chrono::weekday w(day);
  return w == std::chrono::Saturday || w == std::chrono::Sunday;
}

// Trading days from `from` to `to` counted on the standard library's calendar.
int WalkTradingDays(int from, int to, bool countFrom) {
  const std::set<int> holidays(kHolidays.begin(), kHolidays.end());
  int count = 0;
  for (std::chrono::sys_days d = Day(from) + std::chrono::days(countFrom ? 0 : 1); d <= Day(to); ++d) {
    const std::chrono::year_month_day ymd(d);
    const int date = int(ymd.year()) * 10000 + int(unsigned(ymd.month())) * 100 + int(unsigned(ymd.day()));
    if (!IsWeekendDay(d) && holidays.count(date) == 0) ++count;
  }
  return count;
}

class TradingCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvo-calendar-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
    OsLayer::SetProgramFolder(m_folder.c_str());
  }
  void TearDown() override {
    OsLayer::SetProgramFolder(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  void WriteHolidayFile(const std::string& content) const {
    std::ofstream(m_folder + "/Holiday.ini", std::ios::binary | std::ios::trunc) << content;
  }
  // Holiday.ini with the given dates, loaded into m_calendar.
  void LoadDates(const std::vector<int>& dates) {
    WriteHolidayFile("[LegalHoliday]\ndatelist=" + DateList(dates) + "\n");
    ASSERT_EQ(m_calendar.Load(), 0);
  }

  std::string m_folder;
  TradingCalendar m_calendar;
};

TEST_F(TradingCalendarTest, EveryListedHolidayIsReadPastTheTwentyEighth) {
  LoadDates(kHolidays);
  for (int date : kHolidays) EXPECT_TRUE(m_calendar.IsNonTradingDay(date)) << date;
  // The last date of the list, the fortieth.
  EXPECT_TRUE(m_calendar.IsNonTradingDay(20251008));
  // Ordinary weekdays trade; weekends never do.
  for (int date : {20240102, 20240208, 20240219, 20250205, 20250407, 20251009}) {
    EXPECT_FALSE(m_calendar.IsNonTradingDay(date)) << date;
  }
  for (int date : {20240106, 20240107, 20250201, 20251012}) EXPECT_TRUE(m_calendar.IsNonTradingDay(date)) << date;
}

TEST_F(TradingCalendarTest, DayCountsOverHolidaysAndWeekends) {
  LoadDates(kHolidays);
  struct Case {
    int from, to;
    int calendarDays, tradingDays, tradingDaysAfter;
  };
  const Case cases[] = {
      {20240301, 20240310, 10, 6, 5},     // the first to the tenth: both ends counted
      {20240607, 20240610, 4, 1, 0},      // Friday to a listed Monday
      {20240614, 20240617, 4, 2, 1},      // Friday to an ordinary Monday
      {20240930, 20241008, 9, 2, 1},      // over the National Day week
      {20250127, 20250205, 10, 2, 1},     // over the Spring Festival, past the 28th date
      {20250929, 20251009, 11, 3, 2},     // the end of the list
      {20240228, 20240301, 3, 3, 2},      // over the leap day
      {20231229, 20240102, 5, 2, 1},      // over the new year
      {20240101, 20241231, 366, 242, 242},  // 2024 begins on a holiday
      {20250102, 20251231, 364, 243, 242},
      {20240105, 20240105, 0, 0, 0},      // the same date
      {20240110, 20240105, 0, 0, 0},      // backwards
      {0, 20240105, 0, 0, -1},            // no start date (the after-count is not asked)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    EXPECT_EQ(m_calendar.CountCalendarDays(c.from, c.to), c.calendarDays);
    EXPECT_EQ(m_calendar.CountTradingDays(c.from, c.to), c.tradingDays);
    if (c.tradingDaysAfter < 0) continue;
    EXPECT_EQ(m_calendar.CountTradingDaysAfter(c.from, c.to), c.tradingDaysAfter);
    // Again, now with the weekends of the span already met.
    EXPECT_EQ(m_calendar.CountTradingDaysAfter(c.from, c.to), c.tradingDaysAfter);
    if (c.to > c.from) {
      EXPECT_EQ(m_calendar.CountCalendarDays(c.from, c.to), (Day(c.to) - Day(c.from)).count() + 1);
      EXPECT_EQ(m_calendar.CountTradingDays(c.from, c.to), WalkTradingDays(c.from, c.to, true));
      EXPECT_EQ(m_calendar.CountTradingDaysAfter(c.from, c.to), WalkTradingDays(c.from, c.to, false));
    }
  }
}

TEST_F(TradingCalendarTest, WithoutHolidaysOnlyWeekendsAreClosed) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
  };
  const Case cases[] = {
      {"no file", nullptr},
      {"no section", "[Other]\ndatelist=20240610\n"},
      {"no key", "[LegalHoliday]\nlist=20240610\n"},
      {"empty value", "[LegalHoliday]\ndatelist=\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(m_folder + "/Holiday.ini");
    if (c.content != nullptr) WriteHolidayFile(c.content);
    TradingCalendar calendar;
    EXPECT_EQ(calendar.Load(), 0);
    EXPECT_FALSE(calendar.IsNonTradingDay(20240610));
    EXPECT_TRUE(calendar.IsNonTradingDay(20240608));
    EXPECT_EQ(calendar.CountTradingDays(20240607, 20240610), 2);
    EXPECT_EQ(calendar.CountTradingDaysAfter(20240607, 20240610), 1);
  }
}

TEST_F(TradingCalendarTest, PiecesThatAreNoDateMatchNothing) {
  WriteHolidayFile("[LegalHoliday]\ndatelist=20240610,abc,,20240916, 20240917,20240918x\n");
  ASSERT_EQ(m_calendar.Load(), 0);
  for (int date : {20240610, 20240916, 20240917, 20240918}) EXPECT_TRUE(m_calendar.IsNonTradingDay(date)) << date;
  EXPECT_FALSE(m_calendar.IsNonTradingDay(20240919));
  EXPECT_EQ(m_calendar.CountTradingDays(20240913, 20240920), 3);
}

TEST_F(TradingCalendarTest, LoadingAgainReplacesTheHolidays) {
  LoadDates({20240610, 20240916});
  EXPECT_TRUE(m_calendar.IsNonTradingDay(20240610));
  LoadDates({20240917});
  EXPECT_FALSE(m_calendar.IsNonTradingDay(20240610));
  EXPECT_FALSE(m_calendar.IsNonTradingDay(20240916));
  EXPECT_TRUE(m_calendar.IsNonTradingDay(20240917));
}

}  // namespace
