#include "DemoDeskBook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
};

const Product kProducts[] = {
    {"cu", "SHFE", 75000, 10, 5, 0.10, 0.07, 0, 2, 1000, 1},
    {"al", "SHFE", 20000, 5, 5, 0.10, 0.07, 0, 2, 0, 0},
    {"au", "SHFE", 600, 0.02, 1000, 0.08, 0.07, 0, 3, 10, 1},
    {"rb", "SHFE", 3500, 1, 10, 0.10, 0.07, 1, 3, 0, 0},
    {"hc", "SHFE", 3600, 1, 10, 0.10, 0.07, 1, 3, 0, 0},
    {"ru", "SHFE", 15000, 5, 10, 0.10, 0.07, 1, 3, 0, 0},
    {"m", "DCE", 3000, 1, 10, 0.08, 0.06, 2, 4, 50, 2},
    {"i", "DCE", 800, 0.5, 100, 0.12, 0.09, 1, 3, 0, 0},
    {"y", "DCE", 8000, 2, 10, 0.08, 0.06, 2, 3, 0, 0},
    {"p", "DCE", 8500, 2, 10, 0.08, 0.06, 2, 3, 0, 0},
    {"SR", "CZCE", 6000, 1, 10, 0.07, 0.06, 2, 3, 100, 1},
    {"CF", "CZCE", 14000, 5, 5, 0.07, 0.06, 2, 3, 0, 0},
    {"TA", "CZCE", 5000, 2, 5, 0.07, 0.06, 1, 3, 0, 0},
    {"MA", "CZCE", 2500, 1, 10, 0.07, 0.06, 1, 3, 0, 0},
    {"IF", "CFFEX", 3900, 0.2, 300, 0.12, 0.10, 3, 1, 0, 0},
    {"IH", "CFFEX", 2650, 0.2, 300, 0.12, 0.10, 3, 1, 0, 0},
    {"IC", "CFFEX", 5800, 0.2, 200, 0.12, 0.10, 3, 1, 0, 0},
    {"sc", "INE", 520, 0.1, 1000, 0.10, 0.08, 1, 2, 10, 1},
    {"nr", "INE", 12000, 5, 10, 0.10, 0.07, 0, 3, 0, 0},
};
// The product whose contract the book starts next to its upper limit.
constexpr const char* kNearLimitProduct = "ru";

const char* const kFundGroups[] = {"有色贵金属组", "黑色能化组", "农产品组", "股指组"};
const char* const kOperationGroups[] = {"日内交易组", "套利组"};
constexpr int kFundAccounts = 60;
constexpr int kOperationAccounts = 20;
constexpr int kPlacedAccounts = 3;  // of each placed kind
constexpr const char* kBroker = "9999";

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

std::vector<BookInstrument> MakeInstruments(const std::string& today, std::mt19937_64& random) {
  std::uniform_real_distribution<double> settleShift(-0.02, 0.02);
  std::uniform_real_distribution<double> openShift(-0.008, 0.008);
  std::uniform_int_distribution<int> interest(40000, 300000);
  std::vector<BookInstrument> instruments;
  const Ymd now = YmdOf(today);
  for (const Product& product : kProducts) {
    BookInstrument future;
    const Ymd month = AddMonths(Ymd{now.year, now.month, 1}, product.monthsAhead);
    future.deliveryYear = month.year;
    future.deliveryMonth = month.month;
    future.sector = product.sector;
    future.productId = product.code;
    future.expire = std::string(product.exchange) == "CFFEX" ? ThirdFriday(month.year, month.month)
                                                              : OnAWeekday(TextOf(Ymd{month.year, month.month, 15}));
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
  return instruments;
}

struct Holding {
  size_t instrument;
  bool isLong;
  int volume;
  double openPrice;
};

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

}  // namespace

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
  for (size_t k = 0; k < instruments.size(); ++k) {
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

  if (summary != nullptr) *summary = DemoDeskSummary{};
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
      book << "accountgroup InvestorID=" << a.id << " GroupID=" << a.group + 11
           << " GroupName=" << kOperationGroups[a.group] << "\n";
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
  book << "\n# Overnight positions, priced at the settlement price.\n";
  for (const Account& a : accounts) {
    for (const Holding& h : a.holdings) {
      const BookInstrument& b = instruments[h.instrument];
      book << "position InvestorID=" << a.id << (a.fund ? std::string(" BrokerID=") + kBroker : "")
           << " ProductID=" << b.productId << " InstrumentID=" << b.market.id << " HedgeFlag=1 Direction="
           << (h.isLong ? '0' : '1') << " Volume=" << h.volume << " Margin=" << Money2(HoldingMargin(b, h))
           << " priceByVol=" << Number(h.openPrice) << " price=" << Number(b.market.preSettlement) << " todayvol=0\n";
    }
  }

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

  if (summary != nullptr) {
    summary->fundAccounts = kFundAccounts;
    summary->operationAccounts = kOperationAccounts;
    summary->instruments = static_cast<int>(instruments.size());
  }
  return book.str();
}

}  // namespace demodesk
