#pragma once
// A data manager queue that keeps every call with a copy of its data.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DataManagerQueue.h"

namespace sessiontest {

struct DataManagerCall {
  int type = 0;
  std::string text;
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
  void RtnMonToQueue(const InvestorMoneyList& money) override {
    DataManagerCall call = DataManagerCall::Of(1);
    for (size_t i = 0; i < money.MoneyCount(); ++i) call.money.push_back(money.Money(i));
    Add(std::move(call));
  }
  void SendRspQryMon(const InvestorMoneyField& money) override { AddRecord(4, money); }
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
  void DropAccountSelectedPosToQueue(const char* accountId) override { Add(DataManagerCall::Of(69, accountId)); }

  std::vector<DataManagerCall> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_calls;
  }
  std::vector<DataManagerCall> Calls(int type) {
    std::vector<DataManagerCall> of;
    for (auto& call : Calls())
      if (call.type == type) of.push_back(call);
    return of;
  }
  // Calls in progress at this moment.
  int Active() const { return m_active; }

 private:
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
  void AddMap(int type, const InvestorPositionMap& map) {
    DataManagerCall call = DataManagerCall::Of(type);
    for (const auto& [account, instruments] : map.Accounts())
      for (const auto& [instrument, records] : instruments)
        call.positions.insert(call.positions.end(), records.begin(), records.end());
    Add(std::move(call));
  }
  void Add(DataManagerCall call) {
    ++m_active;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_calls.push_back(std::move(call));
    }
    --m_active;
  }

  std::mutex m_lock;
  std::vector<DataManagerCall> m_calls;
  std::atomic<int> m_active{0};
};

}  // namespace sessiontest
