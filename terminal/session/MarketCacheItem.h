#pragma once
// One entry of the quote throttle's input queue or pending list.
#include <memory>
#include <string>

#include "DepthMarketData.h"
#include "Kelvo_QueueObject.h"

class MarketCacheItem : public Kelvo_QueueObject {
 public:
  enum Kind { NewQuote = 50001, Acknowledgement = 50002, Timer = 50003 };

  explicit MarketCacheItem(int kind) : m_nKind(kind) {}
  int GetType() override { return m_nKind; }

  const int m_nKind;
  std::unique_ptr<DepthMarketData> m_pQuote;  // kind 50001 only; owned
  std::string m_strInstrumentId;             // kind 50002 only
};
