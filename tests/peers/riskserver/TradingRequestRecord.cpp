/*
 * Renders a received message as one JSON line by looking its message id up in a table of record
 * layouts. The table pairs each id with a request name, the size of its struct and the fields to
 * print; TradingRequestLine finds the entry, lays the body over a zeroed record of that size and
 * hands both to FieldsJson. An id that is not in the table yields an empty string, which callers
 * use to skip the message. Supporting another request takes only a new table entry.
 */
#include "TradingRequestRecord.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "KVMonitorRecords.h"
#include "RecordFields.h"

namespace riskpeer {

namespace {

struct TradingRequest {
  uint32_t messageId;
  const char* name;
  size_t size;
  std::vector<FieldInfo> fields;
};

// A function-local static, so the table is built once, on the first call, and shared afterwards.
// Within an entry the size and the fields must name the same struct, since the fields are read out
// of a buffer of exactly that size.
const std::vector<TradingRequest>& TradingRequests() {
  static const std::vector<TradingRequest> requests = {
      {0x40008, "ReqOffsetOrder", sizeof(ClosePositionField),
       {KV_TEXT(ClosePositionField, AccountID), KV_TEXT(ClosePositionField, SecondAccountID),
        KV_TEXT(ClosePositionField, InstrumentID), KV_CHAR(ClosePositionField, Direction),
        KV_INT(ClosePositionField, Volume), KV_DOUBLE(ClosePositionField, Price),
        KV_CHAR(ClosePositionField, CombOffsetFlag), KV_CHAR(ClosePositionField, HedgeFlag)}},
      {0x40015, "ReqUpdAccountStatus", sizeof(AccountStatusField),
       {KV_TEXT(AccountStatusField, InvestorID), KV_TEXT(AccountStatusField, BrokerID),
        KV_CHAR(AccountStatusField, Status)}},
      {0x4000F, "ReqOrderAction", sizeof(InputOrderActionField),
       {KV_TEXT(InputOrderActionField, BrokerID), KV_TEXT(InputOrderActionField, InvestorID),
        KV_INT(InputOrderActionField, OrderActionRef), KV_TEXT(InputOrderActionField, OrderRef),
        KV_INT(InputOrderActionField, RequestID), KV_INT(InputOrderActionField, FrontID),
        KV_INT(InputOrderActionField, SessionID), KV_TEXT(InputOrderActionField, ExchangeID),
        KV_TEXT(InputOrderActionField, OrderSysID), KV_CHAR(InputOrderActionField, ActionFlag),
        KV_DOUBLE(InputOrderActionField, LimitPrice), KV_INT(InputOrderActionField, VolumeChange),
        KV_TEXT(InputOrderActionField, UserID), KV_TEXT(InputOrderActionField, InstrumentID)}},
      // The client sends the first InputOrderFieldSentSize bytes; the rest reads as zeros.
      {0x4000E, "ReqOrderInsert", sizeof(InputOrderField),
       {KV_TEXT(InputOrderField, BrokerID), KV_TEXT(InputOrderField, InvestorID),
        KV_TEXT(InputOrderField, InstrumentID), KV_TEXT(InputOrderField, OrderRef), KV_TEXT(InputOrderField, UserID),
        KV_CHAR(InputOrderField, OrderPriceType), KV_CHAR(InputOrderField, Direction),
        KV_TEXT(InputOrderField, CombOffsetFlag), KV_TEXT(InputOrderField, CombHedgeFlag),
        KV_DOUBLE(InputOrderField, LimitPrice), KV_INT(InputOrderField, VolumeTotalOriginal),
        KV_CHAR(InputOrderField, TimeCondition), KV_TEXT(InputOrderField, GTDDate),
        KV_CHAR(InputOrderField, VolumeCondition), KV_INT(InputOrderField, MinVolume),
        KV_CHAR(InputOrderField, ContingentCondition), KV_DOUBLE(InputOrderField, StopPrice),
        KV_CHAR(InputOrderField, ForceCloseReason), KV_INT(InputOrderField, IsAutoSuspend),
        KV_TEXT(InputOrderField, BusinessUnit), KV_INT(InputOrderField, RequestID),
        KV_INT(InputOrderField, UserForceClose), KV_TEXT(InputOrderField, FeeText)}},
  };
  return requests;
}

}  // namespace

std::string TradingRequestLine(const Frame& request) {
  for (const TradingRequest& kind : TradingRequests()) {
    if (kind.messageId != request.header.messageId) continue;
    // Starting from a full-size zeroed buffer lets the fields be read whatever length arrived: a
    // short body leaves zeros behind it, and bytes past the struct's size are dropped.
    std::string record(kind.size, '\0');
    record.replace(0, std::min(request.body.size(), kind.size), request.body.data(),
                   std::min(request.body.size(), kind.size));
    // The longest name here has 19 characters; with an 11-character request id the text takes 91
    // bytes and the terminator one more. A name above 23 characters could be cut short by
    // snprintf.
    char head[96];
    std::snprintf(head, sizeof head, "{\"messageId\":\"0x%08X\",\"requestId\":%d,\"request\":\"%s\",\"record\":",
                  request.header.messageId, static_cast<int32_t>(request.header.requestId), kind.name);
    return head + FieldsJson(kind.fields, record) + "}";
  }
  return std::string();
}

}  // namespace riskpeer
