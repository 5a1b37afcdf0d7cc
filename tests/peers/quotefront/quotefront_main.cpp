// The scripted quote front as a program: streams quotes of the instruments of
// a demo book and of the two stock indexes, to whoever subscribes them, until
// it is interrupted; --rate quotes a second per instrument (default 2).
// A book with a market ("quote" lines) streams that market's seeded walk
// (--seed, --start: the time of step 0 in seconds since the epoch, default
// now; the risk server given the same values revalues its accounts at the
// same prices); other books stream plain counting prices.
//   quotefront [--host ADDR] [--port N] [--book FILE] [--rate N] [--seed N] [--start SECONDS]
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "DemoDeskBook.h"
#include "DemoMarket.h"
#include "ScriptedQuoteFront.h"

namespace {
// The signal handler does nothing but set this flag. The type volatile sig_atomic_t is the one a
// handler may write, and main looks at the flag before each pause.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The InstrumentID of every "instrument" line of the book.
std::vector<std::string> BookInstruments(const std::string& text) {
  std::vector<std::string> ids;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind != "instrument") continue;
    // Words end at whitespace. The match must be at the start of the word, and 13 is the length of
    // "InstrumentID=", so InstrumentID=ab12 gives ab12.
    for (std::string field; words >> field;)
      if (field.rfind("InstrumentID=", 0) == 0) ids.push_back(field.substr(13));
  }
  return ids;
}

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  // The whole array is cleared first, so no bytes of an earlier text remain. At most N - 1 bytes
  // are copied, so the last one stays zero: a 9-byte field holds 8 characters and longer text is
  // cut.
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The two stock indexes the terminal's index feed subscribes.
demodesk::DemoInstrument Index(const char* id, double level) {
  demodesk::DemoInstrument index;
  index.id = id;
  index.exchange = "SSE";
  // Make tests this class to leave an index without volume, open interest changes and book prices.
  index.productClass = 'I';
  index.multiple = 1;
  index.tick = 0.01;
  index.preSettlement = level;
  index.start = level;
  // Daily limits ten percent either side of the level: 3900 gives about 4290 and 3510.
  index.upper = demodesk::DemoMarket::RoundToTick(level * 1.1, 0.01);
  index.lower = demodesk::DemoMarket::RoundToTick(level * 0.9, 0.01);
  return index;
}

// What a quote carries beside its price: the day's range, volume, turnover
// and open interest, moved a little at every quote.
class DemoQuotes {
 public:
  // The body reads m_market, since the parameter has been moved from by then. High and low begin
  // at the opening price, so the day's range contains it before the first quote is made.
  DemoQuotes(demodesk::DemoMarket market, uint64_t seed) : m_market(std::move(market)), m_random(seed) {
    for (size_t k = 0; k < m_market.Count(); ++k) {
      const demodesk::DemoInstrument& instrument = m_market.At(k);
      m_high.push_back(instrument.start);
      m_low.push_back(instrument.start);
      m_volume.push_back(0);
      m_turnover.push_back(0);
      m_interest.push_back(static_cast<double>(instrument.openInterest));
    }
  }
  // The order matters: the stream hands Make the index of an id in this list, and Make uses it as
  // the index into the market and into the vectors here.
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (size_t k = 0; k < m_market.Count(); ++k) ids.push_back(m_market.At(k).id);
    return ids;
  }
  // Runs on the stream's thread and changes the walk and the day's totals. The sequence must be at
  // least 1: sequence 1 shows step 0, while 0 would turn into a huge unsigned step.
  void Make(size_t k, int32_t sequence, MdDepthMarketDataField& quote) {
    // Round r of the stream shows step r - 1 of the walk.
    m_market.AdvanceTo(static_cast<uint64_t>(sequence - 1));
    const demodesk::DemoInstrument& instrument = m_market.At(k);
    const double price = m_market.Price(k);
    m_high[k] = std::max(m_high[k], price);
    m_low[k] = std::min(m_low[k], price);
    MdQuoteBody& q = quote.Quote;
    PutText(q.ExchangeID, instrument.exchange);
    PutText(q.ExchangeInstID, instrument.id);
    // The stream has set TradingDay before this call. strnlen keeps the read inside the array even
    // if the text fills it without a final zero.
    PutText(quote.ActionDay, std::string(q.TradingDay, strnlen(q.TradingDay, sizeof q.TradingDay)));
    q.LastPrice = price;
    q.PreSettlementPrice = instrument.preSettlement;
    q.PreClosePrice = instrument.preSettlement;
    q.PreOpenInterest = static_cast<double>(instrument.openInterest);
    q.OpenPrice = instrument.start;
    q.HighestPrice = m_high[k];
    q.LowestPrice = m_low[k];
    q.UpperLimitPrice = instrument.upper;
    q.LowerLimitPrice = instrument.lower;
    q.ClosePrice = 0;
    q.SettlementPrice = 0;
    q.CurrDelta = 0;
    // An index skips this block, so its volume and turnover stay 0. For others, 10 lots at 3500
    // with a multiple of 10 add 350000 to the turnover, and open interest is kept from falling
    // below 0.
    if (instrument.productClass != 'I') {
      std::uniform_int_distribution<int> lots(1, 40);
      std::uniform_int_distribution<int> interest(-10, 10);
      const int traded = lots(m_random);
      m_volume[k] += traded;
      m_turnover[k] += traded * price * instrument.multiple;
      m_interest[k] = std::max(0.0, m_interest[k] + interest(m_random));
    }
    q.Volume = m_volume[k];
    q.Turnover = m_turnover[k];
    q.OpenInterest = m_interest[k];
    // This is turnover per lot, so it includes the multiple: 350000 over 10 lots is 35000, not
    // 3500. Before any volume the price is scaled the same way, which also avoids dividing by
    // zero.
    q.AveragePrice = m_volume[k] > 0 ? m_turnover[k] / m_volume[k] : price * instrument.multiple;
    std::uniform_int_distribution<int> depth(1, 200);
    for (int level = 0; level < 5; ++level) {
      MdBookLevel& book = q.Levels[level];
      // Only the first level of a non-index has prices and volumes. Bid and ask lie one tick
      // either side of the price but stop at the limits, so at the upper limit the ask equals the
      // price.
      const bool shown = instrument.productClass != 'I' && level == 0;
      book.BidPrice = shown ? std::max(instrument.lower, price - instrument.tick) : 0;
      book.AskPrice = shown ? std::min(instrument.upper, price + instrument.tick) : 0;
      book.BidVolume = shown ? depth(m_random) : 0;
      book.AskVolume = shown ? depth(m_random) : 0;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    q.UpdateMillisec = static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
  }

 private:
  demodesk::DemoMarket m_market;
  std::mt19937_64 m_random;
  std::vector<double> m_high, m_low, m_turnover, m_interest;
  std::vector<int32_t> m_volume;
};
}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string book;
  double rate = 2;
  uint64_t seed = demodesk::kDemoSeed;
  double start = -1;
  // An option given last without its value matches no branch and ends in the usage message, as an
  // unknown option does.
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--host" && k + 1 < argc) {
      host = argv[++k];
    } else if (arg == "--port" && k + 1 < argc) {
      port = std::atoi(argv[++k]);
    } else if (arg == "--book" && k + 1 < argc) {
      book = argv[++k];
    } else if (arg == "--rate" && k + 1 < argc) {
      rate = std::atof(argv[++k]);
    } else if (arg == "--seed" && k + 1 < argc) {
      seed = std::strtoull(argv[++k], nullptr, 10);
    } else if (arg == "--start" && k + 1 < argc) {
      start = std::atof(argv[++k]);
    } else {
      std::fprintf(stderr, "usage: %s [--host ADDR] [--port N] [--book FILE] [--rate N] [--seed N] [--start SECONDS]\n",
                   argv[0]);
      return 2;
    }
  }
  // Written as a negation so that NaN is refused too. Text that is no number reads as 0 and also
  // stops here; passed on, 0 would mean streaming without a pace.
  if (!(rate > 0)) {
    std::fprintf(stderr, "quotefront: the rate must be positive\n");
    return 2;
  }
  std::string text;
  if (!book.empty()) {
    std::ifstream in(book, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "quotefront: cannot read %s\n", book.c_str());
      return 1;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
  }
  demodesk::DemoMarket market;
  std::string error;
  if (!demodesk::DemoMarket::FromBook(text, seed, &market, &error)) {
    std::fprintf(stderr, "quotefront: %s\n", error.c_str());
    return 1;
  }
  quotepeer::ScriptedQuoteFront front;
  // The range is checked before the cast, which would turn 65536 into 0 and so ask for a free
  // port.
  if (port < 0 || port > 65535 || !front.Start(static_cast<uint16_t>(port), host.c_str())) {
    std::fprintf(stderr, "quotefront: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("quotefront listening on %s:%u\n", host.c_str(), front.Port());
  // Flushed at once so that a program reading this through a pipe learns the port, which matters
  // with port 0.
  std::fflush(stdout);
  if (market.Count() > 0) {
    market.Add(Index("SH 000300", 3900));
    market.Add(Index("SH 000016", 2650));
    // std::function copies what it holds, so the quotes sit behind a shared pointer: each copy of
    // the maker then works on the same walk and totals.
    auto quotes = std::make_shared<DemoQuotes>(std::move(market), seed);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Without --start the walk begins now. A start 60 seconds ago at 2 quotes a second leaves
    // about 120 rounds to catch up.
    const double elapsed = start < 0 ? 0 : now - start;
    front.StartStream(
        quotes->Ids(), rate, 0,
        [quotes](size_t k, int32_t sequence, MdDepthMarketDataField& quote) { quotes->Make(k, sequence, quote); },
        elapsed);
  } else {
    std::vector<std::string> ids = BookInstruments(text);
    ids.push_back("SH 000300");
    ids.push_back("SH 000016");
    front.StartStream(ids, rate);
  }
  const auto began = std::chrono::steady_clock::now();
  while (!g_stop) pause();
  front.StopStream();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("quotefront delivered %llu quotes in %.1f s\n", static_cast<unsigned long long>(front.StreamDelivered()),
              seconds);
  std::fflush(stdout);
  front.Stop();
  return 0;
}
