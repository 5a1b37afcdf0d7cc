#pragma once
// One member of an instrument pool.
struct PoolItem {
  // Instrument id, product id, or the name of another pool; at most 30
  // characters, always terminated.
  char Name[32];
  // 0 futures instrument, 1 futures product, 3 option instrument, 4 option
  // product; any other value (2 in practice) names another pool.
  int Kind;
};
