#pragma once
// A pushed trade-volume-limit status of a fund account in an instrument
// (message 1213, posted by the risk-monitor wrapper to the trade-volume
// monitor, which owns it). The figures keep the monitor's column order, which
// differs from the push in the last four: the push sends LFV, SFV, LV, SV.
#include <cstdint>
#include <memory>

#include "Kelvo_String.h"

class Kelvo_Log;
struct InvestorTradeLimitField;

struct InvestorTradeLimit {
  Kelvo_String InvestorID;    // account
  Kelvo_String InstrumentID;  // 品种: product or instrument
  bool IsOp = false;          // options rather than futures
  int32_t L = 0;  // long trade-volume limit
  int32_t S = 0;  // short trade-volume limit
  int32_t GLF = 0;  // frozen long volume of the actual-control group
  int32_t GSF = 0;
  int32_t GLV = 0;  // traded long volume of the group
  int32_t GSV = 0;
  int32_t LFV = 0;  // frozen long volume
  int32_t LV = 0;   // traded long volume
  int32_t SFV = 0;  // frozen short volume
  int32_t SV = 0;   // traded short volume

  static std::unique_ptr<InvestorTradeLimit> FromPush(const InvestorTradeLimitField& push);
  // The line the wrapper writes at level 3 before it posts the record, in push order.
  static void FormatPushLog(const InvestorTradeLimitField& push, Kelvo_String& line);
  static void LogPush(Kelvo_Log& log, const InvestorTradeLimitField& push);
};
