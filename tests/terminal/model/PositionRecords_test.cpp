// The records that the data manager, the account stores and the risk-monitor
// wrapper post to the position, total-position and limit views.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "CommonHelpers.h"
#include "InstrumentTestSupport.h"
#include "InvestorPosLimit.h"
#include "InvestorTradeLimit.h"
#include "KVMonitorAccountRecords.h"
#include "ModelTestSupport.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionValueUpdate.h"
#include "ProductPosUpdate.h"
#include "TotalPosUpdate.h"

namespace {

// The position keeps a raw pointer to the instrument, which must not be null and has to outlive
// it. Margin and hedge margin are stored apart, and the rows are expected to show their sum.
std::unique_ptr<PositionInfo> Position(const char* account, InstrumentInfo* instrument, char side, int volume,
                                       double margin, double hedgeMargin, double marketValue) {
  auto p = std::make_unique<PositionInfo>();
  CopyText(p->AccountID, account);
  CopyText(p->InstrumentID, instrument->InstrumentID);
  CopyText(p->ProductID, instrument->ProductID);
  p->Direction = side;
  p->Volume = volume;
  p->Margin = margin;
  p->HedgeMargin = hedgeMargin;
  p->MarketValue = marketValue;
  p->Instrument = instrument;
  return p;
}

class TotalRowsTest : public ::testing::Test {
 protected:
  // Declared before the summary, which is handed this pointer, so the instrument is destroyed
  // after it.
  std::unique_ptr<InstrumentInfo> m_rb{MakeFutures("rb2410", "rb", "SHFE", 1, 10)};
  PositionSummary m_summary;
};

// The data manager's rows after each change of its instrument summary: A long
// 3 and B long 2 of rb2410 at 100 (multiple 10), margins 300 and 200.
TEST_F(TotalRowsTest, InstrumentRowsOfEachMessage) {
  // A's margin is split into 280 and 20 so that a row which forgot the hedge part would show 280
  // instead of the 300 given to the summary.
  auto a = Position("A", m_rb.get(), '0', 3, 280, 20, 3000);
  auto b = Position("B", m_rb.get(), '0', 2, 200, 0, 2000);
  m_summary.AddInstrumentPosition("A", "甲", "rb2410", m_rb.get(), '0', 3, 100, 300);
  m_summary.AddInstrumentPosition("B", "乙", "rb2410", m_rb.get(), '0', 2, 100, 200);

  struct Expected {
    int instrumentVolume;
    double instrumentMargin;
    double instrumentValue;
    const char* accountName;
    int accountVolume;
    double accountMargin;
    double accountValue;
  };
  // The first three figures are the totals of the instrument's side across accounts, the last
  // three belong to account A alone.
  auto check = [](const TotalPosUpdate& row, const Expected& e) {
    EXPECT_TRUE(row.InstrumentID == "rb2410");
    EXPECT_EQ(row.Direction, '0');
    EXPECT_TRUE(row.AccountID == "A");
    EXPECT_EQ(row.InstrumentVolume, e.instrumentVolume);
    EXPECT_DOUBLE_EQ(row.InstrumentMargin, e.instrumentMargin);
    EXPECT_DOUBLE_EQ(row.InstrumentMarketValue, e.instrumentValue);
    EXPECT_TRUE(row.AccountName == e.accountName);
    EXPECT_EQ(row.AccountVolume, e.accountVolume);
    EXPECT_DOUBLE_EQ(row.AccountMargin, e.accountMargin);
    EXPECT_DOUBLE_EQ(row.AccountMarketValue, e.accountValue);
  };
  {
    SCOPED_TRACE("added (1197): every field");
    // The side has 3 + 2 = 5 lots, margin 300 + 200 = 500 and value 5 * 100 * 10 = 5000.
    check(*TotalPosUpdate::ForAddedRow(m_summary, *a, "甲"), {5, 500, 5000, "甲", 3, 300, 3000});
  }
  {
    SCOPED_TRACE("changed (1201): all but the name");
    a->Volume = 4;
    a->Margin = 380;
    a->MarketValue = 4000;
    // The position already holds its new figures when the summary is told. The summary replaces
    // A's earlier share rather than adding to it: 4 + 2 = 6 lots, not 9, and margin 380 + 20 + 200
    // = 600.
    m_summary.ChangeInstrumentPosition(*a, 100);
    check(*TotalPosUpdate::ForChangedRow(m_summary, *a), {6, 600, 6000, "", 4, 400, 4000});
  }
  {
    SCOPED_TRACE("removed (1199): the side's totals after the removal, zeros for the account");
    // The summary is updated before the row is built, so the side shows just B's 2 lots, 200 and
    // 2000. The position object still says 4 lots, yet the account part of the row must be zero.
    m_summary.RemoveInstrumentPosition(*a, 100);
    check(*TotalPosUpdate::ForRemovedRow(m_summary, *a), {2, 200, 2000, "", 0, 0, 0});
  }
}

// Rows of the product tree: fund accounts carry the net lots of the product,
// operation accounts 0; the short name only in added rows.
TEST_F(TotalRowsTest, ProductRowsOfFundAndOperationAccounts) {
  std::unique_ptr<InstrumentInfo> rb2501{MakeFutures("rb2501", "rb", "SHFE", 1, 10)};
  // The long side gets 3 lots at 100 and 2 at 110, worth 3000 + 2200 = 5200 with the multiple of
  // 10; the short side gets 4 at 100, worth 4000. Net lots are 5 - 4 = 1.
  m_summary.AddProductPosition("A", m_rb.get(), "螺纹钢", '0', 3, 300, 100);
  m_summary.AddProductPosition("B", rb2501.get(), "螺纹钢", '0', 2, 200, 110);
  m_summary.AddProductPosition("B", m_rb.get(), "螺纹钢", '1', 4, 400, 100);

  struct Case {
    const char* name;
    const char* instrument;
    char side;
    const char* productName;
    bool withNetVolume;
    int productVolume;
    int netVolume;
    int instrumentVolume;
    double productMargin;
    double instrumentMargin;
    double productValue;
    double instrumentValue;
  };
  // Net lots belong to the product, not to the row's side, so the short row also shows 1 rather
  // than -1. When the side does not hold the instrument, the product totals are still filled and
  // just the instrument figures are 0.
  const Case cases[] = {
      {"fund account, added long row", "rb2410", '0', "螺纹钢", true, 5, 1, 3, 500, 300, 5200, 3000},
      {"fund account, changed short row", "rb2410", '1', nullptr, true, 4, 1, 4, 400, 400, 4000, 4000},
      {"operation account, removed row", "rb2501", '0', nullptr, false, 5, 0, 2, 500, 200, 5200, 2200},
      {"an instrument the side does not hold", "rb2501", '1', nullptr, false, 4, 0, 0, 400, 0, 4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = ProductPosUpdate::FromSummary(m_summary, "rb", c.instrument, c.side, c.productName, c.withNetVolume);
    EXPECT_TRUE(row->ProductID == "rb");
    EXPECT_TRUE(row->InstrumentID == c.instrument);
    EXPECT_EQ(row->Direction, c.side);
    // A null product name has to arrive as an empty text.
    EXPECT_TRUE(row->ProductName == (c.productName != nullptr ? c.productName : ""));
    EXPECT_EQ(row->ProductVolume, c.productVolume);
    EXPECT_EQ(row->NetVolume, c.netVolume);
    EXPECT_EQ(row->InstrumentVolume, c.instrumentVolume);
    EXPECT_DOUBLE_EQ(row->ProductMargin, c.productMargin);
    EXPECT_DOUBLE_EQ(row->InstrumentMargin, c.instrumentMargin);
    EXPECT_DOUBLE_EQ(row->ProductMarketValue, c.productValue);
    EXPECT_DOUBLE_EQ(row->InstrumentMarketValue, c.instrumentValue);
  }
}

TEST(PositionValueUpdateTest, AllValuesOrOnlyTheUnderlyingOnes) {
  PositionInfo p;
  CopyText(p.AccountID, "A");
  CopyText(p.InstrumentID, "m2409-C-3000");
  p.Direction = '1';
  // Each value is different, so two fields swapped while copying would show up in the comparison.
  p.PositionProfit = 1;
  p.FloatProfit = 2;
  p.HedgePositionProfit = 3;
  p.HedgeFloatProfit = 4;
  p.MarketValue = 5;
  p.HedgeMarketValue = 6;
  p.UnderlyingValue = 7;
  p.HedgeUnderlyingValue = 8;
  auto values = [](const PositionValueUpdate& u) {
    return std::vector<double>{u.PositionProfit, u.FloatProfit,      u.HedgePositionProfit, u.HedgeFloatProfit,
                               u.MarketValue,    u.HedgeMarketValue, u.UnderlyingValue,     u.HedgeUnderlyingValue};
  };
  auto all = PositionValueUpdate::WithAllValues(p);
  auto underlying = PositionValueUpdate::WithUnderlyingValues(p);
  EXPECT_EQ(values(*all), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The six profit and market values stay 0 in this form; a receiver must not take them for real
  // figures. The key fields are filled in both forms, as the loop below checks.
  EXPECT_EQ(values(*underlying), (std::vector<double>{0, 0, 0, 0, 0, 0, 7, 8}));
  for (const PositionValueUpdate* u : {all.get(), underlying.get()}) {
    EXPECT_TRUE(u->AccountID == "A");
    EXPECT_TRUE(u->InstrumentID == "m2409-C-3000");
    EXPECT_EQ(u->Direction, '1');
  }
}

class LimitPushTest : public ModelFolderTest {};

TEST_F(LimitPushTest, PositionLimitKeepsThePushOrder) {
  InvestorPosLimitField push{};
  CopyText(push.Inves, "8001");
  CopyText(push.code, "rb");
  // A number other than 0 or 1, to show that the record turns any non-zero value into true.
  push.IsOp = 2;
  // The pointers list the figures in push order and each gets its place, 1 to 16. A figure copied
  // into the wrong field then fails at the index of that field.
  int32_t* values[] = {&push.Mt,  &push.ML,  &push.MS,  &push.GTF, &push.GLF, &push.GSF, &push.GTP, &push.GLP,
                       &push.GSP, &push.TCO, &push.LCO, &push.SCO, &push.LF,  &push.LP,  &push.SF,  &push.SP};
  for (int i = 0; i < 16; ++i) *values[i] = i + 1;

  auto limit = InvestorPosLimit::FromPush(push);
  EXPECT_TRUE(limit->InvestorID == "8001");
  EXPECT_TRUE(limit->Code == "rb");
  EXPECT_TRUE(limit->Spare == "");
  EXPECT_TRUE(limit->IsOp);
  const int32_t fields[] = {limit->Mt,  limit->ML,  limit->MS,  limit->GTF, limit->GLF, limit->GSF,
                            limit->GTP, limit->GLP, limit->GSP, limit->TCO, limit->LCO, limit->SCO,
                            limit->LF,  limit->LP,  limit->SF,  limit->SP};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(fields[i], i + 1) << i;
  push.IsOp = 0;
  EXPECT_FALSE(InvestorPosLimit::FromPush(push)->IsOp);

  push.IsOp = 1;
  // The log line prints the push itself, so IsOp appears as its number and the figures keep the
  // push order. The text must occur exactly once, line end included.
  InvestorPosLimit::LogPush(*m_log, push);
  EXPECT_EQ(LogCount("[Rtn] Investor Pos limit [Inves:8001][code:rb][IsOp:1][Mt:1][ML:2][MS:3][GTF:4][GLF:5][GSF:6]"
                     "[GTP:7][GLP:8][GSP:9][TCO:10][LCO:11][SCO:12][LF:13][LP:14][SF:15][SP:16]\n"),
            1);
}

// The monitor's column order differs from the push in the last four figures.
TEST_F(LimitPushTest, TradeLimitTakesTheMonitorsOrder) {
  InvestorTradeLimitField push{};
  CopyText(push.Inves, "8001");
  CopyText(push.Ins, "rb2410");
  push.IsOp = 1;
  // In push order LFV, SFV, LV and SV get 7, 8, 9 and 10.
  int32_t* values[] = {&push.L, &push.S, &push.GLF, &push.GSF, &push.GLV, &push.GSV, &push.LFV, &push.SFV, &push.LV, &push.SV};
  for (int i = 0; i < 10; ++i) *values[i] = i + 1;

  auto limit = InvestorTradeLimit::FromPush(push);
  EXPECT_TRUE(limit->InvestorID == "8001");
  EXPECT_TRUE(limit->InstrumentID == "rb2410");
  EXPECT_TRUE(limit->IsOp);
  // Read in the record's order, LV comes before SFV, so the expected end is 7, 9, 8, 10. The
  // values still follow their names; copying by position instead of by name would give 7, 8, 9,
  // 10.
  const int32_t inFieldOrder[] = {limit->L,   limit->S,   limit->GLF, limit->GSF, limit->GLV,
                                  limit->GSV, limit->LFV, limit->LV,  limit->SFV, limit->SV};
  EXPECT_EQ(std::vector<int32_t>(std::begin(inFieldOrder), std::end(inFieldOrder)),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 9, 8, 10}));

  // The log line keeps the order of the push, with SFV before LV, unlike the record.
  InvestorTradeLimit::LogPush(*m_log, push);
  EXPECT_EQ(LogCount("[Rtn] Investor Trade limit [Inves:8001][Ins:rb2410][IsOp:1][L:1][S:2][GLF:3][GSF:4][GLV:5]"
                     "[GSV:6][LFV:7][SFV:8][LV:9][SV:10]\n"),
            1);
}

// A server text that fills its field without a terminator is read to the
// field's end, in the record and in the log line.
TEST_F(LimitPushTest, TextsThatFillTheirFields) {
  InvestorPosLimitField position{};
  // Fills the whole array and leaves no zero byte, so a plain string copy would read on into the
  // fields behind it.
  std::memset(position.Inves, 'a', sizeof position.Inves);
  std::memset(position.code, 'b', sizeof position.code);
  position.IsOp = 7;
  InvestorTradeLimitField trade{};
  std::memset(trade.Inves, 'c', sizeof trade.Inves);
  std::memset(trade.Ins, 'd', sizeof trade.Ins);

  // The expected lengths, 13, 32 and 31, are the full field sizes: the last character must neither
  // be lost to a terminator nor be followed by bytes of the next field.
  EXPECT_EQ(std::string(InvestorPosLimit::FromPush(position)->InvestorID.c_str()), std::string(13, 'a'));
  EXPECT_EQ(std::string(InvestorPosLimit::FromPush(position)->Code.c_str()), std::string(32, 'b'));
  EXPECT_EQ(std::string(InvestorTradeLimit::FromPush(trade)->InstrumentID.c_str()), std::string(31, 'd'));
  Kelvo_String line;
  InvestorPosLimit::FormatPushLog(position, line);
  const std::string positionLine =
      "[Rtn] Investor Pos limit [Inves:" + std::string(13, 'a') + "][code:" + std::string(32, 'b') + "][IsOp:7]";
  // Compares the start of the line, up to IsOp, which is logged as the raw 7; the figures after it
  // are zero and of no interest here.
  EXPECT_EQ(std::string(line.c_str()).substr(0, positionLine.size()), positionLine);
  // The same string is used again: the formatter has to replace the old text, or the line would
  // not start with the trade limit prefix.
  InvestorTradeLimit::FormatPushLog(trade, line);
  const std::string tradeLine =
      "[Rtn] Investor Trade limit [Inves:" + std::string(13, 'c') + "][Ins:" + std::string(31, 'd') + "][IsOp:0]";
  EXPECT_EQ(std::string(line.c_str()).substr(0, tradeLine.size()), tradeLine);
}

TEST(PositionSnapshotTest, CopiesFoundByInstrumentAndSide) {
  std::unique_ptr<InstrumentInfo> rb{MakeFutures("rb2410", "rb", "SHFE", 1, 10)};
  auto longPosition = Position("A", rb.get(), '0', 3, 300, 0, 3000);
  PositionSnapshot snapshot;
  // AddCopy takes the figures as they are now, but the copy shares the instrument pointer, so the
  // instrument has to outlive the snapshot.
  snapshot.AddCopy(*longPosition);
  longPosition->Volume = 9;  // the copy stays as it was taken
  PositionInfo* copy = snapshot.Find("rb2410", '0');
  // Stops the test here if nothing was found, since the lines below read through the pointer.
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, longPosition.get());
  EXPECT_EQ(copy->Volume, 3);
  EXPECT_EQ(copy->Instrument, rb.get());
  // Both parts of the key must fit; a miss on the side or on the instrument gives null.
  EXPECT_EQ(snapshot.Find("rb2410", '1'), nullptr);
  EXPECT_EQ(snapshot.Find("rb2501", '0'), nullptr);
  snapshot.DeleteAll();
  EXPECT_TRUE(snapshot.Positions.empty());
  // The lookup must be emptied together with the rows, or Find would return a pointer to a deleted
  // copy.
  EXPECT_EQ(snapshot.Find("rb2410", '0'), nullptr);
}

}  // namespace
