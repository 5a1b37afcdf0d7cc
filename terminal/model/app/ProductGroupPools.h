#pragma once
// The instrument pools of the product-group view's risk-plan store, as the fund
// accounts read them when they sum pool measures. The view implements it over
// its PoolManager and registers itself with SetAppProductGroupPools
// (ApplicationObjects.h); before the view exists every look-up yields null.
// User-interface thread only.
class PoolInfo;

class ProductGroupPools {
 public:
  virtual ~ProductGroupPools() = default;
  // Null when absent. The pool stays the store's.
  virtual PoolInfo* GetPool(int poolId) const = 0;
  // The first pool, in id order, whose name equals the text exactly; null when none.
  virtual PoolInfo* FindPoolByName(const char* name) const = 0;
};
