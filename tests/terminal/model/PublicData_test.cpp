/*
 * Pins down PublicData: request ids and today's date, date and value checks, small display
 * helpers, and what copying an object carries over. The date tests run on a fake clock that reads
 * g_now, which a test sets before it asks for a date. Copies are checked by changing the source
 * afterwards and reading the copy again.
 */
#include "PublicData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A global, because FakeClock is passed as a plain function and has no object to read the time
// from.
time_t g_now = 0;
time_t FakeClock() { return g_now; }

// mktime reads the fields as local time, so the expected dates hold in whatever time zone the
// tests run. Years count from 1900 and months from 0, hence the two subtractions.
time_t LocalTimeOf(int year, int month, int day, int hour, int minute, int second) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return mktime(&t);
}

// The clock is set on the class and not on one object, so TearDown takes the fake out again;
// otherwise it would stay in place for later tests.
class PublicDataTest : public ::testing::Test {
 protected:
  void SetUp() override { PublicData::SetClock(FakeClock); }
  void TearDown() override { PublicData::SetClock(nullptr); }
};

TEST_F(PublicDataTest, RequestIdsCountUpFromTheFirstDayEvenPastMidnight) {
  g_now = LocalTimeOf(2024, 6, 19, 23, 59, 58);
  PublicData data;
  EXPECT_EQ(data.NextRequestId(), 20240620);  // today, 20240619, plus 1
  EXPECT_EQ(data.NextRequestId(), 20240621);
  g_now = LocalTimeOf(2024, 6, 20, 0, 0, 5);
  EXPECT_EQ(data.GetToday(), 20240619);  // kept from the first use
  EXPECT_EQ(data.NextRequestId(), 20240622);
}

// From 31 January to 1 March 2024 are 30 days, as February has 29. Reversed dates and a date of 0
// give 0, not a negative count.
TEST_F(PublicDataTest, DatesTimesAndValueBounds) {
  EXPECT_EQ(PublicData::DaysBetween(20240131, 20240131), 0);
  EXPECT_EQ(PublicData::DaysBetween(20240131, 20240301), 30);
  EXPECT_EQ(PublicData::DaysBetween(20240301, 20240131), 0);
  EXPECT_EQ(PublicData::DaysBetween(0, 20240301), 0);
  EXPECT_FALSE(PublicData::IsValidValue(0, 0));
  EXPECT_TRUE(PublicData::IsValidValue(0, 3856.5));
  EXPECT_FALSE(PublicData::IsValidValue(0, 1e7));
  EXPECT_TRUE(PublicData::IsValidValue(1, -5));
  EXPECT_FALSE(PublicData::IsValidValue(1, 1e7));
  EXPECT_FALSE(PublicData::IsValidValue(1, -9999990));
  EXPECT_EQ(PublicData::ParseTimeOfDay("-08:00:00"), 0);
  EXPECT_EQ(PublicData::ParseTimeOfDay("09:30:05") - PublicData::ParseTimeOfDay("09:30:00"), 5);
  EXPECT_EQ(PublicData::GetHourOfTime("21:05:00"), 21);
  EXPECT_EQ(PublicData::GetHourOfTime("2105"), 0);

  PublicData data;
  data.ServerTime = PublicData::ParseTimeOfDay("21:05:07");
  char text[16];
  int hhmmss = 0;
  data.GetServerTime(text, hhmmss);
  EXPECT_STREQ(text, "21:05:07");
  // The number packs the time in decimal: 21 * 10000 + 5 * 100 + 7.
  EXPECT_EQ(hhmmss, 210507);
  data.GetServerTimeText(text);
  EXPECT_STREQ(text, "21:05:07");
}

TEST_F(PublicDataTest, ViewHelpers) {
  struct PaddingCase {
    int height;
    int padding;
  };
  // The sign of the height does not matter. From 17 to 20 each step adds 3, and beyond 20 the
  // padding stays 17.
  for (const PaddingCase& c :
       std::vector<PaddingCase>{{-16, 8}, {-17, 8}, {-18, 11}, {-19, 14}, {-20, 17}, {-30, 17}, {-12, 6}, {12, 6}}) {
    EXPECT_EQ(PublicData::GetRowHeightPadding(c.height), c.padding) << c.height;
  }
  Kelvo_String caption("权益");
  PublicData::AppendUnitSuffix(10000, caption);
  EXPECT_STREQ(caption.c_str(), "权益万");
  Kelvo_String thousands("权益");
  PublicData::AppendUnitSuffix(1000, thousands);
  EXPECT_STREQ(thousands.c_str(), "权益千");
  Kelvo_String plain("权益");
  PublicData::AppendUnitSuffix(100, plain);
  EXPECT_STREQ(plain.c_str(), "权益");
  EXPECT_DOUBLE_EQ(PublicData::ToPercent(0.125), 12.5);
  Kelvo_String name;
  PublicData::GetExchangeName("SHFE", name);
  EXPECT_STREQ(name.c_str(), "上海期货交易所");
  PublicData::GetExchangeName("INE", name);
  EXPECT_STREQ(name.c_str(), "上海国际能源交易中心");
  // Codes are matched with their case; an unknown one comes back as the name itself, replacing
  // what the string held.
  PublicData::GetExchangeName("shfe", name);
  EXPECT_STREQ(name.c_str(), "shfe");
}

TEST_F(PublicDataTest, CopiesAreIndependentAndGroupNamesKeepTheFirst) {
  PublicData data;
  data.AddGroupName(7, "一组");
  data.AddGroupName(7, "later");
  EXPECT_STREQ(data.GroupNames.at(7).c_str(), "一组");
  OptValuationModel model{};
  model.ModelID = 3;
  model.RiskFreeRate = 0.025;
  data.SetValuationModel(model);
  data.SetPlatformType(1);
  EXPECT_TRUE(data.IsGroupPlatform());
  data.FundPositionQueryRunning = true;
  EXPECT_EQ(data.VirtualRiskKind, '0');
  data.VirtualRiskKind = '3';
  PublicData copy(data);
  EXPECT_TRUE(copy.FundPositionQueryRunning);
  EXPECT_EQ(copy.VirtualRiskKind, '3');  // the data manager's copy uses the same kind
  ASSERT_NE(copy.ValuationModel, nullptr);
  EXPECT_NE(copy.ValuationModel, data.ValuationModel);  // a private copy of its own
  EXPECT_EQ(copy.ValuationModel->ModelID, 3);
  model.ModelID = 4;
  // A new model in the source must not reach the earlier copy, which still reads 3 until the
  // assignment below brings 4.
  data.SetValuationModel(model);
  EXPECT_EQ(copy.ValuationModel->ModelID, 3);
  data.FundPositionQueryRunning = false;
  copy = data;
  EXPECT_FALSE(copy.FundPositionQueryRunning);
  EXPECT_EQ(copy.ValuationModel->ModelID, 4);
  EXPECT_TRUE(copy.IsGroupPlatform());
  EXPECT_STREQ(copy.GroupNames.at(7).c_str(), "一组");
}

}  // namespace
