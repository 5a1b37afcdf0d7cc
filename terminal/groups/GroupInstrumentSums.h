#pragma once
// The sums of one instrument over a product group's members.
#include <cstdint>

struct GroupInstrumentSums {
  int32_t m_nLongVolume = 0;
  int32_t m_nShortVolume = 0;
  double m_dLongValue = 0;
  double m_dShortValue = 0;
  double m_dLongMargin = 0;
  double m_dShortMargin = 0;
  double m_dTradeValue = 0;     // of the members' trades of the instrument
  double m_dOpenInterest = 0;   // as the member positions carry it

  void Clear() { *this = GroupInstrumentSums(); }
};
