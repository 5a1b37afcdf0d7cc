#pragma once
// The records of the two market-data interfaces, as the interfaces hand them
// to their callbacks and take them in requests, and as the wire carries them
// (little-endian, texts NUL-terminated GBK).
//
// The CTP family's records have the layouts the terminal's feeds pass on
// unchanged; the maker's family keeps the same positions for every field the
// feeds read, and its own layout elsewhere. Reserved bytes are the stand-in's.
#include <cstddef>
#include <cstdint>

#define MDAPI_EXPORT __attribute__((visibility("default")))

// ---- CTP family ----

struct MdReqUserLoginField {
  char TradingDay[9];
  char BrokerID[11];
  char UserID[16];
  char Password[41];
  char UserProductInfo[11];
  char Reserve[140];
};
static_assert(sizeof(MdReqUserLoginField) == 228);
static_assert(offsetof(MdReqUserLoginField, BrokerID) == 9);
static_assert(offsetof(MdReqUserLoginField, UserID) == 20);

struct MdRspUserLoginField {
  char TradingDay[9];
  char LoginTime[9];
  char BrokerID[11];
  char UserID[16];
  char SystemName[41];
  int32_t FrontID;
  int32_t SessionID;
  char MaxOrderRef[13];
  char SHFETime[9];
  char DCETime[9];
  char CZCETime[9];
  char FFEXTime[9];
  char INETime[9];
  char m_pad154[2];
};
static_assert(sizeof(MdRspUserLoginField) == 156);
static_assert(offsetof(MdRspUserLoginField, LoginTime) == 9);
static_assert(offsetof(MdRspUserLoginField, BrokerID) == 18);
static_assert(offsetof(MdRspUserLoginField, UserID) == 29);
static_assert(offsetof(MdRspUserLoginField, SystemName) == 45);
static_assert(offsetof(MdRspUserLoginField, FrontID) == 88);
static_assert(offsetof(MdRspUserLoginField, SessionID) == 92);
static_assert(offsetof(MdRspUserLoginField, MaxOrderRef) == 96);
static_assert(offsetof(MdRspUserLoginField, SHFETime) == 109);
static_assert(offsetof(MdRspUserLoginField, DCETime) == 118);
static_assert(offsetof(MdRspUserLoginField, CZCETime) == 127);
static_assert(offsetof(MdRspUserLoginField, FFEXTime) == 136);
static_assert(offsetof(MdRspUserLoginField, INETime) == 145);

struct MdRspInfoField {
  int32_t ErrorID;
  char ErrorMsg[81];
  char m_pad85[3];
};
static_assert(sizeof(MdRspInfoField) == 88);
static_assert(offsetof(MdRspInfoField, ErrorMsg) == 4);

struct MdSpecificInstrumentField {
  char InstrumentID[31];
};
static_assert(sizeof(MdSpecificInstrumentField) == 31);

// One level of the book: price, then volume and 4 bytes of padding.
struct MdBookLevel {
  double BidPrice;
  int32_t BidVolume;
  char m_padBid[4];
  double AskPrice;
  int32_t AskVolume;
  char m_padAsk[4];
};
static_assert(sizeof(MdBookLevel) == 32);

// The part of a quote both families lay out alike: everything up to and
// including the average price.
struct MdQuoteBody {
  char TradingDay[9];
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
  int32_t Volume;
  char m_pad140[4];
  double Turnover;
  double OpenInterest;
  double ClosePrice;
  double SettlementPrice;
  double UpperLimitPrice;
  double LowerLimitPrice;
  double PreDelta;
  double CurrDelta;
  char UpdateTime[9];
  char m_pad217[3];
  int32_t UpdateMillisec;
  MdBookLevel Levels[5];
  double AveragePrice;
};
static_assert(sizeof(MdQuoteBody) == 392);
static_assert(offsetof(MdQuoteBody, ExchangeID) == 40);
static_assert(offsetof(MdQuoteBody, ExchangeInstID) == 49);
static_assert(offsetof(MdQuoteBody, LastPrice) == 80);
static_assert(offsetof(MdQuoteBody, Volume) == 136);
static_assert(offsetof(MdQuoteBody, Turnover) == 144);
static_assert(offsetof(MdQuoteBody, CurrDelta) == 200);
static_assert(offsetof(MdQuoteBody, UpdateTime) == 208);
static_assert(offsetof(MdQuoteBody, UpdateMillisec) == 220);
static_assert(offsetof(MdQuoteBody, Levels) == 224);
static_assert(offsetof(MdQuoteBody, AveragePrice) == 384);

struct MdDepthMarketDataField {
  MdQuoteBody Quote;
  char ActionDay[9];
  char m_pad401[7];
};
static_assert(sizeof(MdDepthMarketDataField) == 408);
static_assert(offsetof(MdDepthMarketDataField, ActionDay) == 392);

// ---- the maker's family ----

struct KvMdReqUserLoginField {
  char TradingDay[9];
  char BrokerID[11];
  char UserID[16];
  char Password[41];
  char UserProductInfo[11];
  char Reserve[364];
};
static_assert(sizeof(KvMdReqUserLoginField) == 452);
static_assert(offsetof(KvMdReqUserLoginField, BrokerID) == 9);

struct KvMdRspUserLoginField {
  char TradingDay[9];
  char LoginTime[9];
  char BrokerID[11];
  char UserID[16];
  char SystemName[41];
  int32_t FrontID;
  int32_t SessionID;
  char MaxOrderRef[13];
  char SHFETime[9];
  char DCETime[9];
  char CZCETime[9];
  char FFEXTime[9];
  char Reserve[15];
};
static_assert(sizeof(KvMdRspUserLoginField) == 160);
static_assert(offsetof(KvMdRspUserLoginField, SystemName) == 45);
static_assert(offsetof(KvMdRspUserLoginField, FrontID) == 88);
static_assert(offsetof(KvMdRspUserLoginField, SessionID) == 92);
static_assert(offsetof(KvMdRspUserLoginField, MaxOrderRef) == 96);
static_assert(offsetof(KvMdRspUserLoginField, FFEXTime) == 136);

struct KvMdRspInfoField {
  int32_t ErrorID;
  char ErrorMsg[81];
  char m_pad85[3];
};
static_assert(sizeof(KvMdRspInfoField) == 88);
static_assert(offsetof(KvMdRspInfoField, ErrorMsg) == 4);

struct KvMdInstrumentField {
  char InstrumentID[31];
};
static_assert(sizeof(KvMdInstrumentField) == 31);

struct KvMdDepthMarketDataField {
  MdQuoteBody Quote;
  char Reserve[8];
};
static_assert(sizeof(KvMdDepthMarketDataField) == 400);
