#pragma once
// The money of a demo book's accounts as the demo market moves: each
// account's position profit, balance and available money at the market's
// current step, answered to money queries and pushed (compressed, every
// half second or each step when steps come faster) to whoever is connected.
// The step is the time since the start times the steps a second, as the
// quote front counts it, so both peers tell the terminal of the same prices.
// After the first query of the operation accounts' risk lines on a new
// connection (a terminal asks once its panes are up) every position of the
// book is pushed, as a server pushes the day's positions, so the panes and
// the market view follow them.
// The book's product groups (the fund accounts' group links, one group per
// name) get their money pushed every half second (compressed): the
// members' equity, shares and margin summed at the step.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DemoBook.h"
#include "DemoMarket.h"
#include "KVMonitorRecords.h"
#include "ScriptedRiskServer.h"

namespace riskpeer {

class DemoMoneyFeed {
 public:
  using Clock = std::chrono::system_clock;

  DemoMoneyFeed() = default;
  ~DemoMoneyFeed();
  DemoMoneyFeed(const DemoMoneyFeed&) = delete;
  DemoMoneyFeed& operator=(const DemoMoneyFeed&) = delete;

  // The book's money and positions and its market (its "quote" lines).
  // False when the book has no market.
  bool Load(const DemoBook& book, const std::string& text, uint64_t seed, std::string* error);
  // Answers money queries from now on (call before the server starts) and
  // pushes from a thread of its own until Stop.
  void Start(ScriptedRiskServer& server, double stepsPerSecond, Clock::time_point start);
  void Stop();

  // Every account's money at the step (the market never goes back).
  std::vector<InvestorMoneyField> MoneyAt(uint64_t step);
  // Every product group's money at the step, in the order the links name
  // the groups: id and key of the link; totalnet the members' equity
  // (Balance), shares theirs and Net the quotient (0 without shares);
  // PreTotalNet, YeNetValue and GIA the total at the walk's start and PreNet
  // its unit value; Max the highest total yet; totalVa and R1 the members'
  // position market value and margin.
  std::vector<AccountGroupMoneyField> GroupMoneyAt(uint64_t step);

 private:
  struct Held {
    size_t account;  // into m_money
    int instrument;  // into the market
    bool isLong;
    int volume;
    double price;  // the position price profit is taken against
  };
  struct ProductGroup {
    int32_t id;
    std::string name;
    std::vector<size_t> members;  // into m_money
    double shares = 0;
    double firstTotal = 0;
    double maxTotal = 0;
  };
  uint64_t StepNow() const;
  // With m_lock held; marketValue, when given, gets each account's position market value.
  std::vector<InvestorMoneyField> MoneyAtLocked(uint64_t step, std::vector<double>* marketValue);
  // The groups of the book's links over the loaded money records.
  void LoadGroups(const DemoBook& book);
  void PushGroupMoney(ScriptedRiskServer& server, uint64_t step);
  void Run(ScriptedRiskServer* server);
  void PushMoney(ScriptedRiskServer& server, uint64_t step);
  void PushPositions(ScriptedRiskServer& server);
  // The notices the walk has reached that this connection has not had, the
  // current time put into their first field.
  void PushNotices(ScriptedRiskServer& server, uint64_t step);

  std::mutex m_lock;  // the market and the records
  demodesk::DemoMarket m_market;
  std::vector<InvestorMoneyField> m_money;  // as the book has them
  std::vector<Held> m_held;
  std::vector<ProductGroup> m_groups;
  std::vector<std::string> m_positions;  // the book's records
  std::vector<std::string> m_riskValues;
  double m_stepsPerSecond = 2;
  Clock::time_point m_start;
  std::thread m_thread;
  std::mutex m_stopLock;
  std::condition_variable m_stopped;
  bool m_stop = false;
  bool m_positionsDue = false;
  int m_positionsPushedFor = 0;  // the connections accepted when they were last pushed
  std::vector<std::string> m_notices;   // the book's records, each with its step after it
  std::vector<int> m_noticesPushedFor;  // per notice, as m_positionsPushedFor
  Clock::time_point m_groupsPushedAt;  // the feed's thread only
};

}  // namespace riskpeer
