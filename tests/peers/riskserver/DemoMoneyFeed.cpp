/*
 * Revalues a loaded book's accounts at a market step and hands the figures out two ways: as
 * answers to requests, and as pushes from a thread of its own. Load fills the records and has to
 * come before Start, which registers the two responders and starts Run. Answers and pushes both
 * get their money from MoneyAtLocked, so they agree for the same market state. m_lock covers the
 * market and the money, while m_stopLock covers the flags that stop or wake Run, which lets go of
 * it before it sends.
 */
#include "DemoMoneyFeed.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace riskpeer {

namespace {

constexpr uint32_t kQryInvestorMoney = 0x40001;
constexpr uint32_t kRtnInvestorMoneyZip = 0x40040012;
constexpr uint32_t kRtnInvestorPosition = 0x40040003;
constexpr uint32_t kRtnRiskNotice = 0x40040006;
constexpr uint32_t kQryRiskValue = 0x4001A;
constexpr auto kGroupPushInterval = std::chrono::milliseconds(500);
// Records per compressed push.
constexpr size_t kPushRecords = 20;

template <size_t N>
std::string TextOf(const char (&field)[N]) {
  // The bound matters for a field filled to its last byte: it has no terminating zero, and the
  // text then ends at N.
  return std::string(field, strnlen(field, N));
}

// Halves round away from zero: 12.346 gives 12.35 and -0.125 gives -0.13.
double Cents(double value) { return std::round(value * 100) / 100; }

// The book's records of a kind as records (a short one zero-filled).
template <class T>
std::vector<T> RecordsOf(const DemoBook& book, const char* kind) {
  std::vector<T> records;
  for (const std::string& bytes : book.Records(kind)) {
    T record{};
    // Copies no more than the record type holds, so extra bytes behind a longer record are left
    // out.
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    records.push_back(record);
  }
  return records;
}

}  // namespace

// The thread must be joined before the members it uses go away; destroying a joinable std::thread
// would end the process.
DemoMoneyFeed::~DemoMoneyFeed() { Stop(); }

// Both failures return before the records of an earlier load are replaced. The rest runs without
// m_lock, so call this before Start, while no other thread uses the feed.
bool DemoMoneyFeed::Load(const DemoBook& book, const std::string& text, uint64_t seed, std::string* error) {
  if (!demodesk::DemoMarket::FromBook(text, seed, &m_market, error)) return false;
  if (m_market.Count() == 0) {
    if (error != nullptr) *error = "the book has no quote lines";
    return false;
  }
  m_held.clear();
  m_positions = book.Records("position");
  m_riskValues = book.Records("riskvalue");
  m_notices = book.Records("notice");
  // Zero means pushed to nobody: the accepted count is at least 1 once a terminal has connected.
  m_noticesPushedFor.assign(m_notices.size(), 0);
  m_money = RecordsOf<InvestorMoneyField>(book, "money");
  for (const InvestorPositionField& position : RecordsOf<InvestorPositionField>(book, "position")) {
    const int instrument = m_market.Find(TextOf(position.InstrumentID));
    const std::string account = TextOf(position.InvestorID);
    // The first money record with the position's account takes it, so a position counts once even
    // when two records share an account id. A position whose account or instrument is unknown is
    // left out and earns no profit.
    for (size_t k = 0; k < m_money.size(); ++k) {
      if (TextOf(m_money[k].AccountID) != account || instrument < 0) continue;
      m_held.push_back(Held{k, instrument, position.Direction == '0', position.Volume, position.price});
      break;
    }
  }
  // Comes last because the groups' starting totals are valued from m_money and m_held.
  LoadGroups(book);
  return true;
}

// Joins each link to its money record by account and broker together, and gathers the members
// under the group's name. Links that match no money record are passed over.
void DemoMoneyFeed::LoadGroups(const DemoBook& book) {
  m_groups.clear();
  const std::vector<AccountAmountField> amounts = RecordsOf<AccountAmountField>(book, "accountamount");
  for (const AccountGroupField& link : RecordsOf<AccountGroupField>(book, "accountgroup")) {
    const std::string account = TextOf(link.InvestorID);
    const std::string broker = TextOf(link.BrokerID);
    const std::string name = TextOf(link.GroupName);
    // Operation accounts (no broker) are in no product group.
    auto member = std::find_if(m_money.begin(), m_money.end(), [&](const InvestorMoneyField& money) {
      return TextOf(money.AccountID) == account && TextOf(money.BrokerID) == broker;
    });
    if (broker.empty() || member == m_money.end()) continue;
    auto group = std::find_if(m_groups.begin(), m_groups.end(),
                              [&](const ProductGroup& known) { return known.name == name; });
    if (group == m_groups.end()) {
      // Only the link that creates a group needs an id and a name; later links of that name join
      // it and their own id is not looked at.
      if (link.GroupID == 0 || name.empty()) continue;
      m_groups.push_back(ProductGroup{link.GroupID, name, {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      group = m_groups.end() - 1;
    }
    // Kept as an index because MoneyAtLocked returns its money and market values in the order of
    // m_money, so one index serves all three.
    group->members.push_back(static_cast<size_t>(member - m_money.begin()));
    for (const AccountAmountField& amount : amounts)
      if (TextOf(amount.AccountID) == account && TextOf(amount.BrokerID) == broker) group->shares += amount.shar;
  }
  // Step 0 is the baseline for the groups' previous totals and for the highest total, which
  // therefore starts at the first total and not at zero.
  const std::vector<InvestorMoneyField> start = MoneyAtLocked(0, nullptr);
  for (ProductGroup& group : m_groups) {
    double total = 0;
    for (size_t k : group.members) total += start[k].Balance;
    group.firstTotal = group.maxTotal = Cents(total);
  }
}

std::vector<InvestorMoneyField> DemoMoneyFeed::MoneyAt(uint64_t step) {
  std::lock_guard<std::mutex> hold(m_lock);
  return MoneyAtLocked(step, nullptr);
}

// Not a pure read: it raises each group's maxTotal, so Max reflects the steps this was called for
// and not those skipped in between.
std::vector<AccountGroupMoneyField> DemoMoneyFeed::GroupMoneyAt(uint64_t step) {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<double> marketValue;
  const std::vector<InvestorMoneyField> money = MoneyAtLocked(step, &marketValue);
  std::vector<AccountGroupMoneyField> records;
  for (ProductGroup& group : m_groups) {
    AccountGroupMoneyField record{};
    record.GroupID = group.id;
    // Copies at most one byte less than the key holds; the record starts zeroed, so the key stays
    // terminated.
    std::memcpy(record.GroupKey, group.name.data(), std::min(group.name.size(), sizeof record.GroupKey - 1));
    for (size_t k : group.members) {
      record.totalnet += money[k].Balance;
      record.totalVa += marketValue[k];
      record.R1 += money[k].CurrMargin;
    }
    // The members' figures are already in cents; rounding the sum again removes what adding
    // doubles leaves behind.
    record.totalnet = Cents(record.totalnet);
    record.totalVa = Cents(record.totalVa);
    record.shares = group.shares;
    // A total of 1,200,000 over 1,000,000 shares gives 1.2. Without shares the quotient is set to
    // 0 to avoid dividing by zero.
    record.Net = group.shares != 0 ? record.totalnet / group.shares : 0;
    record.PreTotalNet = group.firstTotal;
    record.PreNet = group.shares != 0 ? group.firstTotal / group.shares : 0;
    record.Premium = group.firstTotal;  // the previous day's net value
    record.GIA = group.firstTotal;
    group.maxTotal = std::max(group.maxTotal, record.totalnet);
    record.Max = group.maxTotal;
    records.push_back(record);
  }
  return records;
}

// Starts from the loaded records on each call and not from the last result, so profit doesn't pile
// up from step to step.
std::vector<InvestorMoneyField> DemoMoneyFeed::MoneyAtLocked(uint64_t step, std::vector<double>* marketValue) {
  m_market.AdvanceTo(step);
  std::vector<double> profit(m_money.size(), 0.0);
  if (marketValue != nullptr) marketValue->assign(m_money.size(), 0.0);
  for (const Held& h : m_held) {
    const demodesk::DemoInstrument& instrument = m_market.At(static_cast<size_t>(h.instrument));
    const double price = m_market.Price(static_cast<size_t>(h.instrument));
    const double move = price - h.price;
    // Two lots long with multiple 10, held from 3500 and now at 3510, add 10 * 10 * 2 = 200; the
    // same position short takes 200 away.
    profit[h.account] += (h.isLong ? move : -move) * instrument.multiple * h.volume;
    // Long and short positions both add their full value here; the side changes only the profit.
    if (marketValue != nullptr) (*marketValue)[h.account] += price * instrument.multiple * h.volume;
  }
  std::vector<InvestorMoneyField> money = m_money;
  for (size_t k = 0; k < money.size(); ++k) {
    InvestorMoneyField& m = money[k];
    m.PositionProfit = Cents(profit[k]);
    // Uses the rounded profit, so the balance adds up from the figures in the same record: 1000
    // before, 200 in, 100 out, 50 closed profit, 30 position profit and 10 commission give 1170.
    m.Balance = Cents(m.PreBalance + m.Deposit - m.Withdraw + m.CloseProfit + m.PositionProfit - m.Commission +
                      m.Premium);
    m.Available = Cents(m.Balance - m.CurrMargin - m.FrozenMargin - m.FrozenCommission);
    // Available may go below zero when margin exceeds the balance, but the amount that can be
    // withdrawn stops at zero.
    m.WithdrawQuota = std::max(0.0, m.Available);
    // This field carries the balance; the value of the positions goes out through the marketValue
    // argument.
    m.MarketValue = m.Balance;
  }
  return money;
}

// Whole steps only: 1.7 seconds at 2 steps a second is step 3. A start still in the future counts
// as step 0, since a negative double has no defined conversion to an unsigned integer.
uint64_t DemoMoneyFeed::StepNow() const {
  const double elapsed = std::chrono::duration<double>(Clock::now() - m_start).count();
  return elapsed <= 0 ? 0 : static_cast<uint64_t>(elapsed * m_stepsPerSecond);
}

// Ends an earlier run first, because assigning to a joinable std::thread would end the process.
// The thread and the responders keep references to the server and this feed, so the server must
// outlive the run and the feed must outlive the requests.
void DemoMoneyFeed::Start(ScriptedRiskServer& server, double stepsPerSecond, Clock::time_point start) {
  Stop();
  // Run divides by this rate, so zero or a negative rate becomes 2.
  m_stepsPerSecond = stepsPerSecond > 0 ? stepsPerSecond : 2;
  m_start = start;
  server.OnRequest(kQryInvestorMoney, [this](const Frame& request) {
    // The account is the text at the front of the body, 13 bytes at most and ending at the first
    // zero. An empty one asks for all accounts.
    const std::string account(request.body.c_str(), strnlen(request.body.c_str(), std::min<size_t>(13, request.body.size())));
    std::vector<std::string> chosen;
    for (const InvestorMoneyField& money : MoneyAt(StepNow())) {
      if (account.empty() || account == TextOf(money.AccountID)) chosen.push_back(Bytes(money));
    }
    return AnswerFrames(request, chosen, sizeof(InvestorMoneyField));
  });
  // The book's answer, as DemoBook gives it, then the positions are due.
  server.OnRequest(kQryRiskValue, [this](const Frame& request) {
    const std::string account(request.body.c_str(), strnlen(request.body.c_str(), std::min<size_t>(13, request.body.size())));
    std::vector<std::string> chosen;
    for (const std::string& record : m_riskValues) {
      if (account.empty() || account == std::string(record.c_str() + offsetof(RiskValueField, InvestorID)))
        chosen.push_back(record);
    }
    {
      // The flag changes under the lock Run waits with, so the wake-up can't slip in between Run's
      // check and its wait.
      std::lock_guard<std::mutex> hold(m_stopLock);
      m_positionsDue = true;
    }
    m_stopped.notify_all();
    return AnswerFrames(request, chosen, sizeof(RiskValueField));
  });
  {
    // Stop leaves m_stop set, and a new thread that saw it would return at once, so it is cleared
    // before the thread exists.
    std::lock_guard<std::mutex> hold(m_stopLock);
    m_stop = false;
    m_positionsDue = false;
  }
  m_thread = std::thread([this, &server] { Run(&server); });
}

// Works without a running thread and when called again, as only a joinable thread is joined.
void DemoMoneyFeed::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_stopLock);
    m_stop = true;
  }
  m_stopped.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void DemoMoneyFeed::Run(ScriptedRiskServer* server) {
  // Wakes once a step but at least every half second: 10 steps a second give 0.1 s, while 1 step a
  // second gives 0.5 s so that the group pushes keep their pace.
  const auto interval = std::chrono::duration<double>(std::min(0.5, 1.0 / m_stepsPerSecond));
  // No real step has this value, so the first pass with a connection counts as a new step.
  uint64_t sent = UINT64_MAX;
  std::unique_lock<std::mutex> hold(m_stopLock);
  while (!m_stop) {
    m_stopped.wait_for(hold, interval, [this] { return m_stop || m_positionsDue; });
    if (m_stop) break;
    const bool positions = m_positionsDue;
    m_positionsDue = false;
    const uint64_t step = StepNow();
    const bool groupsDue = Clock::now() - m_groupsPushedAt >= kGroupPushInterval;
    if (server->Connections() == 0 || (step == sent && !positions && !groupsDue)) continue;
    // Sending can block. With the lock released, Stop can set its flag and the risk value
    // responder can set m_positionsDue meanwhile.
    hold.unlock();
    // Once per connection: the terminal asks for the lines of each account in turn.
    if (positions && server->AcceptedTotal() != m_positionsPushedFor) {
      m_positionsPushedFor = server->AcceptedTotal();
      PushPositions(*server);
    }
    // Notices wait until the positions have gone out for the current accepted count, so a new
    // connection gets its positions first.
    if (m_positionsPushedFor == server->AcceptedTotal()) PushNotices(*server, step);
    if (step != sent) PushMoney(*server, step);
    if (groupsDue) PushGroupMoney(*server, step);
    sent = step;
    hold.lock();
  }
}

void DemoMoneyFeed::PushMoney(ScriptedRiskServer& server, uint64_t step) {
  const std::vector<InvestorMoneyField> money = MoneyAt(step);
  // 45 accounts go out as three messages of 20, 20 and 5 records.
  for (size_t first = 0; first < money.size(); first += kPushRecords) {
    std::string records;
    for (size_t k = first; k < std::min(money.size(), first + kPushRecords); ++k) records += Bytes(money[k]);
    server.SendCompressed(kRtnInvestorMoneyZip, records);
  }
}

void DemoMoneyFeed::PushGroupMoney(ScriptedRiskServer& server, uint64_t step) {
  // Taken before the work, so the next push is due half a second after this one began, however
  // long it takes.
  m_groupsPushedAt = Clock::now();
  const std::vector<AccountGroupMoneyField> groups = GroupMoneyAt(step);
  for (size_t first = 0; first < groups.size(); first += kPushRecords) {
    const auto from = groups.begin() + static_cast<ptrdiff_t>(first);
    const auto to = groups.begin() + static_cast<ptrdiff_t>(std::min(groups.size(), first + kPushRecords));
    server.PushGroupMoney(std::vector<AccountGroupMoneyField>(from, to), true);
  }
}

void DemoMoneyFeed::PushNotices(ScriptedRiskServer& server, uint64_t step) {
  for (size_t k = 0; k < m_notices.size(); ++k) {
    const std::string& record = m_notices[k];
    int32_t due = 0;
    // Copied out because the step sits at an arbitrary place in the string's bytes, with no
    // alignment promised.
    std::memcpy(&due, record.data() + sizeof(RiskNoticeField), sizeof due);
    // A notice goes out once per accepted count, and not before its step: step 40 at 2 steps a
    // second comes 20 seconds after the start. A negative step counts as 0.
    if (m_noticesPushedFor[k] == server.AcceptedTotal() || step < static_cast<uint64_t>(std::max(due, 0))) continue;
    m_noticesPushedFor[k] = server.AcceptedTotal();
    RiskNoticeField notice;
    std::memcpy(&notice, record.data(), sizeof notice);
    const std::string text(notice.Message, strnlen(notice.Message, sizeof notice.Message));
    const size_t bar = text.find('|');
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    // Replaces what stands before the first bar: "09:00|limit" becomes "10:15:30|limit". A text
    // without a bar is kept whole behind the time, as "10:15:30|text".
    const std::string stamped = clock + (bar != std::string::npos ? text.substr(bar) : "|" + text);
    // Clearing first removes the tail of an old message longer than the new one, and keeps a zero
    // at the end when the new one is cut.
    std::memset(notice.Message, 0, sizeof notice.Message);
    std::memcpy(notice.Message, stamped.data(), std::min(stamped.size(), sizeof notice.Message - 1));
    server.Send(kRtnRiskNotice, Bytes(notice));
  }
}

// Each position is a message of its own, sent with the bytes the book has.
void DemoMoneyFeed::PushPositions(ScriptedRiskServer& server) {
  for (const std::string& position : m_positions) server.Send(kRtnInvestorPosition, position);
}

}  // namespace riskpeer
