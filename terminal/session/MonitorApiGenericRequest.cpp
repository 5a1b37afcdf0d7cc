// The generic JSON request and its one use, the delivery-volume configuration.
#include <map>
#include <memory>
#include <string>

#include "CJsonObject.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"

namespace {

// The number in the "fun" field pairs a request with its answer: ReqQryDeliveryVolConfig sends it
// and OnRspRequest picks the parser by it, so both must use the same value.
constexpr int32_t kFunDeliveryVolConfig = 30;

}  // namespace

int MonitorApi::ReqQryDeliveryVolConfig() {
  CJsonObject request;
  request.Add("fun", kFunDeliveryVolConfig);
  const std::string text = request.ToString();
  const int requestId = GetRequestID();
  if (!CheckLoggedIn("ReqQryDeliveryVolConfig", requestId)) return -1;
  // The lambda borrows text, which lives long enough because CallClient runs it before returning.
  // With the login check above it, a call made while logged out returns -1 and sends nothing.
  return CallClient([&](CKVMonitorClientApi& api) { return api.ReqRequest(text.c_str(), requestId); });
}

void MonitorApi::OnRspRequest(const char* text, int /*requestId*/) {
  CJsonObject answer;
  answer.Parse(text);
  int32_t fun = 0;
  answer.Get("fun", fun);
  m_pLog->Trace(3, "Rsp Request [%d]", fun);
  if (fun == kFunDeliveryVolConfig) ParseDeliveryVolConfig(answer);
}

void MonitorApi::ParseDeliveryVolConfig(CJsonObject& answer) {
  int32_t errorId = 0;
  std::string errorMsg;
  CJsonObject error;
  // The "Error" object is optional: without it errorId stays 0 and parsing goes on to "Data". An
  // ErrorId of 0 counts as success too.
  if (answer.Get("Error", error)) {
    error.Get("ErrorId", errorId);
    error.Get("ErrMsg", errorMsg);
  }
  if (errorId != 0) {
    m_pLog->Trace(1, "<error> Qry DevlierVolConfig [%d][%s]", errorId, errorMsg.c_str());
    return;
  }
  CJsonObject data;
  if (!answer.Get("Data", data)) {
    m_pLog->Trace(1, "<error> parse fail [%s]", answer.ToString().c_str());
    return;
  }
  auto volumes = std::make_unique<std::map<std::string, int32_t>>();
  for (int i = 0; i < data.GetArraySize(); ++i) {
    CJsonObject item;
    data.Get(i, item);
    std::string product;
    int32_t minVolume = 0;
    item.Get("ProductID", product);
    item.Get("MinVolume", minVolume);
    // emplace keeps the first entry of a repeated product: with volumes 5 and then 8 the map holds
    // 5, while the log shows both.
    volumes->emplace(product, minVolume);
    m_pLog->Trace(3, "Rsp Delivery vol config [%s][%d]", product.c_str(), minVolume);
  }
  const WndHandle mainFrame = GetWnd(SlotMainFrame);
  if (mainFrame == 0) return;
  WndPayload record(std::move(volumes));
  // A failed post leaves the map with the payload, which frees it.
  PostWndMessage(mainFrame, UM_RspDeliveryVolConfig, 0, 0, record);
}
