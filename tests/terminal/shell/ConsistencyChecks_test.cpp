/*
 * Compares operation-account holdings with fund-account holdings and checks the exact notices that
 * come out. The position cases go from a table through a small helper straight into
 * ComparePositions, while the second test fills two account managers and a snapshot and enters
 * through CheckMoney and CheckPositions. Its two halves share the groups, the fund manager and one
 * notice list. Notices are compared as whole vectors, so wording, number format and order all
 * count.
 */
#include "ConsistencyChecks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "AllAccountSnapshot.h"
#include "KVMonitorAccountRecords.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"

namespace {

// One position of a case row. Direction '0' turns up in the notices as 多仓 and '1' as 空仓.
struct Pos {
  bool fund;
  const char* instrument;
  char direction;
  int total;
  // Part of total, not an addition to it: 10 with 4 today leaves 6 from yesterday.
  int today;
};

std::unique_ptr<PositionInfo> MakePosition(const Pos& p) {
  auto position = std::make_unique<PositionInfo>();
  std::strcpy(position->InstrumentID, p.instrument);
  position->Direction = p.direction;
  position->Volume = p.total;
  position->TodayVolume = p.today;
  return position;
}

std::vector<std::string> Compare(char mode, const std::vector<Pos>& positions) {
  // Owns the records while the two lists below point at them. The records sit on the heap, so
  // growth of this vector leaves those pointers valid.
  std::vector<std::unique_ptr<PositionInfo>> owned;
  std::vector<const PositionInfo*> operation, fund;
  for (const Pos& p : positions) {
    owned.push_back(MakePosition(p));
    (p.fund ? fund : operation).push_back(owned.back().get());
  }
  std::vector<std::string> notices;
  // The sink writes into a local list, so the notices have to arrive before the call returns.
  ConsistencyChecks::ComparePositions(mode, "09:30:00", "P", operation, fund,
                                      [&notices](const std::string& text) { notices.push_back(text); });
  return notices;
}

// Values for Pos::fund that keep the rows short: O puts a position on the operation side, F on the
// fund side.
constexpr bool O = false;
constexpr bool F = true;

// Mode 2 nets long against short per instrument and compares the sizes, so al1 with 2 long and 2
// short counts as 0. Mode 0 compares long and short separately and splits a difference by day: 10
// with 4 today against 8 with 5 today gives the fund side 1 more today (5 - 4) and the operation
// side 3 more from yesterday (6 - 3).
TEST(ConsistencyChecksTest, PositionsProductByProduct) {
  struct Case {
    const char* what;
    char mode;
    std::vector<Pos> positions;
    std::vector<std::string> notices;
  };
  // Has a space before 合约. The rows that spell the prefix out expect it without that space, so
  // they can't be switched to head.
  const std::string head = "09:30:00|产品:P 合约:";
  const std::vector<Case> cases = {
      {"by direction: long 3 against short 3 passes", 2, {{O, "cu1", '0', 3, 0}, {F, "cu1", '1', 3, 0}}, {}},
      {"by direction: 5 against 2",
       2,
       {{O, "cu1", '0', 5, 0}, {F, "cu1", '0', 2, 0}},
       {head + "cu1 操作账户和资金账户仓位不一致 操作账户多出3手"}},
      {"by direction: one-sided, ascending, a net of 0 passes",
       2,
       {{F, "zn1", '1', 4, 0}, {O, "al1", '0', 2, 0}, {O, "al1", '1', 2, 0}, {O, "ag1", '1', 1, 0}},
       {head + "ag1 操作账户和资金账户仓位不一致 操作账户多出1手", head + "zn1 操作账户和资金账户仓位不一致 资金账户多出4手"}},
      {"equal totals pass although today differs", 0, {{O, "cu1", '0', 10, 4}, {F, "cu1", '0', 10, 7}}, {}},
      {"fund more today, operation more yesterday",
       0,
       {{O, "cu1", '0', 10, 4}, {F, "cu1", '0', 8, 5}},
       {head + "cu1 操作账户和资金账户多仓不一致 资金账户今仓多出1手 操作账户昨仓多出3手"}},
      {"fund only, short",
       0,
       {{F, "cu1", '1', 3, 1}},
       {head + "cu1 操作账户和资金账户空仓不一致 资金账户今仓多出1手 资金账户昨仓多出2手"}},
      {"an empty operation record still reports",
       0,
       {{O, "cu1", '0', 0, 0}},
       {"09:30:00|产品:P合约:cu1 操作账户和资金账户多仓不一致 操作账户今仓多出0手 操作账户昨仓多出0手"}},
      {"fund walked first in the long pass: the second walk's text",
       0,
       {{F, "a1", '0', 1, 1}, {F, "b1", '0', 1, 0}, {O, "c1", '0', 2, 1}},
       {head + "a1 操作账户和资金账户多仓不一致 资金账户今仓多出1手 资金账户昨仓多出0手",
        head + "b1 操作账户和资金账户多仓不一致 资金账户今仓多出0手 资金账户昨仓多出1手",
        head + "c1 操作账户和资金账户多仓不一致 操作账户多出今仓1手 操作账户多出昨仓1手"}},
      {"fund walked first in the short pass keeps the usual text",
       0,
       {{F, "a1", '1', 1, 1}, {F, "b1", '1', 1, 1}, {O, "c1", '1', 1, 1}},
       {head + "a1 操作账户和资金账户空仓不一致 资金账户今仓多出1手 资金账户昨仓多出0手",
        head + "b1 操作账户和资金账户空仓不一致 资金账户今仓多出1手 资金账户昨仓多出0手",
        "09:30:00|产品:P合约:c1 操作账户和资金账户空仓不一致 操作账户今仓多出1手 操作账户昨仓多出0手"}},
      {"operation walked first: common differences, then the fund's one-sided",
       0,
       {{O, "b1", '0', 3, 3}, {O, "c1", '0', 1, 0}, {F, "b1", '0', 1, 0}, {F, "a1", '0', 1, 0}},
       {head + "b1 操作账户和资金账户多仓不一致 操作账户今仓多出3手 资金账户昨仓多出1手",
        "09:30:00|产品:P合约:c1 操作账户和资金账户多仓不一致 操作账户今仓多出0手 操作账户昨仓多出1手",
        head + "a1 操作账户和资金账户多仓不一致 资金账户今仓多出0手 资金账户昨仓多出1手"}},
  };
  for (const Case& c : cases) {
    // Names the failing row, since EXPECT_EQ lets the loop run on.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Compare(c.mode, c.positions), c.notices);
  }
}

TEST(ConsistencyChecksTest, MoneyAndTheProductsOfEachSide) {
  VirtualAccountManager operations(nullptr);
  RealAccountManager funds(nullptr);
  std::map<int, Kelvo_String> groups = {{1, "甲"}, {2, "乙"}, {3, "丙"}};
  // A failing ASSERT_TRUE in here leaves only the lambda; the test itself goes on.
  auto addOperation = [&operations](const char* id, int group, double equity, double margin) {
    auto* account = new VirtualAccount(nullptr, nullptr);
    account->accountId = id;
    account->groupId = group;
    account->DanimicProfit = equity;
    account->margin = margin;
    ASSERT_TRUE(operations.AddVirtualAccount(account));
  };
  auto addFund = [&funds](const char* id, std::vector<int> groupIds, double equity, double margin) {
    auto* account = new RealAccount(nullptr);
    account->accountId = id;
    account->brokerId = "9999";
    // A fund account can be linked to several groups, while an operation account carries a single
    // groupId.
    for (int groupId : groupIds) {
      AccountGroupField group{};
      group.GroupID = groupId;
      account->AddGroupLink(group);
    }
    account->dinamicProfit = equity;
    account->margin = margin;
    ASSERT_TRUE(funds.AddRealAccount(account));
  };
  addOperation("o1", 1, 600.05, 10);
  addOperation("o2", 1, 400.00, 0);
  addOperation("o3", 2, 1000.20, 0);
  addOperation("o4", -1, 5000, 0);
  addFund("f1", {1}, 1000.00, 10);
  addFund("f2", {2}, 1000.00, 30.5);
  std::vector<std::string> notices;
  const auto sink = [&notices](const std::string& text) { notices.push_back(text); };
  // Group 1 has 600.05 + 400.00 against 1000.00, and the 0.05 left over raises no notice. Group 2
  // differs by 0.20 in equity and 30.5 in margin, and both are reported. Group 3 has no accounts,
  // and o4 belongs to no listed group, so its 5000 appears nowhere.
  EXPECT_FALSE(ConsistencyChecks::CheckMoney(groups, &operations, &funds, "10:00:00", sink));
  EXPECT_EQ(notices, (std::vector<std::string>{
                         "10:00:00|产品:乙 操作账户和资金账户 动态权益不一致 操作账户多出0.2000元",
                         "10:00:00|产品:乙 操作账户和资金账户 保证金不一致 资金账户多出30.5000元",
                     }));

  // Positions: an operation account the snapshot lacks adds nothing; a fund
  // account in two products counts in both.
  AllAccountSnapshot snapshot;
  auto copy = std::make_unique<VirtualAccount>(nullptr);
  copy->groupId = 1;
  copy->positions.push_back(MakePosition({O, "cu1", '0', 2, 0}));
  snapshot.accounts["o1"] = std::move(copy);
  RealAccount* shared = funds.FindRealAccount("f2");
  AccountGroupField group{};
  // f2 is already linked to group 2. With this second link its 2 lots match o1's in group 1 but
  // stand against nothing in group 2, which gives the one notice.
  group.GroupID = 1;
  shared->AddGroupLink(group);
  shared->AddPosition(MakePosition({F, "cu1", '0', 2, 0}).release());
  // The sink still writes to the list of the money half, whose two notices would otherwise come
  // first.
  notices.clear();
  EXPECT_FALSE(ConsistencyChecks::CheckPositions(groups, snapshot, &funds, 2, "10:00:00", sink));
  EXPECT_EQ(notices, (std::vector<std::string>{"10:00:00|产品:乙 合约:cu1 操作账户和资金账户仓位不一致 资金账户多出2手"}));
}

}  // namespace
