/*
 * Lays out one quote as a fixed byte image: four texts, the prices and totals of the day, five
 * levels of bids and asks, then an average price and a second date. Nothing here runs; the
 * assertions after the struct turn the layout into a compile-time contract. A member that is
 * moved, resized or dropped shifts the offsets behind it and stops the build, so code that
 * exchanges the raw bytes cannot silently read a wrong field.
 */
#pragma once
// The quote record that every market-data feed of the terminal fills, in the
// layout of the CTP depth market data: 408 bytes, little-endian, texts
// NUL-terminated GBK. The m_pad members are gaps that stay zero in records the
// terminal builds. A price of 10,000,000 or more carries no value.
#include <cstddef>
#include <cstdint>

struct DepthMarketData {
  char TradingDay[9];  // yyyymmdd
  // Holds 30 characters and the NUL. The sizes of the four texts work together: 9 + 31 + 9 + 31 =
  // 80, a multiple of 8, so LastPrice follows without a gap.
  char InstrumentID[31];
  char ExchangeID[9];
  char ExchangeInstID[31];
  double LastPrice;
  double PreSettlementPrice;
  double PreClosePrice;
  double PreOpenInterest;
  double OpenPrice;
  double HighestPrice;
  double LowestPrice;
  int32_t Volume;  // traded today, cumulative
  // Volume ends at 136 + 4 = 140 and the next double is to start at a multiple of 8, here 144. The
  // number in a pad's name is its own offset.
  char m_pad140[4];
  double Turnover;
  double OpenInterest;
  double ClosePrice;
  double SettlementPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;
  double PreDelta;
  double CurrDelta;
  char UpdateTime[9];  // hh:mm:ss
  // 208 + 9 = 217; three bytes bring UpdateMillisec to 220, a multiple of 4. It ends at 224, where
  // a double fits without another gap.
  char m_pad217[3];
  int32_t UpdateMillisec;
  // Each of the five levels takes 32 bytes, bid before ask, so the bid price of level n lies at
  // 224 + 32 x (n - 1): level 5 at 224 + 128 = 352.
  double BidPrice1;
  int32_t BidVolume1;
  char m_pad236[4];
  double AskPrice1;
  int32_t AskVolume1;
  char m_pad252[4];
  double BidPrice2;
  int32_t BidVolume2;
  char m_pad268[4];
  double AskPrice2;
  int32_t AskVolume2;
  char m_pad284[4];
  double BidPrice3;
  int32_t BidVolume3;
  char m_pad300[4];
  double AskPrice3;
  int32_t AskVolume3;
  char m_pad316[4];
  double BidPrice4;
  int32_t BidVolume4;
  char m_pad332[4];
  double AskPrice4;
  int32_t AskVolume4;
  char m_pad348[4];
  double BidPrice5;
  int32_t BidVolume5;
  char m_pad364[4];
  double AskPrice5;
  int32_t AskVolume5;
  char m_pad380[4];
  double AveragePrice;
  char ActionDay[9];  // yyyymmdd; empty from the maker's feed
  // 392 + 9 = 401; seven bytes round the size up to 408, a multiple of 8. As a named member the
  // gap can be set to zero like any field.
  char m_pad401[7];
};
static_assert(sizeof(DepthMarketData) == 408);
static_assert(offsetof(DepthMarketData, TradingDay) == 0);
static_assert(offsetof(DepthMarketData, InstrumentID) == 9);
static_assert(offsetof(DepthMarketData, ExchangeID) == 40);
static_assert(offsetof(DepthMarketData, ExchangeInstID) == 49);
static_assert(offsetof(DepthMarketData, LastPrice) == 80);
static_assert(offsetof(DepthMarketData, PreSettlementPrice) == 88);
static_assert(offsetof(DepthMarketData, PreClosePrice) == 96);
static_assert(offsetof(DepthMarketData, PreOpenInterest) == 104);
static_assert(offsetof(DepthMarketData, OpenPrice) == 112);
static_assert(offsetof(DepthMarketData, HighestPrice) == 120);
static_assert(offsetof(DepthMarketData, LowestPrice) == 128);
static_assert(offsetof(DepthMarketData, Volume) == 136);
static_assert(offsetof(DepthMarketData, Turnover) == 144);
static_assert(offsetof(DepthMarketData, OpenInterest) == 152);
static_assert(offsetof(DepthMarketData, ClosePrice) == 160);
static_assert(offsetof(DepthMarketData, SettlementPrice) == 168);
static_assert(offsetof(DepthMarketData, UpperLimitPrice) == 176);
static_assert(offsetof(DepthMarketData, LowerLimitPrice) == 184);
static_assert(offsetof(DepthMarketData, PreDelta) == 192);
static_assert(offsetof(DepthMarketData, CurrDelta) == 200);
static_assert(offsetof(DepthMarketData, UpdateTime) == 208);
static_assert(offsetof(DepthMarketData, UpdateMillisec) == 220);
static_assert(offsetof(DepthMarketData, BidPrice1) == 224);
static_assert(offsetof(DepthMarketData, BidVolume1) == 232);
static_assert(offsetof(DepthMarketData, AskPrice1) == 240);
static_assert(offsetof(DepthMarketData, AskVolume1) == 248);
static_assert(offsetof(DepthMarketData, BidPrice2) == 256);
static_assert(offsetof(DepthMarketData, BidVolume2) == 264);
static_assert(offsetof(DepthMarketData, AskPrice2) == 272);
static_assert(offsetof(DepthMarketData, AskVolume2) == 280);
static_assert(offsetof(DepthMarketData, BidPrice3) == 288);
static_assert(offsetof(DepthMarketData, BidVolume3) == 296);
static_assert(offsetof(DepthMarketData, AskPrice3) == 304);
static_assert(offsetof(DepthMarketData, AskVolume3) == 312);
static_assert(offsetof(DepthMarketData, BidPrice4) == 320);
static_assert(offsetof(DepthMarketData, BidVolume4) == 328);
static_assert(offsetof(DepthMarketData, AskPrice4) == 336);
static_assert(offsetof(DepthMarketData, AskVolume4) == 344);
static_assert(offsetof(DepthMarketData, BidPrice5) == 352);
static_assert(offsetof(DepthMarketData, BidVolume5) == 360);
static_assert(offsetof(DepthMarketData, AskPrice5) == 368);
static_assert(offsetof(DepthMarketData, AskVolume5) == 376);
static_assert(offsetof(DepthMarketData, AveragePrice) == 384);
static_assert(offsetof(DepthMarketData, ActionDay) == 392);
