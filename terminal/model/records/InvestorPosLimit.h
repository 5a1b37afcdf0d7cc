#pragma once
// A pushed position-limit status of a fund account in a product or an
// instrument (message 1212, posted by the risk-monitor wrapper to the
// position-limit monitor, which owns it). The sixteen figures keep the order of
// the push; the comments name the monitor's columns.
#include <cstdint>
#include <memory>

#include "Kelvo_String.h"

class Kelvo_Log;
struct InvestorPosLimitField;

struct InvestorPosLimit {
  Kelvo_String InvestorID;  // 账户
  Kelvo_String Code;        // 品种: product or instrument
  Kelvo_String Spare;       // never filled
  bool IsOp = false;        // options (期权) rather than futures (期货)
  int32_t Mt = 0;  // maximum total position
  int32_t ML = 0;  // maximum long position
  int32_t MS = 0;  // maximum short position
  int32_t GTF = 0;  // frozen total of the actual-control group
  int32_t GLF = 0;
  int32_t GSF = 0;
  int32_t GTP = 0;  // held total lots of the group
  int32_t GLP = 0;
  int32_t GSP = 0;
  int32_t TCO = 0;  // remaining total lots that may be opened
  int32_t LCO = 0;
  int32_t SCO = 0;
  int32_t LF = 0;  // frozen long lots
  int32_t LP = 0;  // held long lots
  int32_t SF = 0;  // frozen short lots
  int32_t SP = 0;  // held short lots

  static std::unique_ptr<InvestorPosLimit> FromPush(const InvestorPosLimitField& push);
  // The line the wrapper writes at level 3 before it posts the record.
  static void FormatPushLog(const InvestorPosLimitField& push, Kelvo_String& line);
  static void LogPush(Kelvo_Log& log, const InvestorPosLimitField& push);
};
