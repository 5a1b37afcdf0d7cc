#include "DemoDeskBook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "DemoMarket.h"

namespace demodesk {

namespace {

// A futures product of the desk.
struct Product {
  const char* code;
  const char* exchange;
  double base;
  double tick;
  int multiple;
  double marginRatio;
  double limit;       // the day's limit, as a share of the settlement price
  int sector;         // the fund group that trades it
  int monthsAhead;    // the contract month, from today's month
  double strikeStep;  // options on it at the strikes around the money; 0 for none
  int strikes;        // how many strikes (calls and puts at each)
  int nightMinutes;   // the night session's length from 21:00; 0 for none
};

const Product kProducts[] = {
    {"cu", "SHFE", 75000, 10, 5, 0.10, 0.07, 0, 2, 1000, 1, 240},
    {"al", "SHFE", 20000, 5, 5, 0.10, 0.07, 0, 2, 0, 0, 240},
    {"au", "SHFE", 600, 0.02, 1000, 0.08, 0.07, 0, 3, 10, 1, 330},
    {"rb", "SHFE", 3500, 1, 10, 0.10, 0.07, 1, 3, 0, 0, 120},
    {"hc", "SHFE", 3600, 1, 10, 0.10, 0.07, 1, 3, 0, 0, 120},
    {"ru", "SHFE", 15000, 5, 10, 0.10, 0.07, 1, 3, 0, 0, 120},
    {"m", "DCE", 3000, 1, 10, 0.08, 0.06, 2, 4, 50, 2, 120},
    {"i", "DCE", 800, 0.5, 100, 0.12, 0.09, 1, 3, 0, 0, 120},
    {"y", "DCE", 8000, 2, 10, 0.08, 0.06, 2, 3, 0, 0, 120},
    {"p", "DCE", 8500, 2, 10, 0.08, 0.06, 2, 3, 0, 0, 120},
    {"SR", "CZCE", 6000, 1, 10, 0.07, 0.06, 2, 3, 100, 1, 120},
    {"CF", "CZCE", 14000, 5, 5, 0.07, 0.06, 2, 3, 0, 0, 120},
    {"TA", "CZCE", 5000, 2, 5, 0.07, 0.06, 1, 3, 0, 0, 120},
    {"MA", "CZCE", 2500, 1, 10, 0.07, 0.06, 1, 3, 0, 0, 120},
    {"IF", "CFFEX", 3900, 0.2, 300, 0.12, 0.10, 3, 1, 0, 0, 0},
    {"IH", "CFFEX", 2650, 0.2, 300, 0.12, 0.10, 3, 1, 0, 0, 0},
    {"IC", "CFFEX", 5800, 0.2, 200, 0.12, 0.10, 3, 1, 0, 0, 0},
    {"sc", "INE", 520, 0.1, 1000, 0.10, 0.08, 1, 2, 10, 1, 330},
    {"nr", "INE", 12000, 5, 10, 0.10, 0.07, 0, 3, 0, 0, 120},
};
// The near-month zinc contract, outside the products above so their
// contracts and the accounts' holdings stay as they are: it expires
// kZincWeekdays weekdays after the book's date, its delivery unit is
// kZincDeliveryUnit (the book's only one) and three normal fund accounts of
// the metals group hold it, in kZincLots speculation lots.
const Product kZinc = {"zn", "SHFE", 24000, 5, 5, 0.10, 0.07, 0, 0, 0, 0, 240};
constexpr int kZincWeekdays = 10;
constexpr int kZincDeliveryUnit = 5;
constexpr int kZincLots[] = {7, 3, 10};
constexpr int kZincHolders[] = {48, 52, 56};  // fund accounts of group 0 past the placed ones
constexpr uint64_t kZincSeed = 0x7A696E63;

// The product whose contract the book starts next to its upper limit.
constexpr const char* kNearLimitProduct = "ru";

const char* const kFundGroups[] = {"有色贵金属组", "黑色能化组", "农产品组", "股指组"};
constexpr int kFundAccounts = 60;
constexpr int kOperationAccounts = 20;
constexpr int kPlacedAccounts = 3;  // of each placed kind
constexpr int kTodayLots = 2;       // the lots a position holds from today
constexpr int kCancelCountedEvery = 4;  // of each kind, the accounts with cancel counts
constexpr const char* kBroker = "9999";
// The placed position's per-trade loss where the walk goes most against it,
// as a share of the account's equity: well over the demo's threshold.
constexpr double kProfitRatioLossShare = 0.045;

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string Money2(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

struct Ymd {
  int year;
  int month;
  int day;
};

Ymd YmdOf(const std::string& date) {
  return Ymd{std::stoi(date.substr(0, 4)), std::stoi(date.substr(4, 2)), std::stoi(date.substr(6, 2))};
}

std::string TextOf(Ymd date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

Ymd AddMonths(Ymd date, int months) {
  const int index = date.year * 12 + (date.month - 1) + months;
  return Ymd{index / 12, index % 12 + 1, date.day};
}

// 0 Monday ... 6 Sunday.
int Weekday(const std::string& date) { return static_cast<int>(((DemoMarket::DayNumber(date) % 7) + 10) % 7); }

// The date, or the weekday after it.
std::string OnAWeekday(const std::string& date) {
  int64_t day = DemoMarket::DayNumber(date);
  while (Weekday(DemoMarket::DateOfDay(day)) >= 5) ++day;
  return DemoMarket::DateOfDay(day);
}

std::string ThirdFriday(int year, int month) {
  int64_t day = DemoMarket::DayNumber(TextOf(Ymd{year, month, 1}));
  while (Weekday(DemoMarket::DateOfDay(day)) != 4) ++day;
  return DemoMarket::DateOfDay(day + 14);
}

// An instrument with what the book says of it.
struct BookInstrument {
  DemoInstrument market;
  int sector = 0;
  std::string expire;
  int deliveryYear = 0;
  int deliveryMonth = 0;
  std::string productId;
  int nightMinutes = 0;  // the night session's length from 21:00; 0 for none
  bool nearDelivery = false;  // the zinc contract: no account draws it
};

std::string ContractId(const Product& product, Ymd month) {
  char text[32];
  if (std::string(product.exchange) == "CZCE")
    std::snprintf(text, sizeof text, "%s%d%02d", product.code, month.year % 10, month.month);
  else
    std::snprintf(text, sizeof text, "%s%02d%02d", product.code, month.year % 100, month.month);
  return text;
}

std::string OptionId(const BookInstrument& future, bool call, int strike) {
  const std::string exchange = future.market.exchange;
  char text[48];
  if (exchange == "DCE")
    std::snprintf(text, sizeof text, "%s-%c-%d", future.market.id.c_str(), call ? 'C' : 'P', strike);
  else
    std::snprintf(text, sizeof text, "%s%c%d", future.market.id.c_str(), call ? 'C' : 'P', strike);
  return text;
}

// A future of the product for the month, expiring then: its settlement,
// limits and start drawn around the product's base.
BookInstrument MakeFuture(const Product& product, Ymd month, const std::string& expire, std::mt19937_64& random) {
  std::uniform_real_distribution<double> settleShift(-0.02, 0.02);
  std::uniform_real_distribution<double> openShift(-0.008, 0.008);
  BookInstrument future;
  future.deliveryYear = month.year;
  future.deliveryMonth = month.month;
  future.sector = product.sector;
  future.productId = product.code;
  future.nightMinutes = product.nightMinutes;
  future.expire = expire;
  DemoInstrument& f = future.market;
  f.id = ContractId(product, month);
  f.exchange = product.exchange;
  f.product = product.code;
  f.productClass = '1';
  f.multiple = product.multiple;
  f.tick = product.tick;
  f.marginRatio = product.marginRatio;
  f.preSettlement = DemoMarket::RoundToTick(product.base * (1 + settleShift(random)), product.tick);
  f.upper = DemoMarket::RoundToTick(f.preSettlement * (1 + product.limit), product.tick);
  f.lower = DemoMarket::RoundToTick(f.preSettlement * (1 - product.limit), product.tick);
  f.start = DemoMarket::RoundToTick(f.preSettlement * (1 + openShift(random)), product.tick);
  return future;
}

// The zinc contract, priced from a random source of its own.
BookInstrument NearDeliveryZinc(const std::string& today) {
  std::mt19937_64 random(kZincSeed);
  int64_t day = DemoMarket::DayNumber(today);
  for (int counted = 0; counted < kZincWeekdays;)
    if (Weekday(DemoMarket::DateOfDay(++day)) < 5) ++counted;
  const std::string expire = DemoMarket::DateOfDay(day);
  BookInstrument zinc = MakeFuture(kZinc, YmdOf(expire), expire, random);
  zinc.nearDelivery = true;
  zinc.market.openInterest = 120000;
  return zinc;
}

std::vector<BookInstrument> MakeInstruments(const std::string& today, std::mt19937_64& random) {
  std::uniform_int_distribution<int> interest(40000, 300000);
  std::vector<BookInstrument> instruments;
  const Ymd now = YmdOf(today);
  for (const Product& product : kProducts) {
    const Ymd month = AddMonths(Ymd{now.year, now.month, 1}, product.monthsAhead);
    const std::string futureExpire = std::string(product.exchange) == "CFFEX"
                                         ? ThirdFriday(month.year, month.month)
                                         : OnAWeekday(TextOf(Ymd{month.year, month.month, 15}));
    BookInstrument future = MakeFuture(product, month, futureExpire, random);
    DemoInstrument& f = future.market;
    if (f.id.rfind(kNearLimitProduct, 0) == 0) f.start = f.upper - 3 * f.tick;
    f.openInterest = interest(random);
    instruments.push_back(future);
    if (product.strikeStep <= 0) continue;
    // Options expire in the month before the contract's.
    const Ymd before = AddMonths(month, -1);
    const std::string expire = OnAWeekday(TextOf(Ymd{before.year, before.month, 7}));
    const int atTheMoney = static_cast<int>(std::round(f.preSettlement / product.strikeStep) * product.strikeStep);
    for (int s = 0; s < product.strikes; ++s) {
      const int strike = atTheMoney + static_cast<int>(s * product.strikeStep);
      for (bool call : {true, false}) {
        BookInstrument option;
        option.sector = product.sector;
        option.expire = expire;
        option.productId = std::string(product.code) + "_o";
        option.nightMinutes = product.nightMinutes;
        DemoInstrument& o = option.market;
        o.id = OptionId(future, call, strike);
        o.exchange = product.exchange;
        o.product = option.productId;
        o.underlying = f.id;
        o.productClass = '2';
        o.optionsType = call ? '1' : '2';
        o.multiple = product.multiple;
        o.tick = product.tick;
        o.strike = strike;
        o.years = DemoMarket::YearsBetween(today, expire);
        o.marginRatio = product.marginRatio;
        const double atUpper = DemoMarket::OptionPrice(o, f.upper);
        const double atLower = DemoMarket::OptionPrice(o, f.lower);
        o.upper = std::max(atUpper, atLower);
        o.lower = std::min(atUpper, atLower);
        o.preSettlement = DemoMarket::OptionPrice(o, f.preSettlement);
        o.start = DemoMarket::OptionPrice(o, f.start);
        o.openInterest = interest(random) / 20;
        instruments.push_back(option);
      }
    }
  }
  instruments.push_back(NearDeliveryZinc(today));
  return instruments;
}

struct Holding {
  size_t instrument;
  bool isLong;
  int volume;
  double openPrice;     // of the lots held overnight
  int todayVolume = 0;  // of volume, bought or sold today at the settlement price
  bool hedge = false;   // the hedge part of the account's position in the instrument
};

char HedgeFlagOf(const Holding& holding) { return holding.hedge ? '3' : '1'; }

// The open price over all the position's lots.
double AverageOpenPrice(const BookInstrument& instrument, const Holding& holding) {
  const int overnight = holding.volume - holding.todayVolume;
  return (holding.openPrice * overnight + instrument.market.preSettlement * holding.todayVolume) / holding.volume;
}

struct Account {
  std::string id;
  bool fund = true;
  int group = 0;
  std::vector<Holding> holdings;
  double margin = 0;
  double closeProfit = 0;
  double commission = 0;
  double preBalance = 0;
  double warningLine = 0.6;
  double forceCloseLine = 1.6;
  int plan = 101;
};

// The fund group of an operation account: its index modulo the groups.
int OperationFundGroup(const Account& account) {
  return (std::stoi(account.id.substr(4)) - 1) % static_cast<int>(std::size(kFundGroups));
}

double HoldingMargin(const BookInstrument& instrument, const Holding& holding) {
  // Bought options pay their premium and hold no margin.
  if (instrument.market.productClass == '2') return 0;
  return instrument.market.preSettlement * instrument.market.multiple * holding.volume * instrument.market.marginRatio;
}

// Position profit against the settlement price at each step of the path.
double ProfitAt(const Account& account, const std::vector<BookInstrument>& instruments,
                const std::vector<double>& prices) {
  double profit = 0;
  for (const Holding& h : account.holdings) {
    const DemoInstrument& m = instruments[h.instrument].market;
    profit += (h.isLong ? 1 : -1) * (prices[h.instrument] - m.preSettlement) * m.multiple * h.volume;
  }
  return profit;
}

// The moments of a trading day at which the book's orders and trades fall,
// in the day's order: the night session from 21:00 of the evening before,
// then the day session.
const char* const kNightMoments[] = {"21:00:01", "21:05:30", "21:47:12", "22:30:00", "22:59:59",
                                     "23:59:59", "00:30:00", "01:12:45", "02:29:59"};
const char* const kDayMoments[] = {"09:00:00", "09:35:12", "09:59:30", "10:14:59", "10:45:00", "11:05:20",
                                   "11:29:59", "13:30:00", "13:45:10", "14:02:41", "14:30:00", "14:59:59"};
// The index futures' day session starts later than the others'.
constexpr const char* kLateDayStart = "09:30:00";

// Minutes from 21:00 to a night moment.
int MinutesIntoNight(const std::string& moment) {
  return ((std::stoi(moment.substr(0, 2)) + 3) % 24) * 60 + std::stoi(moment.substr(3, 2));
}

// count moments at which all the instruments trade, in the day's order:
// half of them (as far as there are) in the night session when all trade
// at night, the rest in the day session.
std::vector<std::string> PickMoments(size_t count, const std::vector<const BookInstrument*>& trading,
                                     std::mt19937_64& random) {
  int night = 24 * 60;
  bool lateStart = false;
  for (const BookInstrument* b : trading) {
    night = std::min(night, b->nightMinutes);
    lateStart = lateStart || b->market.exchange == "CFFEX";
  }
  std::vector<std::string> nights;
  for (const char* moment : kNightMoments)
    if (MinutesIntoNight(moment) < night) nights.push_back(moment);
  std::vector<std::string> days;
  for (const char* moment : kDayMoments)
    if (!lateStart || std::string(moment) >= kLateDayStart) days.push_back(moment);
  const size_t atNight = std::min(count / 2, nights.size());
  std::vector<std::string> picked;
  std::sample(nights.begin(), nights.end(), std::back_inserter(picked), atNight, random);
  std::sample(days.begin(), days.end(), std::back_inserter(picked), count - atNight, random);
  return picked;
}

// The calendar date of a moment of the trading day today: the night session
// is the evening of the weekday before, running past midnight.
std::string DateOfMoment(const std::string& today, const std::string& moment) {
  const int hour = std::stoi(moment.substr(0, 2));
  if (hour >= 8 && hour < 20) return today;
  int64_t evening = DemoMarket::DayNumber(today) - 1;
  while (Weekday(DemoMarket::DateOfDay(evening)) >= 5) --evening;
  return DemoMarket::DateOfDay(hour >= 20 ? evening : evening + 1);
}

struct DayTrade {
  std::string moment;
  int volume;
  double price;
  int tradeId = 0;  // given as the trade is written
};

// One order of an account's day, with the trades that filled it.
struct DayOrder {
  size_t instrument;
  bool buy;
  char offset;  // '0' open, '3' close today
  double limitPrice;
  int volume;
  char status;  // '0' filled, '1' partly filled and queued, '3' queued, '5' cancelled
  std::string insertMoment;
  std::string cancelMoment;  // of a cancelled order
  std::vector<DayTrade> trades;

  int Traded() const {
    int traded = 0;
    for (const DayTrade& t : trades) traded += t.volume;
    return traded;
  }
  // The last change: the last trade, the cancel, or the insert.
  const std::string& UpdateMoment() const {
    if (!cancelMoment.empty()) return cancelMoment;
    return trades.empty() ? insertMoment : trades.back().moment;
  }
};

// The orders and trades of an account's day in one of its futures or two: an
// opening order filled at two prices, with its close the same day (one order,
// or one for each price); for most accounts a second opening order partly
// filled and still queued, with its close; then an order queued away from the
// market and one cancelled. Every opening trade has a close-today trade of
// its volume at its price, so the day leaves the account's positions and
// money as they were. The trades fall at night and day moments in the day's
// order, the opening trades first.
std::vector<DayOrder> MakeAccountDay(const Account& account, const std::vector<BookInstrument>& instruments,
                                     std::mt19937_64& random) {
  std::vector<size_t> futures;
  for (const Holding& h : account.holdings)
    if (instruments[h.instrument].market.productClass == '1') futures.push_back(h.instrument);
  if (futures.empty()) return {};
  std::uniform_real_distribution<double> unit(0, 1);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const size_t first = futures[static_cast<size_t>(between(0, static_cast<int>(futures.size()) - 1))];
  const size_t second = futures[static_cast<size_t>(between(0, static_cast<int>(futures.size()) - 1))];
  const DemoInstrument& a = instruments[first].market;
  const DemoInstrument& b = instruments[second].market;
  // Prices of the day: near the price the quotes start from, inside the limits.
  auto inside = [](const DemoInstrument& m, double price) { return std::clamp(price, m.lower, m.upper); };
  auto near = [&](const DemoInstrument& m) {
    return inside(m, DemoMarket::RoundToTick(m.start * (1 + (unit(random) - 0.5) * 0.004), m.tick));
  };
  // At most four orders with trades: a split close only without the second pair.
  const bool secondPair = unit(random) < 2.0 / 3;
  const bool splitClose = !secondPair && unit(random) < 0.5;
  const int secondTrades = secondPair ? between(1, 2) : 0;
  std::vector<const BookInstrument*> trading = {&instruments[first]};
  if (secondPair) trading.push_back(&instruments[second]);
  const std::vector<std::string> moments = PickMoments(4 + 2 * static_cast<size_t>(secondTrades), trading, random);
  size_t next = 0;

  std::vector<DayOrder> day;
  const bool buy = unit(random) < 0.5;
  const int volume = between(2, 4);
  const int firstPart = between(1, volume - 1);
  const double p1 = near(a);
  double p2 = inside(a, DemoMarket::RoundToTick(p1 + (unit(random) < 0.5 ? -1 : 1) * between(1, 3) * a.tick, a.tick));
  if (p2 == p1) p2 = DemoMarket::RoundToTick(p1 + (p1 == a.upper ? -1 : 1) * a.tick, a.tick);
  const DayTrade t1{moments[next], firstPart, p1};
  const DayTrade t2{moments[next + 1], volume - firstPart, p2};
  next += 2;
  // A buy's limit is the highest price it takes, a sell's the lowest.
  auto limitOf = [](bool buying, double x, double y) { return buying ? std::max(x, y) : std::min(x, y); };
  day.push_back(DayOrder{first, buy, '0', limitOf(buy, p1, p2), volume, '0', t1.moment, "", {t1, t2}});

  DayOrder partly;
  if (secondPair) {
    const bool buyB = unit(random) < 0.5;
    const int tradedB = between(secondTrades, 3);
    const double q = near(b);
    partly = DayOrder{second, buyB, '0', q, tradedB + between(1, 2), '1', moments[next], "", {}};
    const int firstB = secondTrades == 1 ? tradedB : between(1, tradedB - 1);
    partly.trades.push_back(DayTrade{moments[next++], firstB, q});
    if (secondTrades == 2) partly.trades.push_back(DayTrade{moments[next++], tradedB - firstB, q});
    day.push_back(partly);
  }

  const DayTrade c1{moments[next], t1.volume, t1.price};
  const DayTrade c2{moments[next + 1], t2.volume, t2.price};
  next += 2;
  if (splitClose) {
    day.push_back(DayOrder{first, !buy, '3', c1.price, c1.volume, '0', c1.moment, "", {c1}});
    day.push_back(DayOrder{first, !buy, '3', c2.price, c2.volume, '0', c2.moment, "", {c2}});
  } else {
    day.push_back(DayOrder{first, !buy, '3', limitOf(!buy, p1, p2), volume, '0', c1.moment, "", {c1, c2}});
  }
  if (secondPair) {
    DayOrder close{second, !partly.buy, '3', partly.limitPrice, partly.Traded(), '0', moments[next], "", {}};
    for (const DayTrade& t : partly.trades) close.trades.push_back(DayTrade{moments[next++], t.volume, t.price});
    day.push_back(close);
  }

  // Away from the day's prices (within 0.2% and three ticks of the start)
  // by more than 1%, or at a limit: queued all day, or cancelled.
  auto away = [&](const DemoInstrument& m, bool buying) {
    return inside(m, DemoMarket::RoundToTick(m.start * (buying ? 0.985 : 1.015), m.tick));
  };
  const bool buyQueued = unit(random) < 0.5;
  const std::vector<std::string> queuedAt = PickMoments(1, {&instruments[first]}, random);
  day.push_back(DayOrder{first, buyQueued, '0', away(a, buyQueued), between(1, 2), '3', queuedAt[0], "", {}});
  const bool buyCancelled = unit(random) < 0.5;
  const std::vector<std::string> cancelledAt = PickMoments(2, {&instruments[second]}, random);
  day.push_back(DayOrder{second, buyCancelled, '0', away(b, buyCancelled), between(1, 3), '5', cancelledAt[0],
                         cancelledAt[1], {}});
  return day;
}

const char* StatusMessage(char status) {
  switch (status) {
    case '0': return "全部成交";
    case '1': return "部分成交";
    case '3': return "未成交";
    case '5': return "已撤单";
    default: return "";
  }
}

// The running numbers of the book's orders and trades, unique in the book.
struct BookNumbers {
  int orderSysId = 100001;
  int tradeId = 500001;
  int earlierTradeId = 300001;  // the opening trades of the overnight positions
};

// The order and trade lines of an account's day; each trade gets its id.
void WriteAccountDay(std::ostringstream& book, const Account& account, size_t index, std::vector<DayOrder>& day,
                     const std::vector<BookInstrument>& instruments, const std::string& today, BookNumbers& numbers) {
  const std::string broker = account.fund ? std::string("BrokerID=") + kBroker + " " : "";
  int orderRef = 0;
  for (DayOrder& order : day) {
    const DemoInstrument& m = instruments[order.instrument].market;
    const int ref = ++orderRef;
    const int sysId = numbers.orderSysId++;
    const int traded = order.Traded();
    book << "order " << broker << "InvestorID=" << account.id << " InstrumentID=" << m.id << " OrderRef=" << ref
         << " UserID=" << account.id << " OrderPriceType=2 Direction=" << (order.buy ? '0' : '1')
         << " CombOffsetFlag=" << order.offset << " CombHedgeFlag=1 LimitPrice=" << Number(order.limitPrice)
         << " VolumeTotalOriginal=" << order.volume << " TimeCondition=3 VolumeCondition=1 MinVolume=1"
         << " RequestID=" << ref
         << " ExchangeID=" << m.exchange << " TradingDay=" << today << " OrderSysID=" << sysId
         << " OrderStatus=" << order.status << " VolumeTraded=" << traded << " VolumeTotal=" << order.volume - traded
         << " InsertDate=" << DateOfMoment(today, order.insertMoment) << " InsertTime=" << order.insertMoment
         << " UpdateTime=" << order.UpdateMoment();
    if (!order.cancelMoment.empty()) book << " CancelTime=" << order.cancelMoment;
    book << " FrontID=1 SessionID=" << 1001 + index << " StatusMsg=" << StatusMessage(order.status) << "\n";
    for (DayTrade& trade : order.trades) {
      trade.tradeId = numbers.tradeId++;
      book << "trade " << broker << "InvestorID=" << account.id << " InstrumentID=" << m.id << " OrderRef=" << ref
           << " UserID=" << account.id << " ExchangeID=" << m.exchange << " TradeID=" << trade.tradeId
           << " Direction=" << (order.buy ? '0' : '1') << " OrderSysID=" << sysId << " OffsetFlag=" << order.offset
           << " HedgeFlag=1 Price=" << Number(trade.price) << " Volume=" << trade.volume
           << " TradeDate=" << DateOfMoment(today, trade.moment) << " TradeTime=" << trade.moment
           << " TradingDay=" << today << "\n";
    }
  }
}

// An exercise order of each option an operation account holds (the book's
// options are all bought), not yet executed by the exchange.
void WriteExerciseOrders(std::ostringstream& book, const Account& account,
                         const std::vector<BookInstrument>& instruments, std::mt19937_64& random) {
  if (account.fund) return;
  int ref = 0;
  for (const Holding& h : account.holdings) {
    if (instruments[h.instrument].market.productClass != '2') continue;
    const std::vector<std::string> at = PickMoments(1, {&instruments[h.instrument]}, random);
    book << "execorder InvestorID=" << account.id << " InstrumentID=" << instruments[h.instrument].market.id
         << " ExecOrderRef=" << ++ref << " UserID=" << account.id
         << " Volume=" << std::uniform_int_distribution<int>(1, std::min(h.volume, 3))(random)
         << " OffsetFlag=1 HedgeFlag=1 ActionType=1 PosiDirection=0 InsertTime=" << at[0]
         << " ExecResult=n StatusMsg=未执行\n";
  }
}

// A position detail: lots of a position opened on one day by one trade.
void WriteDetail(std::ostringstream& book, const Account& account, const Holding& h, const BookInstrument& b,
                 const std::string& openDate, int tradeId, int volume, double openPrice, double margin) {
  const DemoInstrument& m = b.market;
  const double profit = (h.isLong ? 1 : -1) * (m.preSettlement - openPrice) * m.multiple * volume;
  book << "posdetail InstrumentID=" << m.id << (account.fund ? std::string(" BrokerID=") + kBroker : "")
       << " InvestorID=" << account.id << " HedgeFlag=" << HedgeFlagOf(h) << " Direction=" << (h.isLong ? '0' : '1')
       << " OpenDate=" << openDate << " TradeID=" << tradeId << " Volume=" << volume
       << " OpenPrice=" << Number(openPrice) << " ExchangeID=" << m.exchange << " Margin=" << Money2(margin)
       << " LastSettlementPrice=" << Number(m.preSettlement) << " PositionProfitByTrade=" << Money2(profit) << "\n";
}

// The share of a position's margin (to the cent) that its lots held
// overnight carry; the lots opened today carry the rest.
double OvernightMargin(const BookInstrument& b, const Holding& h) {
  const double margin = HoldingMargin(b, h);
  const double overnight = h.todayVolume == 0 ? margin : margin * (h.volume - h.todayVolume) / h.volume;
  return std::round(overnight * 100) / 100;
}

// The details of a position's lots held overnight: one to three opening
// trades on weekdays before today, summing to those lots, at their open
// price, sharing their margin.
void WritePositionDetails(std::ostringstream& book, const Account& account, const Holding& h,
                          const BookInstrument& b, const std::string& today, std::mt19937_64& random,
                          BookNumbers& numbers) {
  const int overnight = h.volume - h.todayVolume;
  const int parts = std::uniform_int_distribution<int>(1, std::min(overnight, 3))(random);
  std::vector<int> volumes(static_cast<size_t>(parts), overnight / parts);
  volumes.back() += overnight % parts;
  std::set<int64_t> days;
  int64_t day = DemoMarket::DayNumber(today);
  while (static_cast<int>(days.size()) < parts) {
    day -= std::uniform_int_distribution<int>(1, 5)(random);
    if (Weekday(DemoMarket::DateOfDay(day)) < 5) days.insert(day);
  }
  const double margin = HoldingMargin(b, h);
  double marginLeft = OvernightMargin(b, h);
  auto openDay = days.begin();  // oldest first
  for (size_t k = 0; k < volumes.size(); ++k, ++openDay) {
    const double share = k + 1 == volumes.size() ? marginLeft : std::round(margin * volumes[k] / h.volume * 100) / 100;
    marginLeft -= share;
    WriteDetail(book, account, h, b, DemoMarket::DateOfDay(*openDay), numbers.earlierTradeId++, volumes[k],
                h.openPrice, share);
  }
}

// The opening order of a position's lots bought (or sold) today, filled at
// the day session's open at the settlement price, so the position's price
// and the account's money hold for them too.
DayOrder TodayLotsOrder(const BookInstrument& b, const Holding& h) {
  const double price = b.market.preSettlement;
  const DayTrade opened{kDayMoments[0], h.todayVolume, price};
  return DayOrder{h.instrument, h.isLong, '0', price, h.todayVolume, '0', opened.moment, "", {opened}};
}

// The detail of the lots opened today, by the trade that opened them.
void WriteTodayDetail(std::ostringstream& book, const Account& account, const Holding& h, const BookInstrument& b,
                      const std::string& today, const DayTrade& opened) {
  const double margin = std::round(HoldingMargin(b, h) * 100) / 100 - OvernightMargin(b, h);
  WriteDetail(book, account, h, b, today, opened.tradeId, opened.volume, opened.price, margin);
}

// The first normal fund account without a hedge part or lots of today: its
// largest futures position (by value at the start) is given an open price
// from which, where the walk goes most against it within its first steps,
// its per-trade loss is kProfitRatioLossShare of the account's equity then.
void PlaceProfitRatioLoss(std::vector<Account>& accounts, const std::vector<BookInstrument>& instruments,
                          const std::vector<std::vector<double>>& path, DemoDeskSummary* summary) {
  for (int n = 2 * kPlacedAccounts; n < kFundAccounts; ++n) {
    Account& a = accounts[static_cast<size_t>(n)];
    const bool plain = std::none_of(a.holdings.begin(), a.holdings.end(),
                                    [](const Holding& h) { return h.hedge || h.todayVolume != 0; });
    if (!plain) continue;
    Holding* largest = nullptr;
    double largestValue = 0;
    for (Holding& h : a.holdings) {
      const DemoInstrument& m = instruments[h.instrument].market;
      const double value = m.start * m.multiple * h.volume;
      if (m.productClass == '1' && value > largestValue) {
        largest = &h;
        largestValue = value;
      }
    }
    if (largest == nullptr) continue;
    const DemoInstrument& m = instruments[largest->instrument].market;
    const double side = largest->isLong ? 1 : -1;
    // The step where the price is furthest against the position.
    size_t worst = 0;
    for (size_t step = 0; step < path.size(); ++step)
      if (side * path[step][largest->instrument] < side * path[worst][largest->instrument]) worst = step;
    const double equity = a.preBalance + a.closeProfit - a.commission + ProfitAt(a, instruments, path[worst]);
    const double open =
        path[worst][largest->instrument] + side * kProfitRatioLossShare * equity / (m.multiple * largest->volume);
    // Rounded to the tick away from the market, so the loss is not less.
    largest->openPrice = (largest->isLong ? std::ceil(open / m.tick) : std::floor(open / m.tick)) * m.tick;
    if (summary != nullptr)
      summary->profitRatioLoss = DemoDeskPosition{a.id, m.id, largest->isLong ? '0' : '1', largest->volume};
    return;
  }
}

}  // namespace

// The server's monitor messages of the day: four coded at level A (an
// operation account's external order, one processed, an exercise order of
// a book option to abandon, one processed), two plain at B with a
// parameter, one plain at C and one of the system.
void WriteMonitorMessages(std::ostringstream& book, const std::vector<Account>& accounts,
                          const std::vector<BookInstrument>& instruments) {
  const Account* operation = nullptr;
  const Account* fund = nullptr;
  for (const Account& a : accounts) {
    if (!a.fund && operation == nullptr) operation = &a;
    if (a.fund && fund == nullptr) fund = &a;
  }
  const BookInstrument* future = nullptr;
  const BookInstrument* option = nullptr;
  for (const BookInstrument& b : instruments) {
    if (b.market.productClass == '2' && option == nullptr) option = &b;
    if (b.market.productClass != '2' && future == nullptr) future = &b;
  }
  if (operation == nullptr || fund == nullptr || future == nullptr || option == nullptr) return;
  const std::string op = " AccountID=" + operation->id + " Kind=A Message=";
  const std::string fd = " AccountID=" + fund->id + " BrokerID=" + kBroker;
  book << "\n# The server's monitor messages.\n";
  book << "monitormsg" << op << "09:31:05|A|" << future->market.id << "|0|0|2|" << Number(future->market.preSettlement) << "\n";
  book << "monitormsg" << op << "09:32:10|B|" << future->market.id << "|1|1|1|" << Number(future->market.preSettlement) << "\n";
  book << "monitormsg" << op << "09:33:15|C|" << option->market.id << "|1|1|2\n";
  book << "monitormsg" << op << "09:34:20|D|" << option->market.id << "|1|1|1\n";
  book << "monitormsg" << fd << " Kind=B Message=10:01:00|MarginCall\\85%\n";
  book << "monitormsg" << fd << " Kind=B Message=10:02:00|CancelLimit\\400\n";
  book << "monitormsg" << fd << " Kind=C Message=10:03:00|PositionLimit\n";
  book << "monitormsg Kind=B Message=21:15:00|ServerRestartTonight\n";
  // Pushed by the money feed once the walk reaches their steps (two a
  // second: within the first two minutes), stamped with the time of the push.
  book << "notice" << op << "00:00:00|OverLimitPush Step=20\n";
  book << "notice" << fd << " Kind=B Message=00:00:00|MarginCallPush\\90% Step=60\n";
  book << "notice" << fd << " Kind=C Message=00:00:00|PositionNoticePush Step=120\n";
}

std::string MakeDemoDeskBook(const std::string& today, uint64_t seed, DemoDeskSummary* summary) {
  std::mt19937_64 random(seed * 7919 + 1);
  std::vector<BookInstrument> instruments = MakeInstruments(today, random);

  // The walk of the first steps, as the peers will run it.
  std::vector<DemoInstrument> marketInstruments;
  for (const BookInstrument& b : instruments) marketInstruments.push_back(b.market);
  DemoMarket market(marketInstruments, seed);
  std::vector<std::vector<double>> path;
  for (int step = 0; step <= kCrossingSteps; ++step) {
    market.AdvanceTo(static_cast<uint64_t>(step));
    std::vector<double> prices;
    for (size_t k = 0; k < market.Count(); ++k) prices.push_back(market.Price(k));
    path.push_back(prices);
  }
  auto falls = [&](size_t k) { return path.back()[k] < path.front()[k]; };

  std::vector<size_t> futures;
  std::map<int, std::vector<size_t>> bySector;
  std::map<int, std::vector<size_t>> optionsBySector;
  size_t zincAt = instruments.size();
  for (size_t k = 0; k < instruments.size(); ++k) {
    if (instruments[k].nearDelivery) {
      zincAt = k;
      continue;
    }
    if (instruments[k].market.productClass == '2')
      optionsBySector[instruments[k].sector].push_back(k);
    else {
      futures.push_back(k);
      bySector[instruments[k].sector].push_back(k);
    }
  }

  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_real_distribution<double> targetMargin(40000, 250000);
  std::uniform_int_distribution<int> optionLots(5, 40);
  std::vector<Account> accounts;
  auto addHolding = [&](Account& account, size_t k, bool losing) {
    for (const Holding& h : account.holdings)
      if (h.instrument == k) return;
    const DemoInstrument& m = instruments[k].market;
    Holding h{k, unit(random) < 0.5, 1, m.preSettlement};
    if (m.productClass == '2') {
      h.isLong = true;
      h.volume = optionLots(random);
    } else {
      h.volume = std::max(1, static_cast<int>(std::round(targetMargin(random) / (m.preSettlement * m.multiple * m.marginRatio))));
      // A crossing account holds the side the walk goes against.
      if (losing) h.isLong = falls(k);
    }
    h.openPrice = DemoMarket::RoundToTick(m.preSettlement * (1 + (unit(random) - 0.5) * 0.03), m.tick);
    account.holdings.push_back(h);
  };
  for (int n = 0; n < kFundAccounts + kOperationAccounts; ++n) {
    Account a;
    a.fund = n < kFundAccounts;
    const int index = a.fund ? n : n - kFundAccounts;
    char id[16];
    std::snprintf(id, sizeof id, a.fund ? "8100%02d" : "9100%02d", index + 1);
    a.id = id;
    a.group = a.fund ? index % 4 : index % 2;
    const bool placed = index < 2 * kPlacedAccounts;
    const bool crossing = index >= kPlacedAccounts && placed;
    const std::vector<size_t>& pool = a.fund ? bySector[a.group] : futures;
    const int count = 2 + static_cast<int>(unit(random) * 2);
    for (int k = 0; k < count; ++k) addHolding(a, pool[static_cast<size_t>(unit(random) * pool.size()) % pool.size()], crossing);
    const auto options = optionsBySector.find(a.fund ? a.group : static_cast<int>(unit(random) * 4));
    if (!crossing && options != optionsBySector.end() && unit(random) < 0.4)
      addHolding(a, options->second[static_cast<size_t>(unit(random) * options->second.size()) % options->second.size()], false);
    accounts.push_back(a);
  }
  // The zinc holders, long at the settlement price.
  for (size_t i = 0; i < std::size(kZincHolders) && zincAt < instruments.size(); ++i)
    accounts[static_cast<size_t>(kZincHolders[i])].holdings.push_back(
        Holding{zincAt, true, kZincLots[i], instruments[zincAt].market.preSettlement});
  // Every instrument is held somewhere, so the market view shows it.
  std::set<size_t> held;
  for (const Account& a : accounts)
    for (const Holding& h : a.holdings) held.insert(h.instrument);
  size_t next = 2 * kPlacedAccounts;
  for (size_t k = 0; k < instruments.size(); ++k) {
    if (held.count(k) != 0) continue;
    // A normal fund account of the instrument's group.
    while (!(accounts[next % kFundAccounts].group == instruments[k].sector && next % kFundAccounts >= 2 * kPlacedAccounts))
      ++next;
    addHolding(accounts[next % kFundAccounts], k, false);
    ++next;
  }
  // Hedge parts beside the speculation lots: in the first futures position
  // of the first account of each kind, and in the first fund account's INE
  // futures position that is not placed (that one holds today's lots too).
  auto addHedgePart = [&](Account& account, size_t at) {
    const Holding& speculation = account.holdings[at];
    const DemoInstrument& m = instruments[speculation.instrument].market;
    Holding h{speculation.instrument, speculation.isLong, std::max(1, speculation.volume / 3),
              DemoMarket::RoundToTick(speculation.openPrice + (speculation.isLong ? -5 : 5) * m.tick, m.tick)};
    h.hedge = true;
    account.holdings.push_back(h);
  };
  auto firstFutures = [&](const Account& account, const char* exchange, int lots) -> int {
    for (size_t k = 0; k < account.holdings.size(); ++k) {
      const Holding& h = account.holdings[k];
      const DemoInstrument& m = instruments[h.instrument].market;
      if (h.hedge || m.productClass != '1' || h.volume < lots) continue;
      if (exchange == nullptr || m.exchange == exchange) return static_cast<int>(k);
    }
    return -1;
  };
  std::vector<std::pair<size_t, size_t>> hedged;  // account, speculation holding
  for (size_t first : {size_t{0}, static_cast<size_t>(kFundAccounts)}) {
    const int at = firstFutures(accounts[first], nullptr, 1);
    if (at >= 0) hedged.emplace_back(first, static_cast<size_t>(at));
  }
  int ineAccount = -1;
  int ineHolding = -1;
  for (int n = 2 * kPlacedAccounts; n < kFundAccounts && ineAccount < 0; ++n) {
    ineHolding = firstFutures(accounts[static_cast<size_t>(n)], "INE", kTodayLots + 1);
    if (ineHolding >= 0) ineAccount = n;
  }
  if (ineAccount >= 0) hedged.emplace_back(static_cast<size_t>(ineAccount), static_cast<size_t>(ineHolding));
  for (const auto& [account, at] : hedged) addHedgePart(accounts[account], at);

  // Lots opened today: in the first operation account holding an SHFE
  // futures position with lots from before beside them, and in the INE
  // position of the hedged fund account.
  std::vector<std::pair<size_t, size_t>> todayLots;  // account, holding
  for (size_t n = kFundAccounts; n < accounts.size() && todayLots.empty(); ++n) {
    const int at = firstFutures(accounts[n], "SHFE", kTodayLots + 1);
    if (at >= 0) todayLots.emplace_back(n, static_cast<size_t>(at));
  }
  if (ineAccount >= 0) todayLots.emplace_back(static_cast<size_t>(ineAccount), static_cast<size_t>(ineHolding));
  for (const auto& [account, at] : todayLots) accounts[account].holdings[at].todayVolume = kTodayLots;

  if (summary != nullptr) {
    *summary = DemoDeskSummary{};
    auto described = [&](size_t account, const Holding& h, int volume) {
      return DemoDeskPosition{accounts[account].id, instruments[h.instrument].market.id, h.isLong ? '0' : '1', volume};
    };
    for (const auto& [account, at] : todayLots) {
      const Holding& h = accounts[account].holdings[at];
      summary->todayLots.push_back(described(account, h, h.todayVolume));
    }
    for (const Account& a : accounts)
      for (const Holding& h : a.holdings)
        if (h.hedge) summary->hedgeParts.push_back(described(static_cast<size_t>(&a - accounts.data()), h, h.volume));
  }
  std::uniform_real_distribution<double> usage(0.25, 0.6);
  std::uniform_real_distribution<double> operationUsage(0.12, 0.28);
  std::uniform_real_distribution<double> closeProfit(-8000, 8000);
  std::uniform_real_distribution<double> commission(50, 900);
  for (size_t n = 0; n < accounts.size(); ++n) {
    Account& a = accounts[n];
    a.margin = 0;
    for (const Holding& h : a.holdings) a.margin += HoldingMargin(instruments[h.instrument], h);
    a.closeProfit = std::round(closeProfit(random));
    a.commission = std::round(commission(random) * 100) / 100;
    const int index = a.fund ? static_cast<int>(n) : static_cast<int>(n) - kFundAccounts;
    const bool atRisk = index < kPlacedAccounts;
    const bool crossing = index >= kPlacedAccounts && index < 2 * kPlacedAccounts;
    const double profit0 = ProfitAt(a, instruments, path.front());
    double worst = profit0;
    for (const auto& prices : path) worst = std::min(worst, ProfitAt(a, instruments, prices));
    double equity0 = a.margin / (a.fund ? usage(random) : operationUsage(random));
    if (a.fund) {
      // A fund account is at risk while its equity is below its margin.
      if (atRisk) equity0 = a.margin * 0.97;
      if (crossing) equity0 = a.margin + 0.5 * (profit0 - worst);
      if (summary != nullptr && atRisk) summary->fundStartAtRisk.push_back(a.id);
      if (summary != nullptr && crossing) summary->fundCrossing.push_back(a.id);
    } else {
      // An operation account's risk degree is margin over equity, against
      // its two lines. The terminal warns between the warning line and the
      // force-close line's pre-line (half of it as shipped) and is clear
      // below half the warning line, so the lines stand well apart.
      auto degree = [&](double profit) { return a.margin / (equity0 + profit - profit0); };
      if (atRisk) {
        equity0 = a.margin / 0.7;
        double highest = degree(profit0);
        for (const auto& prices : path) highest = std::max(highest, degree(ProfitAt(a, instruments, prices)));
        a.forceCloseLine = std::max(a.forceCloseLine, std::ceil((highest + 0.02) * 2 * 100) / 100);
        a.plan = 102;
        if (summary != nullptr) summary->operationAtWarning.push_back(a.id);
      } else if (crossing) {
        equity0 = a.margin / 0.9;
        const double start = degree(profit0);
        const double highest = degree(worst);
        a.warningLine = std::round((start + 0.25 * (highest - start)) * 10000) / 10000;
        a.forceCloseLine = std::round((start + 0.6 * (highest - start)) * 10000) / 10000;
        a.plan = 103;
        if (summary != nullptr) summary->operationCrossing.push_back(a.id);
      } else {
        a.plan = index % 2 == 0 ? 101 : 102;
      }
    }
    equity0 = std::round(equity0 * 100) / 100;
    a.preBalance = std::round((equity0 - profit0 - a.closeProfit + a.commission) * 100) / 100;
  }
  PlaceProfitRatioLoss(accounts, instruments, path, summary);

  std::ostringstream book;
  book << "# The demo desk's book for " << today << ", made by demobook (seed " << seed << "): "
       << kFundAccounts << " fund and " << kOperationAccounts << " operation accounts, " << instruments.size()
       << " instruments.\n"
       << "# The quote lines are the quote front's: each instrument's settlement, start and limit prices.\n";
  book << "user demo demo priority=0 AutoForceClose=1 PositionSyncMode=0 OrderRight=0 riskManager=1 FondManager=0 "
          "InvestManager=1 FundManagerName=演示基金经理 RiskManagerName=演示风控员 InvestManagerName=演示投资经理\n\n";
  for (const Account& a : accounts) book << "monitoraccount AccountID=" << a.id << "\n";
  book << "\n";
  for (const Account& a : accounts) {
    const int number = std::stoi(a.id.substr(4));
    if (a.fund) {
      book << "investor InvestorID=" << a.id << " BrokerID=" << kBroker << " Alias=fund" << a.id.substr(4)
           << " InvestorName=资金账户" << number << "\n";
    } else {
      book << "investor InvestorID=" << a.id << " Alias=oper" << a.id.substr(4) << " InvestorName=操作账户" << number
           << "\n";
    }
  }
  book << "\n";
  for (const Account& a : accounts) {
    book << "accountstatus InvestorID=" << a.id << (a.fund ? std::string(" BrokerID=") + kBroker : "")
         << " Status=0\n";
  }
  book << "\n";
  for (const Account& a : accounts) {
    if (a.fund)
      book << "accountgroup InvestorID=" << a.id << " BrokerID=" << kBroker << " GroupID=" << a.group + 1
           << " GroupName=" << kFundGroups[a.group] << "\n";
    else
      // An operation account belongs to one of the fund groups, by its number.
      book << "accountgroup InvestorID=" << a.id << " GroupID=" << OperationFundGroup(a) + 1
           << " GroupName=" << kFundGroups[OperationFundGroup(a)] << "\n";
  }
  book << "\n# Share amounts: one share a yuan of the day's first equity, so net values start near 1.\n";
  for (const Account& a : accounts) {
    const double equity = a.preBalance + a.closeProfit - a.commission + ProfitAt(a, instruments, path.front());
    book << "accountamount AccountID=" << a.id << (a.fund ? std::string(" BrokerID=") + kBroker : "")
         << " frzamo=0 oriamo=" << Money2(equity) << " shar=" << static_cast<int>(std::round(equity)) << "\n";
  }
  book << "\n";
  for (const Account& a : accounts) {
    if (a.fund) continue;
    book << "riskvalue InvestorID=" << a.id << " AccountType=0 WarningLine=" << Number(a.warningLine)
         << " ForceCloseLine=" << Number(a.forceCloseLine) << "\n";
    // risktype 3: the risk degree is margin over equity.
    book << "globalconfig Account=" << a.id << " positionVolume=400 positionBalance=20000000 cancelTimes=400 append="
         << Number(a.warningLine) << " forceClose=" << Number(a.forceCloseLine) << " risktype=3\n";
    book << "cancellimit AccountID=" << a.id << " Volume=400\n";
  }
  book << "\n# Position limits of the operation accounts, per product they hold.\n";
  for (const Account& a : accounts) {
    if (a.fund) continue;
    for (const Holding& h : a.holdings) {
      if (h.hedge) continue;  // the product's line is its speculation part's
      const BookInstrument& b = instruments[h.instrument];
      book << "positionlimit AccountID=" << a.id << " Product=" << b.productId
           << " MaxPositionVolume=" << std::max(10, h.volume * 3)
           << " MaxPositionBalance=" << Money2(std::ceil(HoldingMargin(b, h) * 3 / 10000 + 1) * 10000) << "\n";
    }
  }
  book << "\n";
  for (const BookInstrument& b : instruments) {
    const DemoInstrument& m = b.market;
    book << "instrument InstrumentID=" << m.id << " ExchangeID=" << m.exchange << " InstrumentName=" << m.id
         << " ExchangeInstID=" << m.id << " ProductID=" << b.productId << " ProductClass=" << m.productClass
         << " VolumeMultiple=" << m.multiple << " PriceTick=" << Number(m.tick) << " ExpireDate=" << b.expire
         << " LongMarginRatio=" << Number(m.marginRatio) << " ShortMarginRatio=" << Number(m.marginRatio)
         << " IsTrading=1";
    if (m.productClass == '2') {
      book << " UnderlyinginstrID=" << m.underlying << " StrickPrice=" << Number(m.strike) << " OptionsType="
           << m.optionsType << " OPDirect=" << (m.optionsType == '1' ? '1' : '2');
    } else {
      book << " DeliveryYear=" << b.deliveryYear << " DeliveryMonth=" << b.deliveryMonth
           << " StartDelivDate=" << b.expire << " EndDelivDate=" << b.expire;
    }
    book << "\n";
  }
  book << "\n";
  for (const BookInstrument& b : instruments) {
    const DemoInstrument& m = b.market;
    book << "quote InstrumentID=" << m.id << " PreSettlementPrice=" << Number(m.preSettlement)
         << " LastPrice=" << Number(m.start) << " UpperLimitPrice=" << Number(m.upper)
         << " LowerLimitPrice=" << Number(m.lower) << " OpenInterest=" << m.openInterest << "\n";
  }
  book << "\n# Delivery units: the answer to the generic request of the delivery-volume configuration.\n";
  book << "deliveryunit ProductID=" << kZinc.code << " MinVolume=" << kZincDeliveryUnit << "\n";
  book << "\n# Money at the start prices: balance = pre-balance + close profit + position profit - commission.\n";
  for (const Account& a : accounts) {
    const double profit = std::round(ProfitAt(a, instruments, path.front()) * 100) / 100;
    const double balance = a.preBalance + a.closeProfit + profit - a.commission;
    book << "money " << (a.fund ? std::string("BrokerID=") + kBroker + " " : "") << "AccountID=" << a.id
         << " PreBalance=" << Money2(a.preBalance) << " Balance=" << Money2(balance)
         << " Available=" << Money2(balance - a.margin) << " CurrMargin=" << Money2(a.margin)
         << " CloseProfit=" << Money2(a.closeProfit) << " PositionProfit=" << Money2(profit)
         << " Commission=" << Money2(a.commission) << " MarketValue=" << Money2(balance) << "\n";
  }
  book << "\n# Positions, priced at the settlement price; todayvol lots were opened today at it.\n";
  for (const Account& a : accounts) {
    for (const Holding& h : a.holdings) {
      const BookInstrument& b = instruments[h.instrument];
      book << "position InvestorID=" << a.id << (a.fund ? std::string(" BrokerID=") + kBroker : "")
           << " ProductID=" << b.productId << " InstrumentID=" << b.market.id << " HedgeFlag=" << HedgeFlagOf(h)
           << " Direction=" << (h.isLong ? '0' : '1') << " Volume=" << h.volume
           << " Margin=" << Money2(HoldingMargin(b, h))
           << " priceByVol=" << Number(AverageOpenPrice(b, h)) << " price=" << Number(b.market.preSettlement)
           << " todayvol=" << h.todayVolume << "\n";
    }
  }

  // The days draw from a random sequence of their own, so the rest of the
  // book stays as the seed makes it.
  std::mt19937_64 dayRandom(seed * 104729 + 17);
  BookNumbers numbers;
  book << "\n# Each position's details: its opening trades before today (those of today follow the day's trades).\n";
  for (const Account& a : accounts)
    for (const Holding& h : a.holdings)
      WritePositionDetails(book, a, h, instruments[h.instrument], today, dayRandom, numbers);
  book << "\n# The day's orders and trades: every opening trade closed today at its price, so positions and money "
          "stand, but for the lots a position holds from today.\n";
  std::ostringstream cancels;
  for (size_t n = 0; n < accounts.size(); ++n) {
    const Account& a = accounts[n];
    std::vector<DayOrder> day = MakeAccountDay(a, instruments, dayRandom);
    std::vector<std::pair<const Holding*, size_t>> kept;  // a position's lots of today, the order opening them
    for (const Holding& h : a.holdings) {
      if (h.todayVolume == 0) continue;
      const BookInstrument& b = instruments[h.instrument];
      book << "# " << a.id << " keeps the " << h.todayVolume << " lots of " << b.market.id
           << " its last order opens: the position's todayvol, with their detail.\n";
      kept.emplace_back(&h, day.size());
      day.push_back(TodayLotsOrder(b, h));
    }
    WriteAccountDay(book, a, n, day, instruments, today, numbers);
    for (const auto& [h, order] : kept)
      WriteTodayDetail(book, a, *h, instruments[h->instrument], today, day[order].trades.back());
    const int index = a.fund ? static_cast<int>(n) : static_cast<int>(n) - kFundAccounts;
    if (index % kCancelCountedEvery != 0) continue;
    std::map<std::string, int> cancelled;  // by instrument
    for (const DayOrder& order : day)
      if (order.status == '5') ++cancelled[instruments[order.instrument].market.id];
    for (const auto& [instrument, times] : cancelled)
      cancels << "canceltimes InvestorID=" << a.id << (a.fund ? std::string(" BrokerID=") + kBroker : "")
              << " InstrumentID=" << instrument << " Times=" << times << "\n";
    if (summary != nullptr && !cancelled.empty()) summary->cancelCounted.push_back(a.id);
  }
  book << "\n# Cancel counts of some accounts: the day's cancelled orders, by instrument.\n" << cancels.str();
  book << "\n# Exercise orders of the options the operation accounts hold.\n";
  for (const Account& a : accounts) WriteExerciseOrders(book, a, instruments, dayRandom);

  // Bands: the day and the night session each in force over every net
  // value, a tighter plan below 0.95.
  book << "\n# Net-value bands of the operation accounts and the plans they name.\n";
  for (const Account& a : accounts) {
    if (a.fund) continue;
    for (int dayType : {0, 1}) {
      book << "band InvestorID=" << a.id << " AccountType=0 IsToAll=2 Low=0 High=0.95 RiskPlanId=104 DayType="
           << dayType << " Dis=1 IntervalType=0\n";
      book << "band InvestorID=" << a.id << " AccountType=0 IsToAll=2 Low=0.95 High=10 RiskPlanId=" << a.plan
           << " DayType=" << dayType << " Dis=1 IntervalType=0\n";
    }
  }
  // Rules: single-instrument (volume over a pool, value of an instrument,
  // margin of a product, exposure), summed over the account (value, margin,
  // exposure) with their lines placed from the accounts' own figures.
  struct Rule {
    int type;
    int objectType;  // 1 instrument, 2 product, 3 pool, 4 account
    std::string object;
    double warning;
    double forceClose;
  };
  double largestValue = 0;
  double largestMargin = 0;
  for (const Account& a : accounts) {
    if (a.fund) continue;
    largestMargin = std::max(largestMargin, a.margin);
    double value = 0;
    for (const Holding& h : a.holdings) {
      const DemoInstrument& m = instruments[h.instrument].market;
      value += m.start * m.multiple * h.volume;
    }
    largestValue = std::max(largestValue, value);
  }
  const std::string rbId = instruments[3].market.id;
  auto round10k = [](double v) { return std::ceil(v / 10000) * 10000; };
  const std::vector<std::pair<int, std::string>> plans = {
      {101, "稳健方案"}, {102, "进取方案"}, {103, "盯市方案"}, {104, "收紧方案"}};
  for (const auto& [id, name] : plans) {
    const double tight = id == 104 ? 0.5 : id == 103 ? 0.8 : id == 102 ? 1.2 : 1.0;
    const std::vector<Rule> rules = {
        {1, 3, "1", 60 * tight, 100 * tight},
        {2, 1, rbId, round10k(largestValue * 0.3 * tight), round10k(largestValue * 0.5 * tight)},
        {5, 2, "all", round10k(largestMargin * 0.4 * tight), round10k(largestMargin * 0.7 * tight)},
        {8, 2, "all", round10k(largestValue * 0.4 * tight), round10k(largestValue * 0.6 * tight)},
        {11, 4, "all", round10k(largestValue * 0.6 * tight), round10k(largestValue * 0.9 * tight)},
        {14, 4, "all", round10k(largestMargin * 0.6 * tight), round10k(largestMargin * 0.9 * tight)},
        {16, 4, "all", round10k(largestValue * 0.5 * tight), round10k(largestValue * 0.8 * tight)},
        {19, 4, "all", round10k(largestValue * 0.5 * tight), round10k(largestValue * 0.8 * tight)},
    };
    int objectId = 1;
    for (const Rule& r : rules) {
      book << "plan RiskPlanId=" << id << " RiskPlanName=" << name << " RiskRuleType=" << r.type
           << " RiskObjID=" << objectId++ << " InstrumentID=" << r.object << " RiskObjType=" << r.objectType
           << " WarningAmount=" << Number(r.warning) << " ForceCloseAmount=" << Number(r.forceClose)
           << " ValTyp=1 ClassArray=1,2\n";
    }
  }
  book << "\n# Pools the plans name.\n";
  book << "pool PoolId=1 PoolName=黑色系 Instrument=rb IsProduct=1 Ins1=hc Kind1=1 Ins2=i Kind2=1\n";
  book << "pool PoolId=2 PoolName=油脂系 Instrument=y IsProduct=1 Ins1=p Kind1=1\n";

  WriteMonitorMessages(book, accounts, instruments);

  if (summary != nullptr) {
    summary->fundAccounts = kFundAccounts;
    summary->operationAccounts = kOperationAccounts;
    summary->instruments = static_cast<int>(instruments.size());
    if (zincAt < instruments.size()) {
      summary->deliveryUnit = kZincDeliveryUnit;
      summary->nearDeliveryWeekdays = kZincWeekdays;
      for (size_t i = 0; i < std::size(kZincHolders); ++i)
        summary->nearDelivery.push_back(DemoDeskPosition{accounts[static_cast<size_t>(kZincHolders[i])].id,
                                                         instruments[zincAt].market.id, '0', kZincLots[i]});
    }
  }
  return book.str();
}

}  // namespace demodesk
