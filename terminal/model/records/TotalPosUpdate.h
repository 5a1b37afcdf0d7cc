#pragma once
// A change of one account's share of an instrument side in the data manager's
// summary of the operation accounts' positions, posted to the total-position
// dialog. The sender fills it after changing the summary; the receiver owns it.
// Messages: 1197 row added, 1199 row removed, 1201 row changed.
#include <memory>

#include "Kelvo_String.h"

class PositionInfo;
class PositionSummary;

struct TotalPosUpdate {
  Kelvo_String InstrumentID;
  char Direction = 0;
  int InstrumentVolume = 0;  // the side's lots after the change
  Kelvo_String AccountID;
  Kelvo_String AccountName;   // added rows only
  int AccountVolume = 0;      // added and changed rows
  double InstrumentMargin = 0;
  double AccountMargin = 0;   // Margin + HedgeMargin; added and changed rows
  double InstrumentMarketValue = 0;
  double AccountMarketValue = 0;  // the position's MarketValue; added and changed rows

  // Every field (message 1197).
  static std::unique_ptr<TotalPosUpdate> ForAddedRow(const PositionSummary& summary, const PositionInfo& position,
                                                     const char* accountName);
  // Every field but the account name (message 1201).
  static std::unique_ptr<TotalPosUpdate> ForChangedRow(const PositionSummary& summary, const PositionInfo& position);
  // The side's totals and the account id; the account's figures stay 0 (message 1199).
  static std::unique_ptr<TotalPosUpdate> ForRemovedRow(const PositionSummary& summary, const PositionInfo& position);
};
