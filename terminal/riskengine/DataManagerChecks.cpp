// The quote and request checks' side of the data manager: their messages,
// what they ask of it, and the stores' calls it forwards to them.
#include "CloseOrderCheck.h"
#include "DataManager.h"
#include "MarketInfo.h"
#include "MonitorApi.h"
#include "PositionFilter.h"
#include "PositionSelection.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"

// RiskCheckServices.

void DataManager::ForEachPositionOf(const char* instrumentId, const std::function<void(PositionInfo&)>& visit) {
  // A null id must be turned away here, since the look-up would build a string key from it.
  if (instrumentId == nullptr) return;
  const auto found = PositionsByInstrument.find(instrumentId);
  if (found == PositionsByInstrument.end()) return;
  // The visitor gets the indexed objects themselves and may change them, but it must not add or
  // remove positions of this instrument: that would alter the list being walked.
  for (PositionInfo* position : found->second) visit(*position);
}

// The quote stays owned by the map, so callers borrow the pointer and must not delete it. Null
// means that no quote is held for the instrument.
MarketInfo* DataManager::GetLatestQuote(const char* instrumentId) {
  if (instrumentId == nullptr) return nullptr;
  const auto found = Quotes.find(instrumentId);
  return found == Quotes.end() ? nullptr : found->second.get();
}

// Without a monitor the id is 0, so callers get a number in either case.
int DataManager::GetRequestID() { return Monitor != nullptr ? Monitor->GetRequestID() : 0; }

// With no monitor the result is -1 and the order is not touched, so it remains the caller's to
// free.
int DataManager::ReqClosePosition(ClosePositionField* order, int requestId) {
  return Monitor != nullptr ? Monitor->ReqClosePosition(order, requestId) : -1;
}

// A missing monitor counts as not logged in; the null test comes first and guards the call.
bool DataManager::IsLoggedIn() const { return Monitor != nullptr && Monitor->IsLoggedIn(); }

// The operation-account store's calls.

void DataManager::AddInstrumentRow(const PositionInfo& position, const VirtualAccount& account) {
  // Calls that arrive while there is no selection object are dropped, not kept for later; the same
  // holds for the four forwards below.
  if (m_positionSelection) m_positionSelection->AddSummaryPosition(position, account);
}
void DataManager::RemoveInstrumentRow(const PositionInfo& position) {
  if (m_positionSelection) m_positionSelection->RemoveSummaryPosition(position);
}
void DataManager::RefreshInstrumentRow(const PositionInfo& position) {
  if (m_positionSelection) m_positionSelection->UpdateSummaryPosition(position);
}
void DataManager::AddInstrumentSummaryPosition(const PositionInfo& position, const VirtualAccount& account) {
  if (m_positionSelection) m_positionSelection->AddSummaryPositionQuietly(position, account);
}
void DataManager::EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId, char direction) {
  if (m_profitRatioCheck) m_profitRatioCheck->EndProfitRatioAlerts(account, instrumentId, direction);
}

// Handlers; before Init, which makes the checks, each does nothing.

void DataManager::HanSetGlobalProfitRatio(AdmMsg& message) {
  if (!m_profitRatioCheck) return;
  // Both values pass through unchecked in this order, Int3 then Int4. The product handler below
  // uses the same pair and adds the product from Text.
  m_profitRatioCheck->OnSetGlobalProfitRatio(message.Int3, message.Int4);
}
void DataManager::HanSetProductProfitRatio(AdmMsg& message) {
  if (!m_profitRatioCheck) return;
  m_profitRatioCheck->OnSetProductProfitRatio(message.Text.c_str(), message.Int3, message.Int4);
}
void DataManager::HanProductLimit(AdmMsg& message) {
  if (!m_productLimitCheck) return;
  // Take moves the record out of the message, so the check becomes its owner. While the check does
  // not exist, the early return leaves the record with the message, which still owns it.
  m_productLimitCheck->OnProductLimit(message.Payload.Take<ProductLimitForbidField>());
}
void DataManager::HanReCheckProductLimit(AdmMsg&) {
  if (!m_productLimitCheck) return;
  // The message is a bare trigger: nothing in it is read, and the check works from what it already
  // holds.
  m_productLimitCheck->OnReCheckProductLimit();
}
void DataManager::HanClearProductLimit(AdmMsg&) {
  if (!m_productLimitCheck) return;
  m_productLimitCheck->OnClearProductLimit();
}
void DataManager::HanCloseOrder(AdmMsg& message) {
  if (!m_closeOrderCheck) return;
  // Hands over the order itself together with Int2 and the window given for the reply. The message
  // no longer owns the order afterwards.
  m_closeOrderCheck->OnCloseOrder(message.Payload.Take<ClosePositionField>(), message.Int2, message.ReplyWnd);
}
void DataManager::HanReqAllVirPos(AdmMsg& message) {
  if (!m_positionSelection) return;
  // Flag is a number in the message, and any value other than 0 counts as true.
  m_positionSelection->OnReqAllVirPos(message.ReplyWnd, message.Flag != 0);
}
void DataManager::HanReqSelectPos(AdmMsg& message) {
  if (!m_positionSelection) return;
  // Passes on ownership of the filter, as HanSetSelectPosFilter does. The two differ in the method
  // they reach, so a sender chooses between them by message type.
  m_positionSelection->OnReqSelectPos(message.Payload.Take<PositionFilter>());
}
void DataManager::HanReqPosSelRows(AdmMsg& message) {
  if (!m_positionSelection) return;
  // The two numbers are forwarded as received; no range is checked at this point, so limits are up
  // to the selection.
  m_positionSelection->OnReqPosSelRows(message.Int1, message.Int2);
}
void DataManager::HanReqPosSelExport(AdmMsg& message) {
  if (!m_positionSelection) return;
  // This export is identified by the message's Cookie, while the export of everything below is
  // given a text instead.
  m_positionSelection->OnReqPosSelExport(message.Cookie);
}
void DataManager::HanReqPosSelExportAll(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnReqPosSelExportAll(message.Text.c_str());
}
void DataManager::HanSetSelectPosFilter(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnSetSelectPosFilter(message.Payload.Take<PositionFilter>());
}
void DataManager::HanReqAllVirPosByProduct(AdmMsg& message) {
  if (!m_positionSelection) return;
  // Same arguments as HanReqAllVirPos, but routed to the by-product variant.
  m_positionSelection->OnReqAllVirPosByProduct(message.ReplyWnd, message.Flag != 0);
}
void DataManager::HanRefreshRealPosByProduct(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnRefreshRealPosByProduct(message.ReplyWnd);
}
void DataManager::HanReqRealPosByProduct(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnReqRealPosByProduct(message.ReplyWnd, message.Flag != 0);
}
void DataManager::HanReqVirPosProductRefresh(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnReqVirPosProductRefresh(message.ReplyWnd);
}
void DataManager::HanReqVirPosInstrumentRefresh(AdmMsg& message) {
  if (!m_positionSelection) return;
  m_positionSelection->OnReqVirPosInstrumentRefresh(message.ReplyWnd);
}
void DataManager::HanDropAccountSelectedPos(AdmMsg& message) {
  if (!m_positionSelection) return;
  // Text carries the account here, not a product or instrument as in other handlers.
  m_positionSelection->OnDropAccountSelectedPos(message.Text.c_str());
}
