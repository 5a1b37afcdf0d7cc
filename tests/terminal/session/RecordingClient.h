/*
 * Takes the place of the client library's object behind the code under test. Each request override
 * hands its name, record and a forwarding lambda to Call, which stores a copy, decides whether to
 * refuse, and otherwise forwards to the inner client or returns 0 when there is none. Tests set
 * refusals with FailNext and read the log through Calls, Named and WaitForCalls, possibly from
 * another thread, so one mutex guards the log and the refusal settings. RecordEveryClient plugs
 * such objects into a wrapper's client factory.
 */
#pragma once
// A client object that records every request it is given (name, request id,
// the record's bytes) and passes it on to a real client when it wraps one.
// It can be told to refuse the next calls with a non-zero result, sending
// nothing, as a failing client would.
#include <condition_variable>
#include <cstring>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KVMonitorClientApi.h"

namespace sessiontest {

// One request as it was given. The record is a copy of the raw bytes and may contain zeros, so its
// length is record.size(), not what strlen would find. To look at the fields, copy the bytes back
// into a struct of the type that the named request takes.
struct ClientCall {
  std::string name;
  int requestId = 0;
  std::string record;
  // Read from the steady clock, so the gap between two calls can be measured even if the system
  // time is changed meanwhile.
  std::chrono::steady_clock::time_point at;
};

class RecordingClient : public CKVMonitorClientApi {
 public:
  // inner: the real client to pass calls on to (owned), or null.
  explicit RecordingClient(CKVMonitorClientApi* inner = nullptr) : m_inner(inner) {}

  // The next count requests (of that name; any but except when empty) return
  // result without being passed on, after the first `after` of them went.
  void FailNext(int count, int result, const std::string& name = "", const std::string& except = "",
                int after = 0) {
    // Each call replaces the whole earlier rule, including what was left of its counts; a count of
    // 0 turns refusing off. Example: FailNext(2, -1, "ReqQryTrade", "", 1) lets the first
    // ReqQryTrade go, returns -1 for the second and third, and lets the fourth go, while requests
    // of other names are untouched throughout.
    std::lock_guard<std::mutex> hold(m_lock);
    m_failAfter = after;
    m_failCount = count;
    m_failResult = result;
    m_failName = name;
    m_failExcept = except;
  }
  std::vector<ClientCall> Calls() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // sending requests.
    return m_calls;
  }
  std::vector<ClientCall> Named(const std::string& name) {
    std::vector<ClientCall> named;
    // Filters the copy from Calls and takes no lock here: m_lock is not recursive, so holding it
    // around Calls would deadlock. The order of the calls is kept.
    for (const ClientCall& call : Calls())
      if (call.name == name) named.push_back(call);
    return named;
  }
  bool WaitForCalls(size_t n, int timeoutMs = 10000) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Here n is the total since the object was made, not the number of further calls, and refused
    // requests count too. If n is already reached it returns at once; on a timeout it returns
    // false, so the result has to be checked. True means that the calls were recorded, not that
    // the inner client has finished with them, because Call notifies before it forwards.
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= n; });
  }
  bool Released() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_released;
  }

  // Passed on; the object itself stays for the test to look at.
  void Release() override {
    {
      // The lock covers just the flag and is dropped before the inner client's Release, so that
      // call can take its time, or lead back into this object, without blocking on m_lock.
      std::lock_guard<std::mutex> hold(m_lock);
      m_released = true;
    }
    if (m_inner != nullptr) m_inner->Release();
    // The inner client must not be used once released. With the pointer null, a second Release
    // does not reach it again, and later requests are still recorded but go no further.
    m_inner = nullptr;
  }
  void Connect(const char* host, int port) override {
    // Not recorded, so it does not count for WaitForCalls. Without an inner client the host and
    // port are dropped and no connection is tried.
    if (m_inner != nullptr) m_inner->Connect(host, port);
  }
  void RegisterSpi(CKVMonitorClientSpi* spi) override {
    // The callback object goes straight to the inner client, so answers do not pass through this
    // class and are not recorded. Without an inner client nothing answers, and a test has to call
    // the callbacks itself.
    if (m_inner != nullptr) m_inner->RegisterSpi(spi);
  }
  int ReqRequest(const char* text, int id) override {
    // The recorded bytes include the closing zero: the text "abc" gives a record of 4 bytes, which
    // is not equal to std::string("abc"). The text must not be null, as strlen reads it first.
    return Call("ReqRequest", text, std::strlen(text) + 1, id, [&](CKVMonitorClientApi& a) { return a.ReqRequest(text, id); });
  }
  // The requests below share this pattern. The string must match the method's name exactly, since
  // Named and FailNext select by it, and the lambda must call the same method on the inner client.
  // The size is that of the record, not of the pointer, and r must not be null because its bytes
  // are copied. Capturing by reference is fine, as Call runs the lambda before it returns.
  int ReqUserLogin(ReqUserLoginField* r, int id) override { return Call("ReqUserLogin", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqUserLogin(r, id); }); }
  int ReqUserLogout(QryUserField* r, int id) override { return Call("ReqUserLogout", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqUserLogout(r, id); }); }
  int ReqQryInvestorMoney(QryInvestorField* r, int id) override { return Call("ReqQryInvestorMoney", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestorMoney(r, id); }); }
  int ReqQryInvestorPosition(QryInvestorInstrumentField* r, int id) override { return Call("ReqQryInvestorPosition", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestorPosition(r, id); }); }
  int ReqQryCancelTimes(QryInvestorInstrumentField* r, int id) override { return Call("ReqQryCancelTimes", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryCancelTimes(r, id); }); }
  int ReqQryCancelLimit(QryInvestorInstrumentField* r, int id) override { return Call("ReqQryCancelLimit", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryCancelLimit(r, id); }); }
  int ReqQryPositionLimit(QryInvestorInstrumentField* r, int id) override { return Call("ReqQryPositionLimit", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryPositionLimit(r, id); }); }
  int ReqQryInstrument(QryInstrumentField* r, int id) override { return Call("ReqQryInstrument", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInstrument(r, id); }); }
  int ReqQryInvestor(QryInvestorField* r, int id) override { return Call("ReqQryInvestor", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestor(r, id); }); }
  int ReqQryRealBrokerInfo(QryInvestorField* r, int id) override { return Call("ReqQryRealBrokerInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryRealBrokerInfo(r, id); }); }
  // This request has no id, so 0 is recorded in its place; the same goes for the other requests
  // below that take only a record.
  int ReqSendMonitorMsg(RiskNoticeField* r) override { return Call("ReqSendMonitorMsg", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.ReqSendMonitorMsg(r); }); }
  int ReqOffsetOrder(ClosePositionField* r, int id) override { return Call("ReqOffsetOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqOffsetOrder(r, id); }); }
  // Several requests share a record type, here the one ReqUserLogout also takes, so the bytes
  // alone do not tell which request was made; the name does.
  int ReqQryMonitorAccounts(QryUserField* r, int id) override { return Call("ReqQryMonitorAccounts", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryMonitorAccounts(r, id); }); }
  // The name is recorded with the interface's own spelling, and a test has to give it letter for
  // letter to find or refuse this request.
  int ReqQryAccountGlobleConfig(QryInvestorField* r, int id) override { return Call("ReqQryAccountGlobleConfig", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryAccountGlobleConfig(r, id); }); }
  int ReqQryOrder(QryOrderField* r, int id) override { return Call("ReqQryOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryOrder(r, id); }); }
  int ReqOrderInsert(InputOrderField* r, int id) override { return Call("ReqOrderInsert", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqOrderInsert(r, id); }); }
  int ReqOrderAction(InputOrderActionField* r, int id) override { return Call("ReqOrderAction", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqOrderAction(r, id); }); }
  int ReqQryInvestorPositionDetail(QryInvestorPositionDetailField* r, int id) override { return Call("ReqQryInvestorPositionDetail", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestorPositionDetail(r, id); }); }
  int ReqQryMonitorMsg(QryUserField* r, int id) override { return Call("ReqQryMonitorMsg", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryMonitorMsg(r, id); }); }
  int ReqQryTrade(QryTradeField* r, int id) override { return Call("ReqQryTrade", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryTrade(r, id); }); }
  int ReqQryAccountGroup(QryUserField* r, int id) override { return Call("ReqQryAccountGroup", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryAccountGroup(r, id); }); }
  int ReqQryAccountStatus(QryUserField* r, int id) override { return Call("ReqQryAccountStatus", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryAccountStatus(r, id); }); }
  int ReqUpdAccountStatus(AccountStatusField* r, int id) override { return Call("ReqUpdAccountStatus", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqUpdAccountStatus(r, id); }); }
  int ReqQryAccountAmount(QryUserField* r, int id) override { return Call("ReqQryAccountAmount", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryAccountAmount(r, id); }); }
  int ReqSubPushInfo(SubPushInfoField* r, int id) override { return Call("ReqSubPushInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqSubPushInfo(r, id); }); }
  int RspCheckOrder(CheckOrderField* r) override { return Call("RspCheckOrder", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.RspCheckOrder(r); }); }
  int ReqQryCheckOrder(QryInvestorField* r, int id) override { return Call("ReqQryCheckOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryCheckOrder(r, id); }); }
  int ReqQryRiskValue(QryRiskValueField* r, int id) override { return Call("ReqQryRiskValue", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryRiskValue(r, id); }); }
  int ReqQryNetValue2RiskPlan(QryNetValue2RiskPlanField* r, int id) override { return Call("ReqQryNetValue2RiskPlan", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryNetValue2RiskPlan(r, id); }); }
  int ReqQryAllRiskPlan(QryNetValue2RiskPlanField* r, int id) override { return Call("ReqQryAllRiskPlan", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryAllRiskPlan(r, id); }); }
  int ReqQryCurrentRiskPlan(QryNetValue2RiskPlanField* r, int id) override { return Call("ReqQryCurrentRiskPlan", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryCurrentRiskPlan(r, id); }); }
  int ReqQryRiskPlan(RiskPlanUpdateField* r, int id) override { return Call("ReqQryRiskPlan", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryRiskPlan(r, id); }); }
  int ReqQryPoolInfo(RiskPlanUpdateField* r, int id) override { return Call("ReqQryPoolInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryPoolInfo(r, id); }); }
  int ReqTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* r, int id) override { return Call("ReqTradingAccountPasswordUpdate", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqTradingAccountPasswordUpdate(r, id); }); }
  int ReqQryUnTradeOrder(QryOrderField* r, int id) override { return Call("ReqQryUnTradeOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryUnTradeOrder(r, id); }); }
  int ReqQryOptvaluationmodel(QryOptvaluationmodelField* r, int id) override { return Call("ReqQryOptvaluationmodel", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryOptvaluationmodel(r, id); }); }
  int ReqQryExecOrder(QryExecOrderField* r, int id) override { return Call("ReqQryExecOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryExecOrder(r, id); }); }
  int ReqQryProductLimitForbid(QryUserField* r, int id) override { return Call("ReqQryProductLimitForbid", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryProductLimitForbid(r, id); }); }
  int ReqQryInvestorPositionStock(QryInvestorPositionStockField* r, int id) override { return Call("ReqQryInvestorPositionStock", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestorPositionStock(r, id); }); }
  int ReqQryRateInfo(QryRateInfoField* r, int id) override { return Call("ReqQryRateInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryRateInfo(r, id); }); }
  int ReqQryHkMiniPirice(QryHkMiniPiriceField* r, int id) override { return Call("ReqQryHkMiniPirice", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryHkMiniPirice(r, id); }); }
  int ReqQryGroupAssetUnit(QryGroupAssetUnitField* r, int id) override { return Call("ReqQryGroupAssetUnit", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryGroupAssetUnit(r, id); }); }
  int ReqQryMultInstrument(QryMultInstrumentField* r, int id) override { return Call("ReqQryMultInstrument", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryMultInstrument(r, id); }); }
  int RspCheckConditionOrder(CheckConditionOrderRspField* r) override { return Call("RspCheckConditionOrder", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.RspCheckConditionOrder(r); }); }
  int ReqQryCheckConditionOrder(QryInvestorField* r, int id) override { return Call("ReqQryCheckConditionOrder", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryCheckConditionOrder(r, id); }); }
  int SubmitCTPUserSystemInfo(CTPUserSystemInfoField* r) override { return Call("SubmitCTPUserSystemInfo", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.SubmitCTPUserSystemInfo(r); }); }
  int SubmitCFFEXUserSystemInfo(CFFEXUserSystemInfoField* r) override { return Call("SubmitCFFEXUserSystemInfo", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.SubmitCFFEXUserSystemInfo(r); }); }
  int SubmitHSUserSystemInfo(HSUserSystemInfoField* r) override { return Call("SubmitHSUserSystemInfo", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.SubmitHSUserSystemInfo(r); }); }
  int SubmitKingStarUserSystemInfo(KingStarUserSystemInfoField* r) override { return Call("SubmitKingStarUserSystemInfo", r, sizeof *r, 0, [&](CKVMonitorClientApi& a) { return a.SubmitKingStarUserSystemInfo(r); }); }
  int ReqQryStockPoolInfo(RiskPlanUpdateField* r, int id) override { return Call("ReqQryStockPoolInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryStockPoolInfo(r, id); }); }
  int ReqSubInvestorPosLimit(QryInvestorField* r, int id) override { return Call("ReqSubInvestorPosLimit", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqSubInvestorPosLimit(r, id); }); }
  int ReqSubInvestorTradeLimit(QryInvestorField* r, int id) override { return Call("ReqSubInvestorTradeLimit", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqSubInvestorTradeLimit(r, id); }); }
  int ReqTryRiskReset(TryRiskAccountField* r, int id) override { return Call("ReqTryRiskReset", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqTryRiskReset(r, id); }); }
  int ReqTryRiskAccounts(TryRiskAccountField* r, int id) override { return Call("ReqTryRiskAccounts", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqTryRiskAccounts(r, id); }); }
  int ReqTryRiskMarginRate(TryRiskMarginRateField* r, int id) override { return Call("ReqTryRiskMarginRate", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqTryRiskMarginRate(r, id); }); }
  int ReqTryRiskPrice(TryRiskPriceField* r, int id) override { return Call("ReqTryRiskPrice", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqTryRiskPrice(r, id); }); }
  int ReqBeginTryRisk(TryRiskAccountField* r, int id) override { return Call("ReqBeginTryRisk", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqBeginTryRisk(r, id); }); }
  int ReqSubOrderFee(QryInvestorField* r, int id) override { return Call("ReqSubOrderFee", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqSubOrderFee(r, id); }); }
  int ReqQrySelfTrade(QryUserField* r, int id) override { return Call("ReqQrySelfTrade", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQrySelfTrade(r, id); }); }
  int ReqQryServerInfo(QryUserField* r, int id) override { return Call("ReqQryServerInfo", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryServerInfo(r, id); }); }
  // Names are compared whole, so asking for "ReqQryOrder" does not find these calls, and a refusal
  // set for that name leaves them alone.
  int ReqQryOrderEx(QryOrderField* r, int id) override { return Call("ReqQryOrderEx", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryOrderEx(r, id); }); }
  int ReqQryUnTradeOrderEx(QryOrderField* r, int id) override { return Call("ReqQryUnTradeOrderEx", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryUnTradeOrderEx(r, id); }); }
  int ReqQryExecOrderEx(QryExecOrderField* r, int id) override { return Call("ReqQryExecOrderEx", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryExecOrderEx(r, id); }); }
  int ReqQryTradeEx(QryTradeField* r, int id) override { return Call("ReqQryTradeEx", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryTradeEx(r, id); }); }
  int ReqQryInvestorPositionDetailEx(QryInvestorPositionDetailField* r, int id) override { return Call("ReqQryInvestorPositionDetailEx", r, sizeof *r, id, [&](CKVMonitorClientApi& a) { return a.ReqQryInvestorPositionDetailEx(r, id); }); }

 private:
  // The common path of all requests. Recording and the decision to refuse happen in one locked
  // step, so calls from several threads get a definite order and each uses up the refusal counts
  // once.
  int Call(const char* name, const void* record, size_t size, int requestId,
           const std::function<int(CKVMonitorClientApi&)>& pass) {
    int result = 0;
    bool passOn = true;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      // Recorded before the decision, so refused requests appear in the log as well. The bytes are
      // copied before forwarding and show what the caller passed, even if the inner client changes
      // the record. Taking the time under the lock keeps the times in the same order as the
      // entries.
      m_calls.push_back(ClientCall{name, requestId, std::string(static_cast<const char*>(record), size),
                                   std::chrono::steady_clock::now()});
      // A given name selects that request alone and makes the exception irrelevant. With no name
      // every request matches but the excepted one; an empty exception equals no request's name,
      // so then all match.
      const bool matches = m_failCount > 0 && (m_failName.empty() ? m_failExcept != name : m_failName == name);
      if (matches && m_failAfter > 0) {
        // Matching requests that are let through first use up this count and leave m_failCount as
        // it is; they are forwarded as usual.
        --m_failAfter;
      } else if (matches) {
        --m_failCount;
        result = m_failResult;
        passOn = false;
      }
    }
    m_changed.notify_all();
    // Runs after the lock is released. An inner client may answer from another thread or call back
    // at once, and the code it reaches may send a further request through this object; with m_lock
    // still held that would deadlock or stall.
    if (passOn && m_inner != nullptr) result = pass(*m_inner);
    return result;
  }

  // Null when there is no real client to pass calls to, either from the start or since Release.
  CKVMonitorClientApi* m_inner;
  // Guards the log, the refusal settings and the released flag; it is not held while the inner
  // client is called.
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<ClientCall> m_calls;
  // Refusals still to come; at 0 the other refusal settings have no effect.
  int m_failCount = 0;
  int m_failAfter = 0;
  int m_failResult = 0;
  std::string m_failName;
  // Used only while m_failName is empty.
  std::string m_failExcept;
  bool m_released = false;
};

// Every client object the wrapper asks for is a new recording one, kept in
// clients for the test: the wrapper only releases them, so clients must
// outlive it.
template <typename Wrapper>
void RecordEveryClient(Wrapper& wrapper, std::vector<std::unique_ptr<RecordingClient>>& clients) {
  // The lambda keeps a reference to the caller's vector, which must therefore stay in place for as
  // long as the wrapper may ask for a client.
  wrapper.SetClientFactory([&clients] {
    // Each client is made without an inner one, so connecting does nothing and requests return 0
    // unless FailNext says otherwise.
    clients.push_back(std::make_unique<RecordingClient>());
    // The vector holds pointers to the clients, so this address stays valid when later clients
    // make the vector grow.
    return clients.back().get();
  });
}

}  // namespace sessiontest
