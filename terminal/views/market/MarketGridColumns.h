#pragma once
// The market grid's column table: the twenty-one captions the stored layout
// is bound by, and what each cell of a row shows and sorts by. Prices follow
// the instrument's price format and show "-" from 10,000,000 on (the feeds'
// "no value"); a price's sort key is the value × 100 truncated.
#include <cstdint>
#include <string>

class InstrumentInfo;
struct MarketRow;

class MarketGridColumns {
 public:
  enum Column {
    Instrument, LastPrice, PreSettlementPrice, Change, BidVolume, AskVolume, BidPrice, AskPrice, UpdateTime,
    UpperLimit, LowerLimit, Volume, OpenInterest, AveragePrice, CurrentVolume, HighestPrice, LowestPrice,
    SettlementPrice, PreClosePrice, Turnover, ChangeRate, Count,
  };

  // One painted cell. A column sorts by an integer key, a double key or not at all.
  struct Cell {
    enum KeyKind { NoKey, IntKey, DoubleKey };
    std::string text;
    KeyKind keyKind = NoKey;
    int32_t intKey = 0;
    double doubleKey = 0;
  };

  static const char* Caption(int column);
  // 合约 and 更新时间 are left aligned, the numbers right aligned.
  static bool IsTextColumn(int column);
  // The cell of a row's latest quote; 合约 is the instrument id.
  static Cell CellOf(int column, const MarketRow& row);

  // The value in the instrument's price format ("%.2f" without an
  // instrument); "-" from 10,000,000 on unless unlimited.
  static std::string PriceText(double value, const InstrumentInfo* instrument, bool unlimited = false);
  // value × 100 truncated toward zero, kept inside 32 bits.
  static int32_t PriceKey(double value);
  // The average price as shown: divided by the volume multiple except on the
  // exchanges whose id begins with "CZ", which report it per unit already.
  static double ShownAveragePrice(const MarketRow& row);

  static constexpr double kNoValue = 10000000.0;
};
