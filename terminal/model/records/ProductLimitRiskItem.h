#pragma once
// The level row of a position's price-limit risk, filled by the data
// manager's up-limit and down-limit checks: the quote's prices, the level
// reached (2 force close, 1 warning) and the limits of the side checked.
#include "Kelvo_String.h"

struct ProductLimitRiskItem {
  Kelvo_String AccountID;
  Kelvo_String InstrumentID;
  Kelvo_String ProductID;
  char Direction = 0;
  double LastPrice = 0;
  double UpperLimitPrice = 0;
  double LowerLimitPrice = 0;
  int Level = 0;
  double WarnLimit = 0;
  double ForceLimit = 0;
  int Volume = 0;
};
