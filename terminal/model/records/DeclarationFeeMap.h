#pragma once
// One fund account's declaration-fee figures, by code; the view keeps one per
// account. It owns its records.
#include <map>
#include <memory>
#include <string>

#include "DeclarationFeeInfo.h"

struct DeclarationFeeMap {
  std::map<std::string, std::unique_ptr<DeclarationFeeInfo>, std::less<>> Fees;  // code -> figures

  // Null when the code has none.
  DeclarationFeeInfo* Find(const char* code) const;
};
