/*
 * Turns a pushed position-limit record into an object of its own and into a log line. Both paths
 * measure the text fields with FieldLength, so neither reads past a field that fills its whole
 * array.
 */
#include "InvestorPosLimit.h"

#include <cstring>

#include "KVMonitorAccountRecords.h"
#include "Kelvo_Log.h"

namespace {

// A server text field need not end in a NUL.
template <size_t N>
int FieldLength(const char (&field)[N]) {
  // Gives N when no NUL is found; the int result suits the precision argument of %.*s.
  return static_cast<int>(strnlen(field, N));
}

}  // namespace

std::unique_ptr<InvestorPosLimit> InvestorPosLimit::FromPush(const InvestorPosLimitField& push) {
  auto limit = std::make_unique<InvestorPosLimit>();
  limit->InvestorID = Kelvo_String(push.Inves, FieldLength(push.Inves));
  limit->Code = Kelvo_String(push.code, FieldLength(push.code));
  // Any nonzero flag becomes true here, whereas the log line prints the raw number.
  limit->IsOp = push.IsOp != 0;
  limit->Mt = push.Mt;
  limit->ML = push.ML;
  limit->MS = push.MS;
  limit->GTF = push.GTF;
  limit->GLF = push.GLF;
  limit->GSF = push.GSF;
  limit->GTP = push.GTP;
  limit->GLP = push.GLP;
  limit->GSP = push.GSP;
  limit->TCO = push.TCO;
  limit->LCO = push.LCO;
  limit->SCO = push.SCO;
  limit->LF = push.LF;
  limit->LP = push.LP;
  limit->SF = push.SF;
  limit->SP = push.SP;
  return limit;
}

// All figures print as %d, so arguments and labels must be kept in the same order by hand.
void InvestorPosLimit::FormatPushLog(const InvestorPosLimitField& push, Kelvo_String& line) {
  line.sprintf(
      "[Rtn] Investor Pos limit [Inves:%.*s][code:%.*s][IsOp:%d][Mt:%d][ML:%d][MS:%d][GTF:%d][GLF:%d][GSF:%d]"
      "[GTP:%d][GLP:%d][GSP:%d][TCO:%d][LCO:%d][SCO:%d][LF:%d][LP:%d][SF:%d][SP:%d]",
      FieldLength(push.Inves), push.Inves, FieldLength(push.code), push.code, push.IsOp, push.Mt, push.ML, push.MS,
      push.GTF, push.GLF, push.GSF, push.GTP, push.GLP, push.GSP, push.TCO, push.LCO, push.SCO, push.LF, push.LP,
      push.SF, push.SP);
}

void InvestorPosLimit::LogPush(Kelvo_Log& log, const InvestorPosLimitField& push) {
  Kelvo_String line;
  FormatPushLog(push, line);
  // Passing the line through "%s" keeps percent signs in server text from being read as format
  // directives.
  log.Trace(3, "%s", line.c_str());
}
