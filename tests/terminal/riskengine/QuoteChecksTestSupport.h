/*
 * Builds a small trading book in memory so that tests can drive risk checks and read back what
 * they sent. SetUp loads three instruments; the helpers then add accounts, positions and quotes,
 * and the fake services hand the indexed positions and quotes to the code under test. Window
 * messages go through a queue, so a test calls Pump before it reads what a window received. The
 * position index holds bare pointers, so an indexed position must outlive every lookup.
 */
#pragma once
// The quote-driven and request checks over real stores: an instrument store,
// both account stores, the position list and instrument summary, real
// windows in the process-wide registry that keep what reaches them, and a
// fake of the rest of the data manager (its window registrations, position
// index, latest quotes and the wrapper).
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorTradingRecords.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskCheckServices.h"
#include "RiskEngineTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageLog.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistry.h"
#include "WndSystem.h"

namespace quotechecks {

struct Got {
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
  // Shared so that the copies returned by Of point at one payload instead of each needing its own.
  std::shared_ptr<WndPayload> record;
  template <class T>
  T* As() const {
    // Reads through record unchecked, so it needs a Got that OnWndMessage filled. The pointer
    // stays good while some Got still holds the record.
    return record->Get<T>();
  }
};

// A registered window that keeps every message with its record.
class Window : public WndReceiver {
 public:
  Window() : handle(WndSystem::Registry().Register(this)) {}
  ~Window() override { Close(); }
  void OnWndMessage(WndMessage& message) override {
    Got got;
    got.message = message.message;
    got.wParam = message.wParam;
    got.lParam = message.lParam;
    // The payload is moved out of the message, so it outlives the delivery and the message no
    // longer carries it.
    got.record = std::make_shared<WndPayload>(std::move(message.record));
    received.push_back(std::move(got));
  }
  // Unregisters: posts to it fail from now on.
  void Close() {
    // The zero test makes a second Close do nothing, so a test may close early and the destructor
    // still unregisters only once.
    if (handle != 0) WndSystem::Registry().Unregister(handle);
    handle = 0;
  }
  // Keeps arrival order and gives an empty list when no such message came.
  std::vector<Got> Of(uint32_t message) const {
    std::vector<Got> out;
    for (const Got& got : received)
      if (got.message == message) out.push_back(got);
    return out;
  }
  WndHandle handle;
  std::vector<Got> received;
};

class FakeServices : public RiskCheckServices {
 public:
  WndHandle GetAccInfoWnd() const override { return accInfo; }
  WndHandle GetRiskWnd() const override { return risk; }
  WndHandle GetProductLimitWnd() const override { return productLimit; }
  WndHandle GetTotalPosWnd() const override { return totalPos; }
  WndHandle GetVirPosWnd() const override { return virPos; }
  WndHandle GetRealPosWnd() const override { return realPos; }
  // Visits in the order the positions were indexed. The callback must not index another position
  // under the same instrument, since that would invalidate the running loop.
  void ForEachPositionOf(const char* instrumentId, const std::function<void(PositionInfo&)>& visit) override {
    const auto found = index.find(instrumentId);
    if (found == index.end()) return;
    for (PositionInfo* position : found->second) visit(*position);
  }
  // Null until Quote has been called for the instrument. Otherwise it is the stored object itself,
  // so changes made by a check show up in the test.
  MarketInfo* GetLatestQuote(const char* instrumentId) override {
    const auto found = quotes.find(instrumentId);
    return found == quotes.end() ? nullptr : found->second.get();
  }
  // Increments first, so with the starting value of 100 the first id handed out is 101.
  int GetRequestID() override { return ++requestId; }
  // With forward set, its result is returned and nothing is recorded. Otherwise the order is
  // copied and recorded even when sendResult is not zero, and sent[i] belongs to sentIds[i].
  int ReqClosePosition(ClosePositionField* order, int id) override {
    if (forward) return forward(order, id);
    sent.push_back(*order);
    sentIds.push_back(id);
    return sendResult;
  }
  bool IsLoggedIn() const override { return loggedIn; }
  void PostPositionRemoved(const PositionInfo& position, intptr_t lParam) override {
    // Stored as text such as "A/cu2702/5", so the entry stays readable after the position is gone.
    removed.push_back(std::string(position.AccountID) + "/" + position.InstrumentID + "/" + std::to_string(lParam));
  }

  WndHandle accInfo = 0, risk = 0, productLimit = 0, totalPos = 0, virPos = 0, realPos = 0;
  std::map<std::string, std::vector<PositionInfo*>> index;
  std::map<std::string, std::unique_ptr<MarketInfo>> quotes;
  int requestId = 100;
  bool loggedIn = true;
  int sendResult = 0;
  std::function<int(ClosePositionField*, int)> forward;
  std::vector<ClosePositionField> sent;
  std::vector<int> sentIds;
  std::vector<std::string> removed;
};

class QuoteChecksTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    // Messages left over from an earlier test would otherwise be delivered by this test's first
    // Pump.
    WndSystem::Queue().Clear();
    SetWndMessageLog(m_log.get());
    m_instruments.AddInstrument(MakeFutures("cu2702", "cu", "SHFE", 10));
    // The exchange code is lower case here and upper case for cu2702, so a case-sensitive
    // comparison tells the two apart.
    m_instruments.AddInstrument(MakeFutures("sc2702", "sc", "shfe", 1));
    m_instruments.AddInstrument(MakeFutures("m2705", "m", "DCE", 1));
  }
  void TearDown() override {
    WndSystem::Queue().Clear();
    // The log was handed over as a bare pointer, so it is detached before the base class tears
    // down.
    SetWndMessageLog(nullptr);
    RiskEngineFolderTest::TearDown();
  }
  void Pump() { WndSystem::Queue().Pump(); }

  VirtualAccount& OperationAccount(const char* id, double equity) {
    auto* account = new VirtualAccount(&m_instruments, nullptr);
    account->accountId = id;
    account->investorName = (std::string("name-") + id).c_str();
    account->DanimicProfit = equity;
    m_virtual.AddVirtualAccount(account);
    // Looked up again by id, so the caller gets the object the store holds.
    return *m_virtual.GetVirtualAccount(id);
  }
  // A position of the account, linked to its instrument and indexed under it.
  PositionInfo& Hold(VirtualAccount& account, const char* instrumentId, char direction, int volume = 1) {
    PositionInfo* position = NewPosition(account.accountId.c_str(), "", instrumentId, direction, volume);
    account.AddPosition(position);
    m_services.index[instrumentId].push_back(position);
    return *position;
  }
  // The broker is fixed to b1, and the lookup needs both the id and that broker.
  RealAccount& FundAccount(const char* id) {
    auto* account = new RealAccount(&m_instruments);
    account->accountId = id;
    account->brokerId = "b1";
    m_real.AddRealAccount(account);
    return *m_real.GetRealAccount(id, "b1");
  }
  // Unlike Hold, this does not index the position, so ForEachPositionOf will not visit it.
  PositionInfo& HoldFund(RealAccount& account, const char* instrumentId, char direction) {
    PositionInfo* position = NewPosition(account.accountId.c_str(), "b1", instrumentId, direction, 1);
    account.AddPosition(position);
    return *position;
  }
  PositionInfo* NewPosition(const char* accountId, const char* brokerId, const char* instrumentId, char direction,
                            int volume) {
    auto* position = new PositionInfo;
    CopyText(position->AccountID, accountId);
    CopyText(position->BrokerID, brokerId);
    CopyText(position->InstrumentID, instrumentId);
    position->Direction = direction;
    position->Volume = volume;
    position->SpecVolume = volume;
    // Null for an instrument that SetUp did not add; ProductID is then left as constructed.
    position->Instrument = m_instruments.FindInstrument(instrumentId);
    if (position->Instrument != nullptr) CopyText(position->ProductID, position->Instrument->ProductID);
    return position;
  }
  MarketInfo& Quote(const char* instrumentId, double last, double pre = 3200, double upper = 3500,
                    double lower = 3000) {
    auto& quote = m_services.quotes[instrumentId];
    // Created once and then updated in place, so earlier pointers see the new prices. Leaving out
    // the later arguments puts their defaults back.
    if (!quote) quote = std::make_unique<MarketInfo>();
    DepthMarketData& depth = quote->m_DepthMarketData;
    CopyText(depth.InstrumentID, instrumentId);
    depth.LastPrice = last;
    depth.PreSettlementPrice = pre;
    depth.UpperLimitPrice = upper;
    depth.LowerLimitPrice = lower;
    return *quote;
  }
  int Logged(const std::string& text) {
    // Flushed first so that lines still buffered are counted.
    m_log->FFlush();
    return LogCount(text);
  }

  // Declared before the account stores, so it is destroyed after them and the positions'
  // instrument pointers stay good until then.
  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  VirtualAccountManager m_virtual{nullptr};
  RealAccountManager m_real{&m_instruments};
  PositionList m_list;
  PositionSummary m_summary;
  FakeServices m_services;
};

}  // namespace quotechecks
