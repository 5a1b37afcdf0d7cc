#pragma once
// Steps that both plan stores take in the same way over their own kind of
// band record (NetValue2RiskPlan or VirtualNetValue2RiskPlan).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kelvo_Log.h"
#include "NetValueBand.h"
#include "PlanSessionTime.h"
#include "PublicData.h"
#include "RiskRule.h"

struct RiskPlanField;

// The level-3 line of a plan record that a store receives; storeTag is what
// the store writes between "[AddRiskPlan]" and "Id".
void LogAddRiskPlan(Kelvo_Log* log, const char* storeTag, const RiskPlanField& record);

template <class Record>
using ApplyRecordList = std::vector<std::unique_ptr<Record>>;

// A text field of a server record, which need not end in a NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Sets the divisor of a new rule of plan planId from the band records: the
// first dated record in force on the trading day that datedRecordCounts
// accepts and that has a band of the plan wins; otherwise every record of the
// current session's list that has a band of the plan sets it, so the last one
// decides, whatever its object. Without a session the rule keeps its divisor.
template <class Record, class DatedRecordCounts>
void SetNewRuleDisRate(RiskRule& rule, int32_t planId, const PublicData* publicData,
                       const ApplyRecordList<Record>& dated, const ApplyRecordList<Record>& day,
                       const ApplyRecordList<Record>& night, DatedRecordCounts datedRecordCounts, Kelvo_Log* log) {
  if (publicData == nullptr) return;
  for (const auto& record : dated) {
    if (datedRecordCounts(*record) && IsTradingDayInRange(record->StartDate, record->EndDate, publicData->TradingDay) &&
        HasBandOfPlan(record->Bands, planId)) {
      rule.m_DisRate = record->Dis;
      return;
    }
  }
  char timeText[16] = {};
  publicData->GetServerTimeText(timeText);
  int seconds = 0;
  if (!SecondsOfTimeText(timeText, seconds)) {
    if (log != nullptr) log->Trace(1, "<Error> time is wrong. [%s]", timeText);
    return;
  }
  const PlanSession session = SessionOfSeconds(seconds, kNightStartSeconds);
  if (session == PlanSession::None) return;
  for (const auto& record : session == PlanSession::Day ? day : night) {
    if (HasBandOfPlan(record->Bands, planId)) rule.m_DisRate = record->Dis;
  }
}

// The record in force when no dated record is: the first record of the
// session's list that findInList finds for the time of day ("HH:MM:SS").
// A time text without three parts is logged and gives null.
template <class Record, class FindInList>
Record* FindSessionRecord(const char* timeText, int nightStart, Kelvo_Log* log, FindInList findInList) {
  int seconds = 0;
  if (!SecondsOfTimeText(timeText, seconds)) {
    if (log != nullptr) log->Trace(1, "<Error> time is wrong. [%s]", timeText != nullptr ? timeText : "");
    return nullptr;
  }
  switch (SessionOfSeconds(seconds, nightStart)) {
    case PlanSession::Day:
      return findInList(PlanDayType::Day);
    case PlanSession::Night:
      return findInList(PlanDayType::Night);
    case PlanSession::None:
      break;
  }
  return nullptr;
}
