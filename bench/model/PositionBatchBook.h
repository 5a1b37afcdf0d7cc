#pragma once
// The book of the position-batch benchmarks: 400 futures of 20 products on
// one exchange, and a batch that gives every account one position in each.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRecords.h"

namespace positionbench {

constexpr int kAccounts = 1000;
constexpr int kPositionsPerAccount = 400;

using PositionBatch = std::map<std::string, std::map<std::string, std::vector<InvestorPositionField>>>;

// Account ids from firstId on, eight digits.
inline std::string AccountId(int firstId, int i) {
  char id[16];
  std::snprintf(id, sizeof id, "%08d", firstId + i);
  return id;
}

inline std::string InstrumentId(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "p%02d%04d", i / 20, 2400 + i % 20);
  return id;
}

inline void AddInstruments(InstrumentManager& instruments) {
  for (int i = 0; i < kPositionsPerAccount; ++i) {
    auto* instrument = new InstrumentInfo;
    CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
    char product[8];
    std::snprintf(product, sizeof product, "p%02d", i / 20);
    CopyText(instrument->ProductID, product);
    CopyText(instrument->ExchangeID, "SHFE");
    instrument->InstrumentType = '1';
    instrument->ProductClass = '1';
    instrument->VolumeMultiple = 10;
    instrument->PriceTick = 1;
    instrument->ExpireDate = 20241213;
    instrument->CompleteLoadedFields();
    instruments.AddInstrument(instrument);
  }
}

// Every account's positions, long and short in turn, of volume + i % 7 lots;
// brokerId is empty for operation accounts.
inline PositionBatch MakeBatch(int firstId, const char* brokerId, int volume) {
  PositionBatch batch;
  for (int a = 0; a < kAccounts; ++a) {
    auto& byInstrument = batch[AccountId(firstId, a)];
    for (int i = 0; i < kPositionsPerAccount; ++i) {
      InvestorPositionField r{};
      CopyText(r.InvestorID, AccountId(firstId, a).c_str());
      CopyText(r.BrokerID, brokerId);
      CopyText(r.InstrumentID, InstrumentId(i).c_str());
      r.HedgeFlag = '1';
      r.Direction = i % 2 == 0 ? '0' : '1';
      r.Volume = volume + i % 7;
      r.Margin = 1000.0 * r.Volume;
      r.priceByVol = 3400;
      r.price = 3450;
      byInstrument[InstrumentId(i)].push_back(r);
    }
  }
  return batch;
}

}  // namespace positionbench
