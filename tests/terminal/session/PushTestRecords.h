/*
 * Fills money and position records and returns them by value, with the fields not set here left
 * zero; the functions are inline so that several test sources can include them.
 */
#pragma once
// The money and position records the push tests send.
#include <cstring>

#include "KVMonitorRecords.h"

namespace sessiontest {

inline InvestorMoneyField Money(const char* broker, const char* account, double preBalance, double balance) {
  InvestorMoneyField money{};
  // The copies are unbounded, so each id must fit its field together with its closing zero.
  std::strcpy(money.BrokerID, broker);
  std::strcpy(money.AccountID, account);
  money.PreBalance = preBalance;
  money.Balance = balance;
  return money;
}

// A long speculation position.
inline InvestorPositionField Position(const char* broker, const char* account, const char* instrument, int volume = 1) {
  InvestorPositionField position{};
  std::strcpy(position.BrokerID, broker);
  std::strcpy(position.InvestorID, account);
  std::strcpy(position.InstrumentID, instrument);
  position.Direction = '0';
  position.HedgeFlag = '1';
  position.Volume = volume;
  return position;
}

}  // namespace sessiontest
