// The account shown and its queries: choosing an account, 刷新 and the
// operation-account pane's 查询报单, the answers of the three queries, the
// pushed orders and the average prices the trade-detail pane asks for.
#include <cstring>

#include "AccountKey.h"
#include "AccountOrderCells.h"
#include "CKelvoReportRow.h"
#include "CAccountOrderView.h"
#include "CacheCenterMessage.h"
#include "CommonHelpers.h"
#include "ExportAllTracker.h"
#include "InstrumentManager.h"
#include "KVMonitorQueryRecords.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "PostWndMessage.h"
#include "RecordText.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// OnSelectAccount, ShowAccountOrders and OnQueryAccountOrders cut an id to this length before
// storing it in m_strAccountId, so a 14-character id is kept as its first 12 characters. A new
// path that stores an id must cut it too, or the equality tests on the account stop matching.
constexpr int kAccountIdLength = 12;
constexpr int kOperationAccountKind = 3;

}  // namespace

// Each of the three queries answers with a pair of messages. The record message only stores an
// order in its queue, and the finish message that follows fills the table from that queue and
// writes the total row.
void CAccountOrderView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_SelectAccount:
      OnSelectAccount(message);
      break;
    case UM_QueryAccountOrders:
      OnQueryAccountOrders(message);
      break;
    case UM_RspQryOrder:
      OnRspQryOrder(message);
      break;
    case UM_RspQryOrderFinish:
      OnRspQryOrderFinish(message);
      break;
    case UM_RspQryUnTradeOrder:
      OnRspQryUnTradeOrder(message);
      break;
    case UM_RspQryUnTradeOrderFinish:
      OnRspQryUnTradeOrderFinish(message);
      break;
    case UM_RspQryExecOrder:
      OnRspQryExecOrder(message);
      break;
    case UM_RspQryExecOrderFinish:
      OnRspQryExecOrderFinish(message);
      break;
    default:
      break;
  }
}

// The table's rows hold raw pointers to orders owned by the two queues, so the table is emptied
// before the queues are. Resetting m_shownRows.queue makes IsWholeQueueShown answer false until
// RebuildFrom lists a whole queue again.
void CAccountOrderView::ClearOrders() {
  m_shownRows.queue = nullptr;
  GetOrdersTable()->Clear();
  m_pSelectedRow = nullptr;
  m_orders.Clear();
  m_untraded.Clear();
  FreeExecOrders();
}

// Taking the record makes this method the key's owner, and it is freed on return.
void CAccountOrderView::OnSelectAccount(WndMessage& message) {
  std::unique_ptr<AccountKey> key = message.record.Take<AccountKey>();
  if (!key) return;
  const std::string accountId = key->accountId.substr(0, kAccountIdLength);
  // Choosing the account already shown keeps its orders and a running query. Only the broker id,
  // the title and the selected row are set again.
  if (!m_bAccountChosen || accountId != m_strAccountId) {
    ClearOrders();
    ShowOrders();
    // The old account's query must not block one for the new account. Records of it that still
    // arrive are dropped by QueueAnswer, because their investor differs from m_strAccountId.
    m_bQuerying = false;
  }
  m_bAccountChosen = true;
  m_strAccountId = accountId;
  // An empty broker id does more than leave the query field blank: Refresh sends the
  // exercise-order query only when m_strBrokerId is empty.
  m_strBrokerId = message.lParam == kOperationAccountKind ? std::string() : key->brokerId;
  SetPaneTitle(std::string(kTitle) + " 账户: " + m_strAccountId);
  m_pSelectedRow = nullptr;
}

// The account goes two ways: a posted message to this pane's own window, which ends in
// OnQueryAccountOrders, and a direct Refresh that sends the query. If the message were handled
// before Refresh, m_bQuerying would already be set and Refresh would send no order query.
void CAccountOrderView::ShowAccountOrders(const std::string& accountId) {
  // The extra byte is the terminator: strncpy writes none when the id has 12 characters or more,
  // so the zeroed thirteenth byte ends the text.
  auto copy = std::make_unique<char[]>(kAccountIdLength + 1);
  std::memset(copy.get(), 0, kAccountIdLength + 1);
  std::strncpy(copy.get(), accountId.c_str(), kAccountIdLength);
  WndPayload payload(std::move(copy));
  PostWndMessage(GetWnd(), UM_QueryAccountOrders, 0, 0, payload);
  m_bAccountChosen = true;
  m_strAccountId = accountId.substr(0, kAccountIdLength);
  // The operation-account pane asks for its own accounts only.
  m_strBrokerId.clear();
  Refresh();
}

// Marks the pane as waiting and empties it, but sends nothing itself. A request that arrives while
// m_bQuerying is set is ignored, and its text is freed on return.
void CAccountOrderView::OnQueryAccountOrders(WndMessage& message) {
  std::unique_ptr<char[]> accountId = message.record.Take<char[]>();
  if (m_bQuerying || !accountId) return;
  m_bQuerying = true;
  m_bClearOnFirstAnswer = true;
  m_bAccountChosen = true;
  // strnlen stops after 12 characters, so the text is not read beyond the length ShowAccountOrders
  // copies.
  m_strAccountId = std::string(accountId.get(), strnlen(accountId.get(), kAccountIdLength));
  ClearOrders();
  ShowOrders();
}

void CAccountOrderView::OnRefresh() {
  LogUi("AccountOrder Vew Click Refresh");
  Refresh();
}

// Asks for up to three things in turn: the trades, the exercise orders when their box is checked,
// and the orders of the chosen account. The order query goes to m_untraded or m_orders according
// to the status filter, and the matching finish handler fills the table.
void CAccountOrderView::Refresh() {
  // The trade pane's answer carries the trades the average prices are made of.
  if (TradeDetailSource* trades = GetFrame() != nullptr ? GetFrame()->GetTradeDetailSource() : nullptr)
    trades->OnRefresh();
  MonitorApi* api = m_ctx.monitorApi;
  if (m_bExecChecked) {
    // With a broker id set the user gets a notice instead of a query, and the return also skips
    // the order query and leaves the held trades as they are.
    if (!m_strBrokerId.empty()) {
      Inform(kFundExecText);
      m_execPane.ClearRows();
      return;
    }
    QryExecOrderField query;
    std::memset(&query, 0, sizeof query);
    CopyText(query.InvestorID, m_strAccountId.c_str());
    if (api != nullptr) {
      // The id is stored before the request goes out, so an answer can be matched however soon it
      // arrives.
      m_nExecRequestId = api->GetRequestID();
      api->ReqQryExecOrder(&query, m_nExecRequestId);
    }
    m_execPane.ClearRows();
    FreeExecOrders();
  }
  // m_bQuerying is only read here. OnQueryAccountOrders raises it, and the two order finish
  // handlers or a change of account lower it.
  if (!m_bQuerying && m_bAccountChosen) {
    QryOrderField query;
    std::memset(&query, 0, sizeof query);
    CopyText(query.InvestorID, m_strAccountId.c_str());
    CopyText(query.BrokerID, m_strBrokerId.c_str());
    const bool untraded = m_nStatusFilter == FilterUntraded;
    // The reference selects the id slot that the matching answer handler compares with. Writing
    // one slot leaves the other query's id as it was.
    int& requestId = untraded ? m_nUntradedRequestId : m_nOrdersRequestId;
    if (api != nullptr) {
      requestId = api->GetRequestID();
      if (untraded)
        api->ReqQryUnTradeOrder(&query, requestId);
      else
        api->ReqQryOrder(&query, requestId);
    }
    m_bClearOnFirstAnswer = true;
    // The table's rows point into the queue it frees.
    GetOrdersTable()->Clear();
    m_pSelectedRow = nullptr;
    (untraded ? m_untraded : m_orders).Clear();
    if (!untraded) ClearTotalRow();
  }
  ShowOrders();
  // The held trades are dropped until a finish handler or a price refresh collects them again. Any
  // rows still listed were priced from those trades, so the next pushed order has to relist the
  // queue instead of replacing one row.
  m_trades.clear();
  m_shownRows.queue = nullptr;
}

// Tells the answer handlers whether a request belongs to an export. Outside a running export the
// result is null even for an id still present in m_exportRequests, so the answer is then treated
// as the pane's own.
const std::string* CAccountOrderView::ExportRequestOf(int requestId) const {
  if (GetFrame() == nullptr || !GetFrame()->GetExportTracker().IsExportingAll()) return nullptr;
  return m_exportRequests.Find(requestId);
}

// Runs its body once for each time m_bClearOnFirstAnswer is raised, so the second and later
// records of an answer do not empty the table again. The queue being filled is not touched.
void CAccountOrderView::ClearAnswerTable() {
  if (!m_bClearOnFirstAnswer) return;
  m_shownRows.queue = nullptr;
  GetOrdersTable()->Clear();
  m_pSelectedRow = nullptr;
  m_bClearOnFirstAnswer = false;
  ShowOrders();
}

void CAccountOrderView::QueueAnswer(AccountOrderQueue& queue, std::unique_ptr<OrderField> order) {
  if (!order) return;
  const std::string investor = RecordText(order->InvestorID);
  // Another account's record, or the zeroed end of an empty answer, is freed.
  if (!m_bAccountChosen || investor.empty() || investor != m_strAccountId) return;
  const int key = AccountOrderCells::RowKey(RecordText(order->InsertTime));
  queue.Add(std::move(order), key);
  // The queue now holds an order the table does not list, so a push arriving before the finish
  // message must rebuild the table.
  m_shownRows.queue = nullptr;
}

void CAccountOrderView::OnRspQryOrder(WndMessage& message) {
  // The record is taken before any test, so the unique_ptr frees it on each early return. The
  // export test comes next because an export's id would fail the comparison with
  // m_nOrdersRequestId.
  std::unique_ptr<OrderField> order = TakeCacheRecord<OrderField>(message, m_ctx.cacheCenter);
  const int requestId = static_cast<int>(message.lParam);
  if (ExportRequestOf(requestId) != nullptr) {
    OnExportRow(requestId, std::move(order));
    return;
  }
  if (requestId != m_nOrdersRequestId) {
    Log(2, "<Warn> CAccountOrderView:Requestid no Different");
    return;
  }
  ClearAnswerTable();
  QueueAnswer(m_orders, std::move(order));
}

void CAccountOrderView::OnRspQryUnTradeOrder(WndMessage& message) {
  std::unique_ptr<OrderField> order = TakeCacheRecord<OrderField>(message, m_ctx.cacheCenter);
  m_pSelectedRow = nullptr;
  if (static_cast<int>(message.lParam) != m_nUntradedRequestId) {
    Log(2, "<Warn>  RequestID is Deffirent");
    return;
  }
  ClearAnswerTable();
  QueueAnswer(m_untraded, std::move(order));
}

void CAccountOrderView::OnRspQryOrderFinish(WndMessage& message) {
  // The acknowledgement comes before the tests, so finish messages of exports and of outdated
  // requests are acknowledged as well.
  AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
  const int requestId = static_cast<int>(message.lParam);
  if (ExportRequestOf(requestId) != nullptr) {
    OnExportFinish(requestId, false);
    return;
  }
  m_pSelectedRow = nullptr;
  if (requestId != m_nOrdersRequestId) {
    Log(2, "<Warn> RequestID different");
    return;
  }
  // When the untraded filter was chosen meanwhile, m_untraded is the queue on show and is not
  // replaced by a copy made from m_orders.
  if (m_nStatusFilter != FilterUntraded) {
    SortOrders();
    CopyUntradedOrders();
  }
  m_bQuerying = false;
  // The order matters: AddOrderRow computes average prices from m_trades, so the trades come
  // before the rows, and UpdateTotalRow sums the rows, so it comes after them.
  RefillTrades();
  RebuildByFilter();
  UpdateTotalRow();
  ShowOrders();
}

// Fills m_untraded with separate copies of the queued orders, under the same keys. Each queue owns
// its own records, which is why OnRtnOrder has to look up and remove an order in both.
void CAccountOrderView::CopyUntradedOrders() {
  m_shownRows.queue = nullptr;
  GetOrdersTable()->Clear();
  m_pSelectedRow = nullptr;
  m_untraded.Clear();
  m_orders.ForEach([this](AccountOrderItem& item) {
    if (!AccountOrderCells::IsQueuedStatus(item.GetOrder()->OrderStatus)) return;
    m_untraded.Add(std::make_unique<OrderField>(*item.GetOrder()), item.GetKey());
  });
}

void CAccountOrderView::OnRspQryUnTradeOrderFinish(WndMessage& message) {
  AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
  m_pSelectedRow = nullptr;
  if (static_cast<int>(message.lParam) != m_nUntradedRequestId) {
    Log(2, "<Warn> RequestID is Deffirent");
    return;
  }
  m_bQuerying = false;
  m_shownRows.queue = nullptr;
  m_untraded.SortLatestFirst();
  // The untraded queue is listed whole, without going through the status filter, so later pushes
  // can update it row by row.
  RebuildFrom(m_untraded);
  UpdateTotalRow();
  ShowOrders();
}

void CAccountOrderView::OnRspQryExecOrder(WndMessage& message) {
  std::unique_ptr<ExecOrderField> order = TakeCacheRecord<ExecOrderField>(message, m_ctx.cacheCenter);
  const int requestId = static_cast<int>(message.lParam);
  if (ExportRequestOf(requestId) != nullptr) {
    OnExportExecRow(requestId, std::move(order));
    return;
  }
  if (requestId != m_nExecRequestId) {
    Log(2, "<Warn> CAccountOrderView RequestID Different");
    return;
  }
  if (m_bClearOnFirstAnswer) {
    m_execPane.ClearRows();
    m_pSelectedRow = nullptr;
    m_bClearOnFirstAnswer = false;
  }
  if (!order) return;
  const std::string investor = RecordText(order->InvestorID);
  if (!m_bAccountChosen || investor.empty() || investor != m_strAccountId) return;
  const int key = AccountOrderCells::RowKey(RecordText(order->InsertTime));
  // Before the first whose key is not greater: the latest first, a later
  // answer of the same second before the earlier.
  auto at = m_execOrders.begin();
  while (at != m_execOrders.end() && at->key > key) ++at;
  // With keys 930, 915 and 900 held, a new 915 stops at the held 915 and goes in before it, while
  // a new 905 goes between 915 and 900.
  m_execOrders.insert(at, ExecEntry{key, std::move(order)});
}

void CAccountOrderView::OnRspQryExecOrderFinish(WndMessage& message) {
  AcknowledgeCacheMessage(message, m_ctx.cacheCenter);
  const int requestId = static_cast<int>(message.lParam);
  if (ExportRequestOf(requestId) != nullptr) {
    OnExportFinish(requestId, true);
    return;
  }
  if (requestId != m_nExecRequestId) {
    Log(2, "<Warn> RequestID different");
    return;
  }
  // The table is rebuilt from m_execOrders, which OnRspQryExecOrder keeps in order, so no sort is
  // needed. Clearing first keeps a repeated finish from doubling the rows.
  GetExecTable()->Clear();
  for (const ExecEntry& entry : m_execOrders) AddExecRow(*entry.order);
  ShowExecTotalRow();
  m_execPane.Refresh();
}

// Without a frame or a trade source m_trades stays empty.
void CAccountOrderView::RefillTrades() {
  // The rows' average prices were made from the trades held before.
  m_shownRows.queue = nullptr;
  m_trades.clear();
  if (TradeDetailSource* source = GetFrame() != nullptr ? GetFrame()->GetTradeDetailSource() : nullptr)
    source->CollectTradesByOrder(m_trades);
}

// Replaces the held record of a pushed order, found by its OrderSysID, and brings the table and
// totals in line. The cheap path changes one row, and the other relists the shown queue.
void CAccountOrderView::OnRtnOrder(const OrderField& order) {
  const std::string orderSysId = RecordText(order.OrderSysID);
  AccountOrderItem* untraded = m_untraded.Find(orderSysId);
  AccountOrderItem* queued = m_orders.Find(orderSysId);
  // Another account's order, or one this query did not list, changes nothing.
  if (untraded == nullptr && queued == nullptr) return;
  // The whole queue is listed again. When the table already lists it as a
  // rebuild would, the rebuilt rows differ in the pushed order's row alone:
  // only that one is made, not every row of the queue.
  AccountOrderQueue& shown = m_nStatusFilter == FilterUntraded ? m_untraded : m_orders;
  const bool oneRow = IsWholeQueueShown(shown);
  // This is null when the order is held only by the queue that is not on show. The table then has
  // no row of it to remove.
  AccountOrderItem* shownItem = &shown == &m_untraded ? untraded : queued;
  // The rows point into the queues: they go first.
  if (!oneRow)
    GetOrdersTable()->Clear();
  else if (shownItem != nullptr)
    RemoveShownRow(*shownItem->GetOrder());
  m_pSelectedRow = nullptr;
  // RemoveShownRow needed the old record's address and volumes, so the queues let go of it only
  // after that call.
  m_untraded.Remove(untraded);
  OrderField* copy = nullptr;
  if (queued != nullptr) {
    m_orders.Remove(queued);
    copy = m_orders.Add(std::make_unique<OrderField>(order), 0).GetOrder();
  }
  if (oneRow) {
    // Last, as the copy is last in the queue.
    if (copy != nullptr && &shown == &m_orders) AddShownRow(copy);
    // The running sums already reflect the change: an order going from 2 lots traded to 5 was
    // taken out with 2 and put back with 5, so the traded total grows by 3 without a pass over the
    // rows.
    WriteTotalRow(m_shownRows.traded, m_shownRows.original, m_shownRows.untraded);
  } else {
    RebuildFrom(shown);
    UpdateTotalRow();
  }
  ShowOrders();
}

// Recomputes the average price and traded amount of the rows on show after the trades have
// changed. It does nothing for another account or broker, while exercise orders are shown, or
// under the untraded and cancelled filters.
void CAccountOrderView::RefreshAveragePrices(const std::string& accountId, const std::string& brokerId) {
  if (!m_bAccountChosen || accountId != m_strAccountId || brokerId != m_strBrokerId) return;
  if (m_bExecChecked || (m_nStatusFilter != FilterAll && m_nStatusFilter != FilterFilled)) return;
  RefillTrades();
  ReportTable* table = GetOrdersTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    const OrderField* order = OrderOf(row);
    if (order == nullptr) {
      Log(1, "<error> bind ord is null");
      continue;
    }
    const char status = order->OrderStatus;
    // Rows with any other status keep the average cells they were made with.
    if (status != '0' && status != '1' && status != '2') continue;
    const std::string instrumentId = RecordText(order->InstrumentID);
    const InstrumentInfo* instrument =
        m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId.c_str()) : nullptr;
    if (instrument == nullptr) {
      Log(1, "<error> no find Ins [%s]", instrumentId.c_str());
      continue;
    }
    // Only the two average cells are replaced. The row, its bookmark and its place in the table
    // stay, so no rebuild is needed.
    WriteAverageCells(row, *order, *instrument);
  }
  m_ordersGrid.RedrawControl();
}
