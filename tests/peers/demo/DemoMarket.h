#pragma once
// The demo's market: a seeded, bounded random walk of every futures price of
// a demo book (and of the stock indexes the quote front adds), with each
// option priced by Black-76 from its underlying at a fixed volatility. The
// quote front streams it and the risk server revalues the accounts with it:
// both step it from the same start, so what the terminal is told about money
// agrees with the prices it is shown.
//
// Step n of an instrument depends only on the seed, its id and n.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace demodesk {

struct DemoInstrument {
  std::string id;
  std::string exchange;
  std::string product;
  std::string underlying;  // options only
  char productClass = '1';  // '1' futures, '2' option, 'I' index
  char optionsType = 0;     // '1' call, '2' put
  int multiple = 1;
  double tick = 1;
  double strike = 0;
  double years = 0;  // to expiry, options only
  double preSettlement = 0;
  double start = 0;  // the last price at step 0
  double upper = 0;
  double lower = 0;
  double marginRatio = 0;
  int64_t openInterest = 0;
};

class DemoMarket {
 public:
  // The spread of one step, as a share of the price.
  static constexpr double kStepShare = 0.0006;
  // The volatility options are priced at.
  static constexpr double kVolatility = 0.25;

  DemoMarket() = default;
  DemoMarket(std::vector<DemoInstrument> instruments, uint64_t seed);
  // From the "instrument" and "quote" lines of a book; instruments without a
  // quote line are left out. False with a message when a line cannot be read.
  static bool FromBook(const std::string& text, uint64_t seed, DemoMarket* market, std::string* error);

  size_t Count() const { return m_instruments.size(); }
  const DemoInstrument& At(size_t k) const { return m_instruments[k]; }
  // -1 when the id is not in the market.
  int Find(const std::string& id) const;
  // Appends an instrument (the indexes the quote front adds); the others keep their walks.
  void Add(DemoInstrument instrument);

  // Moves every price on to step n; a smaller n changes nothing.
  void AdvanceTo(uint64_t step);
  uint64_t Step() const { return m_step; }
  double Price(size_t k) const { return m_prices[k]; }

  // Black-76 without discounting.
  static double Black76(bool call, double forward, double strike, double years, double volatility);
  // The option's price at that underlying price, on its tick and inside its limits.
  static double OptionPrice(const DemoInstrument& option, double underlying);
  static double RoundToTick(double price, double tick);
  // The local date, yyyymmdd.
  static std::string Today();
  // Days since 1970-01-01 of a yyyymmdd text (0 for none), and back.
  static int64_t DayNumber(const std::string& date);
  static std::string DateOfDay(int64_t day);
  // Whole days from today to expiry (yyyymmdd texts) in years, at least a day.
  static double YearsBetween(const std::string& today, const std::string& expiry);

 private:
  void Reprice(size_t k);
  std::vector<DemoInstrument> m_instruments;
  std::vector<std::mt19937_64> m_random;
  std::vector<double> m_prices;
  std::vector<int> m_underlying;  // index of an option's underlying, -1 without
  uint64_t m_seed = 0;
  uint64_t m_step = 0;
};

}  // namespace demodesk
