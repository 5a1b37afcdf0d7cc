/*
 * Turns the maker's login, error, instrument and quote records into the layouts the market-data
 * manager takes. Each converter starts from a zeroed record, returns it as it is for a null
 * source, and otherwise fills it field by field. Texts go through CopyText, which relies on that
 * zeroing for the terminator; numbers are assigned or, in ConvertDepth, partly copied as blocks.
 * Results are returned by value, so they hold no pointer into the source.
 */
#include "MdRecordConversion.h"

#include <cstddef>
#include <cstring>

namespace {

// At most limit bytes of the text, stopping at its end; the rest stays zero.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M], size_t limit) {
  // N - 1 below would wrap round for an empty array.
  static_assert(N > 0);
  // One byte is kept back for the terminator, whatever limit asks: N = 9 gives a room of at most
  // 8.
  const size_t room = limit < N - 1 ? limit : N - 1;
  // The length is bounded by the source array as well, so a text without a terminator is not read
  // past its end. No zero is written here: the target must be zeroed beforehand. With N = 9, limit
  // 8 and a source full to the end, 8 bytes are copied and to[8] stays zero.
  std::memcpy(to, from, strnlen(from, room < M ? room : M));
}

}  // namespace

MdRspUserLoginField ConvertLogin(const KvMdRspUserLoginField* login) {
  MdRspUserLoginField out{};
  if (login == nullptr) return out;
  CopyText(out.TradingDay, login->TradingDay, 8);
  CopyText(out.LoginTime, login->LoginTime, 8);
  CopyText(out.BrokerID, login->BrokerID, 10);
  CopyText(out.UserID, login->UserID, 15);
  CopyText(out.SystemName, login->SystemName, 40);
  out.FrontID = login->FrontID;
  out.SessionID = login->SessionID;
  CopyText(out.MaxOrderRef, login->MaxOrderRef, 12);
  CopyText(out.SHFETime, login->SHFETime, 8);
  CopyText(out.DCETime, login->DCETime, 8);
  CopyText(out.CZCETime, login->CZCETime, 8);
  CopyText(out.FFEXTime, login->FFEXTime, 8);
  return out;
}

// A null source comes out as ErrorID 0 with an empty message.
MdRspInfoField ConvertError(const KvMdRspInfoField* error) {
  MdRspInfoField out{};
  if (error == nullptr) return out;
  out.ErrorID = error->ErrorID;
  CopyText(out.ErrorMsg, error->ErrorMsg, 80);
  return out;
}

MdSpecificInstrumentField ConvertInstrument(const KvMdInstrumentField* instrument) {
  MdSpecificInstrumentField out{};
  if (instrument != nullptr) CopyText(out.InstrumentID, instrument->InstrumentID, 30);
  return out;
}

DepthMarketData ConvertDepth(const KvMdDepthMarketDataField* quote) {
  DepthMarketData out{};
  if (quote == nullptr) return out;
  const MdQuoteBody& in = quote->Quote;
  CopyText(out.TradingDay, in.TradingDay, 8);
  CopyText(out.InstrumentID, in.InstrumentID, 30);
  CopyText(out.ExchangeID, in.ExchangeID, 8);
  CopyText(out.ExchangeInstID, in.ExchangeInstID, 30);
  // LastPrice through Volume, then Turnover through CurrDelta: same places in both records.
  static_assert(offsetof(DepthMarketData, LastPrice) == offsetof(MdQuoteBody, LastPrice));
  // The asserts pin only where each run starts. The lengths 60 and 64 are plain numbers, so a
  // change to the fields inside a run must be carried over here by hand.
  static_assert(offsetof(DepthMarketData, Turnover) == offsetof(MdQuoteBody, Turnover));
  char* const to = reinterpret_cast<char*>(&out);
  const char* const from = reinterpret_cast<const char*>(&in);
  // Two copies instead of one leave out whatever lies between the runs.
  std::memcpy(to + offsetof(DepthMarketData, LastPrice), from + offsetof(MdQuoteBody, LastPrice), 60);
  std::memcpy(to + offsetof(DepthMarketData, Turnover), from + offsetof(MdQuoteBody, Turnover), 64);
  CopyText(out.UpdateTime, in.UpdateTime, 8);
  out.UpdateMillisec = in.UpdateMillisec;
  // The source keeps its levels in an array, the target in numbered fields: these tables map index
  // 0 to BidPrice1 and index 4 to BidPrice5.
  double* const bidPrices[] = {&out.BidPrice1, &out.BidPrice2, &out.BidPrice3, &out.BidPrice4, &out.BidPrice5};
  int32_t* const bidVolumes[] = {&out.BidVolume1, &out.BidVolume2, &out.BidVolume3, &out.BidVolume4, &out.BidVolume5};
  double* const askPrices[] = {&out.AskPrice1, &out.AskPrice2, &out.AskPrice3, &out.AskPrice4, &out.AskPrice5};
  int32_t* const askVolumes[] = {&out.AskVolume1, &out.AskVolume2, &out.AskVolume3, &out.AskVolume4, &out.AskVolume5};
  for (int level = 0; level < 5; ++level) {
    *bidPrices[level] = in.Levels[level].BidPrice;
    *bidVolumes[level] = in.Levels[level].BidVolume;
    *askPrices[level] = in.Levels[level].AskPrice;
    *askVolumes[level] = in.Levels[level].AskVolume;
  }
  out.AveragePrice = in.AveragePrice;
  return out;
}
