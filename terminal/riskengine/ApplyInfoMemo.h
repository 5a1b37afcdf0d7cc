#pragma once
// One caller's memo of the operation-account store's look-up of an
// account's band record in force: the record found for the account, the
// trading day and a time text, under the store's generation of its band
// lists. The store answers from it while all four are unchanged, which spares
// the two look-ups by account and the parsing of the time on every quote.
#include <cstdint>
#include <string>

class VirtualNetValue2RiskPlan;

struct ApplyInfoMemo {
  uint64_t generation = 0;  // 0: nothing memorised
  int32_t tradingDay = 0;
  char timeText[16] = {};
  std::string accountId;
  VirtualNetValue2RiskPlan* record = nullptr;  // the store's; null when none was in force

  // Whether the last look-up was memorised.
  bool Holds() const { return generation != 0; }
};
