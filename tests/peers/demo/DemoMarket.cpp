/*
 * Turns the text of a book into instruments and walks their prices one step at a time. FromBook
 * joins instrument and quote lines by id and builds the market through Add, which grows four
 * parallel vectors sharing one index: instruments, random generators, prices and underlying
 * indexes. AdvanceTo first moves whatever is not an option, then has Reprice derive each option
 * from the fresh price of its underlying. The static helpers do the calendar, rounding and
 * Black-76 arithmetic and touch no member.
 */
#include "DemoMarket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

namespace demodesk {

namespace {

// Xors each byte in and multiplies, wrapping in 64 bits. Unlike std::hash, whose result may differ
// between standard libraries, this gives one id the same seed everywhere.
uint64_t HashOf(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// A missing field and a text that is no number both come out as 0. The classic locale keeps '.'
// the decimal point whatever the program's global locale is.
double NumberOf(const std::map<std::string, std::string>& fields, const char* name) {
  const auto found = fields.find(name);
  if (found == fields.end()) return 0;
  std::istringstream in(found->second);
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  return value;
}

std::string TextOf(const std::map<std::string, std::string>& fields, const char* name) {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}


}  // namespace

DemoMarket::DemoMarket(std::vector<DemoInstrument> instruments, uint64_t seed) : m_seed(seed) {
  for (DemoInstrument& instrument : instruments) Add(std::move(instrument));
}

void DemoMarket::Add(DemoInstrument instrument) {
  // Each instrument draws from its own generator, seeded by its id, so adding another one does not
  // shift the draws of those already here.
  m_random.emplace_back(m_seed ^ HashOf(instrument.id));
  m_prices.push_back(instrument.start);
  m_underlying.push_back(instrument.productClass == '2' ? Find(instrument.underlying) : -1);
  // Moved in last, because the lines above still read its id, start and underlying. The four
  // vectors must grow together, as index k means the same instrument in each.
  m_instruments.push_back(std::move(instrument));
  // Options added before their underlying find it now.
  for (size_t k = 0; k < m_instruments.size(); ++k) {
    if (m_instruments[k].productClass == '2' && m_underlying[k] < 0) m_underlying[k] = Find(m_instruments[k].underlying);
  }
}

int DemoMarket::Find(const std::string& id) const {
  for (size_t k = 0; k < m_instruments.size(); ++k) {
    if (m_instruments[k].id == id) return static_cast<int>(k);
  }
  return -1;
}

// Gathers the fields of all lines first and joins them afterwards, so a quote may stand before or
// after its instrument. The instruments keep the order of their lines, and *market is assigned
// only once every line has passed.
bool DemoMarket::FromBook(const std::string& text, uint64_t seed, DemoMarket* market, std::string* error) {
  std::map<std::string, std::map<std::string, std::string>> instruments;
  std::map<std::string, std::map<std::string, std::string>> quotes;
  std::vector<std::string> order;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    // Blank lines and other kinds of line are skipped before their words are split, so a word
    // without '=' there is no error.
    if (!(words >> kind) || (kind != "instrument" && kind != "quote")) continue;
    std::map<std::string, std::string> fields;
    for (std::string pair; words >> pair;) {
      const size_t equals = pair.find('=');
      if (equals == std::string::npos) {
        if (error != nullptr) *error = "expected field=value in: " + line;
        return false;
      }
      fields[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    const std::string id = TextOf(fields, "InstrumentID");
    if (id.empty()) {
      if (error != nullptr) *error = "no InstrumentID in: " + line;
      return false;
    }
    if (kind == "instrument") {
      order.push_back(id);
      instruments[id] = fields;
    } else {
      quotes[id] = fields;
    }
  }
  const std::string today = Today();
  std::vector<DemoInstrument> chosen;
  for (const std::string& id : order) {
    const auto quote = quotes.find(id);
    if (quote == quotes.end()) continue;
    const auto& f = instruments[id];
    DemoInstrument instrument;
    instrument.id = id;
    instrument.exchange = TextOf(f, "ExchangeID");
    instrument.product = TextOf(f, "ProductID");
    instrument.underlying = TextOf(f, "UnderlyinginstrID");
    const std::string productClass = TextOf(f, "ProductClass");
    instrument.productClass = productClass.empty() ? '1' : productClass[0];
    const std::string optionsType = TextOf(f, "OptionsType");
    instrument.optionsType = optionsType.empty() ? 0 : optionsType[0];
    instrument.multiple = static_cast<int>(NumberOf(f, "VolumeMultiple"));
    instrument.tick = NumberOf(f, "PriceTick");
    instrument.strike = NumberOf(f, "StrickPrice");
    instrument.marginRatio = NumberOf(f, "LongMarginRatio");
    if (instrument.productClass == '2') instrument.years = YearsBetween(today, TextOf(f, "ExpireDate"));
    instrument.preSettlement = NumberOf(quote->second, "PreSettlementPrice");
    instrument.start = NumberOf(quote->second, "LastPrice");
    instrument.upper = NumberOf(quote->second, "UpperLimitPrice");
    instrument.lower = NumberOf(quote->second, "LowerLimitPrice");
    instrument.openInterest = static_cast<int64_t>(NumberOf(quote->second, "OpenInterest"));
    // RoundToTick divides by the tick and the walk scales with the start price, so both must be
    // positive. A missing field reads as 0 and is refused here too.
    if (instrument.tick <= 0 || instrument.start <= 0 || instrument.upper < instrument.lower) {
      if (error != nullptr) *error = "bad price or tick for " + id;
      return false;
    }
    chosen.push_back(std::move(instrument));
  }
  *market = DemoMarket(std::move(chosen), seed);
  return true;
}

std::string DemoMarket::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// Counts years from March, which puts the leap day at the end of the year. For 20240301, era is 5,
// yoe 24, doy 0 and doe 8766, giving 5 * 146097 + 8766 - 719468 = 19783. Only the length and the
// digits are checked, not the month or day range.
int64_t DemoMarket::DayNumber(const std::string& date) {
  if (date.size() != 8 || date.find_first_not_of("0123456789") != std::string::npos) return 0;
  int y = std::stoi(date.substr(0, 4));
  const int m = std::stoi(date.substr(4, 2));
  const int d = std::stoi(date.substr(6, 2));
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// Undoes DayNumber: 19783 becomes 739251 after the shift, then era 5, doe 8766, yoe 24 and doy 0,
// which is 20240301.
std::string DemoMarket::DateOfDay(int64_t day) {
  day += 719468;
  // Division truncates toward zero, so a negative day is shifted first to land in the era below.
  const int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  const int64_t doe = day - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // Months 10 and 11 counted from March are January and February, which belong to the next
  // calendar year.
  const int64_t y = yoe + era * 400 + (m <= 2);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  return text;
}

// An expiry that is today, past or unreadable counts as one day, 1/365 of a year, so the time
// value never reaches zero.
double DemoMarket::YearsBetween(const std::string& today, const std::string& expiry) {
  const int64_t days = DayNumber(expiry) - DayNumber(today);
  return std::max(static_cast<double>(days), 1.0) / 365;
}

double DemoMarket::RoundToTick(double price, double tick) { return std::round(price / tick) * tick; }

double DemoMarket::Black76(bool call, double forward, double strike, double years, double volatility) {
  if (forward <= 0 || strike <= 0) return 0;
  // The volatility over the whole remaining life. The floor on years keeps it above zero for the
  // division below. With forward and strike 100, one year and volatility 0.25 it is 0.25, so d1 is
  // 0.125, d2 is -0.125 and the call is worth about 9.95.
  const double spread = volatility * std::sqrt(std::max(years, 1e-9));
  const double d1 = (std::log(forward / strike) + 0.5 * spread * spread) / spread;
  const double d2 = d1 - spread;
  if (call) return forward * NormalCdf(d1) - strike * NormalCdf(d2);
  return strike * NormalCdf(-d2) - forward * NormalCdf(-d1);
}

double DemoMarket::OptionPrice(const DemoInstrument& option, double underlying) {
  const double value = Black76(option.optionsType == '1', underlying, option.strike, option.years, kVolatility);
  // Worth at least one tick, however far out of the money. The lower limit is applied last and so
  // wins over the upper one; an upper limit of 0 means no cap.
  double price = std::max(RoundToTick(value, option.tick), option.tick);
  if (option.upper > 0) price = std::min(price, option.upper);
  return std::max(price, option.lower);
}

void DemoMarket::AdvanceTo(uint64_t step) {
  for (; m_step < step; ++m_step) {
    for (size_t k = 0; k < m_instruments.size(); ++k) {
      const DemoInstrument& instrument = m_instruments[k];
      if (instrument.productClass == '2') continue;
      // The spread is in ticks and taken from the start price, so it stays the same all day: start
      // 50000 and tick 10 give 3 ticks. A new distribution each time carries no spare draw over,
      // which leaves the generator as the only random state.
      std::normal_distribution<double> move(0.0, kStepShare * instrument.start / instrument.tick);
      double next = m_prices[k] + std::round(move(m_random[k])) * instrument.tick;
      // Reflected off a tick inside the day's limits.
      const double high = instrument.upper - instrument.tick;
      const double low = instrument.lower + instrument.tick;
      // With upper limit 110 and tick 1, high is 109 and a move to 111 comes back to 107. The max
      // and min hold a move so large that its reflection would pass the opposite bound.
      if (next > high) next = std::max(low, 2 * high - next);
      if (next < low) next = std::min(high, 2 * low - next);
      m_prices[k] = RoundToTick(next, instrument.tick);
    }
    // A second loop, because an option may stand before its underlying in the list and would
    // otherwise be priced from the previous step.
    for (size_t k = 0; k < m_instruments.size(); ++k) Reprice(k);
  }
}

// Does nothing for futures and indexes. An option whose underlying is not in the market keeps its
// start price, as does every option until the first step.
void DemoMarket::Reprice(size_t k) {
  const int underlying = m_underlying[k];
  if (m_instruments[k].productClass != '2' || underlying < 0) return;
  m_prices[k] = OptionPrice(m_instruments[k], m_prices[static_cast<size_t>(underlying)]);
}

}  // namespace demodesk
