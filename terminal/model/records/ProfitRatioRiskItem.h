#pragma once
// One per-trade floating-loss alert of a position: the data manager's alert
// list owns one per active alert of an operation account, the positions
// pane's one per alert of the terminal (its own of the fund accounts and the
// data manager's), and each message about it (1204, 1205 to the positions
// pane, 1176, 1177 to the risk-account view) carries a copy that the receiver
// owns.
#include "Kelvo_String.h"

struct ProfitRatioRiskItem {
  Kelvo_String AccountID;
  Kelvo_String BrokerID;  // empty for operation accounts
  Kelvo_String InstrumentID;
  char Direction = 0;
  double Threshold = 0;  // percent
  double Ratio = 0;      // per-trade floating profit / dynamic equity, a fraction
};
