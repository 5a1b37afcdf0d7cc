#pragma once
// The positions grid of the account-detail view, one row per position of the
// shown subject: its named columns (list 8, found by caption), the texts,
// colours and sort keys written for a position, the revaluation of a fund
// account's positions from the market view's last prices, and the summing of
// a product group's member positions. No window of its own: the view calls
// these with its grid, its stores and its market view. Texts are GBK.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKelvoReportColumn;
class CKelvoReportColumns;
class CKelvoReportRecord;
class InstrumentManager;
class Kelvo_Log;
class PositionInfo;
class PublicData;
class RealAccount;
class ReportRow;
struct MarketRow;

// The positions grid's columns the rows are written into. A caption the
// stored layout lacks leaves its slot null, and every write skips it.
class PositionColumns {
 public:
  enum Column {
    Instrument,          // 合约ID
    InstrumentName,      // 合约名
    Direction,           // 买卖
    Margin,              // 占用保证金
    Volume,              // 持仓量
    TodayVolume,         // 今仓
    YesterdayVolume,     // 昨仓
    FrozenVolume,        // 冻结持仓
    OpenPrice,           // 逐笔开仓均价
    FloatProfit,         // 逐笔浮盈
    PositionPrice,       // 逐日开仓均价
    PositionProfit,      // 逐日浮盈
    OpenInterest,        // 市场持仓量
    MarketValue,         // 持仓市值
    OpenInterestShare,   // 持仓占比
    SpecVolume,          // 投机
    HedgeVolume,         // 套保
    Delta,
    Gamma,
    Theta,
    Vega,
    Cost,                // 持仓成本
    FloatProfitRatio,    // 逐笔浮盈:动态权益
    ExpireDate,          // 到期时间
    TasVolume,           // TAS持仓量
    MarginRatio,         // 保证金:动态权益
    MarginEquityRatio,   // 保证金:市值权益
    ExposureValue,       // 敞口持仓市值
    DeltaValue,          // 持仓Delta市值
    Count
  };

  struct Info {
    const char* caption;
    bool right;  // right-aligned cells and header; else left
  };
  static const Info& InfoOf(int column);

  // Every slot null.
  PositionColumns() = default;
  // The grid's columns with the known captions, compared byte for byte.
  static PositionColumns Find(const CKelvoReportColumns& columns);

  // Gives each found column its alignment.
  void ApplyAlignments() const;

  CKelvoReportColumn* Get(int column) const { return column >= 0 && column < Count ? m_slots[column] : nullptr; }
  CKelvoReportColumn* operator[](int column) const { return Get(column); }

 private:
  CKelvoReportColumn* m_slots[Count] = {};
};

// A set of the grid's columns, a bit each: the cells one update writes.
using PositionCellSet = uint32_t;
static_assert(PositionColumns::Count <= 32, "a column set holds every column");
constexpr PositionCellSet PositionCell(PositionColumns::Column column) { return PositionCellSet{1} << column; }
constexpr PositionCellSet kAllPositionCells = (PositionCellSet{1} << PositionColumns::Count) - 1;

// Whose positions the rows show; it decides a few cells (see WritePositionCells).
enum class PositionSubject { Operation, Fund, Group };

// What the cells and the revaluation read besides the position; all borrowed.
struct PositionCellInputs {
  // Unknown instruments get a row with 合约ID only; null: the position's own link.
  const InstrumentManager* instruments = nullptr;
  // The trading day of the expiry colours; null: no expiry colour.
  const PublicData* publicData = nullptr;
  // The market view's row of an instrument (null when it has none); empty when there is no market view.
  std::function<MarketRow*(const char*)> marketRow;
  double dynamicEquity = 0;      // E_d: the account's, or the sum of a group's members'
  double marketValueEquity = 0;  // E_m
  bool hedgeOnly = false;        // the rows show the hedge part alone
  PositionSubject subject = PositionSubject::Operation;
  int32_t textColor = 0;  // the grid's, for a profit near zero
  Kelvo_Log* log = nullptr;
};

namespace PositionCells {

constexpr int32_t kLongColor = 0x0000FF;
constexpr int32_t kShortColor = 0x008000;
constexpr int kLongDrawStyle = 4;
constexpr int kShortDrawStyle = 6;
constexpr int32_t kProfitColor = 0x0000FF;
constexpr int32_t kLossColor = 0x00C800;
// Background of a row whose instrument expires within 8 days, and within 31.
constexpr int32_t kExpiresThisWeekColor = 0xD1D1F7;
constexpr int32_t kExpiresThisMonthColor = 0xCAE6FD;

}  // namespace PositionCells

// Every cell of the position's row in cells, made where the row has none
// (an update writes some, and leaves the others as they are). The product
// group's rows get no 市场持仓量, 持仓占比 or 到期时间 and no expiry colour;
// the expiry colour goes with 到期时间. In hedge-only mode a fund account's or
// group's hedge profits, hedge market value and hedge cost come from the
// market view, not from the position. False when the instrument is unknown:
// only 合约ID is written.
bool WritePositionCells(ReportRow& row, const PositionColumns& columns, const PositionInfo& position,
                        const PositionCellInputs& inputs, PositionCellSet cells = kAllPositionCells);
// A quote's open interest in the row's 市场持仓量 (of the whole number, "%d" when
// wholeNumber, else "%.0f") and 持仓占比 (the position's volume as a
// percentage, keyed by the percentage x 100), those of the two in cells.
void WriteQuotedOpenInterest(ReportRow& row, const PositionColumns& columns, const PositionInfo& position,
                             double openInterest, bool wholeNumber, PositionCellSet cells);
// A group's row from its aggregate on a quote of its instrument: the two
// profits ("%.2lf", colours as they were), 逐笔浮盈:动态权益 when ratioShown,
// 持仓市值, 敞口持仓市值, an option's 持仓Delta市值 (of the whole product), the
// quote's open interest ("%d") with 持仓占比 unless it is 0, and the two margin
// ratios. False when the instrument is unknown (nothing written).
bool WriteGroupQuoteCells(ReportRow& row, const PositionColumns& columns, const PositionInfo& aggregate,
                          const PositionCellInputs& inputs, double openInterest, bool ratioShown);

// The sums of the total row, of the rows in the mode they are shown in.
struct PositionTotals {
  double margin = 0;
  int longVolume = 0, shortVolume = 0;
  int speculation = 0, hedge = 0, today = 0, yesterday = 0, frozen = 0, tas = 0;
  double marketValue = 0, netExposure = 0, deltaValue = 0;
  double profitByDay = 0, profitByTrade = 0, cost = 0;
};
// Adds one row's position; nothing for a position without volume or of an
// unknown instrument. In hedge-only mode the hedge market value is valued
// from the market view and kept in the position, the hedge cost too (not kept).
void AddToPositionTotals(PositionTotals& totals, PositionInfo& position, const PositionCellInputs& inputs);
// The totals into the total row's items: money as FormatAmount gives it
// (持仓市值, 敞口持仓市值 and 持仓Delta市值 as "%.2f" when plainValues), counts as
// "%d", 买卖 "买:%d 卖:%d", and 逐笔浮盈:动态权益 against the dynamic equity
// when that column is shown.
void WritePositionTotals(CKelvoReportRecord& total, const PositionColumns& columns, const PositionTotals& totals,
                         const PositionCellInputs& inputs, bool plainValues);

// In hedge-only mode a position without hedge volume gets no row.
bool PassesHedgeFilter(const PositionInfo& position, bool hedgeOnly);
// The row index's key: "instrument+direction".
std::string PositionRowKey(const char* instrumentId, char direction);

// A fund account's position from the market view's last price: both
// profits, the market value and the open interest. Without a usable quote
// only the open interest changes (to 0), logged at level 2.
void RevaluePosition(PositionInfo& position, const PositionCellInputs& inputs);
// The hedge part's profit by day and by trade (futures only) and market
// value from the market view, stored in the position and returned; without a
// usable quote the fields stay and 0 is returned.
double CalcHedgeProfitByDay(PositionInfo& position, const PositionCellInputs& inputs);
double CalcHedgeProfitByTrade(PositionInfo& position, const PositionCellInputs& inputs);
double CalcHedgeMarketValue(PositionInfo& position, const PositionCellInputs& inputs);
// The hedge part at its open price, for a quoted futures position; else 0. Stores nothing.
double CalcHedgeCost(const PositionInfo& position, const PositionCellInputs& inputs);

// Adds a member's position of the same instrument and direction into a
// group's aggregate: volume-weighted prices, summed volumes, margins, costs,
// profits and values. The aggregate keeps its open interest and instrument link.
void MergeGroupPosition(PositionInfo& into, const PositionInfo& from);
// One aggregate per instrument and direction over the members' positions,
// members in order and each member's positions in its map order; the
// aggregates in the order of their first position.
std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositions(const std::vector<RealAccount*>& members);
// The aggregate of one instrument and direction alone, members in order;
// null when no member holds it. The same figures as the whole aggregation's.
std::unique_ptr<PositionInfo> AggregateGroupPosition(const std::vector<RealAccount*>& members,
                                                     const char* instrumentId, char direction);
// The same aggregates found by walking the ones made so far; kept to measure
// the keyed look-up against.
std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositionsLinear(const std::vector<RealAccount*>& members);
