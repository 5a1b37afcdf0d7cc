// The two consistency checks over 5,000 operation and 5,000 fund accounts of
// 20 positions each in 200 products (they block the user-interface thread),
// against a walk of every account for each product.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "AllAccountSnapshot.h"
#include "ConsistencyChecks.h"
#include "KVMonitorAccountRecords.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"

namespace {

// The counts divide evenly: 5,000 / 200 puts 25 operation and 25 fund accounts in each product.
constexpr int kProducts = 200;
constexpr int kAccounts = 5000;
constexpr int kPositions = 20;

// Account number and i fix the whole position, so building account a once for each side gives two
// sets that differ only where fund matters.
std::unique_ptr<PositionInfo> MakePosition(int account, int i, bool fund) {
  auto position = std::make_unique<PositionInfo>();
  // Neighbouring accounts start 7 instruments apart: account 0 holds i0000 to i0019, account 1
  // i0007 to i0026. The 20 consecutive values stay distinct after the modulo, so an account never
  // holds one instrument twice.
  std::snprintf(position->InstrumentID, sizeof position->InstrumentID, "i%04d", (account * 7 + i) % 300);
  position->Direction = i % 2 == 0 ? '0' : '1';
  // At i == 3 the operation side holds 13 and the fund side 14, so the comparison has differences
  // to find and report.
  position->Volume = 10 + i + (fund && i == 3 ? 1 : 0);
  position->TodayVolume = i % 5;
  return position;
}

std::string Name(char prefix, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%d", prefix, n);
  return text;
}

struct Book {
  std::map<int, Kelvo_String> groups;
  AllAccountSnapshot snapshot;
  VirtualAccountManager operations{nullptr};
  RealAccountManager funds{nullptr};

  // Operation a and fund a both land in product a % kProducts: accounts 7, 207, 407 and so on are
  // in product 7 on both sides. An uneven split here would change what the checks report.
  Book() {
    for (int g = 0; g < kProducts; ++g) groups[g] = Name('p', g).c_str();
    for (int a = 0; a < kAccounts; ++a) {
      // The position check reads operation accounts from the snapshot and the money check reads
      // them from the manager, so each one is built twice: with positions here, with a profit
      // below.
      auto copy = std::make_unique<VirtualAccount>(nullptr);
      copy->groupId = a % kProducts;
      for (int i = 0; i < kPositions; ++i) copy->positions.push_back(MakePosition(a, i, false));
      snapshot.accounts[Name('o', a)] = std::move(copy);
      auto* operation = new VirtualAccount(nullptr, nullptr);
      operation->accountId = Name('o', a).c_str();
      operation->groupId = a % kProducts;
      // The fund profit is a + 1, so the 25 accounts of a product leave the sides 25 apart: for
      // product 0, 60,000 against 60,025.
      operation->DanimicProfit = a;
      operations.AddVirtualAccount(operation);
      auto* fund = new RealAccount(nullptr);
      fund->accountId = Name('f', a).c_str();
      fund->brokerId = "9999";
      AccountGroupField group{};
      group.GroupID = a % kProducts;
      fund->AddGroupLink(group);
      fund->dinamicProfit = a + 1;
      // release() gives up this side's ownership; the pointer must not be used or deleted here
      // afterwards.
      for (int i = 0; i < kPositions; ++i) fund->AddPosition(MakePosition(a, i, true).release());
      funds.AddRealAccount(fund);
    }
  }
};

Book& TheBook() {
  // Built on the first call and then shared. The benchmarks call this before their timed loop, so
  // the building is not measured; they must leave the book unchanged for one another.
  static Book book;
  return book;
}

void BM_CheckPositions(benchmark::State& state) {
  Book& book = TheBook();
  size_t notices = 0;
  for (auto _ : state)
    ConsistencyChecks::CheckPositions(book.groups, book.snapshot, &book.funds, 0, "09:30:00",
                                      [&notices](const std::string&) { ++notices; });
  benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_CheckPositions)->Unit(benchmark::kMillisecond);

// Baseline: every account walked for each product.
void BM_CheckPositionsWalkPerProduct(benchmark::State& state) {
  Book& book = TheBook();
  size_t notices = 0;
  for (auto _ : state) {
    for (const auto& [groupId, name] : book.groups) {
      // Declared inside the product loop so that each product starts with empty lists. They hold
      // borrowed pointers, good only while the book's accounts stay as they are.
      std::vector<const PositionInfo*> operation, fund;
      for (const auto& entry : book.snapshot.accounts)
        if (entry.second->groupId == groupId)
          for (const auto& p : entry.second->positions) operation.push_back(p.get());
      for (const auto& entry : book.funds.GetAccounts())
        if (entry.second->IsInGroup(groupId))
          for (const auto& p : entry.second->GetPositions()) fund.push_back(p.second.get());
      ConsistencyChecks::ComparePositions(0, "09:30:00", name.c_str(), operation, fund,
                                          [&notices](const std::string&) { ++notices; });
    }
  }
  benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_CheckPositionsWalkPerProduct)->Unit(benchmark::kMillisecond);

void BM_CheckMoney(benchmark::State& state) {
  Book& book = TheBook();
  size_t notices = 0;
  for (auto _ : state)
    ConsistencyChecks::CheckMoney(book.groups, &book.operations, &book.funds, "09:30:00",
                                  [&notices](const std::string&) { ++notices; });
  benchmark::DoNotOptimize(notices);
}
BENCHMARK(BM_CheckMoney)->Unit(benchmark::kMillisecond);

void BM_CheckMoneyWalkPerProduct(benchmark::State& state) {
  Book& book = TheBook();
  double sum = 0;
  for (auto _ : state) {
    for (const auto& [groupId, name] : book.groups) {
      // Only slots 0 (profit) and 2 (margin) are filled; the others stay zero.
      double operation[6] = {}, fund[6] = {};
      for (const auto& entry : book.operations.GetAccounts())
        if (entry.second->groupId == groupId) {
          operation[0] += entry.second->DanimicProfit;
          operation[2] += entry.second->margin;
        }
      for (const auto& entry : book.funds.GetAccounts())
        if (entry.second->IsInGroup(groupId)) {
          fund[0] += entry.second->dinamicProfit;
          fund[2] += entry.second->margin;
        }
      // Folding the differences into one sum, which is handed to DoNotOptimize, keeps the compiler
      // from dropping the walk. The profits add -25 per product.
      sum += operation[0] - fund[0] + operation[2] - fund[2];
    }
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CheckMoneyWalkPerProduct)->Unit(benchmark::kMillisecond);

}  // namespace
