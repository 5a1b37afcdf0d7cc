/*
 * Drives the view from both sides without a server. A query goes from the view into MonitorApi's
 * queue and stays there until SentQueries logs in and reads back what the recording client was
 * given. Answers skip that path: the Answer helpers hand rows and an end straight to the view,
 * tagged with the id of its latest query unless a test gives another. So a test makes the view,
 * chooses an account, refreshes, answers and then reads the grids as text. Records are zeroed
 * before they are filled, which lets queries be compared byte by byte.
 */
#pragma once
// What the account-orders pane's tests share: config.dat as the upgrader
// makes it (list 11 as shipped), the instrument store, a real MonitorApi over
// a recording client, a recording frame with pane 6 and a trade-detail pane
// that hands out the trades a test gives it, and the view made and started
// as the frame starts it. Messages are delivered or pumped by hand.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "CAccountOrderView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorSessionRecords.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "MonitorApiTestSupport.h"
#include "PublicData.h"
#include "RecordingClient.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "TradeDetailSource.h"
#include "TitledDockingPane.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "AccountKey.h"
#include "ApplicationObjects.h"

namespace ordertest {

using sessiontest::ClientCall;
using sessiontest::RecordingClient;
using Column = AccountOrderColumns::Column;

// Copies the whole struct, padding and the unused ends of its strings included. Two records
// compare equal only if both were zeroed before being filled.
template <typename T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The queries the pane sends, as the client library is given them.
inline QryOrderField OrderQuery(const char* account, const char* broker = "") {
  // The account and broker must fit their fields with the terminating zero. The default broker
  // leaves BrokerID all zero, as the pane sends it for an operation account.
  QryOrderField query;
  std::memset(&query, 0, sizeof query);
  std::strcpy(query.InvestorID, account);
  std::strcpy(query.BrokerID, broker);
  return query;
}

// Takes no broker id, since the pane refuses exercise orders for a fund account.
inline QryExecOrderField ExecQuery(const char* account) {
  QryExecOrderField query;
  std::memset(&query, 0, sizeof query);
  std::strcpy(query.InvestorID, account);
  return query;
}

// Binary mode keeps "\r\n" as it is on disk. A file that can't be opened reads as an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The view's docking pane, keeping its title.
class TitledPane : public TitledDockingPane {
 public:
  TitledPane() : TitledDockingPane(CAccountOrderView::kPaneId) {}
};

// The trade-detail pane as the orders pane reaches it.
class FakeTradeSource : public TradeDetailSource {
 public:
  void OnRefresh() override { ++refreshes; }
  // Replaces whatever out held and keeps its own trades, so the same set is handed out on every
  // call.
  void CollectTradesByOrder(TradesByOrder& out) override { out = trades; }
  void Add(const char* orderSysId, char direction, double price, int volume) {
    TradeField trade;
    std::memset(&trade, 0, sizeof trade);
    std::strcpy(trade.OrderSysID, orderSysId);
    trade.Direction = direction;
    trade.Price = price;
    trade.Volume = volume;
    // Trades gather under their order: Add("1", '0', 3500, 1) and Add("1", '0', 3503, 2) leave two
    // trades under "1", in that order.
    trades[orderSysId].push_back(trade);
  }
  int refreshes = 0;
  TradesByOrder trades;
};

class OrderFrame : public RecordingMainFrame {
 public:
  CKelvoDockingPane* FindPane(int paneId) const override {
    // The override is const but must return a pane the view can change, hence the cast; the frame
    // itself must therefore not be a const object.
    return paneId == CAccountOrderView::kPaneId ? const_cast<TitledPane*>(&pane) : nullptr;
  }
  TitledPane pane;
};

// SetUp stops short of making the view, so a test can set the account managers, the cache centre
// or the forced-close right first.
class AccountOrderViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    // The instrument Order() uses by default; the one in Exec() is not added here.
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    // The wrapper gets a bare pointer while m_clients keeps ownership, so a test can still read
    // the calls afterwards. The newest client is the last one.
    m_api->SetClientFactory([this] {
      m_clients.push_back(std::make_unique<RecordingClient>());
      return m_clients.back().get();
    });
    m_frame.tradeDetailSource = &m_trades;
  }
  // The order matters: the view goes first because it holds pointers to the rest, and the wrapper
  // goes before the clients it uses. The queue is cleared once the view is gone, so nothing left
  // in it reaches the next test.
  void TearDown() override {
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    m_instruments.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  // The context takes the pointers as they are now, so members changed later don't reach the view.
  // A second call builds the new view before the old one is destroyed.
  void MakeView(bool forceCloseRight = true) {
    AccountOrderViewContext context;
    context.frame = &m_frame;
    context.monitorApi = m_api.get();
    context.instruments = m_instruments.get();
    context.db = m_db.get();
    context.log = m_log.get();
    context.cacheCenter = m_cacheCenter;
    context.operationAccounts = m_operationAccounts;
    context.fundAccounts = m_fundAccounts;
    context.forceCloseRight = forceCloseRight;
    context.prompt = &m_prompt;
    m_view = std::make_unique<CAccountOrderView>(context);
    m_view->OnInitialUpdate();
  }

  // ---- messages ----
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t lParam = 0) {
    // Calls the view directly, past the queue, so the message has been handled on return. Messages
    // the view posts itself still wait for Pump.
    WndMessage m;
    m.wnd = m_view->GetWnd();
    m.message = message;
    m.lParam = lParam;
    m.record = std::move(record);
    m_view->OnWndMessage(m);
  }
  // kind 3 an operation account, 4 a fund account.
  void Select(const char* account, const char* broker = "", int kind = 3) {
    // lParam, which is the request id in an answer, carries the account's kind here.
    Deliver(UM_SelectAccount, WndPayload(std::make_unique<AccountKey>(account, broker)), kind);
  }
  void Row(uint32_t message, const OrderField& order, int requestId) {
    Deliver(message, WndPayload(std::make_unique<OrderField>(order)), requestId);
  }
  // The orders query's answer: its rows, then its end.
  void AnswerOrders(const std::vector<OrderField>& orders, int requestId = -1) {
    // -1 stands for the latest orders query, looked up at the time of the call. Pass an older id
    // to play a late answer; an empty list sends just the end.
    if (requestId == -1) requestId = m_view->GetOrdersRequestId();
    for (const OrderField& order : orders) Row(UM_RspQryOrder, order, requestId);
    Deliver(UM_RspQryOrderFinish, WndPayload(), requestId);
  }
  void AnswerUntraded(const std::vector<OrderField>& orders, int requestId = -1) {
    // The untraded query has an id of its own, so the orders id would be taken as stale here.
    if (requestId == -1) requestId = m_view->GetUntradedRequestId();
    for (const OrderField& order : orders) Row(UM_RspQryUnTradeOrder, order, requestId);
    Deliver(UM_RspQryUnTradeOrderFinish, WndPayload(), requestId);
  }
  void AnswerExec(const std::vector<ExecOrderField>& orders, int requestId = -1) {
    if (requestId == -1) requestId = m_view->GetExecRequestId();
    for (const ExecOrderField& order : orders)
      Deliver(UM_RspQryExecOrder, WndPayload(std::make_unique<ExecOrderField>(order)), requestId);
    Deliver(UM_RspQryExecOrderFinish, WndPayload(), requestId);
  }
  // An account chosen, 刷新 and the answer.
  void Show(const std::vector<OrderField>& orders, const char* account = "8001") {
    // Works only while the filter makes the refresh send the orders query. Under FilterUntraded it
    // sends the other one, and AnswerOrders would then answer with an orders id that this refresh
    // did not renew.
    Select(account);
    m_view->OnRefresh();
    AnswerOrders(orders);
  }

  // ---- records ----
  static OrderField Order(const char* sysId, char status, const char* account = "8001",
                          const char* insertTime = "09:00:00", const char* instrument = "rb2405") {
    // Only the id, status, account, time and instrument vary. The volumes are fixed whatever the
    // status: 3 ordered, 1 traded and 2 left.
    OrderField order;
    std::memset(&order, 0, sizeof order);
    std::strcpy(order.InvestorID, account);
    std::strcpy(order.InstrumentID, instrument);
    std::strcpy(order.OrderRef, "12");
    std::strcpy(order.UserID, "risk01");
    order.Direction = '0';
    std::strcpy(order.CombOffsetFlag, "0");
    std::strcpy(order.CombHedgeFlag, "1");
    order.LimitPrice = 3500;
    order.VolumeTotalOriginal = 3;
    // The order's own request id, unrelated to that of the query, which travels in lParam.
    order.RequestID = 77;
    std::strcpy(order.ExchangeID, "SHFE");
    std::strcpy(order.OrderSysID, sysId);
    order.OrderStatus = status;
    order.VolumeTraded = 1;
    order.VolumeTotal = 2;
    std::strcpy(order.InsertTime, insertTime);
    order.FrontID = 5;
    order.SessionID = 9;
    return order;
  }
  static ExecOrderField Exec(const char* ref, const char* account = "8001", const char* insertTime = "10:00:00") {
    // Rows are told apart by ExecOrderRef, the reference given here, and not by an OrderSysID.
    ExecOrderField order;
    std::memset(&order, 0, sizeof order);
    std::strcpy(order.InvestorID, account);
    std::strcpy(order.InstrumentID, "rb2405C3600");
    std::strcpy(order.ExecOrderRef, ref);
    order.Volume = 2;
    order.OffsetFlag = '1';
    order.HedgeFlag = '1';
    order.ActionType = '1';
    order.PosiDirection = '0';
    std::strcpy(order.InsertTime, insertTime);
    order.ExecResult = 'n';
    return order;
  }

  // ---- what the grids show ----
  std::string Text(int row, int column) const {
    ReportRow* shown = m_view->GetOrdersTable()->GetRow(row);
    ReportCell* cell = shown != nullptr ? shown->FindCell(m_view->GetSlot(column)) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  ReportCell* Cell(int row, int column) const {
    ReportRow* shown = m_view->GetOrdersTable()->GetRow(row);
    return shown != nullptr ? shown->FindCell(m_view->GetSlot(column)) : nullptr;
  }
  // A column's texts, top row first.
  std::vector<std::string> Column(int column) const {
    // Inside the fixture and its tests this method hides the namespace's Column type.
    std::vector<std::string> out;
    for (int i = 0; i < m_view->GetOrdersTable()->GetRowCount(); ++i) out.push_back(Text(i, column));
    return out;
  }
  std::vector<std::string> ShownOrders() const { return Column(AccountOrderColumns::OrderSysId); }
  std::string ExecText(int row, int column) const {
    ReportRow* shown = m_view->GetExecTable()->GetRow(row);
    ReportCell* cell = shown != nullptr ? shown->FindCell(m_view->GetExecSlot(column)) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // The total row's caption under a column (its first item for null).
  std::string Total(CKelvoReportColumn* column) const {
    CKelvoReportRecord* total = m_view->GetTotalRecord();
    if (total == nullptr) return "<none>";
    CKelvoReportRecordItem* item = column != nullptr ? total->GetItem(column) : total->GetItem(0);
    return item != nullptr ? item->GetCaption() : "<none>";
  }

  // ---- the session ----
  // The login accepted: queued queries start to go, direct requests go at once.
  void Login() {
    // Connect comes first, as the login answer is then handed to the wrapper in the client
    // library's place. The zeroed RspInfoField means no error.
    m_api->Connect();
    RspUserLoginField login = sessiontest::LoginAnswer();
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
  }
  // Every query queued so far as the client was given it, in order, after a
  // login (the server-information query the login sends first is left out).
  std::vector<ClientCall> SentQueries() {
    // Counted before the login, which starts emptying the queue and adds a query of its own. With
    // six queued it waits for seven calls and drops the first, leaving six. The wait is needed
    // because calls may still be going out when Login returns.
    const size_t queued = m_api->GetQueuedRequestCount();
    Login();
    EXPECT_TRUE(m_clients.back()->WaitForCalls(queued + 1));
    std::vector<ClientCall> calls = m_clients.back()->Calls();
    calls.erase(calls.begin());
    return calls;
  }
  std::vector<ClientCall> SentActions() {
    // Before a login there may be no client at all, which counts as no actions sent.
    return m_clients.empty() ? std::vector<ClientCall>() : m_clients.back()->Named("ReqOrderAction");
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const auto& asked : m_prompt.GetAsked()) out.push_back(asked.text);
    return out;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  PublicData m_public;
  OrderFrame m_frame;
  FakeTradeSource m_trades;
  ScriptedPrompt m_prompt;
  // Not owned, and null unless a test sets them before MakeView.
  CTradeCacheCenter* m_cacheCenter = nullptr;
  VirtualAccountManager* m_operationAccounts = nullptr;
  RealAccountManager* m_fundAccounts = nullptr;
  // Members are destroyed in reverse order, which would free m_clients before this wrapper; the
  // explicit resets in TearDown keep the wrapper first.
  std::unique_ptr<MonitorApi> m_api;
  // Released by the wrapper, kept for the test, freed after the wrapper.
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  std::unique_ptr<CAccountOrderView> m_view;
};

}  // namespace ordertest
