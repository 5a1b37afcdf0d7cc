/*
 * Compares what operation accounts and fund accounts hold for a product and sends one text notice
 * to the sink for each difference. Positions are gathered per product and then compared either as
 * net volumes or separately for long and short. Money is summed per product on both sides and
 * compared value by value. The checks change no account; they return true when no notice was sent.
 */
#include "ConsistencyChecks.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "AllAccountSnapshot.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 bytes is cut, and vsnprintf still terminates it.
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Yesterday's part is not stored but derived: total 5 with today 3 leaves 2.
struct Volumes {
  int total = 0;
  int today = 0;
  int Yesterday() const { return total - today; }
};
// Instruments in ascending byte order.
using SideMap = std::map<std::string, Volumes>;

// Nets long against short for each instrument, then walks both sorted maps in step, always
// advancing the one with the smaller key, so an instrument found on one side only is noticed
// without a lookup.
void CheckByDirection(const char* time, const char* product, const std::vector<const PositionInfo*>& operation,
                      const std::vector<const PositionInfo*>& fund, const ConsistencyChecks::NoticeSink& sink,
                      int& notices) {
  std::map<std::string, int> operationNet, fundNet;
  // Direction '0' adds and any other value subtracts: 5 long and 2 short give 3.
  for (const PositionInfo* p : operation) operationNet[p->InstrumentID] += p->Direction == '0' ? p->Volume : -p->Volume;
  for (const PositionInfo* p : fund) fundNet[p->InstrumentID] += p->Direction == '0' ? p->Volume : -p->Volume;
  auto report = [&](const std::string& instrument, bool operationMore, int volume) {
    sink(Format("%s|产品:%s 合约:%s 操作账户和资金账户仓位不一致 %s多出%d手", time, product, instrument.c_str(),
                operationMore ? "操作账户" : "资金账户", volume));
    ++notices;
  };
  auto o = operationNet.begin();
  auto f = fundNet.begin();
  while (o != operationNet.end() || f != fundNet.end()) {
    if (f == fundNet.end() || (o != operationNet.end() && o->first < f->first)) {
      // An instrument on one side only is reported only if its net is not zero; 4 long and 4 short
      // cancel out and raise nothing.
      if (o->second != 0) report(o->first, true, std::abs(o->second));
      ++o;
    } else if (o == operationNet.end() || f->first < o->first) {
      if (f->second != 0) report(f->first, false, std::abs(f->second));
      ++f;
    } else {
      const int ov = std::abs(o->second);
      const int fv = std::abs(f->second);
      // The sizes of the nets are compared: 5 against 3 reports the operation accounts with 2
      // more.
      if (ov != fv) report(o->first, fv < ov, fv < ov ? ov - fv : fv - ov);
      ++o;
      ++f;
    }
  }
}

// Walks the side with more instruments first, then the other side for what the first lacks, so
// common instruments are compared once. With equal counts the operation side goes first. This
// fixes the order of the notices.
void CheckOneDirection(const char* time, const char* product, const char* side, bool longPass,
                       const SideMap& operation, const SideMap& fund, const ConsistencyChecks::NoticeSink& sink,
                       int& notices) {
  auto emit = [&](std::string text) {
    sink(text);
    ++notices;
  };
  auto operationOnly = [&](const std::string& instrument, const Volumes& v, bool walkedSecond) {
    // Only the wording depends on walkedSecond and longPass; the numbers are the same in both
    // texts.
    if (walkedSecond && longPass)
      emit(Format("%s|产品:%s 合约:%s 操作账户和资金账户%s不一致 操作账户多出今仓%d手 操作账户多出昨仓%d手", time, product,
                  instrument.c_str(), side, v.today, v.Yesterday()));
    else
      emit(Format("%s|产品:%s合约:%s 操作账户和资金账户%s不一致 操作账户今仓多出%d手 操作账户昨仓多出%d手", time, product,
                  instrument.c_str(), side, v.today, v.Yesterday()));
  };
  auto fundOnly = [&](const std::string& instrument, const Volumes& v) {
    emit(Format("%s|产品:%s 合约:%s 操作账户和资金账户%s不一致 资金账户今仓多出%d手 资金账户昨仓多出%d手", time, product,
                instrument.c_str(), side, v.today, v.Yesterday()));
  };
  auto common = [&](const std::string& instrument, const Volumes& o, const Volumes& f) {
    // Equal totals end the comparison, whatever their split into today and yesterday. Otherwise
    // each part names its own larger side: operation 5 with 3 of today against fund 4 with 1 of
    // today reports 2 more today for operation and 1 more yesterday for fund. Equal parts name the
    // operation side with 0.
    if (o.total == f.total) return;
    const bool todayFund = o.today < f.today;
    const bool yesterdayFund = o.Yesterday() < f.Yesterday();
    emit(Format("%s|产品:%s 合约:%s 操作账户和资金账户%s不一致 %s今仓多出%d手 %s昨仓多出%d手", time, product,
                instrument.c_str(), side, todayFund ? "资金账户" : "操作账户", std::abs(o.today - f.today),
                yesterdayFund ? "资金账户" : "操作账户", std::abs(o.Yesterday() - f.Yesterday())));
  };
  if (fund.size() > operation.size()) {
    for (const auto& [instrument, v] : fund) {
      const auto other = operation.find(instrument);
      if (other == operation.end())
        fundOnly(instrument, v);
      else
        common(instrument, other->second, v);
    }
    for (const auto& [instrument, v] : operation)
      if (fund.find(instrument) == fund.end()) operationOnly(instrument, v, true);
  } else {
    for (const auto& [instrument, v] : operation) {
      const auto other = fund.find(instrument);
      if (other == fund.end())
        operationOnly(instrument, v, false);
      else
        common(instrument, v, other->second);
    }
    for (const auto& [instrument, v] : fund)
      if (operation.find(instrument) == operation.end()) fundOnly(instrument, v);
  }
}

void AddSide(const std::vector<const PositionInfo*>& positions, bool longSide, SideMap& side) {
  for (const PositionInfo* p : positions) {
    // Any direction other than '0' counts as short.
    if ((p->Direction == '0') != longSide) continue;
    Volumes& v = side[p->InstrumentID];
    v.total += p->Volume;
    v.today += p->TodayVolume + p->HedgeTodayVolume;
  }
}

// The fund accounts of each product, every account visited once.
std::map<int, std::vector<const RealAccount*>> FundAccountsByProduct(const RealAccountManager* funds) {
  std::map<int, std::vector<const RealAccount*>> byProduct;
  if (funds == nullptr) return byProduct;
  for (const auto& entry : funds->GetAccounts())
    for (const auto& link : entry.second->GetGroupLinks()) {
      std::vector<const RealAccount*>& accounts = byProduct[link->groupId];
      // The links of one account are visited in a row, so looking at the last entry is enough to
      // catch a second link to the same product. An account linked to two products is listed under
      // both.
      if (accounts.empty() || accounts.back() != entry.second.get()) accounts.push_back(entry.second.get());
    }
  return byProduct;
}

}  // namespace

// Returns the number of notices sent. By direction there is one net comparison; in any other mode
// the long side is compared first, then the short side, each with fresh maps.
int ConsistencyChecks::ComparePositions(char syncMode, const char* timeText, const char* product,
                                        const std::vector<const PositionInfo*>& operation,
                                        const std::vector<const PositionInfo*>& fund, const NoticeSink& sink) {
  int notices = 0;
  if (syncMode == kSyncByDirection) {
    CheckByDirection(timeText, product, operation, fund, sink, notices);
    return notices;
  }
  for (const bool longSide : {true, false}) {
    SideMap operationSide, fundSide;
    AddSide(operation, longSide, operationSide);
    AddSide(fund, longSide, fundSide);
    CheckOneDirection(timeText, product, longSide ? "多仓" : "空仓", longSide, operationSide, fundSide, sink, notices);
  }
  return notices;
}

bool ConsistencyChecks::CheckPositions(const std::map<int, Kelvo_String>& groups, const AllAccountSnapshot& snapshot,
                                       const RealAccountManager* funds, char syncMode, const char* timeText,
                                       const NoticeSink& sink) {
  std::map<int, std::vector<const PositionInfo*>> operationByProduct;
  for (const auto& entry : snapshot.accounts) {
    const VirtualAccount& account = *entry.second;
    // Accounts without a product, or with one that is not in groups, take no part.
    if (account.groupId < 0 || groups.find(account.groupId) == groups.end()) continue;
    std::vector<const PositionInfo*>& positions = operationByProduct[account.groupId];
    // The pointers are borrowed from the snapshot, which has to outlive the comparison.
    for (const auto& position : account.positions) positions.push_back(position.get());
  }
  const std::map<int, std::vector<const RealAccount*>> fundAccounts = FundAccountsByProduct(funds);
  int notices = 0;
  for (const auto& [groupId, name] : groups) {
    // Stands in for a product without operation accounts, so that its fund positions are still
    // compared and reported as surplus.
    static const std::vector<const PositionInfo*> none;
    const auto operation = operationByProduct.find(groupId);
    std::vector<const PositionInfo*> fund;
    if (const auto found = fundAccounts.find(groupId); found != fundAccounts.end())
      for (const RealAccount* account : found->second)
        for (const auto& position : account->GetPositions()) fund.push_back(position.second.get());
    notices += ComparePositions(syncMode, timeText, name.c_str(),
                                operation != operationByProduct.end() ? operation->second : none, fund, sink);
  }
  return notices == 0;
}

bool ConsistencyChecks::CheckMoney(const std::map<int, Kelvo_String>& groups, const VirtualAccountManager* operations,
                                   const RealAccountManager* funds, const char* timeText, const NoticeSink& sink) {
  struct Sums {
    double values[6] = {};
  };
  std::map<int, Sums> operationSums;
  if (operations != nullptr)
    for (const auto& entry : operations->GetAccounts()) {
      const VirtualAccount& a = *entry.second;
      if (a.groupId < 0) continue;
      // The six places must keep the same meaning here, in the fund sums and in kNames, because
      // the comparison goes by index alone.
      double* v = operationSums[a.groupId].values;
      v[0] += a.DanimicProfit;
      v[1] += a.BeginBalance;
      v[2] += a.margin;
      v[3] += a.commission;
      v[4] += a.frozenMargin;
      v[5] += a.frozenCommission;
    }
  std::map<int, Sums> fundSums;
  for (const auto& [groupId, accounts] : FundAccountsByProduct(funds))
    for (const RealAccount* a : accounts) {
      double* v = fundSums[groupId].values;
      v[0] += a->dinamicProfit;
      v[1] += a->beginBalance;
      v[2] += a->margin;
      v[3] += a->commission;
      v[4] += a->frozenMargin;
      v[5] += a->frozenComm;
    }
  static const char* const kNames[6] = {"动态权益", "静态权益", "保证金", "手续费", "冻结保证金", "冻结手续费"};
  int notices = 0;
  for (const auto& [groupId, name] : groups) {
    const auto o = operationSums.find(groupId);
    const auto f = fundSums.find(groupId);
    // A product without accounts on either side is skipped; if only one side has some, the other
    // counts as 0.
    if (o == operationSums.end() && f == fundSums.end()) continue;
    for (int i = 0; i < 6; ++i) {
      const double difference = (o != operationSums.end() ? o->second.values[i] : 0.0) -
                                (f != fundSums.end() ? f->second.values[i] : 0.0);
      // Differences up to 0.1 either way are let through, which absorbs rounding in the sums:
      // 100.05 against 100 is silent, 100.25 against 100 reports 0.2500 more for the operation
      // accounts.
      if (difference <= 0.1 && difference >= -0.1) continue;
      sink(Format("%s|产品:%s 操作账户和资金账户 %s不一致 %s多出%.4lf元", timeText, name.c_str(), kNames[i],
                  difference > 0.1 ? "操作账户" : "资金账户", std::fabs(difference)));
      ++notices;
    }
  }
  return notices == 0;
}
