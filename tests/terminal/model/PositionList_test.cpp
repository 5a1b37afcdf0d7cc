/*
 * Checks a list of positions that finds its entries by account, instrument and direction, and
 * hands them out by row for display. The fixtures own instruments and positions, the list holds
 * pointers to them, and tests compare rows as strings of short labels. The row order comes from
 * adding and from SetFilterAndSort, while SetFilter stores a filter without reordering. GetRange
 * both reads rows and moves the visible range, whereas CopyRange returns independent copies and
 * leaves that range alone. Because the list does not own its positions, it has to be cleared
 * before they are freed.
 */
#include "PositionList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentTestSupport.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"

namespace {

// The positions of a list, by the labels the tests gave them.
class PositionListTest : public ::testing::Test {
 protected:
  // Builds a position and keeps it alive in the fixture without adding it to m_list, so a test can
  // also have an unlisted one. The instrument is looked up before ProductID is copied from it. The
  // label and the position are pushed together because Label pairs them by index.
  PositionInfo* Hold(const char* label, const char* account, const char* instrumentId, char direction) {
    auto p = std::make_unique<PositionInfo>();
    CopyText(p->AccountID, account);
    CopyText(p->InstrumentID, instrumentId);
    p->Direction = direction;
    p->Instrument = InstrumentOf(instrumentId);
    CopyText(p->ProductID, p->Instrument->ProductID);
    m_labels.push_back(label);
    m_positions.push_back(std::move(p));
    return m_positions.back().get();
  }

  // Reuses an instrument with the same id; otherwise it makes one with product "p" on SHFE. A test
  // that needs another product or exchange has to put its instrument into m_instruments before
  // calling Hold.
  InstrumentInfo* InstrumentOf(const char* id) {
    for (const auto& instrument : m_instruments) {
      if (std::string(instrument->InstrumentID) == id) return instrument.get();
    }
    m_instruments.emplace_back(MakeFutures(id, "p", "SHFE"));
    return m_instruments.back().get();
  }

  // Compares addresses, not keys, so two positions with the same account, instrument and direction
  // still get their own labels. A pointer the fixture does not own shows up as "?".
  std::string Label(const PositionInfo* p) const {
    for (size_t i = 0; i < m_positions.size(); ++i) {
      if (m_positions[i].get() == p) return m_labels[i];
    }
    return "?";
  }

  static void Append(std::string& labels, const std::string& label) {
    if (!labels.empty()) labels += ' ';
    labels += label;
  }

  std::string Labels(const std::vector<PositionInfo*>& positions) const {
    std::string out;
    for (const PositionInfo* p : positions) Append(out, Label(p));
    return out;
  }

  // The list's rows in display order.
  std::string Rows() {
    std::vector<PositionInfo*> rows;
    const int32_t first = m_list.GetFirstVisible();
    const int32_t last = m_list.GetLastVisible();
    m_list.GetRange(0, m_list.GetCount() - 1, rows);
    // GetRange has just made the whole list the visible range, so the earlier range is put back;
    // otherwise checking the rows would change what a test later sees as visible.
    m_list.SetVisibleRange(first, last);
    return Labels(rows);
  }

  // Members are destroyed in reverse order: the list goes first, then the positions it points to,
  // then the instruments those point to. Keep this order when adding members.
  std::vector<std::unique_ptr<InstrumentInfo>> m_instruments;
  std::vector<std::unique_ptr<PositionInfo>> m_positions;
  std::vector<std::string> m_labels;
  PositionList m_list;
};

// Four positions whose keys order differently in every column and under
// every hedge text.
class PositionListSortTest : public PositionListTest {
 protected:
  struct Figures {
    const char* account;
    const char* instrument;
    const char* product;
    const char* exchange;
    const char* name;
    char direction;
    int speculation, speculationToday, hedge, hedgeToday;
    double positionPrice, hedgePositionPrice, openPrice, hedgeOpenPrice, marketValue;
  };

  // Total lots are speculation plus hedge: P0 60, P1 50, P2 30, P3 80. The tests call this again
  // after m_list.Clear(); older positions stay owned by the fixture under the same labels, which
  // does no harm because Label goes by address.
  void AddFixture() {
    const Figures figures[] = {
        {"8002", "rb2405", "rb", "SHFE", "螺纹2405", '0', 50, 12, 10, 7, 100, 500, 10, 9, 3000},
        {"8001", "IF2406", "IF", "CFFEX", "IF2406", '1', 10, 8, 40, 2, 400, 100, 30, 1, 1000},
        {"8004", "m2409-C-3000", "m", "DCE", "豆粕购3000", '0', 30, 29, 0, 0, 200, 0, 40, 0, 4000},
        {"8003", "sc2409", "SC", "INE", "原油2409", '1', 20, 1, 60, 30, 300, 50, 20, 5, 2000},
    };
    for (int i = 0; i < 4; ++i) {
      const Figures& f = figures[i];
      auto* instrument = MakeFutures(f.instrument, f.product, f.exchange);
      CopyText(instrument->InstrumentName, f.name);
      // Stored before Hold, which then finds this instrument by id instead of making one with the
      // default product and exchange.
      m_instruments.emplace_back(instrument);
      const char label[] = {'P', static_cast<char>('0' + i), '\0'};
      PositionInfo* p = Hold(label, f.account, f.instrument, f.direction);
      p->SpecVolume = f.speculation;
      p->TodayVolume = f.speculationToday;
      p->HedgeVolume = f.hedge;
      p->HedgeTodayVolume = f.hedgeToday;
      p->Volume = f.speculation + f.hedge;
      p->PositionPrice = f.positionPrice;
      p->HedgePositionPrice = f.hedgePositionPrice;
      p->OpenPrice = f.openPrice;
      p->HedgeOpenPrice = f.hedgeOpenPrice;
      p->MarketValue = f.marketValue;
      m_list.Add(p);
    }
  }

  // "P1 P0" -> "P0 P1"; labels are two characters.
  static std::string Reversed(const std::string& labels) {
    std::string out;
    for (size_t at = labels.size(); at >= 2; at -= 3) {
      Append(out, labels.substr(at - 2, 2));
      // The index is unsigned, so taking 3 from 2 would wrap to a huge value and the loop would go
      // on. For "P1 P0" it runs with 5, then 2, and stops here.
      if (at < 3) break;
    }
    return out;
  }

  std::string Directions() {
    std::vector<PositionInfo*> rows;
    // Reads the four fixture rows and leaves 0..3 as the visible range.
    m_list.GetRange(0, 3, rows);
    std::string out;
    for (const PositionInfo* p : rows) out += p->Direction;
    return out;
  }
};

TEST_F(PositionListSortTest, EveryModeAscendingAndDescending) {
  struct Case {
    int mode;  // ascending; mode + 1 must give the reverse
    const char* hedge;
    const char* ascending;
  };
  // Without a hedge text, prices are weighted by lots. For mode 17, P0 has (100*50 + 500*10) / 60
  // = 166.7, P1 160, P2 200 and P3 112.5, giving P3 P1 P0 P2. For mode 11, total minus today's
  // lots gives P0 41, P1 40, P2 1 and P3 49.
  const Case cases[] = {
      {1, "", "P1 P0 P3 P2"},
      {3, "", "P1 P2 P0 P3"},
      {7, "", "P2 P1 P0 P3"},          // total lots
      {7, "全部", "P2 P1 P0 P3"},
      {7, "投机", "P1 P3 P2 P0"},      // speculation lots
      {7, "套保", "P2 P0 P1 P3"},      // hedge lots
      {9, "", "P1 P0 P2 P3"},          // both today's lots
      {9, "投机", "P3 P1 P0 P2"},
      {9, "套保", "P2 P1 P0 P3"},
      {11, "", "P2 P1 P0 P3"},         // total minus both today's
      {11, "投机", "P2 P1 P3 P0"},
      {11, "套保", "P2 P0 P3 P1"},
      {13, "", "P1 P2 P3 P0"},         // CFFEX DCE INE SHFE
      {15, "", "P1 P3 P2 P0"},         // IF SC m rb
      {17, "", "P3 P1 P0 P2"},         // volume-weighted average
      {17, "投机", "P0 P2 P3 P1"},
      {17, "套保", "P2 P3 P1 P0"},
      {19, "", "P2 P0 P3 P1"},         // Chinese lead bytes before ASCII, as signed bytes
      {21, "", "P1 P3 P0 P2"},         // volume-weighted average open price
      {21, "投机", "P0 P3 P1 P2"},
      {21, "套保", "P2 P1 P3 P0"},
      {23, "", "P1 P3 P0 P2"},
  };
  for (const Case& c : cases) {
    for (const int mode : {c.mode, c.mode + 1}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " hedge " + c.hedge);
      // The list is refilled for each mode so that the rows start as P0 P1 P2 P3 and one sort
      // cannot lean on the order left by the one before.
      m_list.Clear();
      AddFixture();
      PositionFilter filter;
      filter.sortMode = mode;
      filter.hedge = c.hedge;
      m_list.SetFilterAndSort(filter);
      EXPECT_EQ(Rows(), mode == c.mode ? c.ascending : Reversed(c.ascending));
    }
  }
}

TEST_F(PositionListSortTest, DirectionAndModesOutsideTheTable) {
  struct Case {
    int mode;
    const char* rows;
    const char* directions;
  };
  // Modes 5 and 6 sort by direction, where two rows tie on each side. Their order within a side is
  // not checked, so rows is null there. Modes 0, 25 and -1 leave the order in which the rows were
  // added.
  const Case cases[] = {
      {5, nullptr, "0011"},
      {6, nullptr, "1100"},
      {0, "P0 P1 P2 P3", "0101"},
      {25, "P0 P1 P2 P3", "0101"},
      {-1, "P0 P1 P2 P3", "0101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    m_list.Clear();
    AddFixture();
    PositionFilter filter;
    filter.sortMode = c.mode;
    m_list.SetFilterAndSort(filter);
    EXPECT_EQ(Directions(), c.directions);
    if (c.rows != nullptr) {
      EXPECT_EQ(Rows(), c.rows);
    }
  }
  // SetFilter alone keeps the order; it copies every field.
  PositionFilter filter;
  filter.accountKind = 2;
  filter.account = "8001";
  filter.instrument = "rb*";
  filter.product = "rb";
  filter.side = "买";
  filter.hedge = "投机";
  filter.exchange = "上期所";
  filter.sortMode = 2;
  m_list.SetFilter(filter);
  // Mode 2 would give P2 P3 P0 P1, and the account filter fits one row, yet the four rows stay as
  // they were: SetFilter neither sorts nor hides rows.
  EXPECT_EQ(Rows(), "P0 P1 P2 P3");
  const PositionFilter& kept = m_list.GetFilter();
  EXPECT_EQ(kept.accountKind, 2);
  EXPECT_EQ(kept.sortMode, 2);
  EXPECT_TRUE(kept.account == "8001" && kept.instrument == "rb*" && kept.product == "rb" && kept.side == "买" &&
              kept.hedge == "投机" && kept.exchange == "上期所");
}

// Account A holds instruments on both sides of "X" in byte order, so A_X's
// keys lie between A's.
TEST_F(PositionListTest, RemoveAccountTakesExactlyThatAccount) {
  struct Case {
    const char* account;
    const char* removed;  // in key order: A_IF2406_0, A_IF2406_1, A_X_..., A_rb2405_0
    const char* left;     // in display order
  };
  // Keys join account, instrument and direction with underscores, and 'I' < 'X' < 'r' in bytes.
  // A's keys are therefore split by A_X_IF2406_0 and A_X_m2409_0: a removal that stopped at the
  // first foreign key would miss a2, and one that took each key starting with "A_" would also take
  // x1 and x2.
  const Case cases[] = {
      {"A", "a1 a3 a2", "x1 ab x2 b"},
      {"A_X", "x2 x1", "a1 a2 ab a3 b"},
      {"AB", "ab", "a1 x1 a2 a3 x2 b"},
      {"Z", "", "a1 x1 a2 ab a3 x2 b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // The list is emptied before the positions are freed, since it still points to them. Labels
    // are cleared along with the positions to keep the indexes paired.
    m_list.Clear();
    m_positions.clear();
    m_labels.clear();
    // The accounts are interleaved so that the rows left over also show that a removal keeps the
    // display order of the others.
    m_list.Add(Hold("a1", "A", "IF2406", '0'));
    m_list.Add(Hold("x1", "A_X", "m2409", '0'));
    m_list.Add(Hold("a2", "A", "rb2405", '0'));
    m_list.Add(Hold("ab", "AB", "IF2406", '1'));
    m_list.Add(Hold("a3", "A", "IF2406", '1'));
    m_list.Add(Hold("x2", "A_X", "IF2406", '0'));
    m_list.Add(Hold("b", "B", "rb2405", '1'));

    std::vector<PositionInfo*> removed;
    m_list.RemoveAccount(c.account, removed);
    EXPECT_EQ(Labels(removed), c.removed);
    EXPECT_EQ(Rows(), c.left);
    for (PositionInfo* p : removed) {
      EXPECT_FALSE(m_list.Contains(p));
      // The key must be gone from the lookup as well as from the rows, so a second removal finds
      // nothing.
      EXPECT_FALSE(m_list.Remove(p->AccountID, p->InstrumentID, p->Direction));
      EXPECT_STREQ(p->AccountID, c.account);  // the positions live on
    }
    EXPECT_EQ(m_list.GetCount(), 7 - static_cast<int32_t>(removed.size()));
  }
}

TEST_F(PositionListTest, RemoveAndContainsByKey) {
  PositionInfo* a = Hold("a", "8001", "rb2405", '0');
  PositionInfo* b = Hold("b", "8001", "rb2405", '1');
  m_list.Add(a);
  m_list.Add(b);
  EXPECT_TRUE(m_list.Contains(a));
  // Another object under the same key is not the listed one.
  PositionInfo* twin = Hold("twin", "8001", "rb2405", '0');
  // Contains needs the same object, not just an equal key; the twin was never added.
  EXPECT_FALSE(m_list.Contains(twin));
  EXPECT_FALSE(m_list.Remove("8001", "rb2405", '2'));
  EXPECT_FALSE(m_list.Remove("8002", "rb2405", '0'));
  EXPECT_TRUE(m_list.Remove("8001", "rb2405", '0'));
  EXPECT_FALSE(m_list.Contains(a));
  EXPECT_EQ(Rows(), "b");
  EXPECT_FALSE(m_list.Remove("8001", "rb2405", '0'));
  m_list.Clear();
  EXPECT_EQ(m_list.GetCount(), 0);
  EXPECT_FALSE(m_list.Contains(b));
}

// Twenty positions p0 .. p19 of one account.
class PositionListRangeTest : public PositionListTest {
 protected:
  // Instruments run from rb2410 to rb2429 in the order they are added, so row i, label p<i> and
  // m_positions[i] agree until a test removes something.
  void SetUp() override {
    for (int i = 0; i < 20; ++i) {
      char label[8];
      char instrument[8];
      std::snprintf(label, sizeof label, "p%d", i);
      std::snprintf(instrument, sizeof instrument, "rb24%02d", 10 + i);
      m_list.Add(Hold(label, "8001", instrument, '0'));
    }
  }
  // The index is into the fixture's positions, not the list's rows, so At(10) stays the same
  // position after a removal moves its row.
  PositionInfo* At(int i) { return m_positions[static_cast<size_t>(i)].get(); }

  // The rows of a snapshot's copies, named after the positions they copy.
  std::string CopyLabels(const PositionSnapshot& snapshot) {
    // A copy has its own address, so it is recognised by its instrument id, which is unique in
    // this fixture. The address check fails if a snapshot hands out the listed object itself.
    std::string out;
    for (const auto& copy : snapshot.Positions) {
      for (size_t i = 0; i < m_positions.size(); ++i) {
        if (std::string(m_positions[i]->InstrumentID) == copy->InstrumentID) {
          EXPECT_NE(m_positions[i].get(), copy.get());
          Append(out, m_labels[i]);
        }
      }
    }
    return out;
  }
};

TEST_F(PositionListRangeTest, VisibleRangeAndItsRows) {
  EXPECT_EQ(m_list.GetFirstVisible(), -1);
  EXPECT_EQ(m_list.GetLastVisible(), -1);
  struct Case {
    int32_t first;
    int32_t last;
    int32_t keptLast;
    const char* rows;
  };
  // GetRange cuts the last row to the list's end but keeps the first as asked. 25..30 thus becomes
  // 25..19 and yields no rows, while -1..2 keeps -1 as its first row although the rows start at
  // p0.
  const Case cases[] = {
      {0, 100, 19, "p0 p1 p2 p3 p4 p5 p6 p7 p8 p9 p10 p11 p12 p13 p14 p15 p16 p17 p18 p19"},
      {5, 7, 7, "p5 p6 p7"},
      {18, 25, 19, "p18 p19"},
      {25, 30, 19, ""},
      {-1, 2, 2, "p0 p1 p2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    std::vector<PositionInfo*> rows{At(3)};  // appended to, not replaced
    m_list.GetRange(c.first, c.last, rows);
    // Drops the p3 that was put in beforehand, leaving what GetRange appended.
    rows.erase(rows.begin());
    EXPECT_EQ(Labels(rows), c.rows);
    EXPECT_EQ(m_list.GetFirstVisible(), c.first);
    EXPECT_EQ(m_list.GetLastVisible(), c.keptLast);
  }

  PositionList ten;
  for (int i = 0; i < 10; ++i) ten.Add(At(i));
  ten.SetVisibleRange(0, 100);
  EXPECT_EQ(ten.GetFirstVisible(), 0);
  EXPECT_EQ(ten.GetLastVisible(), 9);
  ten.Clear();  // the range stays
  EXPECT_EQ(ten.GetLastVisible(), 9);
  // The last row is cut against the current count: 10 positions gave 9, and the emptied list gives
  // -1.
  ten.SetVisibleRange(0, 100);
  EXPECT_EQ(ten.GetLastVisible(), -1);
}

TEST_F(PositionListRangeTest, IsVisible) {
  struct Case {
    int32_t first;
    int32_t last;
    int position;
    bool visible;
  };
  // Both ends of the range count as visible. A negative first row makes nothing visible, even for
  // -1..9, although GetRange does return rows for such a range.
  const Case cases[] = {
      {0, 9, 5, true},    {0, 9, 0, true},     {0, 9, 9, true},  {0, 9, 10, false}, {0, 9, 12, false},
      {10, 12, 12, true}, {10, 12, 9, false},  {15, 30, 19, true}, {-1, -1, 0, false}, {-1, 9, 0, false},
  };
  for (const Case& c : cases) {
    m_list.SetVisibleRange(c.first, c.last);
    EXPECT_EQ(m_list.IsVisible(At(c.position)), c.visible) << c.first << ".." << c.last << " p" << c.position;
  }
  // A position that is not listed is never visible.
  PositionInfo* unlisted = Hold("u", "8002", "rb2410", '0');
  m_list.SetVisibleRange(0, 19);
  EXPECT_FALSE(m_list.IsVisible(unlisted));
  // After a removal the rows move up into the range.
  m_list.SetVisibleRange(0, 9);
  EXPECT_FALSE(m_list.IsVisible(At(10)));
  EXPECT_TRUE(m_list.Remove("8001", At(3)->InstrumentID, '0'));
  // With p3 gone, p10 moves from row 10 to row 9, the last visible one, without a new
  // SetVisibleRange call.
  EXPECT_TRUE(m_list.IsVisible(At(10)));
  EXPECT_FALSE(m_list.IsVisible(At(3)));
}

TEST_F(PositionListRangeTest, CopiesOfRowsAndOfAll) {
  struct Case {
    int32_t first;
    int32_t last;
    const char* rows;
  };
  const Case cases[] = {
      {0, 2, "p0 p1 p2"},
      {18, 30, "p18 p19"},
      {20, 25, ""},
      {-3, 1, "p0 p1"},
  };
  m_list.SetVisibleRange(4, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    std::unique_ptr<PositionSnapshot> snapshot = m_list.CopyRange(c.first, c.last);
    EXPECT_EQ(CopyLabels(*snapshot), c.rows);
    // The snapshot records the range as it was asked for, uncut: 18..30 copies two rows but still
    // says 30, unlike the visible range after GetRange.
    EXPECT_EQ(snapshot->FirstIndex, c.first);
    EXPECT_EQ(snapshot->LastIndex, c.last);
  }
  // Copies leave the visible range alone.
  EXPECT_EQ(m_list.GetFirstVisible(), 4);
  EXPECT_EQ(m_list.GetLastVisible(), 6);

  std::unique_ptr<PositionSnapshot> all = m_list.CopyAll();
  EXPECT_EQ(all->TotalCount, 20);
  EXPECT_EQ(all->Positions.size(), 20u);
  EXPECT_STREQ(all->Positions.front()->InstrumentID, "rb2410");
  EXPECT_STREQ(all->Positions.back()->InstrumentID, "rb2429");
}

TEST_F(PositionListTest, AccountAndPositionFilters) {
  // Not added to the list: MatchesFilter judges the position by its own fields.
  PositionInfo* rb = Hold("rb", "8001", "rb2405", '0');
  struct Case {
    const char* name;
    int32_t kind;
    const char* account;
    const char* instrument;
    bool accounts[4];  // 8001 kind 0, 8001 kind 1, 8002 kind 0, 8002 kind 1
    bool position;
  };
  // An empty account text matches no account, whatever the kind. The kind chooses among accounts
  // only: the position matches under kinds 0, 1 and 2 alike. With neither account nor instrument
  // set the position does not match, but an instrument pattern on its own is enough.
  const Case cases[] = {
      {"nothing set", 0, "", "", {false, false, false, false}, false},
      {"every operation account", 0, "全部", "", {true, false, true, false}, true},
      {"every fund account", 1, "全部", "", {false, true, false, true}, true},
      {"both kinds", 2, "全部", "", {true, true, true, true}, true},
      {"one fund account", 1, "8001", "", {false, true, false, false}, true},
      {"an instrument without accounts", 2, "", "rb*", {false, false, false, false}, true},
      {"a pattern the position misses", 2, "全部", "IF*", {true, true, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionFilter filter;
    filter.accountKind = c.kind;
    filter.account = c.account;
    filter.instrument = c.instrument;
    m_list.SetFilter(filter);
    EXPECT_EQ(m_list.MatchesAccount("8001", 0), c.accounts[0]);
    EXPECT_EQ(m_list.MatchesAccount("8001", 1), c.accounts[1]);
    EXPECT_EQ(m_list.MatchesAccount("8002", 0), c.accounts[2]);
    EXPECT_EQ(m_list.MatchesAccount("8002", 1), c.accounts[3]);
    EXPECT_EQ(m_list.MatchesFilter(rb), c.position);
  }
}

}  // namespace
