#pragma once
// One group of the grouped-position answer: its name and the lots of each
// instrument in it. The answer maps group ids to holders; -1 stands for all
// accounts. Owned by the answer's receiver.
#include <map>
#include <memory>
#include <string>

#include "Kelvo_String.h"
#include "PositionVolumeSummary.h"

class StringMapHolder {
 public:
  using SummaryMap = std::map<std::string, std::unique_ptr<PositionVolumeSummary>, std::less<>>;

  // Empty name and map.
  StringMapHolder();
  ~StringMapHolder();
  StringMapHolder(const StringMapHolder&) = delete;
  StringMapHolder& operator=(const StringMapHolder&) = delete;

  Kelvo_String Name;
  SummaryMap Summaries;  // instrument id -> its lots

  // Deletes every summary of the map.
  void Clear();
};
