#pragma once
// What a pane hands to the proxy-order dialog to select: the account, the
// instrument, the side and offset of an order, with its price, volume and
// hedge. Texts GBK; 0 in a flag leaves the dialog's own choice.
#include <string>

struct ThirdOrderPreset {
  std::string accountId;
  std::string instrumentId;
  char direction = 0;  // '0' buy, '1' sell
  char offset = 0;     // '0' open, '1' close, '3' close today
  double price = 0;    // limit price
  int volume = 0;      // lots
  int hedge = 0;       // 0 speculation, 1 hedge
  std::string exchangeId;  // the instrument's; the dialog does not read it
};
