#pragma once
// Shared pieces of the client library's tests: the library started with its
// log in a temporary folder, a callback object that records every call, and
// a client wired to a scripted risk server with short timings.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "KVMonitorClientSpi.h"
#include "MonitorTimings.h"

namespace monitortest {

// The folder the library's log writes to during the tests.
const std::string& LogFolder();
// Everything the library's log holds so far.
std::string LogText();
// A new, empty process-wide instrument cache (the files stay).
void ResetInstrumentCache();

struct Call {
  std::string name;
  bool hasRecord = false;
  std::string record;  // the record's bytes, sizeof the callback's record
  bool hasInfo = false;
  int32_t errorId = 0;
  std::string errorMsg;
  int requestId = 0;
  bool isLast = false;
  int reason = 0;
  std::string text;
};

class RecordingSpi : public CKVMonitorClientSpi {
 public:
  virtual ~RecordingSpi() = default;

  std::vector<Call> Calls();
  std::vector<Call> Named(const std::string& name);
  size_t Count(const std::string& name);
  // Waits until at least n calls of that name were made.
  bool WaitFor(const std::string& name, size_t n, int timeoutMs = 5000);
  void Clear();

  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspRequest(const char* text, int requestId) override;

#define MONITOR_TEST_ANSWER(name, Type) \
  void name(Type* r, RspInfoField* i, int id, bool last) override { Add(#name, r, sizeof(Type), i, id, last); }
#define MONITOR_TEST_SHORT(name, Type) \
  void name(Type* r, RspInfoField* i, int id) override { Add(#name, r, sizeof(Type), i, id, false); }
#define MONITOR_TEST_PUSH(name, Type) \
  void name(Type* r) override { Add(#name, r, sizeof(Type), nullptr, 0, false); }

  MONITOR_TEST_SHORT(OnRspUserLogin, RspUserLoginField)
  MONITOR_TEST_SHORT(OnRspUserLogout, QryUserField)
  MONITOR_TEST_ANSWER(OnRspQryInvestorMoney, InvestorMoneyField)
  MONITOR_TEST_ANSWER(OnRspQryInvestorPosition, InvestorPositionField)
  MONITOR_TEST_ANSWER(OnRspQryCancelTimes, CancelTimesField)
  MONITOR_TEST_ANSWER(OnRspQryInstrument, InstrumentField)
  MONITOR_TEST_ANSWER(OnRspQryInvestor, InvestorField)
  MONITOR_TEST_ANSWER(OnRspQryOrder, OrderField)
  MONITOR_TEST_ANSWER(OnRspQryUnTradeOrder, OrderField)
  MONITOR_TEST_ANSWER(OnRspQryExecOrder, ExecOrderField)
  MONITOR_TEST_ANSWER(OnRspQryInvestorPositionDetail, InvestorPositionDetailField)
  MONITOR_TEST_ANSWER(OnRspOrderAction, InputOrderActionField)
  MONITOR_TEST_ANSWER(OnRspQryTrade, TradeField)
  MONITOR_TEST_ANSWER(OnRspQryAccountGroup, AccountGroupField)
  MONITOR_TEST_ANSWER(OnRspQryRiskPlan, RiskPlanField)
  MONITOR_TEST_ANSWER(OnRspQryNetValue2RiskPlan, NetValue2RiskPlanField)
  MONITOR_TEST_ANSWER(OnRspQryPoolInfo, PoolInfoField)
  MONITOR_TEST_ANSWER(OnRspOrderInsert, InputOrderField)
  MONITOR_TEST_ANSWER(OnRspQryOrderEx, OrderField)
  MONITOR_TEST_ANSWER(OnRspQryTradeEx, TradeField)
  MONITOR_TEST_ANSWER(OnRspQryAccountStatus, AccountStatusField)
  MONITOR_TEST_SHORT(OnRspUpdAccountStatus, AccountStatusField)
  MONITOR_TEST_PUSH(OnRtnInvestorMoney, InvestorMoneyField)
  MONITOR_TEST_PUSH(OnRtnInvestorPosition, InvestorPositionField)
  MONITOR_TEST_PUSH(OnRtnAccountGroupMoney, AccountGroupMoneyField)
  MONITOR_TEST_PUSH(OnRtnOrder, OrderField)
  MONITOR_TEST_PUSH(OnRtnTrade, TradeField)
  MONITOR_TEST_PUSH(OnRtnAllOrder, OrderField)
  MONITOR_TEST_PUSH(OnRtnAllTrade, TradeField)
  MONITOR_TEST_PUSH(OnRtnInstrumentStatus, InstrumentStatusField)
  MONITOR_TEST_PUSH(OnRtnInvestorPosLimit, InvestorPosLimitField)
  MONITOR_TEST_PUSH(OnRtnInvestorTradeLimit, InvestorTradeLimitField)
  MONITOR_TEST_PUSH(OnRtnEvent, EventField)
  MONITOR_TEST_PUSH(OnReqCheckOrder, CheckOrderField)
  MONITOR_TEST_PUSH(OnRtnRiskPlanUpdate, RiskPlanUpdateField)
  MONITOR_TEST_PUSH(OnRtnNetValue2RiskPlanUpdate, QryNetValue2RiskPlanField)

#undef MONITOR_TEST_ANSWER
#undef MONITOR_TEST_SHORT
#undef MONITOR_TEST_PUSH

 private:
  void Add(const char* name, const void* record, size_t size, const RspInfoField* info, int requestId, bool isLast);
  void Push(Call call);

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Call> m_calls;
};

// Short timings wired through the same code as the protocol's.
MonitorTimings FastTimings();

// Polls until done() is true; false after timeoutMs.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace monitortest
