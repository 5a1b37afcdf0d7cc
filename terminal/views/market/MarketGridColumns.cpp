/*
 * Turns a market row into the text and sort key of a grid cell. CellOf picks the value for a
 * column and mostly passes it to Price, Whole or Amount, which pair the text with a key of a fixed
 * kind; columns with special empty cases are filled in place. Price texts take their decimals from
 * the instrument. No state is kept between calls, so a row can be painted again at any time.
 */
#include "MarketGridColumns.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "InstrumentInfo.h"
#include "MarketRow.h"

namespace {

// The order must match the Column enum, as the enum value is the index. A column added there
// without a caption here would leave a null pointer at the end of the array.
const char* const kCaptions[MarketGridColumns::Count] = {
    "合约", "最新价", "昨结算价", "涨跌", "买量", "卖量", "买价", "卖价", "更新时间", "涨停价", "跌停价",
    "成交量", "持仓量", "均价", "现手", "最高价", "最低价", "结算价", "昨收盘价", "成交额", "涨跌幅",
};

std::string Format(const char* format, double value) {
  char text[64];
  // Output is cut at 63 characters. A value near 1.8e308 has over 300 digits in "%.2f" and would
  // not fit otherwise.
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The store builds the format from the price tick; anything that is not one
// double conversion falls back to two decimals.
const char* PriceFormatOf(const InstrumentInfo* instrument) {
  if (instrument == nullptr) return "%.2f";
  const char* format = instrument->PriceFormat;
  const size_t length = strnlen(format, sizeof instrument->PriceFormat);
  // "%.1f" passes, while "%d" and "%.2f%%" fall back. A length equal to the array's size means
  // there is no terminator, and printing with it would read past the array.
  if (length < 2 || length == sizeof instrument->PriceFormat || format[0] != '%' || format[length - 1] != 'f' ||
      std::strchr(format + 1, '%') != nullptr)
    return "%.2f";
  return format;
}

// Truncates toward zero: 12.345 gives 1234 and -12.345 gives -1234. NaN becomes 0 because PriceKey
// casts the result to an integer, which is undefined for NaN.
double Key100(double value) {
  const double key = std::trunc(value * 100);
  return std::isnan(key) ? 0 : key;
}

MarketGridColumns::Cell Price(double value, const InstrumentInfo* instrument) {
  MarketGridColumns::Cell cell;
  cell.text = MarketGridColumns::PriceText(value, instrument);
  cell.keyKind = MarketGridColumns::Cell::IntKey;
  // With "%.1f", 3521.5 shows as "3521.5" and gets the key 352150. A value shown as "-" gets 0
  // instead of a huge key, so it sorts level with a price of zero.
  cell.intKey = cell.text == "-" ? 0 : MarketGridColumns::PriceKey(value);
  return cell;
}

MarketGridColumns::Cell Whole(int32_t value) {
  MarketGridColumns::Cell cell;
  cell.text = std::to_string(value);
  cell.keyKind = MarketGridColumns::Cell::IntKey;
  cell.intKey = value;
  return cell;
}

MarketGridColumns::Cell Amount(const char* format, double value) {
  MarketGridColumns::Cell cell;
  cell.text = Format(format, value);
  cell.keyKind = MarketGridColumns::Cell::DoubleKey;
  cell.doubleKey = Key100(value);
  return cell;
}

}  // namespace

const char* MarketGridColumns::Caption(int column) {
  return column >= 0 && column < Count ? kCaptions[column] : "";
}

bool MarketGridColumns::IsTextColumn(int column) { return column == Instrument || column == UpdateTime; }

std::string MarketGridColumns::PriceText(double value, const InstrumentInfo* instrument, bool unlimited) {
  // Only the upper side is tested, because a price change can rightly be negative.
  if (!unlimited && value >= kNoValue) return "-";
  return Format(PriceFormatOf(instrument), value);
}

int32_t MarketGridColumns::PriceKey(double value) {
  const double key = Key100(value);
  // The limits are compared as doubles before the cast, since converting a value outside the range
  // is undefined. For example, -30,000,000 scales to -3,000,000,000 and is held at -2,147,483,648.
  if (key >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (key <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(key);
}

double MarketGridColumns::ShownAveragePrice(const MarketRow& row) {
  const double average = row.quote.AveragePrice;
  const InstrumentInfo* instrument = row.instrument;
  // Without an instrument there is no multiple to divide by, so the average is shown as received.
  // Elsewhere, an average of 35200 with a multiple of 10 shows as 3520.
  if (instrument == nullptr || std::strncmp(instrument->ExchangeID, "CZ", 2) == 0) return average;
  // A multiple of 0 or less would show "inf" or a negated price.
  if (instrument->VolumeMultiple <= 0) return average;
  return average / instrument->VolumeMultiple;
}

MarketGridColumns::Cell MarketGridColumns::CellOf(int column, const MarketRow& row) {
  const DepthMarketData& q = row.quote;
  const InstrumentInfo* instrument = row.instrument;
  Cell cell;
  switch (column) {
    case Instrument:
      cell.text = row.instrumentId;
      return cell;
    case LastPrice: return Price(q.LastPrice, instrument);
    case PreSettlementPrice: return Price(q.PreSettlementPrice, instrument);
    case Change:
      // Both prices are tested before subtracting, because the difference can hide a missing one:
      // 10,000,000 less 3500 is 9,996,500, which would pass as a price.
      if (q.LastPrice >= kNoValue || q.PreSettlementPrice >= kNoValue) {
        cell.text = "-";
        cell.keyKind = Cell::IntKey;
        return cell;
      }
      return Price(q.LastPrice - q.PreSettlementPrice, instrument);
    case BidVolume: return Whole(q.BidVolume1);
    case AskVolume: return Whole(q.AskVolume1);
    case BidPrice: return Price(q.BidPrice1, instrument);
    case AskPrice: return Price(q.AskPrice1, instrument);
    case UpdateTime:
      // The length is bounded by the field's size, so a time that fills it without a terminator is
      // not read past its end.
      cell.text.assign(q.UpdateTime, strnlen(q.UpdateTime, sizeof q.UpdateTime));
      return cell;
    case UpperLimit: return Price(q.UpperLimitPrice, instrument);
    case LowerLimit: return Price(q.LowerLimitPrice, instrument);
    case Volume: return Whole(q.Volume);
    case OpenInterest: return Amount("%.0lf", q.OpenInterest);
    case AveragePrice: return Price(ShownAveragePrice(row), instrument);
    case CurrentVolume:
      // Covers zero and also a negative change between two quotes; the key stays 0.
      if (row.currentVolume < 1) {
        cell.text = "-";
        cell.keyKind = Cell::DoubleKey;
        return cell;
      }
      cell.text = std::to_string(row.currentVolume);
      cell.keyKind = Cell::DoubleKey;
      // A volume of 5 gets the key 500. The factor is the same for each row, so the order is that
      // of the volumes.
      cell.doubleKey = Key100(row.currentVolume);
      return cell;
    case HighestPrice: return Price(q.HighestPrice, instrument);
    case LowestPrice: return Price(q.LowestPrice, instrument);
    case SettlementPrice: return Price(q.SettlementPrice, instrument);
    case PreClosePrice:
      // This price is printed even from 10,000,000 on, and its double key isn't held to 32 bits as
      // the other prices' keys are.
      cell.text = PriceText(q.PreClosePrice, instrument, true);
      cell.keyKind = Cell::DoubleKey;
      cell.doubleKey = Key100(q.PreClosePrice);
      return cell;
    case Turnover: return Amount("%.2lf", q.Turnover);
    case ChangeRate:
      // A pre-settlement of 0 has no ratio to show.
      if (q.PreSettlementPrice >= kNoValue || std::fabs(q.PreSettlementPrice) <= 1e-7) {
        cell.text = "-";
        return cell;
      }
      // A last price of 3570 against 3500 gives 70 / 3500 * 100, shown as "2.00%". The cell
      // carries no sort key.
      cell.text = Format("%.2f%%", (q.LastPrice - q.PreSettlementPrice) / q.PreSettlementPrice * 100);
      return cell;
    default:
      return cell;
  }
}
