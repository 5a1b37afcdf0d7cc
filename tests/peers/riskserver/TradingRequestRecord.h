#pragma once
// The record of the trading requests a scripted risk server receives, as
// text: one JSON line per request,
//   {"messageId":"0x0004000F","requestId":7,"request":"ReqOrderAction","record":{"BrokerID":"9999",...}}
// with every named field of the request's record (see FieldsJson). The
// requests that change something on the server (cancels, order inserts,
// closes, account status, check decisions) are trading requests; each is
// listed with its record's fields in TradingRequestRecord.cpp.
#include <string>

#include "ScriptedRiskServer.h"

namespace riskpeer {

// The line of a received message, without its line feed; empty when it is
// not a trading request. A body shorter than the record reads as zeros.
std::string TradingRequestLine(const Frame& request);

}  // namespace riskpeer
