/*
 * Looks a code up without inserting; the map keeps ownership.
 */
#include "DeclarationFeeMap.h"

DeclarationFeeInfo* DeclarationFeeMap::Find(const char* code) const {
  auto it = Fees.find(code);
  return it != Fees.end() ? it->second.get() : nullptr;
}
