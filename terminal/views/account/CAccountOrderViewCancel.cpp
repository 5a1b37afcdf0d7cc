// Forced cancels of the shown account's orders: a double click on a row, 强撤
// of the selected row, 全撤 of every queued order; each copies the order for
// the local-orders pane's look-up first.
#include "AccountOrderCells.h"
#include "CAccountOrderView.h"
#include "CKelvoReportRow.h"
#include "CommonHelpers.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "RecordText.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// A double click cancels these; 强撤 only an order still in the queue.
bool DoubleClickCancels(char status) {
  switch (status) {
    case '3': case '1': case 'd': case 'b': case 'a': case 'c': return true;
    default: return false;
  }
}

}  // namespace

bool CAccountOrderView::IsConnected() const { return m_ctx.monitorApi != nullptr && m_ctx.monitorApi->IsLoggedIn(); }

void CAccountOrderView::Inform(const char* text, const char* caption) const {
  if (m_pPrompt != nullptr) m_pPrompt->Information(text, caption);
}

bool CAccountOrderView::Ask(const char* text) const {
  return m_pPrompt != nullptr && m_pPrompt->Question(text, "") == KelvoPrompt::kYes;
}

const OrderField& CAccountOrderView::KeepCancelCopy(const OrderField& order) {
  m_cancelCopies.push_back(std::make_unique<OrderField>(order));
  return *m_cancelCopies.back();
}

void CAccountOrderView::SendCancel(const OrderField& order) {
  if (m_ctx.monitorApi == nullptr) return;
  InputOrderActionField action = AccountOrderCells::ForceCancelAction(order);
  m_ctx.monitorApi->ReqOrderAction(&action, m_ctx.monitorApi->GetRequestID());
}

void CAccountOrderView::OnDoubleClick(const ReportNotify& notify) {
  if (!IsConnected()) {
    Inform(kDisconnectedText);
    return;
  }
  ReportTable* table = GetOrdersTable();
  if (notify.pRow == nullptr || notify.pRow->GetType() != CKelvoReportRow::kBodyRow || table->GetRowCount() == 0)
    return;
  const OrderField* shown = OrderOf(table->GetRow(notify.pRow->GetIndex()));
  if (shown == nullptr) return;
  // The questions below may let pushes rebuild the rows: the copy is what is sent.
  const OrderField& order = KeepCancelCopy(*shown);
  if (!m_ctx.forceCloseRight) {
    Inform(kNoRightText);
    return;
  }
  if (!DoubleClickCancels(order.OrderStatus)) {
    Inform(kNotCancellableText, kNotCancellableCaption);
    return;
  }
  if (Ask(kCancelQuestion)) SendCancel(order);
}

void CAccountOrderView::OnForceCancel() {
  LogUi("AccountOrder Vew Click Force cancel");
  // The button exists only with the right.
  if (!m_ctx.forceCloseRight) return;
  if (!IsConnected()) {
    Inform(kDisconnectedText);
    return;
  }
  if (m_pSelectedRow == nullptr || !GetOrdersTable()->Contains(m_pSelectedRow)) return;
  const OrderField* shown = OrderOf(m_pSelectedRow);
  if (shown == nullptr) return;
  const OrderField& order = KeepCancelCopy(*shown);
  if (order.OrderStatus != '3' && order.OrderStatus != '1') {
    Inform(kNotCancellableText, kNotCancellableCaption);
    return;
  }
  if (Ask(kCancelQuestion)) SendCancel(order);
}

void CAccountOrderView::OnAllCancel() {
  LogUi("AccountOrder Vew Click All cancel");
  if (!m_ctx.forceCloseRight) return;
  if (!IsConnected()) {
    Inform(kDisconnectedText);
    return;
  }
  std::vector<const OrderField*> cancels;
  m_orders.ForEach([&](AccountOrderItem& item) {
    if (AccountOrderCells::IsQueuedStatus(item.GetOrder()->OrderStatus))
      cancels.push_back(&KeepCancelCopy(*item.GetOrder()));
  });
  for (const OrderField* order : cancels) SendCancel(*order);
}

const OrderField* CAccountOrderView::FindOrder(const std::string& orderSysId, const std::string& exchangeId) const {
  for (const auto& copy : m_cancelCopies)
    if (RecordText(copy->OrderSysID) == orderSysId && RecordText(copy->ExchangeID) == exchangeId) return copy.get();
  return nullptr;
}
