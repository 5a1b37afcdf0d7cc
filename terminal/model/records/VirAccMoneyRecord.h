#pragma once
// The figures of one operation account that the data manager posts to the
// operation-account pane whenever its positions change (message 1190); zero
// first, then filled; the pane frees it.
#include <cstddef>

struct VirAccMoneyRecord {
  char AccountID[56];   // at most 49 characters
  double NetOpenValue;  // open value of the long positions - that of the short ones
  double MarginRatio;   // |long - short margin| / dynamic equity; 1.0 without equity
  char Reserved[8];
};
static_assert(sizeof(VirAccMoneyRecord) == 80);
static_assert(offsetof(VirAccMoneyRecord, NetOpenValue) == 56);
static_assert(offsetof(VirAccMoneyRecord, MarginRatio) == 64);
