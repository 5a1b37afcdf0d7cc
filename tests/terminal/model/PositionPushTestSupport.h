#pragma once
// Pushed position records of the store tests, written as short table rows.
#include <map>
#include <string>
#include <vector>

#include "CommonHelpers.h"
#include "KVMonitorTradingRecords.h"

namespace positionpush {

struct Push {
  const char* account;
  const char* instrument;
  char hedgeFlag;  // '1' speculation, else hedge
  char direction;
  int volume;
  double margin;
  int entryType = 0;
  int frozen = 0;
};

// brokerId is empty for operation accounts.
inline InvestorPositionField RecordOf(const Push& push, const char* brokerId) {
  InvestorPositionField r{};
  CopyText(r.InvestorID, push.account);
  CopyText(r.BrokerID, brokerId);
  CopyText(r.InstrumentID, push.instrument);
  r.HedgeFlag = push.hedgeFlag;
  r.Direction = push.direction;
  r.Volume = push.volume;
  r.Margin = push.margin;
  r.priceByVol = 3400;
  r.price = 3450;
  r.todayvol = 1;
  r.FrozenVolume = push.frozen;
  r.EntryType = push.entryType;
  return r;
}

// Records by account, then by instrument, as the stores take a batch.
using Batch = std::map<std::string, std::map<std::string, std::vector<InvestorPositionField>>>;

inline Batch BatchOf(const std::vector<Push>& pushes, const char* brokerId) {
  Batch batch;
  for (const Push& push : pushes) batch[push.account][push.instrument].push_back(RecordOf(push, brokerId));
  return batch;
}

}  // namespace positionpush
