// One keystroke in the account search pop-up: Filter over 10,000 operation
// and 10,000 fund account ids with a one-character text that nine ids in ten
// contain, rows built and the grid populated; against a plain substring scan
// of the same ids that only collects the matches. The account picker's
// unselect-all and its search over 4,000 operation accounts, all chosen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "CAccountSelectDlg.h"
#include "CFloatInstrumentSelDlg.h"
#include "CKelvoReportRows.h"
#include "KelvoPrompt.h"

namespace {

constexpr int kEach = 10000;

std::vector<std::string> Ids(char kind) {
  std::vector<std::string> ids;
  for (int i = 0; i < kEach; ++i) {
    char id[32];
    // Nine in ten hold an 'a'.
    std::snprintf(id, sizeof id, "%c%s%06d", kind, i % 10 == 0 ? "xx" : "Ac", i);
    ids.push_back(id);
  }
  return ids;
}

void BM_PopupFilter(benchmark::State& state) {
  AccountStores stores(Ids('8'), Ids('9'));
  CFloatInstrumentSelDlg popup;
  popup.LoadAccounts();
  int rows = 0;
  for (auto _ : state) {
    popup.Filter("a");
    rows = popup.GetGrid().GetRows()->GetCount();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_PopupFilter)->Unit(benchmark::kMillisecond);

void BM_PlainSubstringScan(benchmark::State& state) {
  const std::vector<std::string> operation = Ids('8');
  const std::vector<std::string> fund = Ids('9');
  size_t rows = 0;
  for (auto _ : state) {
    std::vector<const std::string*> found;
    for (const auto* ids : {&operation, &fund})
      for (const std::string& id : *ids) {
        std::string lower = id.substr(0, 19);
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

std::vector<std::string> PickerIds(int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("8Ac" + std::to_string(100000 + i));
  return ids;
}

// Select-all (not timed) ticks every listed account; the button again unticks
// them and takes them off the chosen grid.
void BM_PickerUnselectAll(benchmark::State& state) {
  AccountStores stores(PickerIds(static_cast<int>(state.range(0))), {});
  ScriptedPrompt prompt;
  CAccountSelectDlg picker(prompt);
  picker.SetVirtualMode().OnInitDialog();
  int chosen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    picker.OnSelectAllButton();
    chosen = picker.GetChosenGrid().GetRows()->GetCount();
    state.ResumeTiming();
    picker.OnSelectAllButton();
    benchmark::DoNotOptimize(picker.GetChosenGrid().GetRows()->GetCount());
  }
  state.counters["chosen"] = chosen;
}
BENCHMARK(BM_PickerUnselectAll)->Arg(4000)->Unit(benchmark::kMillisecond);

// A search that lists every account, each of them chosen and so ticked.
void BM_PickerSearchAllChosen(benchmark::State& state) {
  const std::vector<std::string> ids = PickerIds(static_cast<int>(state.range(0)));
  AccountStores stores(ids, {});
  ScriptedPrompt prompt;
  CAccountSelectDlg picker(prompt);
  picker.SetVirtualMode().SetSelectedAccounts(ids);
  picker.OnInitDialog();
  int listed = 0;
  for (auto _ : state) {
    picker.Search("a", false);
    listed = picker.GetAvailableGrid().GetRows()->GetCount();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["listed"] = listed;
}
BENCHMARK(BM_PickerSearchAllChosen)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
