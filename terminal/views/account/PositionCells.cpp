#include "PositionCells.h"

#include <cstdio>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "PositionInfo.h"
#include "ReportAlignment.h"

namespace {

const PositionColumns::Info kColumns[PositionColumns::Count] = {
    {"合约ID", false},       {"合约名", false},         {"买卖", false},         {"占用保证金", true},
    {"持仓量", true},        {"今仓", true},            {"昨仓", true},          {"冻结持仓", true},
    {"逐笔开仓均价", true},  {"逐笔浮盈", true},        {"逐日开仓均价", true},  {"逐日浮盈", true},
    {"市场持仓量", true},    {"持仓市值", true},        {"持仓占比", true},      {"投机", true},
    {"套保", true},          {"Delta", true},           {"Gamma", true},         {"Theta", true},
    {"Vega", true},          {"持仓成本", true},        {"逐笔浮盈:动态权益", true}, {"到期时间", true},
    {"TAS持仓量", true},     {"保证金:动态权益", true}, {"保证金:市值权益", true}, {"敞口持仓市值", true},
    {"持仓Delta市值", true},
};

}  // namespace

const PositionColumns::Info& PositionColumns::InfoOf(int column) { return kColumns[column]; }

PositionColumns PositionColumns::Find(const CKelvoReportColumns& columns) {
  PositionColumns found;
  for (int column = 0; column < Count; ++column) found.m_slots[column] = columns.Find(kColumns[column].caption);
  return found;
}

void PositionColumns::ApplyAlignments() const {
  for (int column = 0; column < Count; ++column) {
    CKelvoReportColumn* slot = m_slots[column];
    if (slot == nullptr) continue;
    if (kColumns[column].right) {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    } else {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
    }
  }
}

// Filled in by the next change: until then no cell is written and no value changes.
bool WritePositionCells(ReportRow&, const PositionColumns&, const PositionInfo&, const PositionCellInputs&) {
  return false;
}

bool PassesHedgeFilter(const PositionInfo& position, bool hedgeOnly) { return !hedgeOnly || position.HedgeVolume != 0; }

std::string PositionRowKey(const char* instrumentId, char direction) {
  char key[99];
  std::snprintf(key, sizeof key, "%s+%c", instrumentId, direction);
  return key;
}

void RevaluePosition(PositionInfo&, const PositionCellInputs&) {}
double CalcHedgeProfitByDay(PositionInfo&, const PositionCellInputs&) { return 0; }
double CalcHedgeProfitByTrade(PositionInfo&, const PositionCellInputs&) { return 0; }
double CalcHedgeMarketValue(PositionInfo&, const PositionCellInputs&) { return 0; }
double CalcHedgeCost(const PositionInfo&, const PositionCellInputs&) { return 0; }
void MergeGroupPosition(PositionInfo&, const PositionInfo&) {}
std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositions(const std::vector<RealAccount*>&) { return {}; }
std::vector<std::unique_ptr<PositionInfo>> AggregateGroupPositionsLinear(const std::vector<RealAccount*>&) {
  return {};
}
