// The fund-account half of the grouped position-detail view: the five-text
// filter bar, the buckets by product group or for all fund accounts, the
// near-delivery test around a year end, and the instruments held.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FundAccountTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "RealAccountManager.h"

namespace {

// 2024-12-10 and 2025-01-10, 12:00 China time.
time_t InDecember() { return 1733803200; }
time_t InJanuary() { return 1736481600; }

// Overrides the expire date of the MakeFutures record, since the date-limit cases depend on exact
// days.
InstrumentInfo* Expiring(const char* id, const char* productId, const char* exchangeId, int expireDate) {
  InstrumentInfo* instrument = MakeFutures(id, productId, exchangeId);
  instrument->ExpireDate = expireDate;
  return instrument;
}

// Braces fill the filter by position and all five fields are texts, so the order of the arguments
// is the only thing keeping them apart.
GroupedPositionFilter Filter(const char* mode, const char* chosen, const char* instrument, const char* exchange,
                             const char* dateLimit) {
  return {mode, chosen, instrument, exchange, dateLimit};
}

// "bucket[name]: instrument{account name long/short ...} ..." per bucket, in key order.
std::vector<std::string> Describe(const GroupedPositionMap& result) {
  // Turns the nested maps into text, so that a failed comparison shows whole buckets. A bucket
  // without instruments still gives a line, "-1[]:", which tells it apart from no bucket at all.
  std::vector<std::string> lines;
  for (const auto& [key, holder] : result) {
    std::string line = std::to_string(key) + "[" + holder->Name.c_str() + "]:";
    for (const auto& [instrumentId, summary] : holder->Summaries) {
      line += " " + instrumentId + "{";
      // Also checks that each summary is linked to the instrument it is filed under; a missing
      // link reads as "" and fails. EXPECT is used because ASSERT cannot return from a function
      // with a result.
      EXPECT_EQ(summary->Instrument != nullptr ? summary->Instrument->InstrumentID : "", instrumentId);
      for (const auto& [accountId, item] : summary->NamedSpecByKey) {
        line += accountId + " " + item->Name.c_str() + " " + std::to_string(item->LongVolume) + "/" +
                std::to_string(item->ShortVolume) + ";";
      }
      for (const auto& [accountId, item] : summary->NamedHedgeByKey) {
        line += "hedge " + accountId + " " + std::to_string(item->LongVolume) + "/" +
                std::to_string(item->ShortVolume) + ";";
      }
      line += "}";
    }
    lines.push_back(line);
  }
  return lines;
}

// Builds three accounts whose groups overlap, so that the cases can tell an account's first group
// from its others. The instruments go in before the accounts, because AddAccount builds its
// positions from them.
class GroupedPositionTest : public FundAccountTest {
 protected:
  void SetUp() override {
    FundAccountTest::SetUp();
    m_instruments.AddInstrument(Expiring("rb2412", "rb", "SHFE", 20241216));
    m_instruments.AddInstrument(Expiring("rb2501", "rb", "SHFE", 20250115));
    m_instruments.AddInstrument(Expiring("rb2502", "rb", "SHFE", 20250214));
    m_instruments.AddInstrument(Expiring("sc2501", "sc", "INE", 20250120));
    m_instruments.AddInstrument(Expiring("m2501", "m", "DCE", 20250115));
    m_store = std::make_unique<RealAccountManager>(&m_instruments);
    m_store->SetClock(InDecember);
    // 8001 in groups 11 甲 and 12 乙, 8002 in 12 乙, 8003 in none.
    AddAccount("8001", "张三", {{11, "甲"}, {12, "乙"}},
               {{"rb2412", '0', 3, 1}, {"rb2501", '1', 2, 0}, {"rb2502", '0', 4, 0}, {"sc2501", '0', 1, 0}});
    AddAccount("8002", "李四", {{12, "乙"}}, {{"rb2501", '0', 5, 0}, {"m2501", '1', 6, 0}});
    // zz2501 is not among the instruments, so this position has no instrument link; no bucket may
    // show it, not even the one for all accounts.
    AddAccount("8003", "王五", {}, {{"rb2412", '1', 7, 0}, {"zz2501", '0', 9, 0}});
  }
  void TearDown() override {
    // The store holds a pointer to m_instruments, so it is destroyed before the base class clears
    // up.
    m_store.reset();
    FundAccountTest::TearDown();
  }

  struct Group {
    int id;
    const char* name;
  };
  // The volume includes the hedge part: {"rb2412", '0', 3, 1} shows up as 2 speculative lots and 1
  // hedge lot.
  struct Held {
    const char* instrument;
    char direction;
    int volume;
    int hedgeVolume;
  };
  // Registers one account with its groups in the given order, which matters because grouping goes
  // by the first one. The account is completed before it is handed to the store, and it is not
  // deleted here.
  void AddAccount(const char* id, const char* name, const std::vector<Group>& groups, const std::vector<Held>& held) {
    auto* account = new RealAccount(&m_instruments);
    account->accountId = id;
    account->accountName = name;
    account->brokerId = "0001";
    for (const Group& group : groups) {
      AccountGroupField field{};
      CopyText(field.InvestorID, id);
      field.GroupID = group.id;
      CopyText(field.GroupName, group.name);
      account->AddGroupLink(field);
    }
    for (const Held& h : held) {
      account->AddPosition(MakePosition(m_instruments, id, h.instrument, h.direction, h.volume, 0, 0, h.hedgeVolume));
    }
    m_store->AddRealAccount(account);
  }

  std::unique_ptr<RealAccountManager> m_store;
};

TEST_F(GroupedPositionTest, EachFilterModeFillsItsBuckets) {
  struct Case {
    const char* what;
    GroupedPositionFilter filter;
    std::vector<std::string> buckets;
  };
  // The clock stands in December 2024, so without a date limit only December and January
  // deliveries pass and rb2502 is missing. A date limit replaces that month test by a comparison
  // with the expire date: 20250214 lets rb2502 in, 20250213 does not. Text that is no number
  // counts as 0, before any expire date, so the bucket is made but stays empty. A mode this store
  // does not serve makes no bucket.
  const std::vector<Case> cases = {
      {"fund accounts, all: every account in bucket -1, grouped or not; February left out",
       Filter("资金账户", "全部", "全部", "全部", ""),
       {"-1[]: m2501{8002 李四 0/6;} rb2412{8001 张三 2/0;8003 王五 0/7;hedge 8001 1/0;} "
        "rb2501{8001 张三 0/2;8002 李四 5/0;} sc2501{8001 张三 1/0;}"}},
      {"one fund account", Filter("资金账户", "8002", "全部", "全部", ""),
       {"-1[]: m2501{8002 李四 0/6;} rb2501{8002 李四 5/0;}"}},
      {"all by product group: only the first group counts, no group contributes nothing",
       Filter("全部", "", "全部", "全部", ""),
       {"11[甲]: rb2412{8001 张三 2/0;hedge 8001 1/0;} rb2501{8001 张三 0/2;} sc2501{8001 张三 1/0;}",
        "12[乙]: m2501{8002 李四 0/6;} rb2501{8002 李四 5/0;}"}},
      {"one product group: an account whose first group it is not stays out", Filter("产品", "乙", "全部", "全部", ""),
       {"12[乙]: m2501{8002 李四 0/6;} rb2501{8002 李四 5/0;}"}},
      {"every product group", Filter("产品", "全部", "rb2501", "全部", ""),
       {"11[甲]: rb2501{8001 张三 0/2;}", "12[乙]: rb2501{8002 李四 5/0;}"}},
      {"a product id", Filter("资金账户", "全部", "m", "全部", ""), {"-1[]: m2501{8002 李四 0/6;}"}},
      {"能源中心 is INE", Filter("资金账户", "全部", "全部", "能源中心", ""), {"-1[]: sc2501{8001 张三 1/0;}"}},
      {"上期所 is SHFE, not INE", Filter("资金账户", "8001", "全部", "上期所", ""),
       {"-1[]: rb2412{8001 张三 2/0;hedge 8001 1/0;} rb2501{8001 张三 0/2;}"}},
      {"a date limit equal to an expire date takes it, whatever the month",
       Filter("资金账户", "全部", "rb", "全部", "20250214"),
       {"-1[]: rb2412{8001 张三 2/0;8003 王五 0/7;hedge 8001 1/0;} rb2501{8001 张三 0/2;8002 李四 5/0;} "
        "rb2502{8001 张三 4/0;}"}},
      {"the day before it does not", Filter("资金账户", "全部", "rb", "全部", "20250213"),
       {"-1[]: rb2412{8001 张三 2/0;8003 王五 0/7;hedge 8001 1/0;} rb2501{8001 张三 0/2;8002 李四 5/0;}"}},
      {"a date limit that is no number is 0: the bucket alone", Filter("资金账户", "全部", "全部", "全部", "abc"),
       {"-1[]:"}},
      {"operation accounts are not this store's", Filter("操作账户", "全部", "全部", "全部", ""), {}},
      {"an unknown mode selects nothing", Filter("账户", "全部", "全部", "全部", ""), {}},
      {"an unknown exchange selects nothing", Filter("全部", "", "全部", "港交所", ""),
       {"11[甲]:", "12[乙]:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new map for each case, since a selection adds to whatever the map already holds.
    GroupedPositionMap result;
    m_store->SelectGroupedPositions(result, c.filter);
    EXPECT_EQ(Describe(result), c.buckets);
  }
}

TEST_F(GroupedPositionTest, NearDeliveryFollowsTheClockAcrossTheYearEnd) {
  const GroupedPositionFilter all = Filter("资金账户", "全部", "rb", "上期所", "");
  GroupedPositionMap december;
  m_store->SelectGroupedPositions(december, all);
  EXPECT_EQ(Describe(december),
            std::vector<std::string>{"-1[]: rb2412{8001 张三 2/0;8003 王五 0/7;hedge 8001 1/0;} "
                                     "rb2501{8001 张三 0/2;8002 李四 5/0;}"});
  // The same store is asked again after only the clock has moved, so the month must be read at
  // each selection. rb2412 drops out and rb2502 comes in.
  m_store->SetClock(InJanuary);
  GroupedPositionMap january;
  m_store->SelectGroupedPositions(january, all);
  EXPECT_EQ(Describe(january),
            std::vector<std::string>{"-1[]: rb2501{8001 张三 0/2;8002 李四 5/0;} rb2502{8001 张三 4/0;}"});

  struct Case {
    int deliveryMonth, currentMonth;
    bool passes;
  };
  const GroupedPositionFilter noLimit = Filter("资金账户", "全部", "全部", "全部", "");
  // The delivery month has to be the current one or the next, with January following December. No
  // year is passed, so a month already over fails like a distant one: 11 in December, or 12 in
  // January.
  for (const Case& c : std::vector<Case>{{12, 12, true}, {1, 12, true}, {2, 12, false}, {12, 11, true},
                                         {11, 12, false}, {12, 1, false}, {3, 1, false}}) {
    EXPECT_EQ(DeliveryPassesFilter(noLimit, c.deliveryMonth, c.currentMonth, 20250115), c.passes)
        << c.deliveryMonth << " in " << c.currentMonth;
  }
}

// The second selection matches m2501 alone: its 6 short lots are added again to make 12, while
// rb2501 keeps its 5.
TEST_F(GroupedPositionTest, BucketsAlreadyInTheAnswerAreAddedTo) {
  GroupedPositionMap result;
  m_store->SelectGroupedPositions(result, Filter("资金账户", "8002", "全部", "全部", ""));
  m_store->SelectGroupedPositions(result, Filter("资金账户", "8002", "m2501", "全部", ""));
  EXPECT_EQ(Describe(result), std::vector<std::string>{"-1[]: m2501{8002 李四 0/12;} rb2501{8002 李四 5/0;}"});
}

TEST_F(GroupedPositionTest, HeldInstrumentsAreCollectedOnce) {
  InstrumentInfo* rb2412 = m_instruments.FindInstrument("rb2412");
  // rb2501 is deliberately mapped to the record of rb2412, so an overwrite by the collection would
  // be visible.
  std::map<std::string, InstrumentInfo*> held{{"rb2501", rb2412}};  // an entry already there stays
  m_store->CollectPositionInstruments(held);
  // rb2502 is expected although its delivery is not near: collecting applies no filter.
  // Instruments held by two accounts, such as rb2412, take one entry.
  std::map<std::string, InstrumentInfo*> expected{{"m2501", m_instruments.FindInstrument("m2501")},
                                                  {"rb2412", rb2412},
                                                  {"rb2501", rb2412},
                                                  {"rb2502", m_instruments.FindInstrument("rb2502")},
                                                  {"sc2501", m_instruments.FindInstrument("sc2501")}};
  EXPECT_EQ(held, expected);  // zz2501 has no instrument link
}

}  // namespace
