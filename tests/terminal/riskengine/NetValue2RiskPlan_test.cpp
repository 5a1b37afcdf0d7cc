// Which plan a net value selects in the band records of product groups and
// operation accounts, and the special lines that travel with the bands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetValue2RiskPlan.h"
#include "RiskEngineTestSupport.h"
#include "VirtualNetValue2RiskPlan.h"

namespace {

struct Band {
  double low, high;
  int planId;
};

template <class Record>
std::unique_ptr<Record> RecordOf(int intervalType, const std::vector<Band>& bands) {
  std::unique_ptr<Record> record;
  for (const Band& band : bands) {
    const NetValue2RiskPlanField row =
        BandRow('0', "V01", 9, 2, band.low, band.high, band.planId, 0, 1.0, "", "", intervalType);
    if (!record) record = std::make_unique<Record>(row);
    record->AddBand(row);
  }
  return record;
}

struct LookupCase {
  std::vector<Band> bands;
  int intervalType;
  double netValue;
  int groupPlan;    // NetValue2RiskPlan
  int accountPlan;  // VirtualNetValue2RiskPlan
};

TEST(NetValue2RiskPlanTest, BandLookupOfBothRecordKinds) {
  const std::vector<Band> twoBands = {{0, 1, 11}, {1, 2, 12}};
  const std::vector<Band> openFirst = {{-1, 5, 7}, {0, 1, 11}};
  const std::vector<Band> openHigh = {{3, -1, 8}, {0, 1, 11}};
  const std::vector<Band> catchAllLast = {{0, 1, 11}, {-100, -100, 9}};
  const std::vector<Band> onlyLines = {{1.1, 1.1, -2}, {0.9, 0.9, -3}, {0.8, 0.8, -4}};
  const std::vector<Band> lineFirst = {{-1, -1, -2}, {0, 1, 11}};
  const LookupCase cases[] = {
      // [Low, High)
      {twoBands, 0, 1.0, 12, 12},
      {twoBands, 0, 0.999, 11, 11},
      {twoBands, 0, 0, 11, 11},
      {twoBands, 0, 2.0, -1, -1},
      // (Low, High]
      {twoBands, 1, 1.0, 11, 11},
      {twoBands, 1, 0, -1, -1},
      {twoBands, 1, 2.0, 12, 12},
      // Any other interval type: groups take a value only by an open bound,
      // operation accounts read (Low, High].
      {twoBands, 2, 1.0, -1, 11},
      {twoBands, 2, 1.5, -1, 12},
      {openFirst, 2, 100, 7, 7},
      {catchAllLast, 2, 3, -1, 9},
      // A bound of exactly -1 takes every value, ahead of later bands.
      {openFirst, 0, 0.5, 7, 7},
      {openFirst, 0, 100, 7, 7},
      {openHigh, 1, 0.5, 8, 8},
      // Both bounds -100 take every value that no earlier band took.
      {catchAllLast, 0, 0.5, 11, 11},
      {catchAllLast, 0, 3, 9, 9},
      {catchAllLast, 1, -7, 9, 9},
      // Lines never take a value, not even with a -1 bound.
      {onlyLines, 0, 1.1, -1, -1},
      {onlyLines, 1, 0.9, -1, -1},
      {lineFirst, 0, 0.5, 11, 11},
  };
  for (const LookupCase& c : cases) {
    const auto group = RecordOf<NetValue2RiskPlan>(c.intervalType, c.bands);
    const auto account = RecordOf<VirtualNetValue2RiskPlan>(c.intervalType, c.bands);
    EXPECT_EQ(group->GetPlanIdByNetValue(c.netValue), c.groupPlan)
        << "interval " << c.intervalType << " value " << c.netValue;
    EXPECT_EQ(account->GetPlanIdByNetValue(c.netValue), c.accountPlan)
        << "interval " << c.intervalType << " value " << c.netValue;
  }
}

TEST(NetValue2RiskPlanTest, SpecialLinesInBandOrder) {
  const std::vector<Band> bands = {{1.2, 1.2, -3}, {0, 1, 11}, {1.1, 1.1, -2}, {0.8, 0.8, -4}, {1, 2, 12}};
  const auto group = RecordOf<NetValue2RiskPlan>(0, bands);
  const auto account = RecordOf<VirtualNetValue2RiskPlan>(0, bands);
  std::vector<const NetValueBand*> groupLines;
  std::vector<const NetValueBand*> accountLines;
  // Appended after what the caller already holds.
  const NetValueBand held{};
  groupLines.push_back(&held);
  group->GetSpecialLines(groupLines);
  account->GetSpecialLines(accountLines);
  ASSERT_EQ(groupLines.size(), 4u);
  ASSERT_EQ(accountLines.size(), 3u);
  EXPECT_EQ(groupLines[0], &held);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(groupLines[i + 1]->RiskPlanId, (std::vector<int>{-3, -2, -4})[i]);
    EXPECT_EQ(accountLines[i]->RiskPlanId, (std::vector<int>{-3, -2, -4})[i]);
  }
  EXPECT_EQ(groupLines[1]->High, 1.2);
  // The lines stay valid while more bands arrive.
  const NetValueBand* first = accountLines[0];
  for (int i = 0; i < 100; ++i) account->AddBand(BandRow('0', "V01", 0, 2, i, i + 1, 20 + i, 0));
  EXPECT_EQ(first->RiskPlanId, -3);
  EXPECT_EQ(first->High, 1.2);
}

TEST(NetValue2RiskPlanTest, LineItemsAreBandsWithEqualBounds) {
  EXPECT_FALSE(RecordOf<NetValue2RiskPlan>(0, {{0, 1, 11}, {1, 2, 12}})->HasLineItems());
  EXPECT_TRUE(RecordOf<NetValue2RiskPlan>(0, {{0, 1, 11}, {1.1, 1.1, -2}})->HasLineItems());
  // Equal bounds count whatever the plan id.
  EXPECT_TRUE(RecordOf<NetValue2RiskPlan>(0, {{-100, -100, 9}})->HasLineItems());
}

TEST(NetValue2RiskPlanTest, TheFirstRowFixesTheRecordAndLaterRowsOnlyAddBands) {
  const NetValue2RiskPlanField first = BandRow('2', "组一", 15, 2, 0, 1, 11, 2, 2.5, "20240601", "20240630", 1);
  const NetValue2RiskPlanField second = BandRow('2', "组一", 15, 2, 1, 2, 12, 2, 4.0, "20240701", "20240731", 0);
  NetValue2RiskPlan group(first);
  group.AddBand(first);
  group.AddBand(second);
  EXPECT_EQ(group.ObjType, '2');
  EXPECT_EQ(group.ObjID, 15);
  EXPECT_EQ(group.IsToAll, 2);
  EXPECT_EQ(group.DayType, 2);
  EXPECT_EQ(group.IntervalType, 1);
  EXPECT_EQ(group.Dis, 2.5);
  EXPECT_STREQ(group.StartDate, "20240601");
  EXPECT_STREQ(group.EndDate, "20240630");
  EXPECT_EQ(group.RiskPlanId, 11);
  ASSERT_EQ(group.Bands.size(), 2u);
  EXPECT_EQ(group.Bands[1].Low, 1);
  EXPECT_EQ(group.Bands[1].High, 2);
  EXPECT_EQ(group.Bands[1].RiskPlanId, 12);
  // (Low, High] as the first row said.
  EXPECT_EQ(group.GetPlanIdByNetValue(1.0), 11);

  NetValue2RiskPlanField accountRow = BandRow('0', "V0123456789ABCDEFG", 0, 1, 0, 1, 5, 1, 3.0, "20240601", "20240602");
  VirtualNetValue2RiskPlan account(accountRow);
  EXPECT_EQ(account.ObjType, '0');
  EXPECT_STREQ(account.AccountID, "V0123456789ABCD");  // 15 characters
  EXPECT_EQ(account.IsToAll, 1);
  EXPECT_EQ(account.DayType, 1);
  EXPECT_EQ(account.Dis, 3.0);
  EXPECT_EQ(account.RiskPlanId, 5);
  EXPECT_TRUE(account.Bands.empty());
}

}  // namespace
