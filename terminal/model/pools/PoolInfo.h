#pragma once
// A named set of instruments and products that the risk server defines, to
// which risk rules can apply. Owned by a PoolManager; used on the thread of the
// risk-plan store that owns the manager.
#include <memory>
#include <vector>

#include "Kelvo_String.h"
#include "PoolItem.h"

class PoolInfo {
 public:
  // Id 0, empty name, no items.
  PoolInfo();
  ~PoolInfo();
  PoolInfo(const PoolInfo&) = delete;
  PoolInfo& operator=(const PoolInfo&) = delete;

  int PoolID;
  Kelvo_String PoolName;

  // Appends a member; the name is cut to 30 characters.
  void AddItem(const char* name, int kind);
  // The members in the order received.
  const std::vector<std::unique_ptr<PoolItem>>& GetItems() const { return m_items; }

  // Names compare ignoring case. Futures: an instrument item (kind 0) with the
  // instrument id or a product item (kind 1) with the product id.
  bool ContainsFuturesItem(const char* instrumentId, const char* productId) const;
  // The same with option instrument (3) and option product (4) items.
  bool ContainsOptionItem(const char* instrumentId, const char* productId) const;
  // A futures product item (kind 1) with the product id.
  bool ContainsProduct(const char* productId) const;
  // All four bond futures products (T, TS, TF, TL) as product items.
  bool HasAllBondFutures() const;
  // All four stock-index futures products (IF, IH, IC, IM) as product items.
  bool HasAllIndexFutures() const;

 private:
  bool ContainsItem(int kind, const char* name) const;

  std::vector<std::unique_ptr<PoolItem>> m_items;
};
