/*
 * Takes the place of the data manager's queue in tests and turns each overridden operation into a
 * DataManagerCall marked with that operation's type number. The overrides use small helpers that
 * copy the arguments while the call runs, so a test can look at them after the caller has freed or
 * reused its data. The helpers all end in one Add, which appends under a mutex and wakes waiters.
 * Calls may come from several threads; a test waits with WaitCount and then reads a snapshot with
 * Calls.
 */
#pragma once
// A data manager queue that keeps every call with a copy of its data.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DataManagerQueue.h"
#include "DepthMarketData.h"
#include "MarketInfo.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace sessiontest {

struct DataManagerCall {
  int type = 0;
  // The account id for type 69 and the instrument id for types 0 and 66; the other types leave it
  // empty.
  std::string text;
  // Types 0 and 66: the quote as the record held it, and the window messages
  // posted but not yet pumped when the call came.
  DepthMarketData quote{};
  size_t windowMessagesPending = 0;
  // The record's bytes, for the operations given one record.
  std::string record;
  int requestId = 0;
  // Money records of type 1; position records of types 5, 6, 8 and 9 in the
  // order they were handed over.
  std::vector<InvestorMoneyField> money;
  std::vector<InvestorPositionField> positions;

  static DataManagerCall Of(int type, const char* text = "") {
    DataManagerCall call;
    call.type = type;
    call.text = text;
    return call;
  }
};

class RecordingDataManagerQueue : public DataManagerQueue {
 public:
  void DropAccountSelectedPosToQueue(const char* accountId) override { Add(69, accountId); }
  void RtnMarketToQueue(MarketInfo* record) override { AddQuote(0, record); }
  void RtnMarketPriceToQueue(MarketInfo* record) override { AddQuote(66, record); }
  void RtnMonToQueue(const InvestorMoneyList& money) override {
    DataManagerCall call = DataManagerCall::Of(1);
    for (size_t i = 0; i < money.MoneyCount(); ++i) call.money.push_back(money.Money(i));
    Add(std::move(call));
  }
  void SendRspQryMon(const InvestorMoneyField& money) override { AddRecord(4, money); }
  // The map is freed once this call is over, so AddMap copies the records out. The pointer must
  // not be null.
  void RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap> positions) override { AddMap(5, *positions); }
  void RtnRealPosToQueue(const InvestorPositionMap& positions) override { AddMap(6, positions); }
  void RtnAmoToQueue(const AccountAmountField& amount) override { AddRecord(7, amount); }
  void RspQryposToQueue(const PositionQueryList& positions) override { AddList(8, positions); }
  void RspQryRealPosToQueue(const PositionQueryList& positions) override { AddList(9, positions); }
  void RspPoolFin(const PoolInfoField& pool) override { AddRecord(10, pool); }
  void RspPoolToQueue(const PoolInfoField& pool) override { AddRecord(11, pool); }
  void RspPlanToQueue(const RiskPlanField& plan, int requestId) override { AddRecord(12, plan, requestId); }
  void RspPlanFin(const RiskPlanField& plan, int requestId) override { AddRecord(13, plan, requestId); }
  void RtnPlanUpdateToQueue(const RiskPlanUpdateField& update) override { AddRecord(14, update); }
  void RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField& update) override { AddRecord(15, update); }
  void RspNet2PlanToQueue(const NetValue2RiskPlanField& band) override { AddRecord(16, band); }
  void RspNet2PlanFinToQueue(const NetValue2RiskPlanField& band) override { AddRecord(17, band); }
  void RspSinglePosToQueue(const InvestorPositionField& position) override { AddRecord(21, position); }
  void RspSingleRealPosToQueue(const InvestorPositionField& position) override { AddRecord(22, position); }
  void RspQryPosFinToQueue() override { Add(DataManagerCall::Of(23)); }
  void RspQryRealPosFinToQueue() override { Add(DataManagerCall::Of(24)); }


  std::vector<DataManagerCall> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  // Filters a snapshot, so new calls can be stored while this loop runs.
  std::vector<DataManagerCall> Calls(int type) {
    std::vector<DataManagerCall> out;
    for (const auto& call : Calls())
      if (call.type == type) out.push_back(call);
    return out;
  }
  // Counts from the queue's creation, not from the start of the wait: with two calls of the type
  // already stored, waiting for one more means n = 3. Returns false when the time runs out first.
  bool WaitCount(int type, size_t n, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
      size_t seen = 0;
      for (const auto& call : m_calls) seen += call.type == type ? 1 : 0;
      return seen >= n;
    });
  }
  // Calls in progress at this moment.
  int Active() const { return m_active; }

 private:
  void Add(int type, const char* text) { Add(DataManagerCall::Of(type, text)); }
  // Copies the object's raw bytes, padding included, so Record must be a plain type that holds no
  // pointers to data of its own.
  template <class Record>
  void AddRecord(int type, const Record& record, int requestId = 0) {
    DataManagerCall call = DataManagerCall::Of(type);
    call.record.assign(reinterpret_cast<const char*>(&record), sizeof record);
    call.requestId = requestId;
    Add(std::move(call));
  }
  void AddList(int type, const PositionQueryList& positions) {
    DataManagerCall call = DataManagerCall::Of(type);
    call.positions = positions;
    Add(std::move(call));
  }
  // Flattens the map by account, then by instrument: two instruments with 2 and 1 records give
  // three positions.
  void AddMap(int type, const InvestorPositionMap& map) {
    DataManagerCall call = DataManagerCall::Of(type);
    for (const auto& [account, instruments] : map.Accounts())
      for (const auto& [instrument, records] : instruments)
        call.positions.insert(call.positions.end(), records.begin(), records.end());
    Add(std::move(call));
  }
  // m_active rises before the lock is taken, so a thread waiting for the lock counts as active. It
  // falls after waiters are notified, so WaitCount can return while Active() is still above 0.
  void Add(DataManagerCall call) {
    ++m_active;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_calls.push_back(std::move(call));
      m_changed.notify_all();
    }
    --m_active;
  }
  // Holds m_active up while the record is read, before Add is reached, so that Active() cannot be
  // 0 while the caller's record is in use.
  void AddQuote(int type, MarketInfo* record) {
    ++m_active;
    DataManagerCall call;
    call.type = type;
    record->GetDepthMarketData(&call.quote);
    call.text = call.quote.InstrumentID;
    call.windowMessagesPending = WndSystem::Queue().GetPendingCount();
    Add(std::move(call));
    --m_active;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<DataManagerCall> m_calls;
  std::atomic<int> m_active{0};
};

}  // namespace sessiontest
