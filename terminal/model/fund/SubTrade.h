#pragma once
// One trade of the day of a fund account, from a pushed trade record. Owned by
// the account. Texts are NUL-terminated and cut to the lengths noted.
#include <cstdint>

struct SubTrade {
  char brokerId[11];      // 10 characters
  char investorId[13];    // 12 characters
  char instrumentId[32];  // 31 characters
  char productId[31];     // 30 characters; empty when the instrument store does not know the instrument
  int32_t volume;
  double price;
  char direction;
  char offsetFlag;
  int32_t volumeMultiple;  // 0 when the instrument store does not know the instrument
  char orderSysId[21];     // 20 characters
  char tradeId[50];        // 20 characters

  // volume x price x volume multiple
  double GetValue() const { return volume * price * volumeMultiple; }
};
