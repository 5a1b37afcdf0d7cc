// The operation-account half of the grouped position-detail view: the filter
// modes, the buckets by product group or for all operation accounts, and the
// near-delivery test around a year end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "VirtualAccountManager.h"

namespace {

// 2024-12-10 and 2025-01-10, 12:00 China time.
time_t InDecember() { return 1733803200; }
// Lies 2678400 seconds, or 31 days, after InDecember: the year changes while the day of the month
// stays the same.
time_t InJanuary() { return 1736481600; }

// The expiry date, written as yyyymmdd, is what the near-delivery test and the date limit work on.
InstrumentInfo* Expiring(const char* id, const char* productId, const char* exchangeId, int expireDate) {
  InstrumentInfo* instrument = MakeFutures(id, productId, exchangeId);
  instrument->ExpireDate = expireDate;
  return instrument;
}

// "key[name]: instrument{account long/short;...} ..." per bucket, in key order.
std::vector<std::string> Describe(const GroupedPositionMap& groups) {
  std::vector<std::string> lines;
  for (const auto& [key, holder] : groups) {
    std::string line = std::to_string(key) + "[" + holder->Name.c_str() + "]:";
    for (const auto& [instrumentId, summary] : holder->Summaries) {
      line += " " + instrumentId + "{";
      // Ordinary lots of every account come before the hedge lots, so "7003 0/7;" is printed ahead
      // of "hedge 7001 1/0;".
      for (const auto& [accountId, item] : summary->SpecByKey) {
        line += accountId + " " + std::to_string(item->LongVolume) + "/" + std::to_string(item->ShortVolume) + ";";
      }
      for (const auto& [accountId, item] : summary->HedgeByKey) {
        line += "hedge " + accountId + " " + std::to_string(item->LongVolume) + "/" +
                std::to_string(item->ShortVolume) + ";";
      }
      line += "}";
      // Checked here so that each test using Describe also proves that operation accounts put
      // nothing in the named map.
      EXPECT_TRUE(summary->NamedSpecByKey.empty());
    }
    lines.push_back(line);
  }
  return lines;
}

class OperationGroupedPositionTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(Expiring("rb2412", "rb", "SHFE", 20241216));
    m_instruments.AddInstrument(Expiring("rb2501", "rb", "SHFE", 20250115));
    m_instruments.AddInstrument(Expiring("rb2502", "rb", "SHFE", 20250214));
    m_instruments.AddInstrument(Expiring("sc2501", "sc", "INE", 20250120));
    m_instruments.AddInstrument(Expiring("m2501", "m", "DCE", 20250115));
    m_store = std::make_unique<VirtualAccountManager>(m_log.get());
    // A fixed clock keeps the expected months independent of the day the test runs.
    m_store->SetClock(InDecember);
    // The third number is the total and the fourth its hedge part: 3 lots of rb2412 with 1 hedged
    // show up as "7001 2/0;" and "hedge 7001 1/0;".
    AddAccount("7001", 21, "甲", {{"rb2412", '0', 3, 1}, {"rb2501", '1', 2, 0}, {"rb2502", '0', 4, 0}, {"sc2501", '0', 1, 0}});
    AddAccount("7002", 22, "乙", {{"rb2501", '0', 5, 0}, {"m2501", '1', 6, 0}});
    // Group -1 with an empty name stands for an account without a group. Its zz2501 has no
    // instrument record and appears in none of the expected buckets.
    AddAccount("7003", -1, "", {{"rb2412", '1', 7, 0}, {"zz2501", '0', 9, 0}});
  }
  // The store goes first, because its accounts were given pointers to the fixture's instruments
  // and log.
  void TearDown() override {
    m_store.reset();
    FundAccountTest::TearDown();
  }

  // The total in volume includes hedgeVolume.
  struct Held {
    const char* instrument;
    char direction;
    int volume, hedgeVolume;
  };
  // Raw pointers are handed on step by step: each position to its account, then the filled account
  // to the store.
  void AddAccount(const char* id, int groupId, const char* groupName, const std::vector<Held>& positions) {
    auto* account = new VirtualAccount(&m_instruments, m_log.get());
    account->accountId = id;
    account->groupId = groupId;
    account->groupName = groupName;
    for (const Held& h : positions) {
      PositionInfo* p = MakePosition(m_instruments, id, h.instrument, h.direction, h.volume, 0, 0, h.hedgeVolume);
      p->BrokerID[0] = '\0';
      account->AddPosition(p);
    }
    m_store->AddVirtualAccount(account);
  }

  std::unique_ptr<VirtualAccountManager> m_store;
};

// An empty result and an empty bucket mean different things. The fund-account mode and an unknown
// mode add no bucket at all, whereas the operation-account mode with filters that match nothing
// still leaves "-1[]:".
TEST_F(OperationGroupedPositionTest, EachFilterModeFillsItsBuckets) {
  struct Case {
    const char* what;
    GroupedPositionFilter filter;
    std::vector<std::string> groups;
  };
  // The filter texts are mode, account or group, product or instrument, exchange and date limit.
  // Without a limit only near-delivery contracts pass, so rb2502, expiring 20250214, is absent in
  // December; the limit 20250301 lets it in. The limit includes its own day: m2501 expires on
  // 20250115 and passes a limit of 20250115.
  const std::vector<Case> cases = {
      {"fund accounts: answered elsewhere", {"资金账户", "全部", "全部", "全部", ""}, {}},
      {"unknown mode", {"其他", "全部", "全部", "全部", ""}, {}},
      {"all operation accounts under -1, near delivery",
       {"操作账户", "全部", "全部", "全部", ""},
       {"-1[]: m2501{7002 0/6;} rb2412{7001 2/0;7003 0/7;hedge 7001 1/0;} rb2501{7001 0/2;7002 5/0;} "
        "sc2501{7001 1/0;}"}},
      {"one operation account", {"操作账户", "7002", "全部", "全部", ""}, {"-1[]: m2501{7002 0/6;} rb2501{7002 5/0;}"}},
      {"all accounts by group; the group of -1 keeps the ungrouped ones",
       {"全部", "ignored", "全部", "全部", ""},
       {"-1[]: rb2412{7003 0/7;}", "21[甲]: rb2412{7001 2/0;hedge 7001 1/0;} rb2501{7001 0/2;} sc2501{7001 1/0;}",
        "22[乙]: m2501{7002 0/6;} rb2501{7002 5/0;}"}},
      {"one product group", {"产品", "乙", "全部", "全部", ""}, {"22[乙]: m2501{7002 0/6;} rb2501{7002 5/0;}"}},
      {"every product group", {"产品", "全部", "rb", "全部", ""},
       {"-1[]: rb2412{7003 0/7;}", "21[甲]: rb2412{7001 2/0;hedge 7001 1/0;} rb2501{7001 0/2;}",
        "22[乙]: rb2501{7002 5/0;}"}},
      {"instrument id and exchange", {"操作账户", "全部", "sc2501", "能源中心", ""}, {"-1[]: sc2501{7001 1/0;}"}},
      {"exchange that does not hold it", {"操作账户", "全部", "sc2501", "上期所", ""}, {"-1[]:"}},
      {"unknown exchange text", {"操作账户", "全部", "全部", "NYMEX", ""}, {"-1[]:"}},
      {"date limit: expiring on or before it",
       {"操作账户", "全部", "全部", "大商所", "20250115"},
       {"-1[]: m2501{7002 0/6;}"}},
      {"date limit lets February in", {"操作账户", "7001", "rb", "全部", "20250301"},
       {"-1[]: rb2412{7001 2/0;hedge 7001 1/0;} rb2501{7001 0/2;} rb2502{7001 4/0;}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new map for each case, so buckets of an earlier mode cannot remain in the result.
    GroupedPositionMap groups;
    m_store->SelectGroupedPositions(groups, c.filter);
    EXPECT_EQ(Describe(groups), c.groups);
  }
}

// Account and product stay the same and only the clock moves. In December 2024 the following month
// is month 1 of the next year, so adding 1 to the month number without carrying the year would
// miss rb2501.
TEST_F(OperationGroupedPositionTest, NearDeliveryMonthsAroundAYearEnd) {
  struct Case {
    const char* what;
    time_t (*clock)();
    std::vector<std::string> groups;
  };
  const Case cases[] = {
      {"December: December and January, not February", InDecember,
       {"-1[]: rb2412{7001 2/0;hedge 7001 1/0;} rb2501{7001 0/2;}"}},
      {"January: January and February, not December", InJanuary,
       {"-1[]: rb2501{7001 0/2;} rb2502{7001 4/0;}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clock is replaced on the same store, which shows that the months are worked out at each
    // selection and not when the store is built.
    m_store->SetClock(c.clock);
    GroupedPositionMap groups;
    m_store->SelectGroupedPositions(groups, {"操作账户", "7001", "rb", "全部", ""});
    EXPECT_EQ(Describe(groups), c.groups);
  }
}

}  // namespace
