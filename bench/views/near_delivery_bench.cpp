// The near-delivery dialog's FillPositions over 5,000 fund accounts of 50
// positions each (25 instruments, long and short), of which 500 are near
// expiry and not a whole number of delivery units, so 500 rows: one fill
// timed. Baseline in the same run: a plain walk over the same positions that
// only sums their volumes. And dialog 224's OnInitDialog for a fund account
// whose group holds all of 5,000 operation accounts, beside a plain walk of
// the same accounts comparing their group.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CNearDeliveryPosDlg.h"
#include "CVirtualAccountSelectDlg.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "KelvoPrompt.h"
#include "PositionInfo.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "TradingCalendar.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace {

constexpr int kFundAccounts = 5000;
constexpr int kInstruments = 25;
constexpr int kNearAccounts = 500;
constexpr int kOperationAccounts = 5000;
constexpr int kTradingDay = 20240102;

std::string Numbered(const char* prefix, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%05d", prefix, n);
  return text;
}

// The stores of the fill: instrument 0 expires in 12 trading days (the near
// one, held by the first 500 accounts in 7 lots); the others and the far
// copy of instrument 0 expire in a year.
struct NearDeliveryBook {
  NearDeliveryBook() {
    for (int i = 0; i <= kInstruments; ++i) {
      const std::string id = i == kInstruments ? "cu2401" : Numbered("cu25", i);
      InstrumentInfo* instrument = MakeFutures(id.c_str(), "cu", "SHFE");
      instrument->ExpireDate = i == kInstruments ? 20240119 : 20250115;
      instruments.AddInstrument(instrument);
    }
    for (int a = 0; a < kFundAccounts; ++a) {
      auto* account = new RealAccount(&instruments);
      account->accountId = Numbered("8", a).c_str();
      account->brokerId = "0001";
      fund.AddRealAccount(account);
      for (int i = 0; i < kInstruments; ++i) {
        const std::string id = i == 0 && a < kNearAccounts ? "cu2401" : Numbered("cu25", i);
        for (char direction : {'0', '1'}) {
          auto* position = new PositionInfo;
          CopyText(position->AccountID, account->accountId.c_str());
          CopyText(position->InstrumentID, id.c_str());
          position->Direction = direction;
          // The near lots: 7 speculation on the long side only, 10 everywhere else.
          position->SpecVolume = id == "cu2401" && direction == '0' ? 7 : 10;
          position->Volume = position->SpecVolume;
          position->Instrument = instruments.FindInstrument(id.c_str());
          account->AddPosition(position);
        }
      }
    }
    publicData.TradingDay = kTradingDay;
    units["cu"] = 5;
  }
  InstrumentManager instruments{nullptr, nullptr, nullptr};
  RealAccountManager fund{&instruments};
  PublicData publicData;
  TradingCalendar calendar;
  std::map<std::string, int32_t> units;
};

NearDeliveryBook& Book() {
  static NearDeliveryBook book;
  return book;
}

void BM_NearDeliveryFill(benchmark::State& state) {
  NearDeliveryBook& book = Book();
  CNearDeliveryPosDlg::Services services;
  services.fundAccounts = &book.fund;
  services.publicData = &book.publicData;
  services.calendar = &book.calendar;
  services.deliveryUnits = [&book]() -> const std::map<std::string, int32_t>& { return book.units; };
  CNearDeliveryPosDlg dialog(services);
  dialog.Create();
  int rows = 0;
  for (auto _ : state) {
    rows = dialog.FillPositions();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_NearDeliveryFill)->Unit(benchmark::kMillisecond);

void BM_PlainPositionWalk(benchmark::State& state) {
  NearDeliveryBook& book = Book();
  long lots = 0;
  for (auto _ : state) {
    lots = 0;
    for (const auto& entry : book.fund.GetAccounts())
      for (const auto& held : entry.second->GetPositions()) lots += held.second->SpecVolume + held.second->HedgeVolume;
    benchmark::DoNotOptimize(lots);
  }
  state.counters["lots"] = static_cast<double>(lots);
}
BENCHMARK(BM_PlainPositionWalk)->Unit(benchmark::kMillisecond);

struct PickerBook {
  PickerBook() {
    auto* account = new RealAccount(nullptr);
    account->accountId = "80001";
    account->brokerId = "0001";
    fund.AddRealAccount(account);
    AccountGroupField link{};
    std::strcpy(link.InvestorID, "80001");
    link.GroupID = 1;
    account->AddGroupLink(link);
    for (int a = 0; a < kOperationAccounts; ++a) {
      auto* operation = new VirtualAccount(nullptr, nullptr);
      operation->accountId = Numbered("9", a).c_str();
      operation->groupId = 1;
      operations.AddVirtualAccount(operation);
    }
  }
  VirtualAccountManager operations{nullptr};
  RealAccountManager fund{nullptr};
};

void BM_OperationAccountPickerInit(benchmark::State& state) {
  static PickerBook book;
  ScriptedPrompt prompt;
  size_t listed = 0;
  for (auto _ : state) {
    CVirtualAccountSelectDlg dialog({&book.operations, &book.fund}, prompt);
    dialog.SetRealAccount(book.fund.FindRealAccount("80001"));
    dialog.OnInitDialog();
    listed = dialog.m_operationList.Entries().size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_OperationAccountPickerInit)->Unit(benchmark::kMicrosecond);

void BM_PlainGroupWalk(benchmark::State& state) {
  static PickerBook book;
  size_t listed = 0;
  for (auto _ : state) {
    listed = 0;
    for (const auto& entry : book.operations.GetAccounts()) listed += entry.second->groupId == 1 ? 1 : 0;
    benchmark::DoNotOptimize(listed);
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_PlainGroupWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
