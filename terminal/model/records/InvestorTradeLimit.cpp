/*
 * Converts a pushed trade-limit record into an owned object and formats the same push for the log.
 * The object is filled by field name, so its different order of the last four figures does no
 * harm.
 */
#include "InvestorTradeLimit.h"

#include <cstring>

#include "KVMonitorAccountRecords.h"
#include "Kelvo_Log.h"

namespace {

// A server text field need not end in a NUL.
template <size_t N>
int FieldLength(const char (&field)[N]) {
  // The search stops at N characters, so a completely filled field yields N.
  return static_cast<int>(strnlen(field, N));
}

}  // namespace

std::unique_ptr<InvestorTradeLimit> InvestorTradeLimit::FromPush(const InvestorTradeLimitField& push) {
  auto limit = std::make_unique<InvestorTradeLimit>();
  limit->InvestorID = Kelvo_String(push.Inves, FieldLength(push.Inves));
  limit->InstrumentID = Kelvo_String(push.Ins, FieldLength(push.Ins));
  limit->IsOp = push.IsOp != 0;
  limit->L = push.L;
  limit->S = push.S;
  limit->GLF = push.GLF;
  limit->GSF = push.GSF;
  limit->GLV = push.GLV;
  limit->GSV = push.GSV;
  limit->LFV = push.LFV;
  limit->LV = push.LV;
  limit->SFV = push.SFV;
  limit->SV = push.SV;
  return limit;
}

// Here the order does matter: the last four arguments follow the labels LFV, SFV, LV, SV, not the
// struct, and a swap would still compile.
void InvestorTradeLimit::FormatPushLog(const InvestorTradeLimitField& push, Kelvo_String& line) {
  line.sprintf(
      "[Rtn] Investor Trade limit [Inves:%.*s][Ins:%.*s][IsOp:%d][L:%d][S:%d][GLF:%d][GSF:%d][GLV:%d][GSV:%d]"
      "[LFV:%d][SFV:%d][LV:%d][SV:%d]",
      FieldLength(push.Inves), push.Inves, FieldLength(push.Ins), push.Ins, push.IsOp, push.L, push.S, push.GLF,
      push.GSF, push.GLV, push.GSV, push.LFV, push.SFV, push.LV, push.SV);
}

void InvestorTradeLimit::LogPush(Kelvo_Log& log, const InvestorTradeLimitField& push) {
  Kelvo_String line;
  FormatPushLog(push, line);
  // The finished line is an argument, not the format, because it contains server text.
  log.Trace(3, "%s", line.c_str());
}
