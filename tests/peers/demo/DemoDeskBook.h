#pragma once
// The demo book of a small brokerage desk, made for a given day so its
// expiries are never in the past: fund and operation accounts in groups,
// futures and options on the five futures exchanges with the prices the quote
// front starts from, money and positions that add up at those prices, risk
// lines, net-value bands, risk plans and pools. The lines of a few accounts
// are placed from the walk the peers will run, so those accounts start at
// warning level or cross a line within the first steps, and one fund account's
// largest position was opened where its per-trade loss passes the demo's
// per-trade threshold within them. Each account has a
// day of orders and trades at night and day times that closes what it opens,
// each position the details of its earlier opening trades, and the operation
// accounts holding options an exercise order of each. An operation account's
// SHFE futures position and a fund account's INE one hold 2 lots opened today
// (their todayvol): the day's last order of the account opens them and stays
// open, with their detail. A few positions have a hedge part (a second line of
// the instrument and direction, hedge flag 3) with details of its own, and
// every fourth account of each kind has cancel counts: the day's cancelled
// orders by instrument.
#include <cstdint>
#include <string>
#include <vector>

namespace demodesk {

constexpr uint64_t kDemoSeed = 44;
// The steps of the walk within which the crossing accounts cross their lines
// (two minutes at two quotes a second).
constexpr int kCrossingSteps = 240;
// The per-trade floating-loss threshold, in percent of the equity, that the
// demo's installation sets (system setting 15), and that the setting to pop
// up its alerts is on (setting 16).
constexpr const char* kDemoProfitRatioPercent = "3";

// A position of an account, or a part of it.
struct DemoDeskPosition {
  std::string account;
  std::string instrument;
  char direction = '0';
  int volume = 0;
};

// Which accounts the book placed where, for the tests and the demo's figures.
struct DemoDeskSummary {
  int fundAccounts = 0;
  int operationAccounts = 0;
  int instruments = 0;
  std::vector<std::string> fundStartAtRisk;     // equity below margin at step 0
  std::vector<std::string> fundCrossing;        // equity falls below margin within kCrossingSteps
  std::vector<std::string> operationAtWarning;  // between the warning and the force-close line at step 0
  std::vector<std::string> operationCrossing;   // crosses the force-close line within kCrossingSteps
  std::vector<DemoDeskPosition> todayLots;   // volume: the lots opened today
  std::vector<DemoDeskPosition> hedgeParts;  // volume: the hedge part's lots
  std::vector<std::string> cancelCounted;    // the accounts with cancel counts
  // A fund account's largest position, which loses over kDemoProfitRatioPercent
  // of the account's equity within kCrossingSteps.
  DemoDeskPosition profitRatioLoss;
  // The near-delivery contract's holders (speculation lots), its product's
  // delivery unit and the weekdays from the book's date to its expiry.
  std::vector<DemoDeskPosition> nearDelivery;
  int deliveryUnit = 0;
  int nearDeliveryWeekdays = 0;
};

// The book's text; today is yyyymmdd.
std::string MakeDemoDeskBook(const std::string& today, uint64_t seed = kDemoSeed, DemoDeskSummary* summary = nullptr);

}  // namespace demodesk
