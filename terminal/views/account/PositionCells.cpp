/*
 * Turns positions into grid cells and footer totals, revalues them at market prices and merges the
 * positions of a group's members. ValuesOf picks the whole position or its hedge part for a row,
 * and RowWriter puts the figures into the cells of the columns found by caption. RevaluePosition
 * and the CalcHedge functions store results in the PositionInfo that later writes read, so a
 * position is revalued before its row is written. Group rows come from merged copies, which leave
 * the members' own positions untouched.
 */
#include "PositionCells.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "MarketRow.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "SystemConfigManager.h"

using namespace PositionCells;

namespace {

// Indexed by the PositionColumns constants, so the order here must match them. The caption is also
// what Find looks the grid column up by, and the flag chooses right alignment.
const PositionColumns::Info kColumns[PositionColumns::Count] = {
    {"合约ID", false},       {"合约名", false},         {"买卖", false},         {"占用保证金", true},
    {"持仓量", true},        {"今仓", true},            {"昨仓", true},          {"冻结持仓", true},
    {"逐笔开仓均价", true},  {"逐笔浮盈", true},        {"逐日开仓均价", true},  {"逐日浮盈", true},
    {"市场持仓量", true},    {"持仓市值", true},        {"持仓占比", true},      {"投机", true},
    {"套保", true},          {"Delta", true},           {"Gamma", true},         {"Theta", true},
    {"Vega", true},          {"持仓成本", true},        {"逐笔浮盈:动态权益", true}, {"到期时间", true},
    {"TAS持仓量", true},     {"保证金:动态权益", true}, {"保证金:市值权益", true}, {"敞口持仓市值", true},
    {"持仓Delta市值", true},
};

// Last prices outside this band are no quote.
constexpr double kLowestPrice = 0.000001;
constexpr double kHighestPrice = 10000000;
// Profits within this distance of 0 show as "0".
constexpr double kProfitBand = 0.001;
// Equities within this distance of 0 give no ratio.
constexpr double kEquityBand = 0.00001;
// An open interest below this is none.
constexpr double kOpenInterestBand = 0.00001;

// The market view's usable quote of a position's instrument.
struct Quote {
  // Both pointers are borrowed, and FindQuote fills the struct only when it returns true, so code
  // handed a Quote may use them without a null test.
  const MarketRow* row = nullptr;
  const InstrumentInfo* instrument = nullptr;
  double price = 0;
  double multiple = 0;
};

// Fails when there is no lookup function, no row, a last price outside the band or no instrument
// from either source. The row's instrument is preferred and the position's own is the fallback. On
// failure the quote is left as it was, so callers must go by the result.
bool FindQuote(const PositionInfo& position, const PositionCellInputs& inputs, Quote& quote) {
  if (!inputs.marketRow) return false;
  const MarketRow* row = inputs.marketRow(position.InstrumentID);
  if (row == nullptr || row->lastPrice < kLowestPrice || row->lastPrice > kHighestPrice) return false;
  const InstrumentInfo* instrument = row->instrument != nullptr ? row->instrument : position.Instrument;
  if (instrument == nullptr) return false;
  quote.row = row;
  quote.instrument = instrument;
  quote.price = row->lastPrice;
  quote.multiple = instrument->VolumeMultiple;
  return true;
}

// Only the character '0' means long; any other direction is treated as short.
bool IsLong(const PositionInfo& position) { return position.Direction == '0'; }

// What a part of the position gains at the quote from the price it is measured from.
double Gain(const PositionInfo& position, const Quote& quote, double from, int volume) {
  // The sign turns with the side, so a gain is positive either way. A short position of 2 lots
  // from 3500, quoted at 3480 with a multiple of 10, gains 20 * 10 * 2 = 400.
  const double move = IsLong(position) ? quote.price - from : from - quote.price;
  return move * quote.multiple * volume;
}

// The hedge part's values from a quote, stored nowhere: 0 without a quote, an
// option's own profits as they are.
double HedgeProfitByDayAt(const PositionInfo& position, const Quote* quote) {
  if (quote == nullptr) return 0;
  if (!quote->instrument->IsFutures()) return position.HedgePositionProfit;
  return Gain(position, *quote, position.HedgePositionPrice, position.HedgeVolume);
}

double HedgeProfitByTradeAt(const PositionInfo& position, const Quote* quote) {
  if (quote == nullptr) return 0;
  if (!quote->instrument->IsFutures()) return position.HedgeFloatProfit;
  return Gain(position, *quote, position.HedgeOpenPrice, position.HedgeVolume);
}

double HedgeMarketValueAt(const PositionInfo& position, const Quote* quote) {
  return quote != nullptr ? quote->price * position.HedgeVolume * quote->multiple : 0;
}

// The quote is needed here only for its instrument and multiple, not its price; options, like
// positions without a quote, cost 0.
double HedgeCostAt(const PositionInfo& position, const Quote* quote) {
  if (quote == nullptr || !quote->instrument->IsFutures()) return 0;
  return position.HedgeVolume * position.HedgeOpenPrice * quote->multiple;
}

// One number in a printf format that takes it.
template <typename Number>
std::string Format(const char* format, Number value) {
  // snprintf cuts a longer text at 63 characters instead of writing past the buffer. The format
  // must match the type of value, because the compiler cannot check a format passed in as a
  // variable.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A ratio cell: numerator / equity, 0 for an equity at or below the band, and
// no figure ("-") for an equity within it.
double RatioOf(double numerator, double equity) { return equity > kEquityBand ? numerator / equity : 0; }
std::string RatioText(double ratio, double equity) {
  const bool none = equity > -kEquityBand && equity < kEquityBand;
  return none ? std::string("-") : Format("%.4f%%", ratio * 100);
}

// The values of one row in the mode it is shown in.
struct ShownValues {
  double margin = 0;
  int volume = 0;
  int tasVolume = 0;
  int todayVolume = 0;
  int frozenVolume = 0;
  double openPrice = 0;
  double profitByTrade = 0;
  double positionPrice = 0;
  double profitByDay = 0;
  double marketValue = 0;
  double underlyingValue = 0;
  double cost = 0;
};

// Reads the position without changing it, so a row can be rewritten as often as needed. Margin and
// the today and frozen volumes are held without their hedge part and get it added for the whole
// position; the other fields are taken as they stand.
ShownValues ValuesOf(const PositionInfo& p, const PositionCellInputs& inputs) {
  ShownValues shown;
  if (!inputs.hedgeOnly) {
    shown.margin = p.Margin + p.HedgeMargin;
    shown.volume = p.Volume;
    shown.tasVolume = p.TasVolume;
    shown.todayVolume = p.TodayVolume + p.HedgeTodayVolume;
    shown.frozenVolume = p.FrozenVolume + p.HedgeFrozenVolume;
    shown.openPrice = p.GetAverageOpenPrice();
    shown.profitByTrade = p.FloatProfit;
    shown.positionPrice = p.GetAveragePrice();
    shown.profitByDay = p.PositionProfit;
    shown.marketValue = p.MarketValue;
    shown.underlyingValue = p.UnderlyingValue;
    shown.cost = p.OpenValue;
    return shown;
  }
  shown.margin = p.HedgeMargin;
  shown.volume = p.HedgeVolume;
  shown.tasVolume = p.HedgeTasVolume;
  shown.todayVolume = p.HedgeTodayVolume;
  shown.frozenVolume = p.HedgeFrozenVolume;
  shown.openPrice = p.HedgeOpenPrice;
  shown.positionPrice = p.HedgePositionPrice;
  shown.underlyingValue = p.HedgeUnderlyingValue;
  // Operation rows show stored hedge values, while the other subjects work theirs out from the
  // quote on every call and get 0 for these four when there is none.
  if (inputs.subject == PositionSubject::Operation) {
    // The data manager has valued the hedge part already.
    shown.profitByTrade = p.HedgeFloatProfit;
    shown.profitByDay = p.HedgePositionProfit;
    shown.marketValue = p.HedgeMarketValue;
    shown.cost = p.HedgeOpenValue;
  } else {
    Quote quote;
    const Quote* quoted = FindQuote(p, inputs, quote) ? &quote : nullptr;
    shown.profitByTrade = HedgeProfitByTradeAt(p, quoted);
    shown.profitByDay = HedgeProfitByDayAt(p, quoted);
    shown.marketValue = HedgeMarketValueAt(p, quoted);
    shown.cost = HedgeCostAt(p, quoted);
  }
  return shown;
}

// Writes the cells of one row, each into its column's cell, made when the
// row has none; a missing column, or one the update does not write, is
// skipped before its text is made (an update on a quote writes a few).
class RowWriter {
 public:
  RowWriter(ReportRow& row, const PositionColumns& columns, PositionCellSet cells = kAllPositionCells)
      : m_row(row), m_columns(columns), m_cells(cells) {}

  // Each column owns one bit of the set, so column 3 is tested with 1 << 3 = 8.
  bool Writes(int column) const { return (m_cells & (PositionCellSet{1} << column)) != 0; }
  // Returns null when the column is masked out or absent from the grid, so every user must test
  // the result. An existing cell is reused, which means colours and keys set by an earlier write
  // stay until they are set again.
  ReportCell* Cell(int column) {
    CKelvoReportColumn* slot = Writes(column) ? m_columns[column] : nullptr;
    if (slot == nullptr) return nullptr;
    ReportCell* cell = m_row.FindCell(slot);
    if (cell != nullptr) return cell;
    cell = new ReportCell();
    m_row.SetCell(slot, cell);
    return cell;
  }
  // The caller has already built the text by now, so formatted numbers go through Printed, which
  // formats only once it has a cell.
  ReportCell* Text(int column, const std::string& text) {
    ReportCell* cell = Cell(column);
    if (cell != nullptr) cell->SetText(text);
    return cell;
  }
  // The key is the number the cell sorts by, independent of the text, so a "-" or an empty cell
  // can still sort as 0.
  void Keyed(int column, const std::string& text, double key) {
    if (ReportCell* cell = Text(column, text)) cell->SetDoubleKey(key);
  }
  // One number in a printf format.
  template <typename Number>
  ReportCell* Printed(int column, const char* format, Number value) {
    ReportCell* cell = Cell(column);
    if (cell != nullptr) cell->SetText(Format(format, value));
    return cell;
  }
  template <typename Number>
  void PrintedKeyed(int column, const char* format, Number value, double key) {
    if (ReportCell* cell = Printed(column, format, value)) cell->SetDoubleKey(key);
  }
  void Count(int column, int value) { PrintedKeyed(column, "%d", value, value); }
  void Amount(int column, double value) { PrintedKeyed(column, "%.2f", value, value); }
  // Values within the band show "0" in the plain text colour; that colour has to be set
  // explicitly, or a reused cell would keep its earlier profit or loss colour. With 0.0005 the
  // text is "0" and the key is 0 or 0.0005, depending on zeroKey. With -12.5 the text is "-12.50"
  // in the loss colour.
  void Profit(int column, double value, bool zeroKey, int32_t textColor) {
    ReportCell* cell = Cell(column);
    if (cell == nullptr) return;
    if (value > kProfitBand || value < -kProfitBand) {
      cell->SetText(Format("%.2f", value));
      cell->SetForeColor(value > 0 ? kProfitColor : kLossColor);
      cell->SetDoubleKey(value);
      return;
    }
    cell->SetText(std::string("0"));
    cell->SetForeColor(textColor);
    cell->SetDoubleKey(zeroKey ? 0 : value);
  }
  // The key is the fraction, not the percentage shown, and is 0 whenever the text is "-".
  void Ratio(int column, double numerator, double equity) {
    ReportCell* cell = Cell(column);
    if (cell == nullptr) return;
    const double ratio = RatioOf(numerator, equity);
    cell->SetText(RatioText(ratio, equity));
    cell->SetDoubleKey(ratio);
  }
  // 持仓占比: the volume as a percentage of the open interest, keyed by key(percentage).
  template <typename Key>
  void OpenInterestShare(int volume, double openInterest, Key key) {
    ReportCell* cell = Cell(PositionColumns::OpenInterestShare);
    if (cell == nullptr) return;
    // The open interest is a double, so this is no integer division, and it must not be 0. 30 lots
    // of 2000 give 1.5 and show "1.50%"; 10 lots give 0.5 and show "< 1%", while the key still
    // gets the exact share.
    const double share = volume / openInterest * 100;
    cell->SetText(share >= 1 ? Format("%.2f%%", share) : std::string("< 1%"));
    cell->SetDoubleKey(key(share));
  }

 private:
  ReportRow& m_row;
  const PositionColumns& m_columns;
  PositionCellSet m_cells;
};

void WriteGreeks(RowWriter& out, const PositionInfo& position, const InstrumentInfo& instrument) {
  using C = PositionColumns;
  // A non-option gets "-" in all four cells, so that no figure is shown where none applies.
  if (!instrument.IsOption()) {
    for (int column : {C::Delta, C::Gamma, C::Theta, C::Vega}) out.Text(column, "-");
    return;
  }
  // Always of the whole position, whatever the mode; delta and theta turn with a short position.
  const double volume = position.Volume;
  const double side = IsLong(position) ? 1 : -1;
  out.Printed(C::Delta, "%.4f", instrument.GetDelta() * volume * side);
  out.Printed(C::Gamma, "%.5f", instrument.GetGamma() * volume);
  out.Printed(C::Theta, "%.2f", instrument.GetTheta() * volume * side);
  out.Printed(C::Vega, "%.2f", instrument.GetVega() * volume);
}

void WriteOpenInterest(RowWriter& out, const PositionInfo& position) {
  using C = PositionColumns;
  // RevaluePosition sets this field, and sets it to 0 when it finds no quote. Both cells are then
  // blanked, which clears figures left from an earlier quote and avoids dividing by zero in the
  // share.
  const double openInterest = position.MarketOpenInterest;
  if (openInterest == 0) {
    out.Keyed(C::OpenInterest, "", 0);
    out.Keyed(C::OpenInterestShare, "", 0);
    return;
  }
  out.PrintedKeyed(C::OpenInterest, "%.0f", openInterest, std::trunc(openInterest));
  // Of the whole position in both modes.
  out.OpenInterestShare(position.Volume, openInterest, [](double share) { return share; });
}

// 持仓市值 and 敞口持仓市值 of the shown market value.
void WriteMarketValues(RowWriter& out, double marketValue, bool isLong) {
  out.Amount(PositionColumns::MarketValue, marketValue);
  // A short position gets its minus sign from the format alone, so the key stays unsigned and the
  // column sorts by size: a short value of 1500 shows "-1500.00" but sorts as 1500.
  out.PrintedKeyed(PositionColumns::ExposureValue, isLong ? "%.2f" : "-%.2f", marketValue, marketValue);
}

// +1 for a long call or a short put, -1 for the other two; a futures
// position counts as a call.
double DeltaSide(const InstrumentInfo& instrument, bool isLong) {
  return (instrument.IsPut() ? -1 : 1) * (isLong ? 1 : -1);
}

// When a manager is supplied its answer is final: null from it means an unknown instrument, with
// no fallback to the position's own pointer. Callers treat null as nothing to show or add.
const InstrumentInfo* InstrumentOf(const PositionInfo& position, const PositionCellInputs& inputs) {
  return inputs.instruments != nullptr ? inputs.instruments->FindInstrument(position.InstrumentID)
                                       : position.Instrument;
}

// The background of a row whose instrument expires soon; -1 for the grid's own.
int32_t ExpiryColor(const InstrumentInfo& instrument, const PublicData* publicData) {
  // Counts from the trading day, not the computer's clock. The nearer limit is tested first
  // because such a day count also passes the second test: 7 days gives the week colour, 8 to 30
  // the month colour, and 31 none. A date already past gives the week colour too.
  if (publicData == nullptr) return -1;
  const int days = PublicData::DaysBetween(publicData->TradingDay, instrument.ExpireDate);
  if (days < 8) return kExpiresThisWeekColor;
  if (days < 31) return kExpiresThisMonthColor;
  return -1;
}

}  // namespace

// The index is not checked, so column must be from 0 to Count - 1.
const PositionColumns::Info& PositionColumns::InfoOf(int column) { return kColumns[column]; }

// A caption the grid does not have leaves a null slot, which the writers skip. The result holds
// pointers to the grid's columns, so look them up again if the grid's columns are rebuilt.
PositionColumns PositionColumns::Find(const CKelvoReportColumns& columns) {
  PositionColumns found;
  for (int column = 0; column < Count; ++column) found.m_slots[column] = columns.Find(kColumns[column].caption);
  return found;
}

void PositionColumns::ApplyAlignments() const {
  for (int column = 0; column < Count; ++column) {
    CKelvoReportColumn* slot = m_slots[column];
    if (slot == nullptr) continue;
    if (kColumns[column].right) {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    } else {
      // Only right-aligned columns have their header set; the header of a left-aligned one keeps
      // the alignment it had.
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
    }
  }
}

// Writes the instrument ID before looking the instrument up, so a row with an unknown instrument
// still shows its ID and keeps its other cells as they were; the result is then false. Masked or
// absent columns are passed over by the writer, not tested here.
bool WritePositionCells(ReportRow& row, const PositionColumns& columns, const PositionInfo& position,
                        const PositionCellInputs& inputs, PositionCellSet cells) {
  using C = PositionColumns;
  RowWriter out(row, columns, cells);
  out.Text(C::Instrument, position.InstrumentID);
  const InstrumentInfo* instrument = InstrumentOf(position, inputs);
  if (instrument == nullptr) return false;

  const ShownValues shown = ValuesOf(position, inputs);
  const bool isLong = IsLong(position);
  const bool group = inputs.subject == PositionSubject::Group;
  out.Text(C::InstrumentName, instrument->InstrumentName);
  if (ReportCell* cell = out.Text(C::Direction, isLong ? "买" : "卖")) {
    cell->SetForeColor(isLong ? kLongColor : kShortColor);
    cell->SetDrawStyle(isLong ? kLongDrawStyle : kShortDrawStyle);
  }
  out.PrintedKeyed(C::Margin, "%.2lf", shown.margin, shown.margin);
  out.Count(C::Volume, shown.volume);
  out.Count(C::TasVolume, shown.tasVolume);
  out.Count(C::TodayVolume, shown.todayVolume);
  // Derived rather than read, so that the today and yesterday figures add up to the volume shown:
  // 10 lots with 3 from today leave 7. In hedge mode both terms are of the hedge part.
  out.Count(C::YesterdayVolume, shown.volume - shown.todayVolume);
  out.PrintedKeyed(C::OpenPrice, "%.4f", shown.openPrice, shown.openPrice);
  // Operation-account rows sort a profit shown as "0" with the zeros.
  const bool zeroKey = inputs.subject == PositionSubject::Operation;
  out.Profit(C::FloatProfit, shown.profitByTrade, zeroKey, inputs.textColor);
  out.PrintedKeyed(C::PositionPrice, "%.4f", shown.positionPrice, shown.positionPrice);
  out.Profit(C::PositionProfit, shown.profitByDay, zeroKey, inputs.textColor);
  WriteMarketValues(out, shown.marketValue, isLong);
  if (instrument->IsOption()) {
    // The sign of the model's delta is dropped because DeltaSide supplies it. For a long put with
    // delta -0.4 and an underlying value of 100000 the text is "-40000.00" and the key 40000, so
    // the column sorts by size. Rows that are not options leave this cell alone.
    const double delta = std::fabs(instrument->GetDelta());
    out.PrintedKeyed(C::DeltaValue, "%.2f", delta * shown.underlyingValue * DeltaSide(*instrument, isLong),
                     std::fabs(delta * shown.underlyingValue));
  }
  // Group rows get their open interest from WriteGroupQuoteCells, which takes the figure from its
  // caller instead of from the merged position.
  if (!group) WriteOpenInterest(out, position);
  // A hedge-only row has no speculative part to show, so it gets "-" and sorts with the zeros.
  if (inputs.hedgeOnly)
    out.Keyed(C::SpecVolume, "-", 0);
  else
    out.Count(C::SpecVolume, position.SpecVolume);
  out.Count(C::HedgeVolume, position.HedgeVolume);
  out.Count(C::FrozenVolume, shown.frozenVolume);
  WriteGreeks(out, position, *instrument);
  out.Amount(C::Cost, shown.cost);
  out.Ratio(C::FloatProfitRatio, shown.profitByTrade, inputs.dynamicEquity);
  if (!group) out.PrintedKeyed(C::ExpireDate, "%d", instrument->ExpireDate, instrument->ExpireDate);
  out.Ratio(C::MarginRatio, shown.margin, inputs.dynamicEquity);
  out.Ratio(C::MarginEquityRatio, shown.margin, inputs.marketValueEquity);
  // Last, so that every cell of the row takes it.
  const int32_t expiryColor = group || !out.Writes(C::ExpireDate) ? -1 : ExpiryColor(*instrument, inputs.publicData);
  // The colour is set only when there is one, so a row that no longer qualifies keeps its
  // background. An update whose cell set leaves out the expiry date does not touch the background
  // at all.
  if (expiryColor != -1) row.SetBackColor(expiryColor);
  return true;
}

// Takes the open interest from the caller and does not read or update the one stored in the
// position. The share divides by it, so it must not be 0.
void WriteQuotedOpenInterest(ReportRow& row, const PositionColumns& columns, const PositionInfo& position,
                             double openInterest, bool wholeNumber, PositionCellSet cells) {
  using C = PositionColumns;
  RowWriter out(row, columns, cells);
  const double whole = std::trunc(openInterest);
  // The integer form drops the fraction and needs a figure that fits an int, while the other form
  // rounds: 1234.6 shows as 1234 or 1235, with 1234 as the key in both cases.
  if (wholeNumber)
    out.PrintedKeyed(C::OpenInterest, "%d", static_cast<int>(whole), whole);
  else
    out.PrintedKeyed(C::OpenInterest, "%.0f", openInterest, whole);
  out.OpenInterestShare(position.Volume, openInterest, [](double share) { return std::trunc(share * 100); });
}

// Rewrites just the cells of a group row that move with a quote, leaving names, volumes and prices
// from the full write. The aggregate must already hold current values, since nothing is revalued
// here apart from the hedge values that ValuesOf derives. An unknown instrument returns false with
// no cell touched.
bool WriteGroupQuoteCells(ReportRow& row, const PositionColumns& columns, const PositionInfo& aggregate,
                          const PositionCellInputs& inputs, double openInterest, bool ratioShown) {
  using C = PositionColumns;
  const InstrumentInfo* instrument = InstrumentOf(aggregate, inputs);
  if (instrument == nullptr) return false;
  RowWriter out(row, columns);
  const ShownValues shown = ValuesOf(aggregate, inputs);
  const bool isLong = IsLong(aggregate);
  out.PrintedKeyed(C::PositionProfit, "%.2lf", shown.profitByDay, shown.profitByDay);
  out.PrintedKeyed(C::FloatProfit, "%.2lf", shown.profitByTrade, shown.profitByTrade);
  if (ratioShown) out.Ratio(C::FloatProfitRatio, shown.profitByTrade, inputs.dynamicEquity);
  WriteMarketValues(out, shown.marketValue, isLong);
  if (instrument->IsOption()) {
    // Of the whole product, the sign after it.
    const double value = std::trunc(std::fabs(instrument->GetDelta()) * shown.underlyingValue);
    // The value was cut to a whole number before the sign was applied, so both sides round towards
    // zero: 0.37 * 100005 = 37001.85 becomes 37001, shown as "-37001.00" for a long put and keyed
    // as 37001.
    out.PrintedKeyed(C::DeltaValue, "%.2f", value * DeltaSide(*instrument, isLong), std::fabs(value));
  }
  // Without an open interest the share would be of nothing: both cells stay.
  if (openInterest >= kOpenInterestBand)
    WriteQuotedOpenInterest(row, columns, aggregate, openInterest, true,
                            PositionCell(C::OpenInterest) | PositionCell(C::OpenInterestShare));
  out.Ratio(C::MarginRatio, shown.margin, inputs.dynamicEquity);
  out.Ratio(C::MarginEquityRatio, shown.margin, inputs.marketValueEquity);
  return true;
}

// Call once for each position, starting from cleared totals, as everything is added up. Empty
// positions and those without an instrument add nothing. The position is not const because hedge
// mode stores a fresh market value in it.
void AddToPositionTotals(PositionTotals& totals, PositionInfo& position, const PositionCellInputs& inputs) {
  if (position.Volume == 0) return;
  const InstrumentInfo* instrument = InstrumentOf(position, inputs);
  if (instrument == nullptr) return;
  const ShownValues shown = ValuesOf(position, inputs);
  const bool isLong = IsLong(position);
  double marketValue = shown.marketValue;
  double cost = shown.cost;
  // For the hedge part the market value and cost are worked out anew from the quote, even for
  // operation rows, whose cells show the stored values. Without a quote both count as 0 and the
  // stored market value stays as it was.
  if (inputs.hedgeOnly) {
    marketValue = CalcHedgeMarketValue(position, inputs);
    cost = CalcHedgeCost(position, inputs);
  }
  totals.margin += shown.margin;
  (isLong ? totals.longVolume : totals.shortVolume) += shown.volume;
  totals.speculation += inputs.hedgeOnly ? 0 : position.SpecVolume;
  totals.hedge += position.HedgeVolume;
  totals.today += shown.todayVolume;
  totals.yesterday += shown.volume - shown.todayVolume;
  totals.frozen += shown.frozenVolume;
  totals.tas += shown.tasVolume;
  totals.marketValue += marketValue;
  // marketValue sums both sides, whereas this nets them: a long value of 3000 and a short one of
  // 1000 give 4000 there and 2000 here.
  totals.netExposure += isLong ? marketValue : -marketValue;
  // Signed like the row's cell, but not limited to options: every counted position adds its share.
  totals.deltaValue += std::fabs(instrument->GetDelta()) * shown.underlyingValue * DeltaSide(*instrument, isLong);
  totals.profitByDay += shown.profitByDay;
  totals.profitByTrade += shown.profitByTrade;
  totals.cost += cost;
}

// Fills the footer from finished totals and computes only the ratio. Columns whose sum would mean
// nothing, such as prices and the Greeks, are not written.
void WritePositionTotals(CKelvoReportRecord& total, const PositionColumns& columns, const PositionTotals& totals,
                         const PositionCellInputs& inputs, bool plainValues) {
  using C = PositionColumns;
  const auto put = [&](int column, const std::string& text) {
    if (CKelvoReportColumn* slot = columns[column])
      if (CKelvoReportRecordItem* item = total.GetItem(slot)) item->SetCaption(text);
  };
  // Shared working buffer for FormatAmount, declared ahead of the lambda that captures it by
  // reference.
  std::string text;
  const auto amount = [&](int column, double value) { put(column, FormatAmount(value, text)); };
  // Only the three value columns obey plainValues; margin, profits and cost go through
  // FormatAmount either way.
  const auto value = [&](int column, double figure) {
    if (plainValues)
      put(column, Format("%.2f", figure));
    else
      amount(column, figure);
  };
  amount(C::Margin, totals.margin);
  put(C::Volume, Format("%d", totals.longVolume + totals.shortVolume));
  char sides[64];
  std::snprintf(sides, sizeof sides, "买:%d 卖:%d", totals.longVolume, totals.shortVolume);
  put(C::Direction, sides);
  put(C::SpecVolume, Format("%d", totals.speculation));
  put(C::HedgeVolume, Format("%d", totals.hedge));
  put(C::TodayVolume, Format("%d", totals.today));
  put(C::YesterdayVolume, Format("%d", totals.yesterday));
  value(C::MarketValue, totals.marketValue);
  value(C::ExposureValue, totals.netExposure);
  value(C::DeltaValue, totals.deltaValue);
  amount(C::PositionProfit, totals.profitByDay);
  amount(C::FloatProfit, totals.profitByTrade);
  put(C::FrozenVolume, Format("%d", totals.frozen));
  amount(C::Cost, totals.cost);
  put(C::TasVolume, Format("%d", totals.tas));
  // Unlike the other totals, this one is skipped while its column is hidden, so it needs another
  // write after the column is shown.
  CKelvoReportColumn* ratio = columns[C::FloatProfitRatio];
  if (ratio != nullptr && ratio->IsVisible())
    put(C::FloatProfitRatio, RatioText(RatioOf(totals.profitByTrade, inputs.dynamicEquity), inputs.dynamicEquity));
}

// Without the hedge filter every position passes, including one with no volume.
bool PassesHedgeFilter(const PositionInfo& position, bool hedgeOnly) { return !hedgeOnly || position.HedgeVolume != 0; }

// Joins instrument and direction, as in "rb2410+0", so the long and short positions in one
// instrument get separate rows. An ID too long for the buffer is cut, and the direction is then
// lost with it.
std::string PositionRowKey(const char* instrumentId, char direction) {
  char key[99];
  std::snprintf(key, sizeof key, "%s+%c", instrumentId, direction);
  return key;
}

void RevaluePosition(PositionInfo& position, const PositionCellInputs& inputs) {
  Quote quote;
  // Without a quote the profits and market value keep their last figures, and only the open
  // interest is cleared, which makes WriteOpenInterest blank its cells.
  if (!FindQuote(position, inputs, quote)) {
    if (inputs.log != nullptr) inputs.log->Trace(2, "<Warn> no hava Market");
    position.MarketOpenInterest = 0;
    return;
  }
  PositionInfo& p = position;
  const bool futures = quote.instrument->IsFutures();
  // Three cases follow. Without settlement trades, futures get both profits and options only the
  // one from the open price. Futures with such trades are worked out part by part. Options with
  // such trades keep both stored profits.
  if (p.TasVolume < 1) {
    if (futures)
      p.PositionProfit =
          Gain(p, quote, p.PositionPrice, p.SpecVolume) + Gain(p, quote, p.HedgePositionPrice, p.HedgeVolume);
    // The speculative and hedge parts have their own open prices, so each gain is taken separately
    // and then summed; one price for the whole volume would be wrong.
    p.FloatProfit = Gain(p, quote, p.OpenPrice, p.SpecVolume) + Gain(p, quote, p.HedgeOpenPrice, p.HedgeVolume);
  } else if (futures) {
    // Lots traded at settlement are priced at the limit of their side and
    // leave the part; a part of such lots alone gains nothing.
    const double limit = IsLong(p) ? quote.instrument->GetUpperLimitPrice() : quote.instrument->GetLowerLimitPrice();
    double byDay = 0;
    double byTrade = 0;
    auto addPart = [&](int volume, int tasVolume, double positionPrice, double openPrice) {
      // Also covers a part with no lots at all, and keeps the divisions below from dividing by
      // zero.
      if (volume == tasVolume) return;
      const int rest = volume - tasVolume;
      // Takes the settlement lots out of the average price. With 10 lots at 100, 4 of them
      // settlement lots, and a limit of 110, the other 6 average (1000 - 440) / 6 = 93.33. For a
      // long position quoted at 105 with a multiple of 10 they gain about 11.67 * 10 * 6 = 700.
      byDay += Gain(p, quote, (volume * positionPrice - limit * tasVolume) / rest, rest);
      byTrade += Gain(p, quote, (volume * openPrice - limit * tasVolume) / rest, rest);
    };
    addPart(p.SpecVolume, p.SpecTasVolume, p.PositionPrice, p.OpenPrice);
    addPart(p.HedgeVolume, p.HedgeTasVolume, p.HedgePositionPrice, p.HedgeOpenPrice);
    p.PositionProfit = byDay;
    p.FloatProfit = byTrade;
  }
  // Uses the full volume, settlement lots included, unlike the profits above.
  p.MarketValue = quote.price * p.Volume * quote.multiple;
  p.MarketOpenInterest = quote.row->openInterest;
}

// Stores the result as well as returning it. Without a quote it returns 0 but leaves the stored
// profit alone, so the two can differ. CalcHedgeProfitByTrade and CalcHedgeMarketValue follow the
// same rule.
double CalcHedgeProfitByDay(PositionInfo& position, const PositionCellInputs& inputs) {
  Quote quote;
  if (!FindQuote(position, inputs, quote)) return 0;
  position.HedgePositionProfit = HedgeProfitByDayAt(position, &quote);
  return position.HedgePositionProfit;
}

double CalcHedgeProfitByTrade(PositionInfo& position, const PositionCellInputs& inputs) {
  Quote quote;
  if (!FindQuote(position, inputs, quote)) return 0;
  position.HedgeFloatProfit = HedgeProfitByTradeAt(position, &quote);
  return position.HedgeFloatProfit;
}

double CalcHedgeMarketValue(PositionInfo& position, const PositionCellInputs& inputs) {
  Quote quote;
  if (!FindQuote(position, inputs, quote)) return 0;
  position.HedgeMarketValue = HedgeMarketValueAt(position, &quote);
  return position.HedgeMarketValue;
}

// Unlike its three neighbours it stores nothing, so HedgeOpenValue is not affected.
double CalcHedgeCost(const PositionInfo& position, const PositionCellInputs& inputs) {
  Quote quote;
  return HedgeCostAt(position, FindQuote(position, inputs, quote) ? &quote : nullptr);
}

// Both positions should be of the same instrument and direction; this is not checked, and the
// callers here match them first. Only volumes, prices and values are merged, so the open interest
// stays that of into.
void MergeGroupPosition(PositionInfo& into, const PositionInfo& from) {
  const auto weighted = [](double& price, int volume, double otherPrice, int otherVolume) {
    // Average by volume: 2 lots at 100 merged with 3 at 110 give (200 + 330) / 5 = 106.
    price = (volume * price + otherVolume * otherPrice) / (volume + otherVolume);
  };
  // Prices come before the volume sums further down, because the weights must be the volumes
  // before the merge. The test avoids dividing by zero when neither position has lots in the part.
  if (into.SpecVolume + from.SpecVolume > 0) {
    weighted(into.PositionPrice, into.SpecVolume, from.PositionPrice, from.SpecVolume);
    weighted(into.OpenPrice, into.SpecVolume, from.OpenPrice, from.SpecVolume);
  }
  if (into.HedgeVolume + from.HedgeVolume > 0) {
    weighted(into.HedgePositionPrice, into.HedgeVolume, from.HedgePositionPrice, from.HedgeVolume);
    weighted(into.HedgeOpenPrice, into.HedgeVolume, from.HedgeOpenPrice, from.HedgeVolume);
  }
  into.Volume += from.Volume;
  into.Margin += from.Margin;
  into.HedgeMargin += from.HedgeMargin;
  into.SpecVolume += from.SpecVolume;
  into.HedgeVolume += from.HedgeVolume;
  into.TasVolume += from.TasVolume;
  into.SpecTasVolume += from.SpecTasVolume;
  into.HedgeTasVolume += from.HedgeTasVolume;
  into.TodayVolume += from.TodayVolume;
  into.HedgeTodayVolume += from.HedgeTodayVolume;
  into.FrozenVolume += from.FrozenVolume;
  into.HedgeFrozenVolume += from.HedgeFrozenVolume;
  into.PositionProfit += from.PositionProfit;
  into.FloatProfit += from.FloatProfit;
  into.HedgePositionProfit += from.HedgePositionProfit;
  into.HedgeFloatProfit += from.HedgeFloatProfit;
  into.MarketValue += from.MarketValue;
  into.HedgeMarketValue += from.HedgeMarketValue;
  into.UnderlyingValue += from.UnderlyingValue;
  into.HedgeUnderlyingValue += from.HedgeUnderlyingValue;
  into.OpenValue += from.OpenValue;
  into.HedgeOpenValue += from.HedgeOpenValue;
}

namespace {

// The members' positions merged into the aggregate that find gives for each,
// or copied as a new aggregate when it gives null; remember is told where
// each new aggregate went.
template <typename Find, typename Remember>
std::vector<std::unique_ptr<PositionInfo>> Aggregate(const std::vector<RealAccount*>& members, Find find,
                                                     Remember remember) {
  // Each aggregate is held by its own pointer, so its address stays valid while the vector grows.
  // They come out in the order in which their instrument and direction were first met.
  std::vector<std::unique_ptr<PositionInfo>> aggregates;
  for (const RealAccount* member : members) {
    if (member == nullptr) continue;
    for (const auto& held : member->GetPositions()) {
      const PositionInfo& position = *held.second;
      if (PositionInfo* aggregate = find(aggregates, position)) {
        MergeGroupPosition(*aggregate, position);
        continue;
      }
      // Must run before push_back, while the size is still the index the new aggregate is about to
      // take.
      remember(position, aggregates.size());
      aggregates.push_back(std::make_unique<PositionInfo>());
      // A copy, because later merges write into the aggregate and must not change the member's own
      // position.
      aggregates.back()->CopyFrom(position);
    }
  }
  return aggregates;
}

}  // namespace

std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositions(const std::vector<RealAccount*>& members) {
  // Maps a row key to an index in the result, so each position is matched by one hash lookup
  // however many aggregates there are. Both lambdas must build the key in the same way, or equal
  // positions would not merge.
  std::unordered_map<std::string, size_t> byKey;
  return Aggregate(
      members,
      [&](const std::vector<std::unique_ptr<PositionInfo>>& aggregates, const PositionInfo& position) -> PositionInfo* {
        const auto found = byKey.find(PositionRowKey(position.InstrumentID, position.Direction));
        return found != byKey.end() ? aggregates[found->second].get() : nullptr;
      },
      [&](const PositionInfo& position, size_t at) {
        byKey.emplace(PositionRowKey(position.InstrumentID, position.Direction), at);
      });
}

// Builds a single group row without walking all the positions of every member. Null members and
// those not holding the position are skipped, and the result is null when nobody holds it, so
// callers must test it.
std::unique_ptr<PositionInfo> AggregateGroupPosition(const std::vector<RealAccount*>& members,
                                                     const char* instrumentId, char direction) {
  std::unique_ptr<PositionInfo> aggregate;
  for (const RealAccount* member : members) {
    const PositionInfo* position = member != nullptr ? member->GetPosition(instrumentId, direction) : nullptr;
    if (position == nullptr) continue;
    if (aggregate != nullptr) {
      MergeGroupPosition(*aggregate, *position);
      continue;
    }
    aggregate = std::make_unique<PositionInfo>();
    aggregate->CopyFrom(*position);
  }
  return aggregate;
}

// Groups by the same instrument and direction as AggregateGroupPositions, but compares each
// position with the aggregates made so far. It builds no key strings, though the work grows with
// the number of aggregates, and it has no index to remember.
std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositionsLinear(const std::vector<RealAccount*>& members) {
  return Aggregate(
      members,
      [](const std::vector<std::unique_ptr<PositionInfo>>& aggregates, const PositionInfo& position) -> PositionInfo* {
        for (const auto& aggregate : aggregates)
          if (aggregate->Direction == position.Direction &&
              std::strcmp(aggregate->InstrumentID, position.InstrumentID) == 0)
            return aggregate.get();
        return nullptr;
      },
      [](const PositionInfo&, size_t) {});
}
