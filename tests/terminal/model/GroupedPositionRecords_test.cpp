// The grouped-position counts, the declaration-fee figures, the key-sorted
// queue and the row index of the account views.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CommonHelpers.h"
#include "DeclarationFeeMap.h"
#include "PositionInfo.h"
#include "PositionVolumeSummary.h"
#include "RowIndex.h"
#include "SortedQueue.h"
#include "SortedQueueItem.h"
#include "StringMapHolder.h"

namespace {

// Exercises four small bookkeeping structures on their own, with no store, database or window
// behind them. Positions are built by hand from a side and two lot counts and go into a
// PositionVolumeSummary through both of its add calls; the resulting maps are then flattened into
// plain rows and compared with a table. The sorted queue, the row index and the declaration-fee
// map are driven directly. Where those need a row or a data pointer, the tests pass a marker
// address and only compare it.
struct Lots {
  char direction;
  int speculation;
  int hedge;
};

// Volume is derived from the two parts, so a hand-made position cannot contradict itself: {'0', 2,
// 1} gives a total of 3. Direction '0' counts as long and '1' as short.
std::unique_ptr<PositionInfo> Position(const Lots& lots) {
  auto p = std::make_unique<PositionInfo>();
  p->Direction = lots.direction;
  p->SpecVolume = lots.speculation;
  p->HedgeVolume = lots.hedge;
  p->Volume = lots.speculation + lots.hedge;
  return p;
}

// The key is borrowed from the map's item, so a row is good only while the summary still holds
// that item.
struct Item {
  const char* key;
  int longVolume;
  int shortVolume;
};

// Rows come out in the map's own order, and the expected lists must follow it: "A" before "B",
// whatever order the positions were added in.
std::vector<Item> Items(const PositionVolumeSummary::ItemMap& items) {
  std::vector<Item> out;
  for (const auto& [key, item] : items) out.push_back({item->Key.c_str(), item->LongVolume, item->ShortVolume});
  return out;
}

// The size check is an ASSERT because the loop indexes both lists. It leaves only this helper, so
// the calling test goes on with its remaining checks.
void ExpectItems(const PositionVolumeSummary::ItemMap& items, const std::vector<Item>& expected) {
  const std::vector<Item> actual = Items(items);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_STREQ(actual[i].key, expected[i].key);
    EXPECT_EQ(actual[i].longVolume, expected[i].longVolume) << expected[i].key;
    EXPECT_EQ(actual[i].shortVolume, expected[i].shortVolume) << expected[i].key;
  }
}

// Positions added by key (the operation-account store) fill the maps by key,
// those by key and name (the fund-account store) the named maps.
TEST(PositionVolumeSummaryTest, LotsBySpeculationHedgeAndAccount) {
  struct Added {
    const char* key;
    Lots lots;
  };
  struct Case {
    const char* name;
    std::vector<Added> added;
    std::vector<Item> speculation;
    std::vector<Item> hedge;
    int totals[4];  // speculation long, short, hedge long, short
  };
  // In the last case A gets 2 long and 1 short speculation lots, and B 4 short, so the items are A
  // 2/1 and B 0/4 and the totals 2 and 1 + 4 = 5. The 5 hedge lots appear under A alone. B's
  // second position has no lots and changes nothing.
  const Case cases[] = {
      {"2 speculation and 1 hedge lots long", {{"A", {'0', 2, 1}}}, {{"A", 2, 0}}, {{"A", 1, 0}}, {2, 0, 1, 0}},
      {"no speculation lots, no speculation item", {{"A", {'1', 0, 3}}}, {}, {{"A", 0, 3}}, {0, 0, 0, 3}},
      {"two accounts and both sides",
       {{"A", {'0', 2, 0}}, {"B", {'1', 4, 0}}, {"A", {'1', 1, 5}}, {"B", {'0', 0, 0}}},
       {{"A", 2, 1}, {"B", 0, 4}},
       {{"A", 0, 5}},
       {2, 5, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionVolumeSummary byKey;
    PositionVolumeSummary named;
    for (const Added& a : c.added) {
      // The position dies at the end of each pass, before the checks, so the summaries must carry
      // their own counts.
      const auto p = Position(a.lots);
      byKey.AddByKey(*p, a.key);
      named.AddByKeyAndName(*p, a.key, "户名");
    }
    ExpectItems(byKey.SpecByKey, c.speculation);
    ExpectItems(byKey.HedgeByKey, c.hedge);
    EXPECT_EQ((std::vector<int>{byKey.SpecLongTotal, byKey.SpecShortTotal, byKey.HedgeLongTotal, byKey.HedgeShortTotal}),
              std::vector<int>(std::begin(c.totals), std::end(c.totals)));
    // Each add call has its own pair of maps and totals; an entry in the other pair would count
    // the same lots twice.
    EXPECT_TRUE(byKey.NamedSpecByKey.empty() && byKey.NamedHedgeByKey.empty());
    EXPECT_EQ(byKey.NamedSpecLongTotal + byKey.NamedSpecShortTotal + byKey.NamedHedgeLongTotal, 0);

    ExpectItems(named.NamedSpecByKey, c.speculation);
    ExpectItems(named.NamedHedgeByKey, c.hedge);
    EXPECT_EQ((std::vector<int>{named.NamedSpecLongTotal, named.NamedSpecShortTotal, named.NamedHedgeLongTotal,
                                named.NamedHedgeShortTotal}),
              std::vector<int>(std::begin(c.totals), std::end(c.totals)));
    EXPECT_TRUE(named.SpecByKey.empty() && named.HedgeByKey.empty());
    for (const auto& [key, item] : named.NamedSpecByKey) EXPECT_TRUE(item->Name == "户名");
    for (const auto& [key, item] : byKey.SpecByKey) EXPECT_TRUE(item->Name == "");
  }
}

// Clearing a summary empties its maps but leaves it in the group. Clearing the group drops the
// entry itself, after which the reference taken here must not be used.
TEST(PositionVolumeSummaryTest, ClearEmptiesEveryMap) {
  StringMapHolder group;
  auto& summary = group.Summaries["rb2410"];
  summary = std::make_unique<PositionVolumeSummary>();
  EXPECT_EQ(summary->Instrument, nullptr);
  const auto p = Position({'0', 2, 1});
  summary->AddByKey(*p, "A");
  summary->AddByKeyAndName(*p, "B", "name");
  summary->Clear();
  EXPECT_TRUE(summary->SpecByKey.empty() && summary->HedgeByKey.empty() && summary->NamedSpecByKey.empty() &&
              summary->NamedHedgeByKey.empty());
  group.Clear();
  EXPECT_TRUE(group.Summaries.empty());
}

// Walks the links without taking items out, so the same queue can be walked again. The cast holds
// because the queue is filled through Add with keyed items.
std::vector<int> Keys(SortedQueue& queue) {
  std::vector<int> keys;
  for (Kelvo_QueueObject* item = queue.PeekHead(0); item != nullptr; item = item->Next()) {
    keys.push_back(static_cast<SortedQueueItem*>(item)->Key);
  }
  return keys;
}

TEST(SortedQueueTest, SortsByKey) {
  struct Case {
    std::vector<int> keys;
    std::vector<int> sorted;
  };
  const Case cases[] = {
      {{5, 1, 3}, {1, 3, 5}},
      {{2, 1}, {1, 2}},
      {{-4, 9, 0, 9, -4, 7}, {-4, -4, 0, 7, 9, 9}},
      {{1}, {1}},
  };
  // Only the addresses matter: each marks the place at which a key was added. Six is the length of
  // the longest case.
  int data[6];
  for (const Case& c : cases) {
    SortedQueue queue;
    for (size_t i = 0; i < c.keys.size(); ++i) queue.Add(c.keys[i], &data[i]);
    queue.Sort();
    EXPECT_EQ(Keys(queue), c.sorted);
    // The data travel with their keys.
    for (Kelvo_QueueObject* item = queue.PeekHead(0); item != nullptr; item = item->Next()) {
      auto* sorted = static_cast<SortedQueueItem*>(item);
      // The pointer difference recovers the insertion place. For {5, 1, 3}, key 1 was added with
      // &data[1], so i is 1 and c.keys[1] must be 1. Equal keys may come out in either order.
      const size_t i = static_cast<int*>(sorted->Data) - data;
      EXPECT_EQ(c.keys[i], sorted->Key);
    }
    queue.Clear();
    EXPECT_EQ(queue.GetItemCount(), 0u);
  }
  SortedQueue empty;
  empty.Sort();
  empty.Clear();
  EXPECT_EQ(empty.GetItemCount(), 0u);
}

TEST(RowIndexTest, AKeyKeepsItsFirstRow) {
  RowIndex index;
  auto* first = reinterpret_cast<ReportRow*>(0x10);
  auto* second = reinterpret_cast<ReportRow*>(0x20);
  EXPECT_EQ(index.FindFirst("A_rb2410_0"), nullptr);
  index.InsertFirst("A_rb2410_0", first);
  // The second insert under a taken key is ignored, not queued behind the first: once the key is
  // removed, the lookup gives null.
  index.InsertFirst("A_rb2410_0", second);
  index.InsertFirst("A_rb2410_1", second);
  EXPECT_EQ(index.FindFirst("A_rb2410_0"), first);
  EXPECT_EQ(index.FindFirst("A_rb2410_1"), second);
  index.Remove("A_rb2410_0");
  index.Remove("absent");
  EXPECT_EQ(index.FindFirst("A_rb2410_0"), nullptr);
  EXPECT_EQ(index.FindFirst("A_rb2410_1"), second);
  index.Clear();
  EXPECT_EQ(index.FindFirst("A_rb2410_1"), nullptr);
}

TEST(DeclarationFeeTest, FiguresByCode) {
  DeclarationFeeMap fees;
  auto info = std::make_unique<DeclarationFeeInfo>();
  EXPECT_TRUE(info->Code == "" && info->AccountID == "");
  EXPECT_EQ(info->OTR + info->DeclarationFee, 0);
  EXPECT_EQ(info->OrderVolume + info->CancelVolume + info->InformationVolume + info->TradeCount, 0);
  EXPECT_EQ(info->GetRecord(), nullptr);
  auto* row = reinterpret_cast<ReportRow*>(0x30);
  info->SetRecord(row);
  EXPECT_EQ(info->GetRecord(), row);
  // Taken before the move, which leaves info empty.
  DeclarationFeeInfo* kept = info.get();
  fees.Fees.emplace("rb2410", std::move(info));
  EXPECT_EQ(fees.Find("rb2410"), kept);
  // The lookup wants the whole code; a leading part of "rb2410" finds nothing.
  EXPECT_EQ(fees.Find("rb"), nullptr);
}

}  // namespace
