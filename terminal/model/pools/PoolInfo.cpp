/*
 * Answers whether a pool covers an instrument or product by walking its items. The public
 * questions all come down to ContainsItem, where kind and name must both agree, so an option item
 * never answers for a futures product of the same name.
 */
#include "PoolInfo.h"

#include <cstring>

#include "AsciiText.h"
#include "CommonHelpers.h"
#include "ProductFamilies.h"

namespace {

constexpr size_t kMaxNameLength = 30;

}  // namespace

PoolInfo::PoolInfo() : PoolID(0) {}

PoolInfo::~PoolInfo() = default;

void PoolInfo::AddItem(const char* name, int kind) {
  auto item = std::make_unique<PoolItem>();
  CopyText(item->Name, name, kMaxNameLength);
  item->Kind = kind;
  m_items.push_back(std::move(item));
}

bool PoolInfo::ContainsItem(int kind, const char* name) const {
  if (name == nullptr) return false;
  for (const auto& item : m_items) {
    if (item->Kind == kind && EqualsIgnoringAsciiCase(item->Name, name)) return true;
  }
  return false;
}

bool PoolInfo::ContainsFuturesItem(const char* instrumentId, const char* productId) const {
  // Either item is enough, so one product item covers every contract of that product. A null id
  // just fails its own half.
  return ContainsItem(0, instrumentId) || ContainsItem(1, productId);
}

bool PoolInfo::ContainsOptionItem(const char* instrumentId, const char* productId) const {
  return ContainsItem(3, instrumentId) || ContainsItem(4, productId);
}

bool PoolInfo::ContainsProduct(const char* productId) const { return ContainsItem(1, productId); }

// Only product items count: a pool that lists single contracts of a family does not hold it whole.
bool PoolInfo::HasAllBondFutures() const {
  for (const char* product : kBondFuturesProducts) {
    if (!ContainsProduct(product)) return false;
  }
  return true;
}

bool PoolInfo::HasAllIndexFutures() const {
  for (const char* product : kStockIndexFuturesProducts) {
    if (!ContainsProduct(product)) return false;
  }
  return true;
}
