#pragma once
// Figures per operation account, posted by the data manager to the
// operation-account view (the receiver owns it): message 1224 carries each
// account's one-side risk degree in FirstMap, message 1242 its delta-adjusted
// net exposure; SecondMap stays empty in both.
#include <map>
#include <string>

struct AccountValueMaps {
  std::map<std::string, double> FirstMap;   // account id -> figure
  std::map<std::string, double> SecondMap;  // account id -> figure
};
