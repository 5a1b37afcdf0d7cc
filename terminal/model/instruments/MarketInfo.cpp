#include "MarketInfo.h"

#include <cstddef>
#include <cstring>

#include "Kelvo_AutoLock.h"

// Readers that take the record as a DepthMarketData* rely on the quote coming
// first. The lock's virtual table makes the class non-standard-layout, where
// offsetof is only conditionally supported; g++ gives the true offset.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MarketInfo, m_DepthMarketData) == 0);
#pragma GCC diagnostic pop

MarketInfo::MarketInfo() : m_DepthMarketData{} {}

void MarketInfo::SetDepthMarketData(const DepthMarketData* quote) {
  if (quote == nullptr) return;
  Kelvo_AutoLock hold(&m_Lock);
  std::memcpy(&m_DepthMarketData, quote, sizeof m_DepthMarketData);
}

void MarketInfo::GetDepthMarketData(DepthMarketData* out) {
  if (out == nullptr) return;
  Kelvo_AutoLock hold(&m_Lock);
  std::memcpy(out, &m_DepthMarketData, sizeof m_DepthMarketData);
}
