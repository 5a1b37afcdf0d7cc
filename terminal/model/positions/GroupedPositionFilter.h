#pragma once
// The filter bar of the grouped position-detail view, as the view sets it and
// both account stores read it (texts compared exactly, GBK):
//   0 mode: "全部" all accounts by product group, "产品" one or all product
//     groups, "资金账户" fund accounts, "操作账户" operation accounts;
//   1 the chosen product-group name or account id, or "全部";
//   2 an instrument id, a product id or "全部";
//   3 the exchange: "全部", "大商所", "郑商所", "上期所", "中金所", "广期所", "能源中心";
//   4 empty for the near-delivery test, else the latest expire date yyyymmdd.
#include <array>
#include <ctime>
#include <map>
#include <memory>

#include "Kelvo_String.h"
#include "StringMapHolder.h"

class InstrumentInfo;

using GroupedPositionFilter = std::array<Kelvo_String, 5>;
// Group id (or -1 for the fund accounts gathered together) -> its bucket.
using GroupedPositionMap = std::map<int, std::unique_ptr<StringMapHolder>>;
// Seconds since 1970 now; the near-delivery test reads the month from it.
using GroupedPositionClock = time_t (*)();

// The tests of a position's instrument that both stores apply.
bool InstrumentPassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument);
bool ExchangePassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument);
// deliveryMonth and currentMonth 1 to 12; expireDate yyyymmdd.
bool DeliveryPassesFilter(const GroupedPositionFilter& filter, int deliveryMonth, int currentMonth, int expireDate);
// The exchange, the instrument and the delivery month of the instrument's expire date.
bool PositionInstrumentPassesFilter(const GroupedPositionFilter& filter, const InstrumentInfo& instrument,
                                    int currentMonth);
// The local month (1 to 12) of the clock's now; null is the system clock.
int CurrentMonth(GroupedPositionClock clock);
