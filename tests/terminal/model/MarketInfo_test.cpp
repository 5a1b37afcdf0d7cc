/*
 * Checks that a quote stored in a MarketInfo comes back whole, that a null quote changes nothing,
 * and that a reader thread sees whole quotes while another thread writes.
 */
#include "MarketInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A quote whose every byte from the instrument id on is the same value, so a
// reader can tell a whole quote from a mix of two.
DepthMarketData Uniform(unsigned char value) {
  DepthMarketData quote;
  std::memset(&quote, value, sizeof quote);
  return quote;
}

bool IsUniform(const DepthMarketData& quote) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&quote);
  for (size_t k = 1; k < sizeof quote; ++k)
    if (bytes[k] != bytes[0]) return false;
  return true;
}

TEST(MarketInfoTest, StartsZeroedAndTheQuoteIsTheRecordsFirstBytes) {
  MarketInfo info;
  // Filled with 0x55 first, so zeros found afterwards must have come from the record.
  DepthMarketData out = Uniform(0x55);
  info.GetDepthMarketData(&out);
  EXPECT_TRUE(IsUniform(out));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&out)[0], 0);

  DepthMarketData quote{};
  std::strcpy(quote.InstrumentID, "rb2405");
  quote.LastPrice = 3650;
  info.SetDepthMarketData(&quote);
  // Reading the record through a quote pointer works only while the quote sits at offset 0.
  const auto* asQuote = reinterpret_cast<const DepthMarketData*>(&info);
  EXPECT_STREQ(asQuote->InstrumentID, "rb2405");
  EXPECT_EQ(asQuote->LastPrice, 3650);
}

TEST(MarketInfoTest, NullQuoteLeavesTheRecord) {
  MarketInfo info;
  const DepthMarketData quote = Uniform(7);
  info.SetDepthMarketData(&quote);
  info.SetDepthMarketData(nullptr);
  DepthMarketData out{};
  info.GetDepthMarketData(&out);
  EXPECT_EQ(std::memcmp(&out, &quote, sizeof quote), 0);
}

TEST(MarketInfoTest, ReaderNeverSeesAHalfWrittenQuote) {
  MarketInfo info;
  const DepthMarketData first = Uniform(1);
  info.SetDepthMarketData(&first);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    DepthMarketData out;
    while (!stop.load()) {
      info.GetDepthMarketData(&out);
      if (!IsUniform(out)) torn.fetch_add(1);
    }
  });
  for (int round = 0; round < 200000; ++round) {
    // 0xA5 and 0x5A differ in every bit, so a copy mixing bytes of two neighbouring rounds fails
    // IsUniform.
    const DepthMarketData quote = Uniform(static_cast<unsigned char>(round % 2 == 0 ? 0xA5 : 0x5A));
    info.SetDepthMarketData(&quote);
  }
  // The reader loops until it sees this flag, so join would never return without it. The count is
  // read after the join, when it can no longer change.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
