// The producers: each builds one message on the caller's thread and queues it.
#include "DataManager.h"
#include "MarketInfo.h"
#include "PositionFilter.h"
#include "RealAccount.h"
#include "VirtualAccount.h"

namespace {
// Starts a message with its type and the window it concerns; 0 stands for no window. The caller
// fills in the other fields before passing the message to Queue.
std::unique_ptr<AdmMsg> Message(AdmMsgType type, WndHandle wnd = 0) {
  auto message = std::make_unique<AdmMsg>(type);
  message->ReplyWnd = wnd;
  return message;
}

// The log format %08x reads an unsigned int, so the handle is narrowed for the log text alone; the
// message keeps the full handle.
unsigned WndNumber(WndHandle wnd) { return static_cast<unsigned>(wnd); }
}  // namespace

// Last step of a producer. release() gives the raw pointer to m_queue, so the producer no longer
// owns the message and must not touch it afterwards. All fields have to be set before this call.
void DataManager::Queue(std::unique_ptr<AdmMsg> message) { m_queue.AddItemAtTail(message.release()); }

// Copies the record into the payload, so the caller may change or drop its own record as soon as
// this returns. The payload has exactly the type Record, and the handler has to ask for that same
// type. ReplyWnd stays 0; producers that also need a window, an Id or a Flag build their message
// by hand.
template <class Record>
void DataManager::QueueRecord(AdmMsgType type, const Record& record) {
  auto message = Message(type);
  message->Payload = WndPayload(std::make_unique<Record>(record));
  Queue(std::move(message));
}

// The window travels in ReplyWnd, the field that also serves as the reply address of a query. A
// null tag means no log line; otherwise handle 0x1a2b is logged as 0x00001a2b.
void DataManager::QueueWindow(AdmMsgType type, const char* tag, WndHandle wnd) {
  if (tag) LogApp(tag, "0x%08x", WndNumber(wnd));
  Queue(Message(type, wnd));
}

// A null text is queued as an empty string, so handlers can call c_str() on Text without a null
// test. For account requests this means that the empty id is looked up.
void DataManager::QueueText(AdmMsgType type, WndHandle wnd, const char* text) {
  auto message = Message(type, wnd);
  message->Text = text ? text : "";
  Queue(std::move(message));
}

// Shared by the request that selects positions and the one that sets the filter. Both write the
// same log line, so the log alone does not tell which of them was queued.
void DataManager::QueueFilter(AdmMsgType type, const PositionFilter& filter) {
  LogApp("req select pos", "[acctyp:%d][acc:%s][Ins:%s][pro:%s][dir:%s][hed:%s][exg:%s]", filter.accountKind,
         filter.account.c_str(), filter.instrument.c_str(), filter.product.c_str(), filter.side.c_str(),
         filter.hedge.c_str(), filter.exchange.c_str());
  QueueRecord(type, filter);
}

// Quotes.

void DataManager::RtnMarketToQueue(MarketInfo* record) {
  // A null record is dropped without a log line and nothing is queued.
  if (record == nullptr) return;
  // Only the depth data is copied into a fresh MarketInfo, whose other members keep their
  // constructed values. The message is thereby independent of the record, which may take the next
  // quote before ReciveRtnMarket runs.
  auto quote = std::make_unique<MarketInfo>();
  record->GetDepthMarketData(&quote->m_DepthMarketData);
  auto message = Message(AdmMsgType::RtnMarket);
  message->Payload = WndPayload(std::move(quote));
  Queue(std::move(message));
}

// Lighter than RtnMarketToQueue: the price goes in the double, the update time in Text and the
// instrument id in the payload. ReciveRtnMarketPrice reads the price and the id back from the same
// places.
void DataManager::RtnMarketPriceToQueue(MarketInfo* record) {
  if (record == nullptr) return;
  DepthMarketData quote{};
  record->GetDepthMarketData(&quote);
  auto message = Message(AdmMsgType::RtnMarketPrice);
  message->SetDouble(quote.LastPrice);
  // strnlen stops at the end of the array, so a field filled to its last byte without a terminator
  // is not read past its end. An UpdateTime of 09:30:00 gives length 8.
  message->Text = Kelvo_String(quote.UpdateTime, static_cast<int>(strnlen(quote.UpdateTime, sizeof(quote.UpdateTime))));
  message->Payload = WndPayload(std::make_unique<Kelvo_String>(
      quote.InstrumentID, static_cast<int>(strnlen(quote.InstrumentID, sizeof(quote.InstrumentID)))));
  Queue(std::move(message));
}

// The session's money, positions, pools, plans and bands.

void DataManager::RtnMonToQueue(const InvestorMoneyList& money) {
  LogApp("RtnMonToQueue", "-");
  QueueRecord(AdmMsgType::RtnMon, money);
}

void DataManager::SendRspQryMon(const InvestorMoneyField& money) {
  LogApp("SendRspQryMon", "-");
  QueueRecord(AdmMsgType::RspQryMon, money);
}

// Takes over the caller's map instead of copying it, unlike RtnRealPosToQueue, where the caller
// keeps its own. Both log under one tag, and the text after it tells them apart.
void DataManager::RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap> positions) {
  LogApp("RtnPosToQueue", "Rtn VirPos");
  auto message = Message(AdmMsgType::RtnVirPos);
  message->Payload = WndPayload(std::move(positions));
  Queue(std::move(message));
}

void DataManager::RtnRealPosToQueue(const InvestorPositionMap& positions) {
  LogApp("RtnPosToQueue", "Rtn RealPos");
  QueueRecord(AdmMsgType::RtnRealPos, positions);
}

void DataManager::RtnAmoToQueue(const AccountAmountField& amount) {
  // The precision in %.*s limits the output to the array size, so an id without a terminator is
  // printed correctly. The other fixed-size fields logged here are handled in the same way.
  LogApp("RtnAmoToQueue", "%.*s", static_cast<int>(sizeof(amount.AccountID)), amount.AccountID);
  QueueRecord(AdmMsgType::RtnAmo, amount);
}

// These are the virtual positions, although the name does not say so. RspQryRealPosToQueue sends
// the same list type for the real ones, so only the message type separates them.
void DataManager::RspQryposToQueue(const PositionQueryList& positions) {
  LogApp("RspQryposToQueue", "-");
  QueueRecord(AdmMsgType::RspQryVirPos, positions);
}

void DataManager::RspQryRealPosToQueue(const PositionQueryList& positions) {
  QueueRecord(AdmMsgType::RspQryRealPos, positions);
}

// Carries a PoolInfoField just as RspPoolToQueue does; the handler can tell the two by the message
// type only.
void DataManager::RspPoolFin(const PoolInfoField& pool) {
  LogApp("RspPoolFin", "-");
  QueueRecord(AdmMsgType::RspPoolFin, pool);
}

void DataManager::RspPoolToQueue(const PoolInfoField& pool) {
  LogApp("RspPoolToQueue", "%.*s", static_cast<int>(sizeof(pool.PoolName)), pool.PoolName);
  QueueRecord(AdmMsgType::RspPool, pool);
}

void DataManager::RspPlanToQueue(const RiskPlanField& plan, int requestId) {
  LogApp("RspPlanToQueue", "%d,%.*s", plan.RiskPlanId, static_cast<int>(sizeof(plan.RiskPlanName)),
         plan.RiskPlanName);
  // Built by hand because QueueRecord has no place for the request id, which goes in Id.
  // RspPlanFin fills the same fields, so both answers to a request carry its number.
  auto message = Message(AdmMsgType::RspPlan);
  message->Payload = WndPayload(std::make_unique<RiskPlanField>(plan));
  message->Id = requestId;
  Queue(std::move(message));
}

void DataManager::RspPlanFin(const RiskPlanField& plan, int requestId) {
  LogApp("RspPlanFin", "-");
  auto message = Message(AdmMsgType::RspPlanFin);
  message->Payload = WndPayload(std::make_unique<RiskPlanField>(plan));
  message->Id = requestId;
  Queue(std::move(message));
}

void DataManager::RtnPlanUpdateToQueue(const RiskPlanUpdateField& update) {
  LogApp("RtnPlanUpdateToQueue", "%.*s", static_cast<int>(sizeof(update.Name)), update.Name);
  QueueRecord(AdmMsgType::RtnPlanUpdate, update);
}

// The payload here is a QryNetValue2RiskPlanField, while RspNet2PlanToQueue and
// RspNet2PlanFinToQueue send a NetValue2RiskPlanField. The handlers cannot share one payload type.
void DataManager::RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField& update) {
  LogApp("RtnNet2PlanUpdateToQueue", "%.*s", static_cast<int>(sizeof(update.InvestorID)), update.InvestorID);
  QueueRecord(AdmMsgType::RtnNet2PlanUpdate, update);
}

void DataManager::RspNet2PlanToQueue(const NetValue2RiskPlanField& band) {
  LogApp("RspNet2PlanToQueue", "Inves:%.*s,brk:%.*s", static_cast<int>(sizeof(band.InvestorID)), band.InvestorID,
         static_cast<int>(sizeof(band.BrokerID)), band.BrokerID);
  QueueRecord(AdmMsgType::RspNet2Plan, band);
}

void DataManager::RspNet2PlanFinToQueue(const NetValue2RiskPlanField& band) {
  LogApp("RspNet2PlanFinToQueue", "%.*s", static_cast<int>(sizeof(band.InvestorID)), band.InvestorID);
  QueueRecord(AdmMsgType::RspNet2PlanFin, band);
}

void DataManager::RspSinglePosToQueue(const InvestorPositionField& position) {
  const int width = static_cast<int>(sizeof(position.InvestorID));
  LogApp("RspSinglePosToQueue", "%.*s,%.*s", width, position.InvestorID, width, position.InvestorID);
  QueueRecord(AdmMsgType::RspSinglePos, position);
}

void DataManager::RspSingleRealPosToQueue(const InvestorPositionField& position) {
  QueueRecord(AdmMsgType::RspSingleRealPos, position);
}

// No payload, text or window: the type is the whole message.
void DataManager::RspQryPosFinToQueue() {
  LogApp("RspQryPosFinToQueue", "-");
  Queue(Message(AdmMsgType::RspQryPosFin));
}

void DataManager::RspQryRealPosFinToQueue() { Queue(Message(AdmMsgType::RspQryRealPosFin)); }

void DataManager::DropAccountSelectedPosToQueue(const char* accountId) {
  QueueText(AdmMsgType::DropAccountSelectedPos, 0, accountId);
}

// Accounts.

void DataManager::VirAccToQueue(std::unique_ptr<VirtualAccount> account) {
  // Null is dropped here because the log line below reads the account's id.
  if (!account) return;
  // Has to come before the move into the payload, after which account is null.
  LogApp("VirAccToQueue", "%s", account->accountId.c_str());
  auto message = Message(AdmMsgType::VirAcc);
  message->Payload = WndPayload(std::move(account));
  Queue(std::move(message));
}

void DataManager::RealAccToQueue(const RealAccount& account) {
  // The copy is made with CopyFrom on a new account built with Instruments, so QueueRecord, which
  // copy-constructs its record, is not used. The caller keeps its own account.
  auto copy = std::make_unique<RealAccount>(Instruments);
  copy->CopyFrom(account);
  auto message = Message(AdmMsgType::RealAcc);
  message->Payload = WndPayload(std::move(copy));
  Queue(std::move(message));
}

// The plan view and the login after a reconnection.

void DataManager::WndQryPlanToQueue(WndHandle wnd) {
  LogApp("WndQryPlanToQueue", "-");
  Queue(Message(AdmMsgType::WndQryPlan, wnd));
}

void DataManager::WndQryValueToQueue(WndHandle wnd) {
  LogApp("WndQryValueToQueue", "-");
  Queue(Message(AdmMsgType::WndQryValue, wnd));
}

void DataManager::SetVirPlanWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetVirPlanWnd, nullptr, wnd); }

void DataManager::RspLoginToQueu() {
  LogApp("RspLoginToQueu", "-");
  Queue(Message(AdmMsgType::RspLogin));
}

void DataManager::ReqCuurrTm(long serverTime) {
  LogApp("ReqCuurrTm", "%ld", serverTime);
  // QueueRecord takes its type from the argument, so the cast fixes the payload as int32_t on
  // platforms where long has 64 bits too. The time must fit in 32 bits; the log line shows the
  // uncut value.
  QueueRecord(AdmMsgType::ReqCurrTime, static_cast<int32_t>(serverTime));
}

void DataManager::ReqSetTradingDay(int tradingDay) {
  LogApp("ReqSetTradingDay", "%d", tradingDay);
  QueueRecord(AdmMsgType::ReqSetTradingDay, static_cast<int32_t>(tradingDay));
}

// The views' windows.

void DataManager::SetAccInfoWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetAccInfoWnd, "Set AccInfo wnd", wnd); }
// These setters differ only in type and log tag. A zero handle is queued like any other; for the
// account view, PostPositionValueUpdate takes an AccInfoWnd of 0 as no window and posts nothing.
void DataManager::SetVirAccWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetVirAccWnd, "set vir wnd", wnd); }
void DataManager::SetTotalWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetTotalWnd, "Set total wnd", wnd); }
void DataManager::SetVirPosWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetVirPosWnd, "set vir pos wnd", wnd); }
void DataManager::SetRealPosWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetRealPosWnd, nullptr, wnd); }
void DataManager::SetRiskWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetRiskWnd, "set risk wnd", wnd); }
void DataManager::SetMkWndToQueue(WndHandle wnd) { QueueWindow(AdmMsgType::SetMkWnd, "Req set mk wnd", wnd); }
void DataManager::SetProductLimitWndToQueue(WndHandle wnd) {
  QueueWindow(AdmMsgType::SetProductLimitWnd, nullptr, wnd);
}

// Settings and account queries.

void DataManager::ChangeAccInfo(int kind, const char* accountId) {
  // The null test is needed here as well as for Text, since passing null to %s is undefined.
  LogApp("ChangeAccInfo", "%d,%s", kind, accountId ? accountId : "");
  auto message = Message(AdmMsgType::ChangeAccInfo);
  // HanChangeAccInfo stores this as ShownAccountKind: 0 is looked up among the virtual accounts, 1
  // among the real ones and 2 among the groups.
  message->Id = kind;
  message->Text = accountId ? accountId : "";
  Queue(std::move(message));
}

void DataManager::SetGlConfigToQueue(int volumePercent, int marginPercent) {
  LogApp("set gl config", "%d", volumePercent);
  auto message = Message(AdmMsgType::SetGlConfig);
  // HanSetGlConfig reads volume from Int1 and margin from Int2. Both are plain ints, so swapping
  // them would compile and silently exchange the two account limits.
  message->Int1 = volumePercent;
  message->Int2 = marginPercent;
  Queue(std::move(message));
}

// Same field layout as SetGlConfigToQueue, but HanSetRiskConfig writes the values to the product
// limits instead of the account limits.
void DataManager::SetRiskConfigToQueue(int volumePercent, int marginPercent) {
  LogApp("set risk config", "%d,%d", volumePercent, marginPercent);
  auto message = Message(AdmMsgType::SetRiskConfig);
  message->Int1 = volumePercent;
  message->Int2 = marginPercent;
  Queue(std::move(message));
}

void DataManager::SetGlobalProfitRatioToQueue(double threshold) {
  auto message = Message(AdmMsgType::SetGlobalProfitRatio);
  message->SetDouble(threshold);
  Queue(std::move(message));
}

void DataManager::SetProductProfitRatioToQueue(const char* productId, double threshold) {
  auto message = Message(AdmMsgType::SetProductProfitRatio);
  message->Text = productId ? productId : "";
  message->SetDouble(threshold);
  Queue(std::move(message));
}

// The text is no account id here: HanReqAllAccount copies it into the summary's Name, so the asker
// gets it back with the answer.
void DataManager::ReqAllAccountToQueue(WndHandle wnd, const char* text) {
  QueueText(AdmMsgType::ReqAllAccount, wnd, text);
}
// If the account is unknown, HanReqClearSpecPos only logs an error and posts nothing, so the
// window must not count on an answer. The same holds for the next two requests.
void DataManager::ReqClearSpecPosToQueue(WndHandle wnd, const char* accountId) {
  QueueText(AdmMsgType::ReqClearSpecPos, wnd, accountId);
}
void DataManager::ReqClearHedgePosToQueue(WndHandle wnd, const char* accountId) {
  QueueText(AdmMsgType::ReqClearHedgePos, wnd, accountId);
}
void DataManager::ReqStopProfitCloseToQueue(WndHandle wnd, const char* accountId) {
  QueueText(AdmMsgType::ReqStopProfitClose, wnd, accountId);
}

// HanReqAccountPos puts the cookie into the answer unchanged and does not follow the pointer. What
// it points to must live as long as the asker means to use it.
void DataManager::ReqAccountPosToQueue(WndHandle wnd, const char* accountId, void* cookie) {
  auto message = Message(AdmMsgType::ReqAccountPos, wnd);
  message->Text = accountId ? accountId : "";
  message->Cookie = cookie;
  Queue(std::move(message));
}

void DataManager::ReqHeldInstrumentsToQueue(WndHandle wnd) { Queue(Message(AdmMsgType::ReqHeldInstruments, wnd)); }
void DataManager::ReqVirAccRatiosToQueue(WndHandle wnd) { Queue(Message(AdmMsgType::ReqVirAccRatios, wnd)); }
// Besides fetching the values, this request makes HanReqVirAccData clear VirAccDataChanged. Until
// that happens, quotes post no further change notice to the view.
void DataManager::ReqVirAccDataToQueue(WndHandle wnd) { Queue(Message(AdmMsgType::ReqVirAccData, wnd)); }

void DataManager::ReqGroupPosToQueue(WndHandle wnd, const GroupedPositionFilter& filter) {
  auto message = Message(AdmMsgType::ReqGroupPos, wnd);
  // The filter is copied as in QueueRecord, but the message also needs the reply window.
  message->Payload = WndPayload(std::make_unique<GroupedPositionFilter>(filter));
  Queue(std::move(message));
}

void DataManager::SetServerTimeToQueue(int32_t serverTime) {
  auto message = Message(AdmMsgType::SetServerTime);
  message->Time = serverTime;
  Queue(std::move(message));
}

// Price limits and close orders.

void DataManager::ProductLimitToQueue(const ProductLimitForbidField& limit) {
  QueueRecord(AdmMsgType::ProductLimit, limit);
}
void DataManager::ReCheckProductLimitToQueue() { Queue(Message(AdmMsgType::ReCheckProductLimit)); }
void DataManager::ClearProductLimitToQueue() { Queue(Message(AdmMsgType::ClearProductLimit)); }

void DataManager::CloseOrderToQueue(const ClosePositionField& order, int mode, WndHandle wnd) {
  auto message = Message(AdmMsgType::CloseOrder, wnd);
  // The order is copied, so the caller may reuse its record at once. The mode goes in Int2, and
  // Int1 is left as constructed.
  message->Payload = WndPayload(std::make_unique<ClosePositionField>(order));
  message->Int2 = mode;
  Queue(std::move(message));
}

// Position selection and summaries.

void DataManager::ReqAllVirPosToQueue(WndHandle wnd, bool keep) {
  LogApp("req all vir pos", "-");
  auto message = Message(AdmMsgType::ReqAllVirPos, wnd);
  // The bool travels as 1 or 0 in Flag, as in the two by-product requests below.
  message->Flag = keep ? 1 : 0;
  Queue(std::move(message));
}

void DataManager::ReqSelectPosToQueue(const PositionFilter& filter) { QueueFilter(AdmMsgType::ReqSelectPos, filter); }
void DataManager::SetSelectPosFilterToQueue(const PositionFilter& filter) {
  QueueFilter(AdmMsgType::SetSelectPosFilter, filter);
}

void DataManager::ReqPosSelRowsToQueue(int firstRow, int lastRow) {
  auto message = Message(AdmMsgType::ReqPosSelRows);
  message->Int1 = firstRow;
  message->Int2 = lastRow;
  Queue(std::move(message));
}

void DataManager::ReqPosSelExportToQueue(void* cookie) {
  auto message = Message(AdmMsgType::ReqPosSelExport);
  message->Cookie = cookie;
  Queue(std::move(message));
}

void DataManager::ReqPosSelExportAllToQueue(const char* text) { QueueText(AdmMsgType::ReqPosSelExportAll, 0, text); }

void DataManager::ReqAllVirPosByProductToQueue(WndHandle wnd, bool keep) {
  LogApp("req all VirPos Porduct", "-");
  auto message = Message(AdmMsgType::ReqAllVirPosByProduct, wnd);
  message->Flag = keep ? 1 : 0;
  Queue(std::move(message));
}

void DataManager::RefreshRealPosByProductToQueue(WndHandle wnd) {
  Queue(Message(AdmMsgType::RefreshRealPosByProduct, wnd));
}

void DataManager::ReqRealPosByProductToQueue(WndHandle wnd, bool keep) {
  auto message = Message(AdmMsgType::ReqRealPosByProduct, wnd);
  message->Flag = keep ? 1 : 0;
  Queue(std::move(message));
}

void DataManager::ReqVirPosProductRefreshToQueue(WndHandle wnd) {
  Queue(Message(AdmMsgType::ReqVirPosProductRefresh, wnd));
}
void DataManager::ReqVirPosInstrumentRefreshToQueue(WndHandle wnd) {
  Queue(Message(AdmMsgType::ReqVirPosInstrumentRefresh, wnd));
}

// Nothing is posted to a window here: the request is queued like the others, and
// HanReqRealPosProductRefresh answers only if TakeChangedSummaryRows returns rows.
void DataManager::PostRealPosProductRefresh(WndHandle wnd) {
  Queue(Message(AdmMsgType::ReqRealPosProductRefresh, wnd));
}
