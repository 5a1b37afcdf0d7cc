// The positions grid's cells over list 8 as the upgrader stores it: every
// column in both modes, the edge cases of the cell rules, an unknown
// instrument; the revaluation of fund positions from the market view; the
// summing of a product group's member positions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "MarketRow.h"
#include "PositionCells.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportColumnTable.h"
#include "ReportPaneLayout.h"
#include "ReportRow.h"
#include "ViewsTestSupport.h"

namespace {

using C = PositionColumns;

// The expiry cases count their days from this date: 20240310 is 5 days later, 20240325 is 20 and
// 20240414 is 40.
constexpr int kTradingDay = 20240305;
// A colour unlike the profit and loss colours, so a cell that shows it must have taken it from the
// inputs.
constexpr int32_t kGridText = 0x123456;
// Not -1, because -1 is a value the cases do expect: a cell that keeps the grid's background.
constexpr int32_t kAny = -2;  // a colour the case does not check
constexpr double kNoKey = -12345;  // a key the case does not check

// A long futures position of both parts, every field its own value.
void FillBothParts(PositionInfo& p, const char* instrumentId = "rb2405", char direction = '0') {
  CopyText(p.AccountID, "acc01");
  CopyText(p.InstrumentID, instrumentId);
  p.Direction = direction;
  // Volume is the sum of both parts, 3 + 2 = 5. A test that changes one part must change Volume
  // with it, as nothing here recomputes it.
  p.SpecVolume = 3;
  p.HedgeVolume = 2;
  p.Volume = 5;
  // Margin holds the speculation part alone, so the normal mode shows 3000 + 2000 = 5000. The
  // today and frozen volumes are split in the same way: 2 + 1 = 3 each.
  p.Margin = 3000;
  p.HedgeMargin = 2000;
  p.TodayVolume = 2;
  p.HedgeTodayVolume = 1;
  p.FrozenVolume = 2;
  p.HedgeFrozenVolume = 1;
  p.PositionPrice = 3500;
  p.HedgePositionPrice = 3400;
  p.OpenPrice = 3450;
  p.HedgeOpenPrice = 3380;
  // The profits, unlike the margins, are figures of the whole position. The normal mode shows them
  // as they are, without adding the hedge fields.
  p.PositionProfit = 1234.5;
  p.FloatProfit = -2345;
  p.HedgePositionProfit = 400;
  p.HedgeFloatProfit = -150.5;
  // Also of the whole position, hedge part included: 5 × 3550 × 10 = 177500, of which the hedge
  // part is 2 × 3550 × 10 = 71000.
  p.MarketValue = 177500;
  p.HedgeMarketValue = 71000;
  p.UnderlyingValue = 90000;
  p.HedgeUnderlyingValue = 36000;
  p.MarketOpenInterest = 400;
  // The cost of both parts at their open prices: (3 × 3450 + 2 × 3380) × 10 = 171100. The hedge
  // part's share is 2 × 3380 × 10 = 67600.
  p.OpenValue = 171100;
  p.HedgeOpenValue = 67600;
  p.SpecTasVolume = 1;
  p.HedgeTasVolume = 1;
  p.TasVolume = 2;
}

// Public: the cases of a table arrange the fixture through a reference to it.
class PositionCellsTest : public UpgradedConfigTest {
 public:
  // The base fixture goes first because the layout, the instrument store and the inputs all use
  // its database and log.
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    m_layout = std::make_unique<ReportPaneLayout>(&m_grid, 8, ReportPaneLayout::ReadShortWithoutRowHeight,
                                                  ReportPaneLayout::WritePlain);
    m_layout->PrepareGrid();
    // A fatal failure here keeps the test body from running, so no test works on a grid without
    // its columns.
    ASSERT_TRUE(m_layout->ReadColumns(*m_db, m_log.get()));
    // The named slots can be looked up only now, once the columns have been read into the grid.
    // They point at the grid's own columns.
    m_columns = PositionColumns::Find(*m_grid.GetColumns());

    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    m_futures = MakeFutures("rb2405", "rb", "SHFE", 1, 10);
    CopyText(m_futures->InstrumentName, "螺纹钢2405");
    m_instruments->AddInstrument(m_futures);
    // The two options differ in id and in type, '1' for the call and '2' for the put. The type
    // decides the sign of the delta value cases.
    m_call = MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000);
    m_put = MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000);
    m_instruments->AddInstrument(m_call);
    m_instruments->AddInstrument(m_put);
    m_public.TradingDay = kTradingDay;

    m_inputs.instruments = m_instruments.get();
    m_inputs.publicData = &m_public;
    // Uses find rather than the index operator, so asking for an instrument without a quote gives
    // null and does not add an empty row to the map.
    m_inputs.marketRow = [this](const char* id) -> MarketRow* {
      const auto found = m_market.find(id);
      return found != m_market.end() ? &found->second : nullptr;
    };
    // Two different equities show which one a ratio divides by: a margin of 5000 is 5% of 100000
    // but 6.25% of 80000.
    m_inputs.dynamicEquity = 100000;
    m_inputs.marketValueEquity = 80000;
    m_inputs.textColor = kGridText;
    m_inputs.log = m_log.get();
  }
  void TearDown() override {
    // The store was built on the base fixture's database and log, so it goes before the base tears
    // down.
    m_instruments.reset();
    UpgradedConfigTest::TearDown();
  }

  // The market view's row of a store instrument at a last price.
  void Quote(const char* instrumentId, double lastPrice, double openInterest = 0) {
    // The index operator makes the row at the first quote and reuses it at the next, so a second
    // call for an instrument replaces its price.
    MarketRow& row = m_market[instrumentId];
    row.instrumentId = instrumentId;
    row.instrument = m_instruments->FindInstrument(instrumentId);
    row.lastPrice = lastPrice;
    row.openInterest = openInterest;
    // Set even for a price of 0, so a test can tell a row without a usable price from a missing
    // row.
    row.hasQuote = true;
  }
  // Adds a fresh position with the figures of FillBothParts. Each one is allocated by itself, so a
  // returned reference stays valid when the vector grows.
  PositionInfo& Position(const char* instrumentId = "rb2405", char direction = '0') {
    m_positions.push_back(std::make_unique<PositionInfo>());
    PositionInfo& p = *m_positions.back();
    FillBothParts(p, instrumentId, direction);
    // The link is taken from the store at this moment. A case that changes InstrumentID afterwards
    // must set the link again.
    p.Instrument = m_instruments->FindInstrument(instrumentId);
    return p;
  }
  // Writes all cells into a new row, which the fixture keeps so that rows of different modes can
  // be compared. expectKnown is the expected result: false when the store does not have the
  // instrument.
  ReportRow& Write(const PositionInfo& position, bool expectKnown = true) {
    m_rows.push_back(std::make_unique<ReportRow>());
    EXPECT_EQ(WritePositionCells(*m_rows.back(), m_columns, position, m_inputs), expectKnown);
    return *m_rows.back();
  }
  // Null when the row has no cell under that column, which is an expected result for some columns,
  // such as the delta value of a futures position.
  const ReportCell* Cell(const ReportRow& row, int column) const { return row.FindCell(m_columns[column]); }
  std::string Text(const ReportRow& row, int column) const {
    const ReportCell* cell = Cell(row, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }

  // Declared before the layout and the column slots that point into it, so it is destroyed after
  // them.
  CKelvoReportControl m_grid;
  std::unique_ptr<ReportPaneLayout> m_layout;
  PositionColumns m_columns;
  std::unique_ptr<InstrumentManager> m_instruments;
  InstrumentInfo* m_futures = nullptr;  // owned by the store
  InstrumentInfo* m_call = nullptr;
  InstrumentInfo* m_put = nullptr;
  PublicData m_public;
  // A map keeps the address of each row when others are added, so the pointers given out by the
  // market view stay good until the map is cleared.
  std::map<std::string, MarketRow> m_market;
  PositionCellInputs m_inputs;
  std::vector<std::unique_ptr<PositionInfo>> m_positions;
  std::vector<std::unique_ptr<ReportRow>> m_rows;
};

// ---- columns ----

TEST_F(PositionCellsTest, EveryNamedColumnIsInTheShippedListWithItsAlignment) {
  m_columns.ApplyAlignments();
  for (int column = 0; column < C::Count; ++column) {
    const char* caption = C::InfoOf(column).caption;
    SCOPED_TRACE(caption);
    const CKelvoReportColumn* found = m_columns[column];
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetCaption(), caption);
    // The alignment follows the order of the enum: columns up to Direction are left-aligned and
    // those after it right-aligned. A new column's place in the enum therefore decides which side
    // this test expects.
    const bool right = column > C::Direction;
    EXPECT_EQ(C::InfoOf(column).right, right);
    EXPECT_EQ(found->GetAlignment(), kAlignVCenter | (right ? kAlignRight : kAlignLeft));
    if (right) {
      EXPECT_EQ(found->GetHeaderAlignment(), kAlignRight);
    }
  }
  // "投保" is stored too but is none of the named columns.
  for (int column = 0; column < C::Count; ++column) EXPECT_STRNE(C::InfoOf(column).caption, "投保");
}

TEST_F(PositionCellsTest, ALayoutWithoutACaptionLeavesItsSlotNullAndItsCellUnwritten) {
  CKelvoReportControl grid;
  // Two captions are known and the third belongs to no named column, so exactly two slots are
  // filled.
  AddColumns(grid, {{"合约ID", 60}, {"持仓量", 60}, {"某列", 60}});
  const PositionColumns few = PositionColumns::Find(*grid.GetColumns());
  few.ApplyAlignments();
  EXPECT_NE(few[C::Instrument], nullptr);
  EXPECT_NE(few[C::Volume], nullptr);
  EXPECT_EQ(few[C::Margin], nullptr);
  // An index outside the enum, at either end, gives null like a missing column does.
  EXPECT_EQ(few[C::Count], nullptr);
  EXPECT_EQ(few[-1], nullptr);

  ReportRow row;
  EXPECT_TRUE(WritePositionCells(row, few, Position(), m_inputs));
  // Only the two columns found get a cell, and the write still reports the instrument as known.
  EXPECT_EQ(row.GetCellCount(), 2);
  EXPECT_EQ(row.FindCell(few[C::Volume])->GetText(), "5");
}

// ---- cells ----

TEST_F(PositionCellsTest, EveryColumnInBothModes) {
  // One position is written in both modes, so every difference between the two rows comes from
  // hedgeOnly.
  const PositionInfo& position = Position();
  const ReportRow& normal = Write(position);
  m_inputs.hedgeOnly = true;
  const ReportRow& hedge = Write(position);

  struct Expected {
    int column;
    const char* normal;
    const char* hedge;
  };
  // Prices are averaged by volume: (3 × 3450 + 2 × 3380) / 5 = 3422 for the open price and (3 ×
  // 3500 + 2 × 3400) / 5 = 3460 for the position price. Yesterday's volume is what today's leaves:
  // 5 - 3 = 2, and 2 - 1 = 1 for the hedge part.
  const Expected table[] = {
      {C::Instrument, "rb2405", "rb2405"},
      {C::InstrumentName, "螺纹钢2405", "螺纹钢2405"},
      {C::Direction, "买", "买"},
      {C::Margin, "5000.00", "2000.00"},
      {C::Volume, "5", "2"},
      {C::TasVolume, "2", "1"},
      {C::TodayVolume, "3", "1"},
      {C::YesterdayVolume, "2", "1"},
      {C::OpenPrice, "3422.0000", "3380.0000"},
      {C::FloatProfit, "-2345.00", "-150.50"},
      {C::PositionPrice, "3460.0000", "3400.0000"},
      {C::PositionProfit, "1234.50", "400.00"},
      {C::MarketValue, "177500.00", "71000.00"},
      {C::ExposureValue, "177500.00", "71000.00"},
      {C::DeltaValue, "<none>", "<none>"},  // futures
      {C::OpenInterest, "400", "400"},
      {C::OpenInterestShare, "1.25%", "1.25%"},  // of the whole position in both modes
      {C::SpecVolume, "3", "-"},
      {C::HedgeVolume, "2", "2"},
      {C::FrozenVolume, "3", "1"},
      {C::Delta, "-", "-"},
      {C::Gamma, "-", "-"},
      {C::Theta, "-", "-"},
      {C::Vega, "-", "-"},
      {C::Cost, "171100.00", "67600.00"},
      {C::FloatProfitRatio, "-2.3450%", "-0.1505%"},
      {C::ExpireDate, "20240913", "20240913"},
      {C::MarginRatio, "5.0000%", "2.0000%"},
      {C::MarginEquityRatio, "6.2500%", "2.5000%"},
  };
  // Stops the test when the enum has a column that was given no line in the table.
  ASSERT_EQ(std::size(table), static_cast<size_t>(C::Count));
  for (const Expected& expected : table) {
    SCOPED_TRACE(C::InfoOf(expected.column).caption);
    EXPECT_EQ(Text(normal, expected.column), expected.normal);
    EXPECT_EQ(Text(hedge, expected.column), expected.hedge);
  }

  // Keys: the value shown, unsigned for the exposure; 投机 0 in hedge-only mode.
  EXPECT_DOUBLE_EQ(Cell(normal, C::Margin)->GetDoubleKey(), 5000);
  EXPECT_DOUBLE_EQ(Cell(hedge, C::Volume)->GetDoubleKey(), 2);
  EXPECT_DOUBLE_EQ(Cell(normal, C::FloatProfit)->GetDoubleKey(), -2345);
  EXPECT_DOUBLE_EQ(Cell(normal, C::OpenInterest)->GetDoubleKey(), 400);
  // This key is in percent, 5 / 400 = 1.25, while the ratio columns below keep a fraction:
  // -0.02345 is shown as "-2.3450%".
  EXPECT_DOUBLE_EQ(Cell(normal, C::OpenInterestShare)->GetDoubleKey(), 1.25);
  EXPECT_DOUBLE_EQ(Cell(normal, C::SpecVolume)->GetDoubleKey(), 3);
  EXPECT_DOUBLE_EQ(Cell(hedge, C::SpecVolume)->GetDoubleKey(), 0);
  EXPECT_DOUBLE_EQ(Cell(normal, C::FloatProfitRatio)->GetDoubleKey(), -0.02345);
  EXPECT_DOUBLE_EQ(Cell(normal, C::ExpireDate)->GetDoubleKey(), 20240913);
  // The hedge margin over the market value equity: 2000 / 80000.
  EXPECT_DOUBLE_EQ(Cell(hedge, C::MarginEquityRatio)->GetDoubleKey(), 0.025);
  // Colours: the side, and the profits by their sign.
  EXPECT_EQ(Cell(normal, C::Direction)->GetForeColor(), PositionCells::kLongColor);
  EXPECT_EQ(Cell(normal, C::Direction)->GetDrawStyle(), PositionCells::kLongDrawStyle);
  EXPECT_EQ(Cell(normal, C::PositionProfit)->GetForeColor(), PositionCells::kProfitColor);
  EXPECT_EQ(Cell(normal, C::FloatProfit)->GetForeColor(), PositionCells::kLossColor);
  // An instrument half a year from expiry keeps the grid's background.
  EXPECT_EQ(Cell(normal, C::Volume)->GetBackColor(), -1);
}

// The greeks are multiplied by all 5 lots even when only the hedge part of 2 is shown: the delta
// is -0.4 × 5 = -2 in both rows.
TEST_F(PositionCellsTest, AnOptionsGreeksAreOfTheWholePositionInBothModes) {
  // The greeks are set on the store's instrument, not on the position, and so must be there before
  // the rows are written.
  m_put->SetDelta(-0.4);
  m_put->SetGamma(0.002);
  m_put->SetTheta(-1.5);
  m_put->SetVega(3.25);
  PositionInfo& position = Position("m2409-P-3000");
  const ReportRow& normal = Write(position);
  m_inputs.hedgeOnly = true;
  const ReportRow& hedge = Write(position);
  for (const ReportRow* row : {&normal, &hedge}) {
    EXPECT_EQ(Text(*row, C::Delta), "-2.0000");
    EXPECT_EQ(Text(*row, C::Gamma), "0.01000");
    EXPECT_EQ(Text(*row, C::Theta), "-7.50");
    EXPECT_EQ(Text(*row, C::Vega), "16.25");
  }
  // The delta value follows the mode's underlying value: a long put is negative.
  EXPECT_EQ(Text(normal, C::DeltaValue), "-36000.00");
  // -0.4 × 90000 = -36000 for the whole position and -0.4 × 36000 = -14400 for the hedge part. The
  // key drops the sign, so sorting goes by size.
  EXPECT_EQ(Text(hedge, C::DeltaValue), "-14400.00");
  EXPECT_DOUBLE_EQ(Cell(hedge, C::DeltaValue)->GetDoubleKey(), 14400);
}

// An update on a quote writes a few cells and makes no text for the others:
// each cell it writes is as a whole write gives it, every other stays as
// the earlier write left it.
TEST_F(PositionCellsTest, AWriteOfOneCellGivesItTheWholeWritesCellAndLeavesTheOthers) {
  m_put->SetDelta(-0.4);
  m_put->SetGamma(0.002);
  m_put->SetTheta(-1.5);
  m_put->SetVega(3.25);
  // One futures and one option, because they fill different cells: a futures position has no delta
  // value cell and shows dashes for the greeks.
  for (const char* id : {"rb2405", "m2409-P-3000"}) {
    SCOPED_TRACE(id);
    // The row as a short position of other figures wrote it.
    PositionInfo& before = Position(id, '1');
    before.SpecVolume = 6;
    before.HedgeVolume = 4;
    before.Volume = 10;
    before.Margin = 6100;
    before.HedgeMargin = 4100;
    before.TodayVolume = 4;
    before.HedgeTodayVolume = 2;
    before.FrozenVolume = 0;
    before.HedgeFrozenVolume = 2;
    before.PositionPrice = 3600;
    before.OpenPrice = 3550;
    // Both profits have the opposite sign of the later position's (1234.5 and -2345), so their
    // cells must change colour as well as text.
    before.PositionProfit = -99.5;
    before.FloatProfit = 88;
    before.MarketValue = 355000;
    before.UnderlyingValue = 180000;
    before.MarketOpenInterest = 1000;
    before.OpenValue = 342000;
    before.TasVolume = 3;
    const PositionInfo& now = Position(id);
    // Two reference rows, each from a single whole write. Every cell of the mixed row below must
    // match one of them.
    const ReportRow& earlier = Write(before);
    const ReportRow& whole = Write(now);
    // Each column takes its turn as the only one updated. The row is new each time, so no earlier
    // turn can hide a cell that was left unwritten.
    for (int column = 0; column < C::Count; ++column) {
      SCOPED_TRACE(C::InfoOf(column).caption);
      ReportRow row;
      WritePositionCells(row, m_columns, before, m_inputs);
      // The last argument limits the write to one cell. Without it, as in the line before, all
      // cells are written.
      WritePositionCells(row, m_columns, now, m_inputs, PositionCell(static_cast<C::Column>(column)));
      for (int other = 0; other < C::Count; ++other) {
        // Only the updated column is expected to show the later position.
        const ReportRow& expected = other == column ? whole : earlier;
        const ReportCell* cell = Cell(row, other);
        const ReportCell* want = Cell(expected, other);
        // Both cells must be there or both missing. The delta value of the futures position is
        // missing in both, and the next line skips it.
        ASSERT_EQ(cell == nullptr, want == nullptr) << C::InfoOf(other).caption;
        if (cell == nullptr) continue;
        EXPECT_EQ(cell->GetText(), want->GetText()) << C::InfoOf(other).caption;
        EXPECT_DOUBLE_EQ(cell->GetDoubleKey(), want->GetDoubleKey()) << C::InfoOf(other).caption;
        EXPECT_EQ(cell->GetForeColor(), want->GetForeColor()) << C::InfoOf(other).caption;
      }
    }
  }
}

TEST_F(PositionCellsTest, EdgeCasesOfTheCellRules) {
  // Each case arranges one position, writes its row and checks one cell. The optional checks use
  // the marker values kAny and kNoKey.
  struct Case {
    const char* name;
    std::function<void(PositionCellsTest&, PositionInfo&)> arrange;
    int column;
    const char* text;
    int32_t color;  // kAny: not checked
    double key;     // kNoKey: not checked
    int32_t back;   // of every cell of the row; kAny: not checked
  };
  // Turns the position into one of an option. Id, side and link change together, since
  // FillBothParts set them for a futures contract.
  const auto option = [](const char* id, char direction, double delta, double underlyingValue) {
    return [=](PositionCellsTest& t, PositionInfo& p) {
      CopyText(p.InstrumentID, id);
      p.Direction = direction;
      p.Instrument = t.m_instruments->FindInstrument(id);
      // The delta stays on the store's instrument for the cases that follow, so each case sets
      // every greek it checks.
      p.Instrument->SetDelta(delta);
      p.UnderlyingValue = underlyingValue;
    };
  };
  // A profit of 0.0005 counts as zero: text "0", the grid's text colour and key 0, though a fund
  // row keeps the real key. A loss of 0.002 does not: it shows "-0.00" in the loss colour.
  const auto profit = [](double value) { return [=](PositionCellsTest&, PositionInfo& p) { p.FloatProfit = value; }; };
  // Puts all lots in the speculation part so that the total agrees. 5 lots of 1000 are 0.5%, shown
  // as "< 1%", and 50 lots are 5.00%. An interest of 1000.7 is rounded in the text to 1001 but cut
  // in the key to 1000.
  const auto openInterest = [](int volume, double interest) {
    return [=](PositionCellsTest&, PositionInfo& p) {
      p.SpecVolume = volume;
      p.HedgeVolume = 0;
      p.Volume = volume;
      p.MarketOpenInterest = interest;
    };
  };
  // Changes the store's own futures instrument, which is why the loop has to put the date back
  // after each case.
  const auto expiresIn = [](int expiry) { return [=](PositionCellsTest& t, PositionInfo&) { t.m_futures->ExpireDate = expiry; }; };
  // An equity of 0 or 0.000009 is too small to divide by and shows a dash, while -0.00001 shows
  // "0.0000%". The key is 0 in all three cases.
  const auto equity = [](double dynamicEquity) {
    return [=](PositionCellsTest& t, PositionInfo&) { t.m_inputs.dynamicEquity = dynamicEquity; };
  };
  const Case cases[] = {
      {"long call", option("m2409-C-3000", '0', 0.6, 100000), C::DeltaValue, "60000.00", kAny, 60000, kAny},
      {"short call", option("m2409-C-3000", '1', 0.6, 100000), C::DeltaValue, "-60000.00", kAny, 60000, kAny},
      {"long put", option("m2409-P-3000", '0', -0.4, 100000), C::DeltaValue, "-40000.00", kAny, 40000, kAny},
      {"short put", option("m2409-P-3000", '1', -0.4, 100000), C::DeltaValue, "40000.00", kAny, 40000, kAny},
      {"short delta", option("m2409-C-3000", '1', 0.5, 0), C::Delta, "-2.5000", kAny, kNoKey, kAny},
      {"short gamma",
       [&](PositionCellsTest& t, PositionInfo& p) {
         // Reuses the option case for the contract and the side, then adds the one greek it
         // checks.
         option("m2409-C-3000", '1', 0.5, 0)(t, p);
         t.m_call->SetGamma(0.01);
       },
       C::Gamma, "0.05000", kAny, kNoKey, kAny},
      {"short theta",
       [&](PositionCellsTest& t, PositionInfo& p) {
         // The short side turns the sign: -3 × 5 lots = -15 is shown as 15.00.
         option("m2409-C-3000", '1', 0.5, 0)(t, p);
         t.m_call->SetTheta(-3);
       },
       C::Theta, "15.00", kAny, kNoKey, kAny},
      {"short vega",
       [&](PositionCellsTest& t, PositionInfo& p) {
         option("m2409-C-3000", '1', 0.5, 0)(t, p);
         t.m_call->SetVega(12);
       },
       C::Vega, "60.00", kAny, kNoKey, kAny},
      {"profit within the band", profit(0.0005), C::FloatProfit, "0", kGridText, 0, kAny},
      {"loss past the band", profit(-0.002), C::FloatProfit, "-0.00", PositionCells::kLossColor, -0.002, kAny},
      {"fund row keeps a near-zero key",
       [](PositionCellsTest& t, PositionInfo& p) {
         t.m_inputs.subject = PositionSubject::Fund;
         p.FloatProfit = 0.0005;
       },
       C::FloatProfit, "0", kGridText, 0.0005, kAny},
      {"no open interest", openInterest(5, 0), C::OpenInterest, "", kAny, kNoKey, kAny},
      {"no open interest share", openInterest(5, 0), C::OpenInterestShare, "", kAny, kNoKey, kAny},
      {"open interest truncated", openInterest(5, 1000.7), C::OpenInterest, "1001", kAny, 1000, kAny},
      {"under one percent", openInterest(5, 1000), C::OpenInterestShare, "< 1%", kAny, 0.5, kAny},
      {"five percent", openInterest(50, 1000), C::OpenInterestShare, "5.00%", kAny, 5, kAny},
      {"expires in 5 days", expiresIn(20240310), C::ExpireDate, "20240310", kAny, 20240310,
       PositionCells::kExpiresThisWeekColor},
      {"expires in 20 days", expiresIn(20240325), C::ExpireDate, "20240325", kAny, kNoKey,
       PositionCells::kExpiresThisMonthColor},
      {"expires in 40 days", expiresIn(20240414), C::ExpireDate, "20240414", kAny, kNoKey, -1},
      {"hedge-only speculation", [](PositionCellsTest& t, PositionInfo&) { t.m_inputs.hedgeOnly = true; },
       C::SpecVolume, "-", kAny, 0, kAny},
      {"no equity", equity(0), C::FloatProfitRatio, "-", kAny, 0, kAny},
      {"equity within the band", equity(0.000009), C::MarginRatio, "-", kAny, 0, kAny},
      {"negative equity", equity(-0.00001), C::MarginRatio, "0.0000%", kAny, 0, kAny},
      {"short exposure", [](PositionCellsTest&, PositionInfo& p) { p.Direction = '1'; }, C::ExposureValue,
       "-177500.00", kAny, 177500, kAny},
      {"short side", [](PositionCellsTest&, PositionInfo& p) { p.Direction = '1'; }, C::Direction, "卖",
       PositionCells::kShortColor, kNoKey, kAny},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases may change the inputs and the futures' expiry. Both are saved here and restored at the
    // end, or a case such as the hedge-only one would alter all that follow.
    const PositionCellInputs saved = m_inputs;
    const int savedExpiry = m_futures->ExpireDate;
    PositionInfo& position = Position();
    // Runs before the write, because the cells are computed from the position, the inputs and the
    // instrument as they stand at that moment.
    c.arrange(*this, position);
    const ReportRow& row = Write(position);
    const ReportCell* cell = Cell(row, c.column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetText(), c.text);
    if (c.color != kAny) {
      EXPECT_EQ(cell->GetForeColor(), c.color);
    }
    if (c.key != kNoKey) {
      EXPECT_DOUBLE_EQ(cell->GetDoubleKey(), c.key);
    }
    // The expiry colour belongs to the whole row, so every cell present is checked. Columns
    // without a cell, such as the delta value here, are passed over.
    for (int column = 0; c.back != kAny && column < C::Count; ++column) {
      const ReportCell* other = Cell(row, column);
      if (other != nullptr) {
        EXPECT_EQ(other->GetBackColor(), c.back) << C::InfoOf(column).caption;
      }
    }
    m_inputs = saved;
    m_futures->ExpireDate = savedExpiry;
  }
  EXPECT_EQ(Cell(Write(Position("m2409-C-3000", '1')), C::Direction)->GetDrawStyle(), PositionCells::kShortDrawStyle);
}

// A row for an unknown instrument has just the id cell, and the write returns false.
TEST_F(PositionCellsTest, AnUnknownInstrumentGetsItsIdAlone) {
  PositionInfo& position = Position("zz9999");
  const ReportRow& row = Write(position, false);
  EXPECT_EQ(row.GetCellCount(), 1);
  EXPECT_EQ(Text(row, C::Instrument), "zz9999");
  // The store decides, not a link the position kept.
  position.Instrument = m_futures;
  // Although the position now links to a known futures contract, its id is still not in the store,
  // so again only one cell is written.
  EXPECT_EQ(Write(position, false).GetCellCount(), 1);
}

TEST_F(PositionCellsTest, AGroupRowHasNoOpenInterestNoExpiryAndNoExpiryColour) {
  // Five days after the trading day, a date that would colour the row of a single position. The
  // group row must ignore it.
  m_futures->ExpireDate = 20240310;
  m_inputs.subject = PositionSubject::Group;
  const ReportRow& row = Write(Position());
  for (int column : {C::OpenInterest, C::OpenInterestShare, C::ExpireDate}) EXPECT_EQ(Cell(row, column), nullptr);
  EXPECT_EQ(Cell(row, C::Volume)->GetBackColor(), -1);
  EXPECT_EQ(Text(row, C::Cost), "171100.00");
  // The four missing cells are the open interest, its share, the expiry date and the delta value.
  EXPECT_EQ(row.GetCellCount(), C::Count - 4);  // nor the delta value of a futures position
}

TEST_F(PositionCellsTest, HedgeOnlyFundAndGroupRowsValueTheHedgePartFromTheMarketView) {
  struct Case {
    const char* name;
    PositionSubject subject;
    const char* instrument;
    double lastPrice;  // 0: no row in the market view
    const char* byDay;
    const char* byTrade;
    const char* marketValue;
    const char* cost;
  };
  const Case cases[] = {
      // (3600 - 3400) × 10 × 2, (3600 - 3380) × 10 × 2, 3600 × 2 × 10, 2 × 3380 × 10.
      {"fund futures", PositionSubject::Fund, "rb2405", 3600, "4000.00", "4400.00", "72000.00", "67600.00"},
      {"group futures", PositionSubject::Group, "rb2405", 3600, "4000.00", "4400.00", "72000.00", "67600.00"},
      {"fund without a quote", PositionSubject::Fund, "rb2405", 0, "0", "0", "0.00", "0.00"},
      {"fund price past the band", PositionSubject::Fund, "rb2405", 20000000, "0", "0", "0.00", "0.00"},
      // An option keeps its stored profits; its cost is only a futures position's.
      {"fund option", PositionSubject::Fund, "m2409-C-3000", 50, "7.00", "8.00", "1000.00", "0.00"},
      // The data manager's values as they came.
      {"operation futures", PositionSubject::Operation, "rb2405", 3600, "7.00", "8.00", "9.00", "10.00"},
  };
  // Only this mode calculates the hedge values afresh, and only for fund and group rows. An
  // operation row shows the stored ones.
  m_inputs.hedgeOnly = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Quotes stay in the map from case to case, so without this the case that has no quote would
    // find the row of the one before.
    m_market.clear();
    if (c.lastPrice != 0) Quote(c.instrument, c.lastPrice);
    m_inputs.subject = c.subject;
    PositionInfo& position = Position(c.instrument);
    // Small stored values that no calculation here gives, so the text of a cell tells whether it
    // was calculated or taken from the position.
    position.HedgePositionProfit = 7;
    position.HedgeFloatProfit = 8;
    position.HedgeMarketValue = 9;
    position.HedgeOpenValue = 10;
    const ReportRow& row = Write(position);
    EXPECT_EQ(Text(row, C::PositionProfit), c.byDay);
    EXPECT_EQ(Text(row, C::FloatProfit), c.byTrade);
    EXPECT_EQ(Text(row, C::MarketValue), c.marketValue);
    EXPECT_EQ(Text(row, C::ExposureValue), c.marketValue);
    EXPECT_EQ(Text(row, C::Cost), c.cost);
    // The shown values are not written back.
    EXPECT_DOUBLE_EQ(position.HedgePositionProfit, 7);
  }
}

// The filter lets everything through when hedge-only is off. When it is on, a position needs some
// hedge volume, whatever its speculation volume.
TEST_F(PositionCellsTest, HedgeFilterAndRowKey) {
  PositionInfo& position = Position();
  position.HedgeVolume = 0;
  position.SpecVolume = 3;
  EXPECT_TRUE(PassesHedgeFilter(position, false));
  EXPECT_FALSE(PassesHedgeFilter(position, true));
  position.HedgeVolume = 1;
  EXPECT_TRUE(PassesHedgeFilter(position, true));

  // The id, a plus sign and the direction, so the long and short positions of one instrument have
  // separate rows. In an overlong key the cut takes the end, so 120 characters of id lose the
  // direction too.
  EXPECT_EQ(PositionRowKey("rb2405", '0'), "rb2405+0");
  EXPECT_EQ(PositionRowKey("m2409-P-3000", '1'), "m2409-P-3000+1");
  // 98 characters at most.
  EXPECT_EQ(PositionRowKey(std::string(120, 'x').c_str(), '1'), std::string(98, 'x'));
}

// ---- revaluation ----

TEST_F(PositionCellsTest, RevaluationFromTheLastPrice) {
  // Each case gives the lots of both parts with their TAS lots, and the two profits expected. The
  // expected values are written as formulas, so the limit prices in them can be followed.
  struct Case {
    const char* name;
    const char* instrument;
    char direction;
    // TAS lots are taken out of a part's average price at a limit price, the upper one for a long
    // position and the lower one for a short. The other lots are then valued at the last price.
    // Long by trade: (5100 × 3 - (4 × 4900 - 5500)) × 10 = 12000.
    int specVolume, specTas, hedgeVolume, hedgeTas;
    double byDay, byTrade;  // expected
  };
  // Ps 5000, Os 4900, Ph 5050, Oh 4950; P 5100, k 10; limits 5500 / 4600.
  const Case cases[] = {
      {"long, no TAS", "rb2405", '0', 4, 0, 2, 0, (100 * 4 + 50 * 2) * 10.0, (200 * 4 + 150 * 2) * 10.0},
      {"short, no TAS", "rb2405", '1', 4, 0, 2, 0, -(100 * 4 + 50 * 2) * 10.0, -(200 * 4 + 150 * 2) * 10.0},
      // D = 3: (4 × 5000 - 5500) / 3 = 4833.33; (5100 - 4833.33) × 10 × 3 = 8000.
      {"long TAS", "rb2405", '0', 4, 1, 0, 0, 8000, (5100 * 3 - (4 * 4900 - 5500)) * 10.0},
      // (4 × 5000 - 4600) / 3 - 5100 = 33.33 over 3 lots.
      {"short TAS", "rb2405", '1', 4, 1, 0, 0, ((4 * 5000 - 4600) - 5100 * 3) * 10.0,
       ((4 * 4900 - 4600) - 5100 * 3) * 10.0},
      // The speculation part is all TAS: only the hedge part counts, at its own TAS.
      {"speculation all TAS", "rb2405", '0', 2, 2, 3, 1, (5100 * 2 - (3 * 5050 - 5500)) * 10.0,
       (5100 * 2 - (3 * 4950 - 5500)) * 10.0},
      {"hedge all TAS", "rb2405", '0', 4, 1, 2, 2, 8000, (5100 * 3 - (4 * 4900 - 5500)) * 10.0},
      // An option's profit by day stays; its profit by trade follows without TAS.
      {"option", "m2409-C-3000", '0', 4, 0, 0, 0, 111, (5100 - 4900) * 4 * 10.0},
      {"option with TAS", "m2409-C-3000", '0', 4, 1, 0, 0, 111, 222},
  };
  // The last price comes first and the upper and lower limits last. Both instruments get the same
  // prices, so the option cases differ from the futures cases only in their rules.
  m_futures->SetMarketPrices(5100, 0, 0, 0, 5500, 4600);
  m_call->SetMarketPrices(5100, 0, 0, 0, 5500, 4600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quote(c.instrument, 5100, 12345);
    PositionInfo& p = Position(c.instrument, c.direction);
    p.SpecVolume = c.specVolume;
    p.SpecTasVolume = c.specTas;
    p.HedgeVolume = c.hedgeVolume;
    p.HedgeTasVolume = c.hedgeTas;
    // The totals must follow the parts, because the market value is taken from Volume, TAS lots
    // included: 6 lots give 5100 × 6 × 10 = 306000.
    p.Volume = c.specVolume + c.hedgeVolume;
    p.TasVolume = c.specTas + c.hedgeTas;
    p.PositionPrice = 5000;
    p.OpenPrice = 4900;
    p.HedgePositionPrice = 5050;
    p.HedgeOpenPrice = 4950;
    // Preset so that a profit left alone can be told from one calculated. The futures cases
    // replace both, the option with TAS lots keeps both.
    p.PositionProfit = 111;
    p.FloatProfit = 222;
    RevaluePosition(p, m_inputs);
    // Compared with a tolerance, since an average such as 14500 / 3 has no exact binary value.
    EXPECT_NEAR(p.PositionProfit, c.byDay, 1e-6);
    EXPECT_NEAR(p.FloatProfit, c.byTrade, 1e-6);
    EXPECT_DOUBLE_EQ(p.MarketValue, 5100.0 * p.Volume * 10);
    EXPECT_DOUBLE_EQ(p.MarketOpenInterest, 12345);
  }
  // A position with a usable quote is revalued without a warning.
  EXPECT_EQ(LogCount("no hava Market"), 0);
}

TEST_F(PositionCellsTest, RevaluationWithoutAQuoteOnlyClearsTheOpenInterest) {
  // Four ways to have no usable price. Each is run by the loop after the market has been reset.
  const std::function<void()> noQuote[] = {
      [&] {},                             // no row
      [&] { Quote("rb2405", 0); },        // a row before its first price
      [&] { Quote("rb2405", 10000001); },  // past the band
      [&] { m_inputs.marketRow = nullptr; },  // no market view
  };
  // Kept aside because the last case sets the function in the inputs to null.
  const auto marketView = m_inputs.marketRow;
  int logged = 0;
  for (const auto& arrange : noQuote) {
    m_market.clear();
    m_inputs.marketRow = marketView;
    arrange();
    PositionInfo& p = Position();
    RevaluePosition(p, m_inputs);
    // The position starts with an open interest of 400, so 0 shows that it was cleared. The
    // profits and the market value keep their old figures.
    EXPECT_DOUBLE_EQ(p.MarketOpenInterest, 0);
    EXPECT_DOUBLE_EQ(p.PositionProfit, 1234.5);
    EXPECT_DOUBLE_EQ(p.FloatProfit, -2345);
    EXPECT_DOUBLE_EQ(p.MarketValue, 177500);
    // Each failed revaluation logs one warning, so the count in the log goes up by one per case.
    EXPECT_EQ(LogCount("<Warn> no hava Market"), ++logged);
  }
  // The band's edges are quotes.
  m_inputs.marketRow = marketView;
  // The band includes both its ends. An open interest of 7 taken from the row shows that the quote
  // was accepted.
  for (double edge : {0.000001, 10000000.0}) {
    Quote("rb2405", edge, 7);
    PositionInfo& p = Position();
    RevaluePosition(p, m_inputs);
    EXPECT_DOUBLE_EQ(p.MarketOpenInterest, 7);
  }
}

// These functions return the value and also store the profits and the market value in the
// position. A row write only shows them and leaves the position as it was.
TEST_F(PositionCellsTest, HedgeValuesFromTheMarketView) {
  Quote("rb2405", 3600);
  Quote("m2409-C-3000", 50);
  // Short, so the profit is the position's price less the last price, and a rise from 3400 to 3600
  // is a loss.
  PositionInfo& shortFutures = Position("rb2405", '1');
  // (3400 - 3600) × 10 × 2, (3380 - 3600) × 10 × 2, 3600 × 2 × 10.
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByDay(shortFutures, m_inputs), -4000);
  EXPECT_DOUBLE_EQ(shortFutures.HedgePositionProfit, -4000);
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByTrade(shortFutures, m_inputs), -4400);
  EXPECT_DOUBLE_EQ(shortFutures.HedgeFloatProfit, -4400);
  EXPECT_DOUBLE_EQ(CalcHedgeMarketValue(shortFutures, m_inputs), 72000);
  EXPECT_DOUBLE_EQ(shortFutures.HedgeMarketValue, 72000);
  EXPECT_DOUBLE_EQ(CalcHedgeCost(shortFutures, m_inputs), 67600);
  EXPECT_DOUBLE_EQ(shortFutures.HedgeOpenValue, 67600);  // stored value, not written

  PositionInfo& option = Position("m2409-C-3000");
  // For an option the stored profits come back unchanged, and only the market value is calculated
  // from the last price.
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByDay(option, m_inputs), 400);
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByTrade(option, m_inputs), -150.5);
  EXPECT_DOUBLE_EQ(CalcHedgeMarketValue(option, m_inputs), 50 * 2 * 10);
  EXPECT_DOUBLE_EQ(CalcHedgeCost(option, m_inputs), 0);

  // Without a quote each function returns 0 but leaves the stored field alone, so a caller must
  // use the returned value and not the field.
  m_market.clear();
  PositionInfo& unquoted = Position();
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByDay(unquoted, m_inputs), 0);
  EXPECT_DOUBLE_EQ(CalcHedgeProfitByTrade(unquoted, m_inputs), 0);
  EXPECT_DOUBLE_EQ(CalcHedgeMarketValue(unquoted, m_inputs), 0);
  EXPECT_DOUBLE_EQ(CalcHedgeCost(unquoted, m_inputs), 0);
  EXPECT_DOUBLE_EQ(unquoted.HedgePositionProfit, 400);
  EXPECT_DOUBLE_EQ(unquoted.HedgeFloatProfit, -150.5);
  EXPECT_DOUBLE_EQ(unquoted.HedgeMarketValue, 71000);
  // Unlike RevaluePosition, these functions log nothing when the quote is missing.
  EXPECT_EQ(LogCount("no hava Market"), 0);
}

// ---- product groups ----

class PositionCellsGroupTest : public PositionCellsTest {
 protected:
  // Each account is allocated by itself, so a test can keep the reference while it adds more
  // members.
  RealAccount& Member(const char* id) {
    m_members.push_back(std::make_unique<RealAccount>(m_instruments.get()));
    m_members.back()->accountId = id;
    m_members.back()->brokerId = "0001";
    return *m_members.back();
  }
  // A long speculation position of the member.
  PositionInfo* Hold(RealAccount& member, const char* instrumentId, char direction, int volume, double price) {
    // AddPosition hands the new position to the member. The test keeps the plain pointer to adjust
    // figures before the summing and to look at them afterwards.
    auto* p = new PositionInfo;
    CopyText(p->AccountID, member.accountId.c_str());
    CopyText(p->InstrumentID, instrumentId);
    p->Direction = direction;
    p->Instrument = m_instruments->FindInstrument(instrumentId);
    p->SpecVolume = volume;
    p->Volume = volume;
    p->PositionPrice = price;
    // The open price is always 10 below the position price, so the two averages can be told apart.
    p->OpenPrice = price - 10;
    p->Margin = 1000.0 * volume;
    // The cost in money: 2 lots at 90 with a multiplier of 10 make 1800.
    p->OpenValue = volume * (price - 10) * 10;
    EXPECT_TRUE(member.AddPosition(p));
    return p;
  }
  std::vector<RealAccount*> Members() const {
    std::vector<RealAccount*> out;
    for (const auto& member : m_members) out.push_back(member.get());
    return out;
  }
  std::vector<std::unique_ptr<RealAccount>> m_members;
};

// Equal volumes give the plain mean: (2 × 100 + 2 × 110) / 4 = 105, and 95 for the open prices.
TEST_F(PositionCellsGroupTest, TwoMembersLongTwoEachMakeFourAtTheWeightedPrice) {
  PositionInfo* first = Hold(Member("a1"), "rb2405", '0', 2, 100);
  PositionInfo* second = Hold(Member("a2"), "rb2405", '0', 2, 110);
  // Open interest belongs to the market, not to a member, so it must not be added up. Two
  // different figures show which member's is kept.
  first->MarketOpenInterest = 500;
  second->MarketOpenInterest = 900;
  second->HedgeOpenValue = 30;
  for (PositionInfo* p : {first, second}) {
    p->HedgePositionProfit = 11;
    p->HedgeFloatProfit = 12;
    p->HedgeMarketValue = 13;
    p->HedgeUnderlyingValue = 14;
    p->FloatProfit = 15;
    p->MarketValue = 16;
  }
  const auto aggregates = AggregateGroupPositions(Members());
  ASSERT_EQ(aggregates.size(), 1u);
  const PositionInfo& sum = *aggregates[0];
  EXPECT_EQ(sum.Volume, 4);
  EXPECT_EQ(sum.SpecVolume, 4);
  EXPECT_DOUBLE_EQ(sum.PositionPrice, 105);
  EXPECT_DOUBLE_EQ(sum.OpenPrice, 95);
  EXPECT_DOUBLE_EQ(sum.Margin, 4000);
  // Costs and the hedge part's values are summed too.
  EXPECT_DOUBLE_EQ(sum.OpenValue, 2 * 90 * 10 + 2 * 100 * 10);
  EXPECT_DOUBLE_EQ(sum.HedgeOpenValue, 30);
  EXPECT_DOUBLE_EQ(sum.HedgePositionProfit, 22);
  EXPECT_DOUBLE_EQ(sum.HedgeFloatProfit, 24);
  EXPECT_DOUBLE_EQ(sum.HedgeMarketValue, 26);
  EXPECT_DOUBLE_EQ(sum.HedgeUnderlyingValue, 28);
  EXPECT_DOUBLE_EQ(sum.FloatProfit, 30);
  EXPECT_DOUBLE_EQ(sum.MarketValue, 32);
  // The first member's open interest and link stay; the members' own positions are untouched.
  EXPECT_DOUBLE_EQ(sum.MarketOpenInterest, 500);
  EXPECT_EQ(sum.Instrument, m_futures);
  // Still 2 after the merge: the sum is built in a position of its own and not in the first
  // member's.
  EXPECT_EQ(first->Volume, 2);

  const ReportRow& row = Write(sum);
  EXPECT_EQ(Text(row, C::Volume), "4");
  EXPECT_EQ(Text(row, C::PositionPrice), "105.0000");
  // The summed cost, 1800 + 2000, goes through the normal cell rules like that of any single
  // position.
  EXPECT_EQ(Text(row, C::Cost), "3800.00");
}

TEST_F(PositionCellsGroupTest, MergingWeighsEachPartByItsOwnVolume) {
  PositionInfo into;
  FillBothParts(into);
  PositionInfo from;
  FillBothParts(from);
  // Unequal volumes, 3 and 1, so that a plain mean of the prices would give a wrong result: (3 ×
  // 3500 + 3900) / 4 = 3600, not 3700.
  from.SpecVolume = 1;
  from.PositionPrice = 3900;  // (3 × 3500 + 3900) / 4
  from.OpenPrice = 3850;      // (3 × 3450 + 3850) / 4
  from.HedgeVolume = 0;
  from.HedgePositionPrice = 99999;  // a part without volume weighs nothing
  from.Volume = 1;
  MergeGroupPosition(into, from);
  EXPECT_DOUBLE_EQ(into.PositionPrice, 3600);
  EXPECT_DOUBLE_EQ(into.OpenPrice, 3550);
  // The weights are 2 and 0, so the price of 99999 leaves no trace.
  EXPECT_DOUBLE_EQ(into.HedgePositionPrice, 3400);
  EXPECT_EQ(into.Volume, 6);
  EXPECT_EQ(into.SpecVolume, 4);
  EXPECT_EQ(into.HedgeVolume, 2);
  // Volumes, margins and values are simply added, without weights: 2 + 2 today.
  EXPECT_EQ(into.TodayVolume, 4);
  EXPECT_EQ(into.HedgeTodayVolume, 2);
  EXPECT_EQ(into.FrozenVolume, 4);
  EXPECT_EQ(into.HedgeFrozenVolume, 2);
  EXPECT_EQ(into.TasVolume, 4);
  EXPECT_EQ(into.SpecTasVolume, 2);
  EXPECT_EQ(into.HedgeTasVolume, 2);
  EXPECT_DOUBLE_EQ(into.HedgeMargin, 4000);
  EXPECT_DOUBLE_EQ(into.UnderlyingValue, 180000);

  // Two empty parts keep their prices.
  PositionInfo empty;
  empty.PositionPrice = 7;
  PositionInfo none;
  // Both volumes are 0, so there is no weight to divide by, and the target's price must stay as it
  // is.
  MergeGroupPosition(empty, none);
  EXPECT_DOUBLE_EQ(empty.PositionPrice, 7);
}

// A member's positions are walked by key, and an aggregate takes its place when its key first
// turns up. Member a1 gives "IF2406+1" and "rb2405+0". Then b1 adds "ag2406+0", joins its 3 lots
// to the existing "rb2405+0" to make 4, and adds "rb2405+1".
TEST_F(PositionCellsGroupTest, AggregatesComeInTheOrderOfTheirFirstPositionByEitherLookUp) {
  RealAccount& a = Member("a1");
  Hold(a, "rb2405", '0', 1, 100);
  Hold(a, "IF2406", '1', 1, 3000);  // the map walks "IF2406+1" first
  RealAccount& b = Member("b1");
  Hold(b, "rb2405", '1', 2, 100);
  Hold(b, "rb2405", '0', 3, 100);
  Hold(b, "ag2406", '0', 4, 6000);
  const std::vector<std::pair<std::string, int>> expected = {
      {"IF2406+1", 1}, {"rb2405+0", 4}, {"ag2406+0", 4}, {"rb2405+1", 2}};
  const auto keyed = AggregateGroupPositions(Members());
  const auto linear = AggregateGroupPositionsLinear(Members());
  // Both ways of looking up an aggregate must give the same lines in the same order, so one
  // expected list serves for both.
  for (const auto* aggregates : {&keyed, &linear}) {
    std::vector<std::pair<std::string, int>> shown;
    for (const auto& aggregate : *aggregates)
      shown.emplace_back(PositionRowKey(aggregate->InstrumentID, aggregate->Direction), aggregate->Volume);
    EXPECT_EQ(shown, expected);
  }
  EXPECT_TRUE(AggregateGroupPositions({}).empty());
  // A null member is passed over, so the result is empty, as it is for no members at all.
  EXPECT_TRUE(AggregateGroupPositions({nullptr}).empty());
}

}  // namespace
