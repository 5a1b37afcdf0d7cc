#pragma once
// The risk trial's price choice for one product or instrument (one key space
// for both ids): a price type 0..5 and, for type 5 (a custom price), the price.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct TryRiskPriceSetting {
  int32_t priceType = 0;
  double price = 0.0;  // type 5 only; 0 otherwise
};

// Product or instrument id -> its setting, the map owning each one.
using TryRiskPriceMap = std::map<std::string, std::unique_ptr<TryRiskPriceSetting>, std::less<>>;
