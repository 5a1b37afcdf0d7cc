/*
 * Checks the stores that hold records on their way to being pushed. InvestorMoneyList keeps
 * account and group money and knows which records have changed, so a batch copies just those, and
 * the store's marks are cleared by separate calls. PositionRecordList merges positions within one
 * list, while InvestorPositionMap gives its records away in limited batches until it is empty. The
 * tests drive the stores directly, with no client or timer.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"

namespace {

InvestorMoneyField Money(const char* account, double preBalance, double balance) {
  InvestorMoneyField money{};
  std::strcpy(money.AccountID, account);
  money.PreBalance = preBalance;
  money.Balance = balance;
  return money;
}

// The hedge flag is fixed, so records of one account and instrument differ by direction alone.
InvestorPositionField Position(const char* account, const char* instrument, char direction, int volume,
                               int frozen = 0, int entryType = 0) {
  InvestorPositionField position{};
  std::strcpy(position.InvestorID, account);
  std::strcpy(position.InstrumentID, instrument);
  position.Direction = direction;
  position.HedgeFlag = '1';
  position.Volume = volume;
  position.FrozenVolume = frozen;
  position.EntryType = entryType;
  return position;
}

TEST(InvestorMoneyList, KeepsOneRecordPerAccountAndCopiesOnlyChangedOnes) {
  InvestorMoneyList store;
  store.UpsertMoney(Money("a1", 10, 1));
  store.UpsertMoney(Money("a2", 20, 2));
  // Replaces the first a1 record where it stands: the count stays 2 and index 0 now has balance 3.
  store.UpsertMoney(Money("a1", 11, 3));
  ASSERT_EQ(store.MoneyCount(), 2u);

  InvestorMoneyList batch;
  batch.CopyDirty(store, false);
  ASSERT_EQ(batch.MoneyCount(), 2u);
  EXPECT_STREQ(batch.Money(0).AccountID, "a1");
  EXPECT_EQ(batch.Money(0).Balance, 3);
  // From here only a record upserted again counts as changed, so the next batch holds a2 alone.
  store.ClearMoneyDirty();

  // Sent records keep their values, including a PreBalance of -1.
  store.UpsertMoney(Money("a2", -1.0, 4));
  InvestorMoneyList next;
  next.CopyDirty(store, false);
  ASSERT_EQ(next.MoneyCount(), 1u);
  EXPECT_STREQ(next.Money(0).AccountID, "a2");
  EXPECT_EQ(next.Money(0).PreBalance, -1.0);
  EXPECT_EQ(store.Money(0).PreBalance, 11);
}

TEST(InvestorMoneyList, GroupMoneyIsKeyedByGroupKeyAndClearedApart) {
  InvestorMoneyList store;
  AccountGroupMoneyField group{};
  std::strcpy(group.GroupKey, "g1");
  group.Net = 1.5;
  store.UpsertGroupMoney(group);
  group.Net = 1.6;
  store.UpsertGroupMoney(group);
  store.UpsertMoney(Money("a1", 1, 1));
  // Clears the mark of a1 but not of g1, so the batch below gets one group record and no account
  // record.
  store.ClearMoneyDirty();

  InvestorMoneyList batch;
  batch.CopyDirty(store, true);
  ASSERT_EQ(batch.GroupMoneyCount(), 1u);
  EXPECT_EQ(batch.GroupMoney(0).Net, 1.6);
  EXPECT_EQ(batch.MoneyCount(), 0u);
  store.ClearGroupMoneyDirty();
  EXPECT_FALSE(store.HasDirtyGroupMoney());
}

TEST(PositionRecordList, UpsertReplacesBySideAndHedgeAndEntryTypeOneOnlyFreezes) {
  PositionRecordList::Records list;
  PositionRecordList::Upsert(list, Position("a", "cu", '0', 5, 1));
  PositionRecordList::Upsert(list, Position("a", "cu", '1', 7));
  // Entry type 1 takes over the frozen volume, 3 for 1, while its volume of 99 is dropped and 5
  // stays.
  PositionRecordList::Upsert(list, Position("a", "cu", '0', 99, 3, 1));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Volume, 5);
  EXPECT_EQ(list[0].FrozenVolume, 3);
  PositionRecordList::Upsert(list, Position("a", "cu", '0', 8, 0));
  EXPECT_EQ(list[0].Volume, 8);
  EXPECT_EQ(PositionRecordList::Find(list, '1', '1')->Volume, 7);
  EXPECT_EQ(PositionRecordList::Find(list, '1', '3'), nullptr);
}

TEST(InvestorPositionMap, MovesOutAtMostTheLimitInAccountThenInstrumentOrder) {
  InvestorPositionMap store;
  // 1,000 records pushed in descending order: 100 accounts of 5 instruments, both sides.
  char account[16];
  char instrument[16];
  // Zero-padded account numbers make text order equal number order.
  for (int a = 99; a >= 0; --a)
    for (int i = 4; i >= 0; --i)
      for (char side : {'1', '0'}) {
        std::snprintf(account, sizeof account, "acc%03d", a);
        std::snprintf(instrument, sizeof instrument, "ins%d", i);
        store.Add(Position(account, instrument, side, 1));
      }
  ASSERT_EQ(store.Count(), 1000);

  std::string last;
  // The 1,000 records leave as 400, 400 and 200. Since last is declared outside the loop, the
  // order is checked across batches too.
  for (int expected : {400, 400, 200, 0}) {
    InvestorPositionMap batch;
    EXPECT_EQ(batch.MoveOut(store, 400), expected);
    EXPECT_EQ(batch.Count(), expected);
    for (const auto& [acc, instruments] : batch.Accounts())
      for (const auto& [ins, records] : instruments) {
        EXPECT_FALSE(records.empty());
        const std::string key = acc + "/" + ins;
        // Equal keys are allowed because a limit may part the two sides of one instrument.
        EXPECT_LE(last, key);
        last = key;
      }
  }
  EXPECT_TRUE(store.Empty());
}

TEST(InvestorPositionMap, ALimitInsideOneListSplitsItAcrossBatches) {
  InvestorPositionMap store;
  store.Add(Position("a", "cu", '0', 1));
  store.Add(Position("a", "cu", '1', 2));
  InvestorPositionMap first;
  // Takes from the front of the list, so side '0', added first, leaves first.
  EXPECT_EQ(first.MoveOut(store, 1), 1);
  EXPECT_EQ(first.Accounts().at("a").at("cu")[0].Direction, '0');
  InvestorPositionMap second;
  EXPECT_EQ(second.MoveOut(store, 1), 1);
  EXPECT_EQ(second.Accounts().at("a").at("cu")[0].Direction, '1');
  EXPECT_TRUE(store.Empty());
}

}  // namespace
