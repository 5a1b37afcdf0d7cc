#pragma once
#include <string>
#include <vector>
// The fund-account pane's position instruments, for the product-group pane.
class FundPositionInstruments {
 public:
  virtual ~FundPositionInstruments() = default;
  virtual void GetAllPositionInstruments(std::vector<std::string>& instruments) const = 0;
  virtual void GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& instruments) const = 0;
};
