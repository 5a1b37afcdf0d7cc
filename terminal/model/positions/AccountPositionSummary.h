#pragma once
// One account's share of one instrument side in a position summary. Owned by
// the InstrumentPositionSummary whose side map holds it.
#include "Kelvo_String.h"

struct AccountPositionSummary {
  Kelvo_String AccountID;  // the key in the side map
  Kelvo_String Name;       // the account name the caller gave; "-" in the product tree
  int Volume = 0;          // lots
  double MarketValue = 0;  // volume x last price x multiple
  double Margin = 0;       // margin + hedge margin of the lots
};
