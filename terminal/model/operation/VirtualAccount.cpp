/*
 * Holds the money figures, positions, cancel counts and product limits of one operation account
 * and derives equity, risk ratios and limit tests from them. The derived values work on stored
 * fields: UpdateDynamicProfit has to run after a money field changes and before GetRiskRatio,
 * which reads the equity it stored. The collections own their elements, and look-ups walk them in
 * order and return borrowed pointers that end when the element is removed or cleared. Volume
 * limits are judged by the limit records, not by the positions.
 */
#include "VirtualAccount.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Kelvo_Log.h"

namespace {

// Null equals nothing, not even another null, so a look-up with a null id finds no element.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
double MarginOf(const PositionInfo& p) { return p.Margin + p.HedgeMargin; }

}  // namespace

VirtualAccount::VirtualAccount(InstrumentManager* instrumentStore, Kelvo_Log* accountLog)
    : log(accountLog), instruments(instrumentStore) {
  std::fill(std::begin(changedColumns), std::end(changedColumns), 1);
  // These three marks are lowered after the fill, which would otherwise raise them again.
  changedColumns[0] = 0;
  changedColumns[1] = 0;
  changedColumns[10] = 0;
  std::fill(std::begin(flashColumns), std::end(flashColumns), 1);
  std::fill(std::begin(batchChangedColumns), std::end(batchChangedColumns), 1);
}

VirtualAccount::VirtualAccount(Kelvo_Log* accountLog) : VirtualAccount(nullptr, accountLog) {
  // The delegated constructor has finished by now, so the column marks are already set and the
  // instrument store is null.
  snapshotMark = 1;
  snapshotMark2 = 1;
}

VirtualAccount::~VirtualAccount() = default;

// Copies figures, marks, positions and limits. The cancel counts, the log, the instrument store
// and the snapshot marks of the target stay its own.
void VirtualAccount::CopyFrom(const VirtualAccount& other) {
  // Copying onto itself would append to positions while the loop below walks it.
  if (&other == this) return;
  accountId = other.accountId;
  investorName = other.investorName;
  investorNote = other.investorNote;
  groupId = other.groupId;
  groupName = other.groupName;
  shares = other.shares;
  phone = other.phone;
  riskStatusText = other.riskStatusText;
  BeginBalance = other.BeginBalance;
  margin = other.margin;
  positionProfit = other.positionProfit;
  tradeProfit = other.tradeProfit;
  DanimicProfit = other.DanimicProfit;
  positionByMoney = other.positionByMoney;
  commission = other.commission;
  closeProfit = other.closeProfit;
  avalible = other.avalible;
  withQutoa = other.withQutoa;
  Deposit = other.Deposit;
  Withdraw = other.Withdraw;
  remark = other.remark;
  CloseByVol = other.CloseByVol;
  customProfit = other.customProfit;
  frozenMargin = other.frozenMargin;
  frozenCommission = other.frozenCommission;
  preCredit = other.preCredit;
  positionBalance = other.positionBalance;
  append = other.append;
  forceClose = other.forceClose;
  totalDeposit = other.totalDeposit;
  positionCount = other.positionCount;
  cancelLimit = other.cancelLimit;
  positionVolume = other.positionVolume;
  cancelTimes = other.cancelTimes;
  openStatus = other.openStatus;
  riskValue = other.riskValue;
  profitRatio = other.profitRatio;
  std::memcpy(changedColumns, other.changedColumns, sizeof changedColumns);
  std::memcpy(flashColumns, other.flashColumns, sizeof flashColumns);
  spareMark = other.spareMark;
  std::memcpy(batchChangedColumns, other.batchChangedColumns, sizeof batchChangedColumns);
  connectState = other.connectState;
  spareFigures[0] = other.spareFigures[0];
  spareFigures[1] = other.spareFigures[1];
  preMortgage = other.preMortgage;
  mortgage = other.mortgage;
  HistoryMaxP = other.HistoryMaxP;
  cashIn = other.cashIn;
  pinned = other.pinned;
  premium = other.premium;
  marketValueEquity = other.marketValueEquity;
  priorityFund = other.priorityFund;
  netPositionCost = other.netPositionCost;
  oneSideRisk = other.oneSideRisk;
  stopProfitLine = other.stopProfitLine;
  stopProfitAuto = other.stopProfitAuto;
  // Positions are added to those the target already holds, so a caller that wants an exact copy
  // clears them first. Each one is cloned, because both accounts own and destroy their elements.
  for (const auto& position : other.positions) {
    auto copy = std::make_unique<PositionInfo>();
    copy->CopyFrom(*position);
    positions.push_back(std::move(copy));
  }
  // Limits are merged by product instead: a product the target already has is overwritten in
  // place, which keeps pointers to that record valid, and limits of products absent from the
  // source remain.
  for (const auto& limit : other.positionLimits) {
    if (PositionLimitState* held = FindPositionLimit(limit->ProductID)) {
      *held = *limit;
    } else {
      positionLimits.push_back(std::make_unique<PositionLimitState>(*limit));
    }
  }
  std::memcpy(alertFlags, other.alertFlags, sizeof alertFlags);
}

// Collections.

void VirtualAccount::AddPosition(PositionInfo* position) {
  // The account takes ownership of the pointer and will delete it, so it must come from new and
  // belong to nobody else. The same holds for the two methods below.
  if (position != nullptr) positions.emplace_back(position);
}

void VirtualAccount::AddCancelTimes(CancelTimesInfo* counts) {
  if (counts != nullptr) cancelCounts.emplace_back(counts);
}

void VirtualAccount::AddPositionLimit(PositionLimitState* limit) {
  if (limit != nullptr) positionLimits.emplace_back(limit);
}

PositionInfo* VirtualAccount::GetPositionAt(int index) const {
  return index >= 0 && index < GetPositionCount() ? positions[index].get() : nullptr;
}

CancelTimesInfo* VirtualAccount::GetCancelTimesAt(int index) const {
  return index >= 0 && index < GetCancelTimesCount() ? cancelCounts[index].get() : nullptr;
}

// Direction is '0' for long and '1' for short; an instrument held both ways has two entries, and
// the first match is returned.
PositionInfo* VirtualAccount::FindPosition(const char* instrumentId, char direction) const {
  for (const auto& p : positions) {
    if (p->Direction == direction && Same(p->InstrumentID, instrumentId)) return p.get();
  }
  return nullptr;
}

CancelTimesInfo* VirtualAccount::FindCancelTimes(const char* instrumentId) const {
  for (const auto& c : cancelCounts) {
    if (Same(c->InstrumentID, instrumentId)) return c.get();
  }
  return nullptr;
}

PositionLimitState* VirtualAccount::FindPositionLimit(const char* productId) const {
  for (const auto& l : positionLimits) {
    if (Same(l->ProductID, productId)) return l.get();
  }
  return nullptr;
}

int VirtualAccount::HasLongPosition(const char* instrumentId) const {
  return FindPosition(instrumentId, '0') != nullptr ? 1 : 0;
}

int VirtualAccount::HasShortPosition(const char* instrumentId) const {
  return FindPosition(instrumentId, '1') != nullptr ? 1 : 0;
}

void VirtualAccount::RemovePosition(PositionInfo* position) {
  // Matched by address, not by instrument. The erase destroys the position, so the caller's
  // pointer is dead afterwards; a pointer that is not held here is left alone.
  auto it = std::find_if(positions.begin(), positions.end(), [position](const auto& p) { return p.get() == position; });
  if (it != positions.end()) positions.erase(it);
}

void VirtualAccount::ClearPositionsAndLimits() {
  positions.clear();
  positionLimits.clear();
}

void VirtualAccount::DeletePositionsAndLimits() { ClearPositionsAndLimits(); }

void VirtualAccount::ClearPositionsKeepingLimits() {
  positions.clear();
  // The limit records survive with their settings object in place; just their figures are reset,
  // so pointers to them stay valid.
  for (const auto& limit : positionLimits) limit->ResetFigures();
}

bool VirtualAccount::ClearPositionLimits() {
  positionLimits.clear();
  return true;
}

int VirtualAccount::GetVolumeByProduct(const char* productId) const {
  int sum = 0;
  for (const auto& p : positions) {
    // Counts long and short lots alike: 3 long and 2 short of one product give 5, not 1.
    if (Same(p->ProductID, productId)) sum += p->Volume;
  }
  return sum;
}

double VirtualAccount::GetMarginByProduct(const char* productId) const {
  double sum = 0;
  for (const auto& p : positions) {
    if (Same(p->ProductID, productId)) sum += MarginOf(*p);
  }
  return sum;
}

double VirtualAccount::GetLongMargin() const {
  double sum = 0;
  for (const auto& p : positions) {
    if (p->Direction == '0') sum += MarginOf(*p);
  }
  return sum;
}

double VirtualAccount::GetShortMargin() const {
  double sum = 0;
  for (const auto& p : positions) {
    if (p->Direction == '1') sum += MarginOf(*p);
  }
  return sum;
}

// Sums the volumes kept in the limit records, so a product without a record adds nothing, and the
// result follows the positions only as far as those records are kept up to date.
int VirtualAccount::GetLimitedVolume() const {
  int sum = 0;
  for (const auto& l : positionLimits) sum += l->Volume;
  return sum;
}

// Money and risk.

void VirtualAccount::UpdateDynamicProfit() {
  // For example, 1000 - 100 - 50 + 60 - 200 + 300 + 40 - 30 - 10 + 5 gives 1015, with a position
  // loss of 30 and a commission of 10.
  DanimicProfit = BeginBalance - preCredit - preMortgage + mortgage - Withdraw + Deposit + closeProfit +
                  positionProfit - commission + premium;
}

// The kinds differ in sense: under '0', '1' and '4' a higher value is better, under '3' it is
// worse, and '2' gives an amount of money. Divisors close to zero are caught first and give
// kRatioUnbounded or 0, so callers must expect that constant.
double VirtualAccount::GetRiskRatio(VirtualRiskKind kind) const {
  const double equity = DanimicProfit;
  const double occupied = margin + frozenMargin;
  switch (kind) {
    case '0':
      // Equity 50 over occupied margin 40 gives 1.25. With practically nothing occupied there is
      // no risk to measure, and the result is unbounded.
      if (occupied < 0.01) return kRatioUnbounded;
      if (equity + 0.01 < 0) return 0;
      return equity / occupied;
    case '1':
      if (totalDeposit > -0.001 && totalDeposit < 0.001) return kRatioUnbounded;
      if (equity <= 0) return 0;
      return equity / totalDeposit;
    case '2':
      // All or nothing: equity 50 with 40 occupied gives 50, with 60 occupied it gives 0.
      return occupied > equity ? 0 : equity;
    case '3':
      // The inverse of '0': 40 occupied of 50 gives 0.8. The margin is tested before the equity,
      // so an account with neither gives 0 and not the unbounded value.
      if (occupied < 0.00001) return 0;
      if (equity < 0.00001) return kRatioUnbounded;
      return occupied / equity;
    case '4':
      if (priorityFund > -0.00001 && priorityFund < 0.00001) return kRatioUnbounded;
      // The gain relative to priorityFund: equity 120 on a fund of 100 gives 0.2, and equity below
      // the fund gives a negative value.
      return (equity - priorityFund) / priorityFund;
    default:
      return 0;
  }
}

void VirtualAccount::UpdateRiskStatusText() {
  // Without margin the ratio is not finite and neither 追保 nor 强平 applies.
  const float ratio = static_cast<float>(customProfit / margin);
  // The order of the tests matters: a deficit with open positions is settled before the ratio is
  // looked at. With margin 100, customProfit 30 gives 追保, 20 gives 强平 and 50 gives 正常; -5 gives 穿仓
  // with positions and 异常 without. The 0.0001 keeps rounding residue around zero from counting as
  // a deficit.
  if (positionCount > 0 && customProfit + 0.0001 < 0) {
    riskStatusText = "穿仓";
  } else if (margin - 0.0001 > 0 && ratio > 0.25 && ratio < 0.35) {
    riskStatusText = "追保";
  } else if (ratio > 0 && ratio < 0.25) {
    riskStatusText = "强平";
  } else if (positionCount == 0 && customProfit + 0.0001 < 0) {
    riskStatusText = "异常";
  } else {
    riskStatusText = "正常";
  }
}

bool VirtualAccount::HasMoneyData() const {
  // The fractions are cut off, so an amount of 0.99 counts as no money while 1.00 or -1.00 counts.
  return std::trunc(Deposit) != 0 || std::trunc(Withdraw) != 0 || std::trunc(BeginBalance) != 0;
}

namespace {

// Moves a line to the side from which it is approached. At 80 percent, a line of 100 becomes 80
// when the value rises towards it and 120 when it falls towards it; at 100 percent both give the
// line itself. A line of 0 stays 0.
double PreLine(double line, int percent, bool up) {
  if (line == 0) return 0;
  const double c = percent * 1.0 / 100;
  return up ? line * c : line * ((1 - c) + 1);
}

}  // namespace

double VirtualAccount::GetWarningPreLine(int percent, bool up) const { return PreLine(append, percent, up); }

double VirtualAccount::GetForceClosePreLine(int percent, bool up) const { return PreLine(forceClose, percent, up); }

void VirtualAccount::DumpMoney(Kelvo_Log* target) {
  // Nine calls are just counted and the tenth writes, which keeps frequent updates from flooding
  // the log. The counter restarts before the null test, so a tenth call without a target uses up
  // its turn.
  if (++dumpCounter < 10) return;
  dumpCounter = 0;
  if (target == nullptr) return;
  // Names and values are matched by position alone, so a field added to the text needs its
  // argument at the same place.
  target->Trace(4,
                "<Debug><Virtual> investor money: [%s][BeginBalance:%.2lf][margin:%.2lf][positionProfit:%.2lf]"
                "[DanimicProfit:%.2lf][positionByMoney:%.2lf][commission:%.2lf][closeProfit:%.2lf][avalible:%.2lf]"
                "[withQutoa:%.2lf][customProfit:%.2lf][frozenMargin:%.2lf][frozenCommission:%.2lf][Deposit:%.2lf]"
                "[Withdraw:%.2lf][HistoryMaxP:%.2lf][CloseByVol:%.2lf]",
                accountId.c_str(), BeginBalance, margin, positionProfit, DanimicProfit, positionByMoney, commission,
                closeProfit, avalible, withQutoa, customProfit, frozenMargin, frozenCommission, Deposit, Withdraw,
                HistoryMaxP, CloseByVol);
}

// Limits.

bool VirtualAccount::IsMarginLimitReached() const { return positionBalance != 0 && margin >= positionBalance; }

// With a limit of 1000 and 80 percent, margins from 800 up to but not including 1000 are near, so
// near and reached exclude each other. A limit of 0 means none is set.
bool VirtualAccount::IsMarginLimitNear(int percent) const {
  return positionBalance != 0 && margin >= positionBalance * (percent / 100.0) && margin < positionBalance;
}

bool VirtualAccount::IsVolumeLimitReached() const {
  return positionVolume != 0 && GetLimitedVolume() >= positionVolume;
}

bool VirtualAccount::IsVolumeLimitNear(int percent) const {
  if (positionVolume == 0) return false;
  const int volume = GetLimitedVolume();
  // The threshold is cut to whole lots: 80 percent of 7 is 5.6, which becomes 5, so volumes 5 and
  // 6 are near and 7 is reached.
  return volume >= static_cast<int>(positionVolume * (percent / 100.0)) && volume < positionVolume;
}
