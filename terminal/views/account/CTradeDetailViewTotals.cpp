// The three summaries of the shown trades: per instrument, direction, offset
// and hedge (totals, in the order their lines were made), per exchange order
// and per instrument and price (both in key order), and their grids.
#include <cstdio>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CTradeDetailView.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "TradeDetailTexts.h"

namespace {

// A line's volume grows by a trade; its price becomes the weighted average.
// A line whose volume comes to 0 keeps its price.
void AddTradeTo(TradeAggregate& line, const TradeField& trade) {
  // A line of 2 at 100 that takes 3 at 110 becomes 5 at (200 + 330) / 5 = 106. The old volume is
  // needed as the weight, so line.volume is set only after the price.
  const int32_t volume = line.volume + trade.Volume;
  if (volume != 0)
    line.price = (static_cast<double>(line.volume) * line.price + static_cast<double>(trade.Volume) * trade.Price) /
                 volume;
  line.volume = volume;
}

// Starts a line from its first trade. Fields outside the line's key, such as the offset of a
// per-price line, keep that first trade's value, since later trades change only volume and price.
TradeAggregate NewLine(const TradeField& trade, bool withOrder) {
  TradeAggregate line;
  line.instrumentId = RecordText(trade.InstrumentID);
  line.price = trade.Price;
  line.direction = trade.Direction;
  line.offsetFlag = trade.OffsetFlag;
  line.volume = trade.Volume;
  line.hedgeFlag = trade.HedgeFlag;
  if (withOrder) line.orderSysId = RecordText(trade.OrderSysID);
  return line;
}

}  // namespace

std::string CTradeDetailView::PriceKey(char direction, double price) {
  char key[30];
  // Buying at 3500.5 gives "0_3500.500000". Prices that agree to six decimals share a key, which
  // spares the map from comparing doubles.
  std::snprintf(key, sizeof key, "%c_%f", direction, price);
  return key;
}

// A vector keeps the lines in creation order and the index finds them by key. The key is the
// instrument, a zero character and the three flags, so trades differing in a single flag get
// separate lines.
void CTradeDetailView::AddToTotals(const TradeField& trade) {
  std::string key = RecordText(trade.InstrumentID);
  key += '\0';
  key += trade.Direction;
  key += trade.OffsetFlag;
  key += trade.HedgeFlag;
  const auto found = m_totalsIndex.find(key);
  if (found != m_totalsIndex.end()) {
    // The index stores positions, not pointers, because the vector may move its lines when it
    // grows.
    AddTradeTo(m_totals[found->second], trade);
    return;
  }
  // The size before push_back is the position the new line is about to take, so the index entry
  // has to be made first.
  m_totalsIndex.emplace(std::move(key), m_totals.size());
  m_totals.push_back(NewLine(trade, false));
}

void CTradeDetailView::AddToOrderTotals(const TradeField& trade) {
  // Trades without an exchange order id all meet under the empty key and form one line.
  const std::string key = RecordText(trade.OrderSysID);
  const auto found = m_orderTotals.find(key);
  if (found != m_orderTotals.end())
    AddTradeTo(found->second, trade);
  else
    m_orderTotals.emplace(key, NewLine(trade, true));
}

void CTradeDetailView::AddToPriceTotals(const TradeField& trade) {
  // Creates the instrument's map at its first trade. Direction is part of the inner key, so buys
  // and sells at one price stay apart.
  PriceAggregateMap& prices = m_priceTotals[RecordText(trade.InstrumentID)];
  const std::string key = PriceKey(trade.Direction, trade.Price);
  const auto found = prices.find(key);
  // One price: only the volume grows.
  if (found != prices.end())
    found->second.volume += trade.Volume;
  else
    prices.emplace(key, NewLine(trade, true));
}

// Appends to the table without emptying it, so the caller must have cleared it, as
// OnRspQryTradeFinish does; filling twice would show each line twice.
void CTradeDetailView::FillSummaryRows(ReportPaneGrid& pane, const std::vector<const TradeAggregate*>& lines) {
  ReportTable* table = pane.GetTable();
  CKelvoReportColumns* columns = pane.GetGrid()->GetColumns();
  // By caption: the user may have moved them. The per-price grid has no 开平, 投保 or 报单编号.
  CKelvoReportColumn* instrument = columns->Find("合约");
  CKelvoReportColumn* direction = columns->Find("买卖");
  CKelvoReportColumn* offset = columns->Find("开平");
  CKelvoReportColumn* price = columns->Find("均价");
  CKelvoReportColumn* volume = columns->Find("总量");
  CKelvoReportColumn* hedge = columns->Find("投保");
  CKelvoReportColumn* order = columns->Find("报单编号");
  for (const TradeAggregate* line : lines) {
    // Every column gets a cell first, so the FindCell results below are used without a null test.
    // That also needs 合约, 买卖, 均价 and 总量 in all three grids; only the other columns are tested.
    auto* row = new ReportRow();
    for (int i = 0; i < columns->GetCount(); ++i) row->SetCell(columns->GetAt(i), new ReportCell());
    row->FindCell(instrument)->SetText(line->instrumentId);
    ReportCell* side = row->FindCell(direction);
    side->SetText(TradeDetailTexts::SummaryDirection(line->direction));
    // Everything but '0' is shown as a sell, unlike the detail grid, which leaves an unknown
    // direction uncoloured.
    side->SetForeColor(line->direction == '0' ? kRed : kGreen);
    side->SetDrawStyle(line->direction == '0' ? kBuyDrawStyle : kSellDrawStyle);
    if (offset != nullptr) {
      ReportCell* cell = row->FindCell(offset);
      cell->SetText(TradeDetailTexts::SummaryOffset(line->offsetFlag));
      cell->SetForeColor(line->offsetFlag == '0' ? kRed : kGreen);
    }
    char text[64];
    // The text is rounded to four decimals, 106.66666 to "106.6667", while the sort key below
    // keeps the full value.
    std::snprintf(text, sizeof text, "%.4lf", line->price);
    ReportCell* average = row->FindCell(price);
    average->SetText(text);
    average->SetDoubleKey(line->price);
    ReportCell* total = row->FindCell(volume);
    total->SetText(std::to_string(line->volume));
    total->SetIntKey(line->volume);
    if (hedge != nullptr) row->FindCell(hedge)->SetText(TradeDetailTexts::SummaryHedge(line->hedgeFlag));
    if (order != nullptr) row->FindCell(order)->SetText(line->orderSysId);
    table->AddRow(row);
  }
  pane.Refresh();
}

void CTradeDetailView::FillTotalsGrid() {
  if (!m_bGrids) return;
  std::vector<const TradeAggregate*> lines;
  // Pointers into m_totals hold only while no line is added, so they are used at once and not
  // kept.
  for (const TradeAggregate& line : m_totals) lines.push_back(&line);
  FillSummaryRows(m_totalsPane, lines);
}

void CTradeDetailView::FillOrderTotalsGrid() {
  if (!m_bGrids) return;
  std::vector<const TradeAggregate*> lines;
  // Map order compares the ids as text, so order "10" comes before "9".
  for (const auto& entry : m_orderTotals) lines.push_back(&entry.second);
  FillSummaryRows(m_orderPane, lines);
}

void CTradeDetailView::FillPriceTotalsGrid() {
  if (!m_bGrids) return;
  std::vector<const TradeAggregate*> lines;
  // Instruments come in text order, and within each the buys ('0') before the sells ('1'). Prices
  // also compare as text: 10000 stands before 9999.
  for (const auto& instrument : m_priceTotals)
    for (const auto& entry : instrument.second) lines.push_back(&entry.second);
  FillSummaryRows(m_pricePane, lines);
}

// Both go together: a key left in the index would send AddToTotals to a position the emptied
// vector no longer has.
void CTradeDetailView::ClearTotals() {
  m_totals.clear();
  m_totalsIndex.clear();
}

void CTradeDetailView::ClearOrderTotals() { m_orderTotals.clear(); }

void CTradeDetailView::ClearPriceTotals() { m_priceTotals.clear(); }
