// The rows of both grids and the total rows: an order's cells by the column
// table, its average fill price, an exercise order's cells.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AccountOrderCells.h"
#include "CAccountOrderView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_String.h"
#include "MarketGridColumns.h"
#include "PublicData.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"

using namespace AccountOrderColumns;
using namespace AccountOrderCells;

namespace {

// The slot's new cell with its text; null for a missing slot.
ReportCell* PutCell(ReportRow* row, CKelvoReportColumn* slot, const std::string& text, int32_t color = -1) {
  // A null slot stands for a column the grid does not have. Returning null lets the key and
  // direction helpers be wrapped around the call, since each of them accepts a null cell.
  if (slot == nullptr) return nullptr;
  auto* cell = new ReportCell();
  cell->SetText(text);
  if (color != -1) cell->SetForeColor(color);
  row->SetCell(slot, cell);
  return cell;
}

void PutIntKey(ReportCell* cell, int32_t key) {
  if (cell != nullptr) cell->SetIntKey(key);
}

void PutDoubleKey(ReportCell* cell, double key) {
  if (cell != nullptr) cell->SetDoubleKey(key);
}

void PutTimeKey(ReportCell* cell, const std::string& time) {
  int key = 0;
  // A time that CellTimeKey cannot read leaves the cell with its text but without an integer key.
  if (cell != nullptr && CellTimeKey(time, key)) cell->SetIntKey(key);
}

std::string Lots(int32_t volume) { return std::to_string(volume) + "手"; }

std::string Amount(double value) {
  std::string text;
  return FormatAmount(value, text);
}

// The exchange's number as an integer key, kept inside 32 bits.
int32_t NumberKey(const std::string& text) {
  // strtoll skips leading blanks and stops at the first non-digit, so "   123" gives 123 and a
  // text without digits gives 0. A number such as 3000000000 is held at 2147483647, so numbers
  // beyond the range share one key.
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

std::string ExchangeName(const char* exchangeId) {
  Kelvo_String name;
  PublicData::GetExchangeName(exchangeId, name);
  return name.c_str();
}

void SetDirection(ReportCell* cell, bool buy) {
  if (cell == nullptr) return;
  cell->SetForeColor(buy ? kBuyColor : kSellColor);
  cell->SetDrawStyle(buy ? kBuyStyle : kSellStyle);
}

// A footer record of items empty items (at least one), shown below the rows
// as the pane's total rows are.
CKelvoReportRecord* NewTotalRecord(CKelvoReportControl& grid, int items) {
  // At least one item is made even for a grid without columns, because ShowExecTotalRow writes to
  // item 0 without testing it.
  auto* total = new CKelvoReportRecord();
  for (int i = 0; i < (items > 0 ? items : 1); ++i) total->AddItem(new CKelvoReportRecordItem(""));
  grid.GetFooterRecords()->Add(total);
  grid.ShowFooterRows(true);
  grid.PinFooterRows(false);
  grid.GetPaintManager()->SetFooterRowsDividerStyle(2);
  grid.GetPaintManager()->m_clrFooterBack.SetCustomValue(CAccountOrderView::kFooterColor);
  return total;
}

void SetTotalItem(CKelvoReportRecord* total, const CKelvoReportColumn* column, const std::string& text) {
  // A total whose column is missing from the grid is skipped, and so is one for which the record
  // has no item.
  if (column == nullptr) return;
  if (CKelvoReportRecordItem* item = total->GetItem(column)) item->SetCaption(text);
}

}  // namespace

void CAccountOrderView::ShowOrders() { m_ordersPane.Refresh(); }

// The filled and cancelled filters both read m_orders and differ only in the statuses let through.
// The untraded filter has a queue of its own.
void CAccountOrderView::RebuildByFilter() {
  switch (m_nStatusFilter) {
    case FilterUntraded:
      RebuildFrom(m_untraded);
      break;
    case FilterFilled:
      // The text is a set of status characters, not a number: an order passes when its status is
      // '0' or '2'.
      RebuildFrom(m_orders, "02");
      break;
    case FilterCancelled:
      RebuildFrom(m_orders, "54");
      break;
    default:
      RebuildFrom(m_orders);
      break;
  }
}

// Empties the table and lists the queue again, either whole or only the orders whose status is in
// the given set. AddOrderRow uses m_trades, so the trades must be collected before this is called.
void CAccountOrderView::RebuildFrom(AccountOrderQueue& queue, const char* statuses) {
  GetOrdersTable()->Clear();
  m_pSelectedRow = nullptr;
  // The old row pointers died with the cleared table. Starting from a fresh record also sets the
  // running sums back before AddShownRow adds to them.
  m_shownRows = WholeQueueRows();
  // A filter leaves orders out: only a whole queue is kept up by pushes.
  if (statuses == nullptr) {
    queue.ForEach([this](AccountOrderItem& item) { AddShownRow(item.GetOrder()); });
    m_shownRows.queue = &queue;
    // The generation is kept with the rows so that IsWholeQueueShown can tell whether the
    // instrument store has changed since.
    m_shownRows.instrumentGeneration = m_ctx.instruments != nullptr ? m_ctx.instruments->GetGeneration() : 0;
    return;
  }
  queue.ForEach([this, statuses](AccountOrderItem& item) {
    const char status = item.GetOrder()->OrderStatus;
    // strchr also finds the terminating zero of the set, so an order with a zero status would pass
    // every filter without the first test.
    if (status == '\0' || std::strchr(statuses, status) == nullptr) return;
    AddOrderRow(item.GetOrder());
  });
}

bool CAccountOrderView::IsWholeQueueShown(const AccountOrderQueue& queue) const {
  // Instruments learnt since would give rows to orders that had none.
  const uint64_t generation = m_ctx.instruments != nullptr ? m_ctx.instruments->GetGeneration() : 0;
  // A queue listed at generation 7 no longer counts as shown once the store reports 8. OnRtnOrder
  // then rebuilds the table instead of replacing one row.
  return m_shownRows.queue == &queue && generation == m_shownRows.instrumentGeneration;
}

void CAccountOrderView::AddShownRow(OrderField* order) {
  ReportRow* row = AddOrderRow(order);
  // An order without a row enters neither the map nor the sums, which keeps the sums equal to what
  // UpdateTotalRow would count from the table.
  if (row == nullptr) return;
  m_shownRows.rowOf[order] = row;
  m_shownRows.traded += order->VolumeTraded;
  m_shownRows.original += order->VolumeTotalOriginal;
  m_shownRows.untraded += order->VolumeTotal;
}

// The lookup goes by the order's address, so the caller must pass the record held in the queue and
// not the pushed one. It has to be called while that record still exists with its old volumes, as
// these are what the sums lose.
void CAccountOrderView::RemoveShownRow(const OrderField& order) {
  const auto found = m_shownRows.rowOf.find(&order);
  if (found == m_shownRows.rowOf.end()) return;
  // The row is removed before the map entry is erased, because the row pointer is read from that
  // entry.
  GetOrdersTable()->RemoveRow(found->second);
  m_shownRows.rowOf.erase(found);
  m_shownRows.traded -= order.VolumeTraded;
  m_shownRows.original -= order.VolumeTotalOriginal;
  m_shownRows.untraded -= order.VolumeTotal;
}

// Makes one complete row and appends it to the table. Returns null when the order gets no row,
// which AddShownRow relies on.
ReportRow* CAccountOrderView::AddOrderRow(OrderField* order) {
  const std::string instrumentId = RecordText(order->InstrumentID);
  const InstrumentInfo* instrument =
      m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId.c_str()) : nullptr;
  // An order of an instrument the store does not know gets no row.
  if (instrument == nullptr) return nullptr;
  auto* row = new ReportRow();
  // The bookmark is a plain pointer to the queue's record. The row must leave the table before the
  // queue frees the order.
  row->SetBookmark(order);
  PutCell(row, m_slots[Instrument], instrumentId);
  const bool buy = order->Direction == '0';
  SetDirection(PutCell(row, m_slots[Direction], buy ? "买" : "卖"), buy);
  PutCell(row, m_slots[Hedge], GridHedgeText(order->CombHedgeFlag[0]));
  PutIntKey(PutCell(row, m_slots[Price], MarketGridColumns::PriceText(order->LimitPrice, instrument, true)),
            MarketGridColumns::PriceKey(order->LimitPrice));
  PutCell(row, m_slots[Offset], GridOffsetText(*order), order->CombOffsetFlag[0] == '0' ? kBuyColor : kSellColor);
  PutIntKey(PutCell(row, m_slots[VolumeTraded], Lots(order->VolumeTraded)), order->VolumeTraded);
  const std::string orderSysId = RecordText(order->OrderSysID);
  PutIntKey(PutCell(row, m_slots[OrderSysId], orderSysId), NumberKey(orderSysId));
  const StatusLook status = StatusOf(order->OrderStatus);
  PutCell(row, m_slots[Status], status.text, status.color);
  // Three remaining lots get the key 300. The same factor goes into each key written to this
  // column, so the order is still that of the lots.
  PutIntKey(PutCell(row, m_slots[VolumeTotal], Lots(order->VolumeTotal)), order->VolumeTotal * 100);
  PutIntKey(PutCell(row, m_slots[VolumeOriginal], Lots(order->VolumeTotalOriginal)), order->VolumeTotalOriginal);
  const std::string insertTime = RecordText(order->InsertTime);
  PutTimeKey(PutCell(row, m_slots[InsertTime], insertTime), insertTime);
  const std::string updateTime = ShownUpdateTime(*order);
  PutTimeKey(PutCell(row, m_slots[UpdateTime], updateTime), updateTime);
  PutCell(row, m_slots[Exchange], ExchangeName(RecordText(order->ExchangeID).c_str()));
  PutCell(row, m_slots[InstrumentName], RecordText(instrument->InstrumentName));
  // The amount covers the lots ordered, not those filled: a multiple of 10, 3 lots and a price of
  // 3500 give 105000.
  const double amount = instrument->VolumeMultiple * order->VolumeTotalOriginal * order->LimitPrice;
  PutDoubleKey(PutCell(row, m_slots[OrderAmount], Amount(amount)), amount);
  WriteAverageCells(row, *order, *instrument);
  GetOrdersTable()->AddRow(row);
  return row;
}

// Serves both a new row and RefreshAveragePrices, which calls it on rows already in the table. The
// result is only as recent as m_trades, so RefillTrades has to run first.
void CAccountOrderView::WriteAverageCells(ReportRow* row, const OrderField& order, const InstrumentInfo& instrument) {
  const double average = AverageFillPrice(order, m_trades, m_ctx.log);
  PutDoubleKey(PutCell(row, m_slots[AveragePrice], MarketGridColumns::PriceText(average, &instrument, true)),
               average);
  // Here the filled lots count: a multiple of 10, an average of 3500 and 2 lots traded give 70000,
  // however many lots were ordered.
  const double amount = instrument.VolumeMultiple * average * order.VolumeTraded;
  PutDoubleKey(PutCell(row, m_slots[TradeAmount], Amount(amount)), amount);
}

// Unlike an order row, this one needs no known instrument and sets no bookmark. Its cells carry
// text only, so nothing in the row points back into m_execOrders.
void CAccountOrderView::AddExecRow(const ExecOrderField& order) {
  auto* row = new ReportRow();
  PutCell(row, m_execSlots[ExecOrderRef], RecordText(order.ExecOrderRef));
  PutCell(row, m_execSlots[ExecInstrument], RecordText(order.InstrumentID));
  PutCell(row, m_execSlots[ExecOffset], OffsetText(order.OffsetFlag), order.OffsetFlag == '0' ? kBuyColor : kSellColor);
  PutCell(row, m_execSlots[ExecHedge], GridHedgeText(order.HedgeFlag));
  const bool buy = order.PosiDirection == '0';
  SetDirection(PutCell(row, m_execSlots[ExecDirection], buy ? "买" : "卖"), buy);
  PutCell(row, m_execSlots[ExecVolume], std::to_string(order.Volume));
  PutCell(row, m_execSlots[ExecActionType], ActionTypeText(order.ActionType));
  PutCell(row, m_execSlots[ExecInsertTime], RecordText(order.InsertTime));
  PutCell(row, m_execSlots[ExecCancelTime], RecordText(order.CancelTime));
  PutCell(row, m_execSlots[ExecResult], ExecResultText(order.ExecResult, ""));
  PutCell(row, m_execSlots[ExecStatusMsg], RecordText(order.StatusMsg));
  GetExecTable()->AddRow(row);
}

CKelvoReportRecord* CAccountOrderView::GetTotalRecord() const { return m_ordersGrid.GetFooterRecords()->GetAt(0); }

CKelvoReportRecord* CAccountOrderView::GetExecTotalRecord() const { return m_execGrid.GetFooterRecords()->GetAt(0); }

// The footer record is made when a total is first written and reused afterwards, so repeated
// updates do not pile up footer rows.
CKelvoReportRecord* CAccountOrderView::EnsureTotalRecord() {
  if (CKelvoReportRecord* total = GetTotalRecord()) return total;
  return NewTotalRecord(m_ordersGrid, GetOrdersTable()->GetColumnCount());
}

// Sums the rows in the table instead of a queue, so under a filter the totals cover just the
// orders listed.
void CAccountOrderView::UpdateTotalRow() {
  ReportTable* table = GetOrdersTable();
  // The sums are wider than the orders' own volumes, so many large orders can be added without
  // overflowing 32 bits.
  long long traded = 0, original = 0, untraded = 0;
  for (int i = 0; i < table->GetRowCount(); ++i) {
    const OrderField* order = OrderOf(table->GetRow(i));
    if (order == nullptr) continue;
    traded += order->VolumeTraded;
    original += order->VolumeTotalOriginal;
    untraded += order->VolumeTotal;
  }
  WriteTotalRow(traded, original, untraded);
}

// Reads the row count to choose the caption, so the table must already be in its new state. An
// empty table shows 查询结束 with totals of 0.
void CAccountOrderView::WriteTotalRow(long long traded, long long original, long long untraded) {
  CKelvoReportRecord* total = EnsureTotalRecord();
  if (CKelvoReportRecordItem* first = total->GetItem(0))
    first->SetCaption(GetOrdersTable()->GetRowCount() > 0 ? "合计:" : "查询结束");
  SetTotalItem(total, m_slots[VolumeTraded], std::to_string(traded));
  SetTotalItem(total, m_slots[VolumeOriginal], std::to_string(original));
  SetTotalItem(total, m_slots[VolumeTotal], std::to_string(untraded));
}

// Blanks the texts but keeps the record, so EnsureTotalRecord finds it again when the answer is
// complete.
void CAccountOrderView::ClearTotalRow() {
  CKelvoReportRecord* total = GetTotalRecord();
  if (total == nullptr) return;
  for (int i = 0; i < total->GetItemCount(); ++i) total->GetItem(i)->SetCaption("");
}

void CAccountOrderView::ShowExecTotalRow() {
  // The exercise grid's footer is made anew for each finished answer, so the old one is removed
  // first or the footer would gain a row each time.
  m_execGrid.GetFooterRecords()->RemoveAll();
  CKelvoReportRecord* total = NewTotalRecord(m_execGrid, GetExecTable()->GetColumnCount());
  total->GetItem(0)->SetCaption("查询结束");
}
