#pragma once
// A change in the by-product summary of an account store, posted to a
// total-position window with the product's and the instrument's side totals
// after the change. The receiver owns it.
// Operation accounts: 1198 row added, 1200 an account's entry removed, 1202 an
// entry changed. Fund accounts: 1233 added, 1234 removed, 1235 changed.
#include <memory>

#include "Kelvo_String.h"

class PositionSummary;

struct ProductPosUpdate {
  Kelvo_String ProductID;
  char Direction = 0;
  int ProductVolume = 0;  // the side's lots of the product
  int NetVolume = 0;      // long minus short lots of the product; fund-account rows only
  Kelvo_String InstrumentID;
  int InstrumentVolume = 0;   // the side's lots of the instrument inside the product
  Kelvo_String ProductName;   // short name; added rows only
  double ProductMargin = 0;
  double InstrumentMargin = 0;
  double ProductMarketValue = 0;
  double InstrumentMarketValue = 0;

  // The row of a product, instrument and side from the summary's product
  // tree. productName is given for added rows only (null otherwise);
  // withNetVolume for the fund-account store's rows.
  static std::unique_ptr<ProductPosUpdate> FromSummary(const PositionSummary& summary, const char* productId,
                                                       const char* instrumentId, char direction,
                                                       const char* productName, bool withNetVolume);
};
