// The batch-group settings over 5,000 operation and 1,000 fund accounts in
// the real stores and the shipped config.dat: opening the dialog (its grids
// filled and populated) in each mode; one keystroke's Filter of the search
// drop-down with a one-character text that nine ids in ten contain, against
// a plain substring scan of the same ids; and the commit of 200 groups of 25
// operation accounts, against the store's SaveBatchGroups alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchInstallation.h"
#include "CAccountSearchDropDlg.h"
#include "CBatchGroupSetDlg.h"
#include "CKelvoReportRows.h"
#include "KelvoPrompt.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"

namespace {

constexpr int kOperationAccounts = 5000;
constexpr int kFundAccounts = 1000;
constexpr int kGroups = 200;
constexpr int kMembers = 25;

// Nine in ten hold an 'a'.
std::string AccountId(char kind, int i) {
  char id[32];
  std::snprintf(id, sizeof id, "%c%s%06d", kind, i % 10 == 0 ? "xx" : "Ac", i);
  return id;
}

struct World {
  World() : installation("batch_group_dialog") {
    operation = std::make_unique<VirtualAccountManager>(&installation.log, installation.db.get());
    fund = std::make_unique<RealAccountManager>(nullptr, installation.db.get());
    for (int i = 0; i < kOperationAccounts; ++i) {
      auto* account = new VirtualAccount(nullptr, nullptr);
      account->accountId = AccountId('8', i).c_str();
      operation->AddVirtualAccount(account);
      ids.push_back(AccountId('8', i));
    }
    for (int i = 0; i < kFundAccounts; ++i) {
      auto* account = new RealAccount(nullptr);
      account->accountId = AccountId('9', i).c_str();
      account->brokerId = "9999";
      fund->AddRealAccount(account);
    }
    SetAppVirtualAccountManager(operation.get());
    SetAppRealAccountManager(fund.get());
  }
  ~World() {
    SetAppVirtualAccountManager(nullptr);
    SetAppRealAccountManager(nullptr);
  }
  // 200 groups of 25 distinct accounts each in the operation-account store.
  void FillGroups() {
    operation->DeleteAllGroups();
    for (int g = 0; g < kGroups; ++g) {
      VirtualBatchAccountGroup group;
      group.name = ("group" + std::to_string(1000 + g)).c_str();
      for (int m = 0; m < kMembers; ++m) group.AddAccountById(ids[static_cast<size_t>(g * kMembers + m)].c_str());
      operation->AddBatchGroup(group);
    }
  }

  BenchInstallation installation;
  std::unique_ptr<VirtualAccountManager> operation;
  std::unique_ptr<RealAccountManager> fund;
  std::vector<std::string> ids;
  ScriptedPrompt prompt;
};

std::unique_ptr<World> g_world;

// Range 0: operation accounts, 1: fund accounts; the store holds 200 groups.
void BM_OpenDialog(benchmark::State& state) {
  g_world->FillGroups();
  const int mode = static_cast<int>(state.range(0));
  int rows = 0;
  for (auto _ : state) {
    CBatchGroupSetDlg dialog(mode, nullptr, g_world->prompt);
    dialog.OnInitDialog();
    rows = dialog.GetAccountsGrid().GetRows()->GetCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["accounts"] = rows;
}
BENCHMARK(BM_OpenDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DropDownFilter(benchmark::State& state) {
  CAccountSearchDropDlg drop;
  drop.OnInitDialog();
  int rows = 0;
  for (auto _ : state) {
    drop.Filter(0, "a");
    rows = drop.GetGrid().GetRows()->GetCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_DropDownFilter)->Unit(benchmark::kMillisecond);

void BM_PlainSubstringScan(benchmark::State& state) {
  size_t rows = 0;
  for (auto _ : state) {
    std::vector<const std::string*> found;
    for (const std::string& id : g_world->ids) {
      std::string lower = id.substr(0, 20);
      for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (lower.find('a') != std::string::npos) found.push_back(&id);
    }
    rows = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainSubstringScan)->Unit(benchmark::kMillisecond);

// The dialog is opened over the store's 200 groups untimed; 确定 is timed.
void BM_CommitGroups(benchmark::State& state) {
  g_world->FillGroups();
  for (auto _ : state) {
    state.PauseTiming();
    auto dialog = std::make_unique<CBatchGroupSetDlg>(CBatchGroupSetDlg::kOperationMode, nullptr, g_world->prompt);
    dialog->OnInitDialog();
    state.ResumeTiming();
    dialog->OnConfirm();
    state.PauseTiming();
    dialog.reset();
    state.ResumeTiming();
  }
  state.counters["groups"] = static_cast<double>(g_world->operation->GetBatchGroups().size());
  state.counters["failed saves"] = static_cast<double>(g_world->prompt.GetAsked().size());
}
BENCHMARK(BM_CommitGroups)->Unit(benchmark::kMillisecond);

void BM_StoreSaveBatchGroups(benchmark::State& state) {
  g_world->FillGroups();
  int rc = 0;
  for (auto _ : state) {
    rc |= g_world->operation->SaveBatchGroups();
    benchmark::DoNotOptimize(rc);
  }
  state.counters["failed"] = rc != 0 ? 1 : 0;
}
BENCHMARK(BM_StoreSaveBatchGroups)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunPaneBenchmarks(argc, argv, g_world); }
