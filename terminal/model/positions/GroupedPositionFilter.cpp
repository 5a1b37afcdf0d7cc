/*
 * Decides whether a position's instrument belongs in the grouped view.
 * PositionInstrumentPassesFilter joins three tests, each reading one text of the filter array:
 * exchange, instrument and delivery, and the instrument must pass them all. The current month
 * comes in as an argument, which CurrentMonth can supply from a replaceable clock. Nothing here
 * keeps state between calls.
 */
#include "GroupedPositionFilter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "CommonHelpers.h"
#include "InstrumentInfo.h"

namespace {

// Indexes into the filter array, so the values must follow its slot order.
enum FilterText { kInstrument = 2, kExchange = 3, kDateLimit = 4 };

const char kAll[] = "全部";

bool Is(const Kelvo_String& text, const char* value) { return std::strcmp(text.c_str(), value) == 0; }

// The exchange names of the filter bar and the exchange ids they stand for.
struct ExchangeName {
  const char* name;
  const char* exchangeId;
};
const ExchangeName kExchangeNames[] = {
    {"大商所", "DCE"}, {"郑商所", "CZCE"}, {"上期所", "SHFE"},
    {"中金所", "CFFEX"}, {"广期所", "GFEX"}, {"能源中心", "INE"},
};

// The date limit as an integer: leading digits with an optional sign, 0 when
// there are none, clamped to the int range.
int DateLimitOf(const Kelvo_String& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool InstrumentPassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument) {
  const Kelvo_String& text = filter[kInstrument];
  return Is(text, kAll) || Is(text, instrument.InstrumentID) || Is(text, instrument.ProductID);
}

bool ExchangePassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument) {
  const Kelvo_String& text = filter[kExchange];
  if (Is(text, kAll)) return true;
  for (const ExchangeName& exchange : kExchangeNames) {
    // The first matching name settles the answer. A text that is neither "全部" nor in the table
    // falls out of the loop and rejects every instrument.
    if (Is(text, exchange.name)) return std::strcmp(instrument.ExchangeID, exchange.exchangeId) == 0;
  }
  return false;
}

bool DeliveryPassesFilter(const GroupedPositionFilter& filter, int deliveryMonth, int currentMonth, int expireDate) {
  const Kelvo_String& limit = filter[kDateLimit];
  if (limit.length() == 0) return IsNextOrSameMonth(currentMonth, deliveryMonth);
  // The limit day itself still passes. A text without leading digits gives 0, which turns away
  // every positive expire date.
  return expireDate <= DateLimitOf(limit);
}

bool PositionInstrumentPassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument,
                                    int currentMonth) {
  if (!ExchangePassesFilter(filter, instrument) || !InstrumentPassesFilter(filter, instrument)) return false;
  // Cuts the month out of yyyymmdd: 20250915 % 10000 is 915, and 915 / 100 is 9.
  const int deliveryMonth = instrument.ExpireDate % 10000 / 100;
  return DeliveryPassesFilter(filter, deliveryMonth, currentMonth, instrument.ExpireDate);
}

int CurrentMonth(GroupedPositionClock clock) {
  const time_t now = clock != nullptr ? clock() : time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0, while the month tests take 1 to 12.
  return local.tm_mon + 1;
}
