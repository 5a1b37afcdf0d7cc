#pragma once
// The price-limit risk of one position, posted by the data manager's up-limit
// and down-limit checks to the price-limit view.
// Message 1210: lParam 0 force-close level (risk row and a position copy),
// lParam 1 warning level (risk row only); the texts stay empty.
// Message 1211: the risk is gone (account, instrument and direction only).
// The stop-profit close answer (1209) carries the account id and Count.
#include <memory>

#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "ProductLimitRiskItem.h"

struct ProductLimitRisk {
  Kelvo_String AccountID;
  Kelvo_String InstrumentID;
  int Count = 0;  // the account's number of positions (message 1209)
  char Direction = 0;
  // Owned with the record, so a message that is never handled frees them; a
  // receiver that keeps one moves it out.
  std::unique_ptr<ProductLimitRiskItem> RiskRow;
  std::unique_ptr<PositionInfo> Position;  // a copy, force-close level only
};
