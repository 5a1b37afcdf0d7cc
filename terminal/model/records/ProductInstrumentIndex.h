#pragma once
// The instruments that any account holds, by product (message 1218 for the
// price-type dialog). The instruments belong to the instrument store.
#include <map>
#include <string>

class InstrumentInfo;

struct ProductInstrumentIndex {
  using InstrumentMap = std::map<std::string, InstrumentInfo*, std::less<>>;  // instrument id -> instrument

  std::map<std::string, InstrumentMap, std::less<>> Products;  // product id -> its instruments

  void Clear() { Products.clear(); }
};
