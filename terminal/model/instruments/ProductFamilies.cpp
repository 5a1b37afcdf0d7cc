/*
 * Exact product id checks: both public tests compare the whole id, case included, with their
 * table, so T matches while T2406 does not.
 */
#include "ProductFamilies.h"

#include <cstring>

namespace {

template <size_t N>
bool IsOneOf(const char* productId, const char* const (&products)[N]) {
  // strcmp must not be given a null pointer, so a null id belongs to no family.
  if (productId == nullptr) return false;
  for (const char* product : products) {
    if (std::strcmp(productId, product) == 0) return true;
  }
  return false;
}

}  // namespace

bool IsBondFuturesProduct(const char* productId) { return IsOneOf(productId, kBondFuturesProducts); }

bool IsStockIndexFuturesProduct(const char* productId) { return IsOneOf(productId, kStockIndexFuturesProducts); }
