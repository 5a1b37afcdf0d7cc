#pragma once
// What the position-selection pane asks for: which accounts, instruments,
// products, sides, hedge parts and exchanges to list, and how to sort them.
// An empty text, or "全部", lets every position through its test. Copied into
// the data manager's messages; each copy is used by one thread.
#include <cstdint>

#include "Kelvo_String.h"

class PositionInfo;

class PositionFilter {
 public:
  // Account kind 0, six empty texts, sort mode 0.
  PositionFilter();

  int32_t accountKind;  // 0 operation accounts, 1 fund accounts, 2 both
  Kelvo_String account;     // an account id or "全部"; empty: no filter set
  // "全部", "期货", "期权", a part of an instrument id ending in "*" (letter
  // case ignored), or any other part of an instrument id.
  Kelvo_String instrument;
  Kelvo_String product;     // a product id (letter case ignored) or "全部"
  Kelvo_String side;        // "买", "卖" or "全部"
  // "投机", "套保" or "全部"; also picks the figure that sorts by volume or price.
  Kelvo_String hedge;
  Kelvo_String exchange;    // a part of an exchange's short name, or "全部"
  int32_t sortMode;         // 0 none; 1 to 24, odd ascending, even descending

  // True when filterText is empty, "全部", or equal to value.
  static bool MatchText(const char* filterText, const char* value);
  // The instrument, product, side, hedge and exchange tests; each text that is
  // empty or "全部" passes every position.
  bool Matches(const PositionInfo& position) const;
};
