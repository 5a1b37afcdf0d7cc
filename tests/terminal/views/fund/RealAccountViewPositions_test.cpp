// Positions and quotes of the fund-account pane: pushed batches and query
// answers with what they tell the neighbouring windows, the end of the query,
// quotes through the store's holders against a walk of every account, and the
// profits of one position.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccountDetailView.h"
#include "DataManagerQueue.h"
#include "DepthMarketData.h"
#include "FundViewTestSupport.h"
#include "InstrumentTestSupport.h"
#include "InvestorPositionMap.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PositionInfo.h"
#include "PositionQueryView.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// A window that keeps what it was posted: message, lParam and, for a
// position copy, "account/instrument+direction:volume".
class PostedWindow : public WndReceiver {
 public:
  // Registering from the constructor gives the window a real handle, so a message posted to it
  // travels through the queue and reaches OnWndMessage once the queue is pumped.
  PostedWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  // Each message becomes one line of text, so a test compares a whole conversation as a list of
  // strings. A message without a record leaves just its two numbers; a copy of 8001's two long
  // rb2405 lots adds " 8001/rb2405+0:2", where 0 is the direction character.
  void OnWndMessage(WndMessage& message) override {
    std::string line = std::to_string(message.message) + " " + std::to_string(message.lParam);
    if (auto copy = message.record.Take<PositionInfo>())
      line += std::string(" ") + copy->AccountID + "/" + copy->InstrumentID + "+" + copy->Direction + ":" +
              std::to_string(copy->Volume);
    if (auto quote = message.record.Take<DepthMarketData>()) line += std::string(" quote ") + quote->InstrumentID;
    // This message brings the account as a raw pointer in wParam instead of a record, so the
    // account must still be alive when the queue is pumped.
    if (message.message == UM_RealPositionsUpdated)
      line += std::string(" ") + reinterpret_cast<RealAccount*>(message.wParam)->accountId.c_str();
    posts.push_back(line);
  }
  std::vector<std::string> posts;

 private:
  WndRegistration m_registration;
};

// Stands in for the detail view and decides what the pane believes is on display. With the
// defaults no account is shown and no group is, so a test that expects detail traffic has to set
// shown or group itself.
class DetailView : public AccountDetailView {
 public:
  RealAccount* GetShownRealAccount() const override { return shown; }
  void OnRealPositionChanged(PositionInfo* position) override {
    repainted.push_back(std::string(position->InstrumentID) + "+" + position->Direction);
  }
  bool IsShowingGroup() const override { return group; }
  RealAccount* shown = nullptr;
  bool group = false;
  std::vector<std::string> repainted;
};

// Keeps the calls as text in the order they come, so a test checks the sequence as well as the set
// of recalculations.
class GroupRules : public RealGroupPositionRules {
 public:
  void RecheckOptionPremiumForAccount(RealAccount* a) override { Add("premium", a->accountId.c_str()); }
  void RecheckPositionMarginForAccount(RealAccount* a) override { Add("margin", a->accountId.c_str()); }
  void RecalcGroupExposureMargin(const char* g, const char* i) override { Add("exposureMargin", g, i); }
  void RecalcGroupPositionVolume(const char* g, const char* i) override { Add("volume", g, i); }
  void RecalcGroupPositionValue(const char* g, const char* i) override { Add("value", g, i); }
  void RecalcGroupExposureCount(const char* g, const char* i) override { Add("count", g, i); }
  void RecalcGroupFluctuationVolume(const char* g, const char* i) override { Add("fluctuationVolume", g, i); }
  void RecalcGroupFluctuationValue(const char* g, const char* i) override { Add("fluctuationValue", g, i); }
  std::vector<std::string> calls;

 private:
  // A null b marks a rule that works on an account: "premium 8001" has one name, while "volume G1
  // cu2405" has a group and an instrument.
  void Add(const char* what, const char* a, const char* b = nullptr) {
    calls.push_back(std::string(what) + " " + a + (b != nullptr ? std::string(" ") + b : std::string()));
  }
};

// The finished flag is the gate for the near-delivery check: the end of a query starts that check
// once this view reports that its own position query is done.
class OperationView : public PositionQueryView {
 public:
  bool IsPositionQueryFinished() const override { return finished; }
  void UpdateAllRows() override {}
  bool finished = false;
};

// Margin follows the volume at 1000 a lot, so 2 lots carry 2000 and a test can tell a kept margin
// from one set to 0. Entry type 0 sets the volumes; the tests use entry type 1 for a record that
// leaves the held volume alone.
InvestorPositionField Record(const char* account, const char* instrument, char direction, int volume,
                             double price = 3500, int entryType = 0, char hedge = '1') {
  InvestorPositionField r;
  // The record is cleared first so that fields not set here, such as FrozenVolume, read as 0 and
  // the texts end properly.
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.InvestorID, account);
  std::strcpy(r.BrokerID, "0001");
  std::strcpy(r.InstrumentID, instrument);
  r.HedgeFlag = hedge;
  r.Direction = direction;
  r.Volume = volume;
  r.Margin = 1000.0 * volume;
  r.priceByVol = price;
  r.price = price;
  r.EntryType = entryType;
  return r;
}

// The default time lies inside the hours in which the pane accepts quotes, so a caller names a
// time just when the hours themselves are tested.
DepthMarketData QuoteAt(const char* instrument, double price, const char* time = "10:00:00") {
  DepthMarketData q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.InstrumentID, instrument);
  std::strcpy(q.UpdateTime, time);
  q.LastPrice = price;
  return q;
}

class PositionsTest : public FundViewTest {
 protected:
  // The neighbours are wired here, but the pane is not built: each test adds its accounts first
  // and then calls MakeView. The option's underlying is cu2405, which is an instrument of its own
  // in the list.
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    m_instruments->AddInstrument(MakeFutures("cu2405", "cu", "SHFE", 10, 5));
    m_instruments->AddInstrument(MakeOption("cu2405C70000", "cu_o", "SHFE", "cu2405", '1', 70000));
    SetAppAccountDetailView(&m_detail);
    m_frame.accountInfoWnd = m_info.Handle();
    m_frame.totalRealPosWnd = m_total.Handle();
    m_frame.groupRules = &m_rules;
    m_frame.virtualAccountView = &m_operation;
  }
  void TearDown() override {
    // The application-wide pointer refers to a member of this fixture, so it is withdrawn before
    // that member is destroyed.
    SetAppAccountDetailView(nullptr);
    FundViewTest::TearDown();
  }
  // The view handles the message at once, and the pump then delivers what it posted, so the
  // windows' lists are complete on return. Mind the argument order: lParam comes before wParam.
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t lParam = 0, intptr_t wParam = 0) {
    WndMessage m;
    m.wnd = m_view->GetWnd();
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.record = std::move(record);
    m_view->OnWndMessage(m);
    WndSystem::Queue().Pump();
  }
  // Packs the records into one batch, as a single push message; two calls would be two messages
  // with their own posts.
  void Push(std::initializer_list<InvestorPositionField> records) {
    auto batch = std::make_unique<InvestorPositionMap>();
    for (const auto& r : records) batch->Add(r);
    Deliver(UM_RtnInvestorPosition, WndPayload(std::move(batch)));
  }
  // The other way in for positions: a list answering a query. Its posts and the order of its group
  // rules differ from those of a push, so the two helpers are not interchangeable.
  void Answer(std::vector<InvestorPositionField> records) {
    Deliver(UM_RspQryRealPositions, WndPayload(std::make_unique<PositionQueryList>(std::move(records))));
  }
  // Moving the list out leaves the window's own list empty, so the next call returns just what
  // arrived in between.
  std::vector<std::string> TakePosts(PostedWindow& window) { return std::move(window.posts); }

  DetailView m_detail;
  PostedWindow m_info;
  PostedWindow m_total;
  GroupRules m_rules;
  OperationView m_operation;
};

// Builds the start of an expected line. In the push test a line with lParam 0 may carry a position
// copy; 2 follows the creation of a position and 1 a change to an existing one.
std::string Changed(int lParam) { return std::to_string(UM_PositionChanged) + " " + std::to_string(lParam); }

// The steps build on one another: the position made in the first is changed in the second and
// removed in the last, so they can't be reordered or run alone.
TEST_F(PositionsTest, PushedRecordsCreateChangeAndRemovePositionsAndTellTheirWindows) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  MakeView();
  // The info window hears of the account on display. That is why the third step, which touches
  // 8002, expects nothing there while the total window still gets its posts.
  m_detail.shown = a;
  struct Step {
    const char* name;
    std::vector<InvestorPositionField> records;
    int volume;  // of 8001's long rb2405 after the push; -1 absent
    std::vector<std::string> info;
    std::vector<std::string> total;
  };
  // Volume 0 with entry type 1 must not be read as an emptied position: the 2 lots stay. The last
  // step sends volume 0 with entry type 0, and there the position goes.
  InvestorPositionField frozenOnly = Record("8001", "rb2405", '0', 0, 0, 1);
  frozenOnly.FrozenVolume = 1;
  const std::vector<Step> steps = {
      {"new position", {Record("8001", "rb2405", '0', 2)}, 2,
       {Changed(0) + " 8001/rb2405+0:2"},
       {Changed(0) + " 8001/rb2405+0:2", Changed(2)}},
      {"only the frozen volume", {frozenOnly}, 2,
       {Changed(0) + " 8001/rb2405+0:2"},
       {Changed(0) + " 8001/rb2405+0:2", Changed(1)}},
      {"another account, unknown ones skipped",
       {Record("8002", "rb2405", '1', 3), Record("9999", "rb2405", '0', 1), Record("8002", "xx9999", '0', 1)}, 2,
       {},
       {Changed(0) + " 8002/rb2405+1:3", Changed(2)}},
      {"emptied", {Record("8001", "rb2405", '0', 0)}, -1,
       {std::to_string(UM_PositionRemoved) + " 0 8001/rb2405+0:0"},
       {Changed(0)}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    auto batch = std::make_unique<InvestorPositionMap>();
    for (const auto& r : step.records) batch->Add(r);
    Deliver(UM_RtnInvestorPosition, WndPayload(std::move(batch)));
    // The position is looked up afresh in each step because the last one removes it, and a pointer
    // kept from an earlier step would then dangle.
    PositionInfo* held = a->GetPosition("rb2405", '0');
    EXPECT_EQ(held != nullptr ? held->Volume : -1, step.volume);
    EXPECT_EQ(TakePosts(m_info), step.info);
    EXPECT_EQ(TakePosts(m_total), step.total);
  }
  // Removing the last long lot leaves the instrument's entry in place with 0; at() would throw if
  // the entry had gone too. The 3 short lots are those of 8002.
  EXPECT_EQ(m_accounts->GetLongVolumeByInstrument().at("rb2405"), 0);
  EXPECT_EQ(m_accounts->GetShortVolumeByInstrument().at("rb2405"), 3);
  EXPECT_EQ(b->GetPosition("rb2405", '1')->Volume, 3);
  EXPECT_EQ(Text(b, SingleSideRisk), "100%");  // no equity
}

// Joins three effects of one push: the option's margin, the market value from a quote that came
// earlier, and the rules run for the account and its group.
TEST_F(PositionsTest, APushRevaluesWithTheLastQuoteAndRunsTheGroupRulesInOrder) {
  RealAccount* a = AddAccount("8001");
  AccountGroupField group;
  std::memset(&group, 0, sizeof group);
  std::strcpy(group.GroupName, "G1");
  a->AddGroupLink(group);
  MakeView();
  // A group is on display and no single account is, since shown stays null. This selects the
  // messages checked at the end of the test.
  m_detail.group = true;
  // The quote comes before there is any cu2405 position. The store keeps it, and the later push
  // takes its price from there.
  m_view->OnReciveMarket(QuoteAt("cu2405", 70000));
  InvestorPositionField option = Record("8001", "cu2405C70000", '0', 1, 300);
  Push({Record("8001", "cu2405", '0', 2, 69000), option});
  // The long option carries no margin; the future keeps its own.
  EXPECT_EQ(a->GetPosition("cu2405C70000", '0')->Margin, 0);
  EXPECT_EQ(a->GetPosition("cu2405", '0')->Margin, 2000);
  // The kept quote values the new future (2 x 70000 x 5) after its cell was
  // written; the next market refresh shows it.
  EXPECT_DOUBLE_EQ(a->positionMarketValue, 700000);
  // The cell still holds the value from before the revaluation, although the account's own figure
  // is already 700000. A check of the cell without a market refresh would see the old number.
  EXPECT_EQ(Text(a, MarketValue), "0.00");
  // The two account rules run first, premium before margin, and then six group rules for each
  // instrument in turn. G1 comes from the group link added to the account above.
  EXPECT_EQ(m_rules.calls,
            (std::vector<std::string>{"premium 8001", "margin 8001", "exposureMargin G1 cu2405", "volume G1 cu2405",
                                      "value G1 cu2405", "count G1 cu2405", "fluctuationVolume G1 cu2405",
                                      "fluctuationValue G1 cu2405", "exposureMargin G1 cu2405C70000",
                                      "volume G1 cu2405C70000", "value G1 cu2405C70000", "count G1 cu2405C70000",
                                      "fluctuationVolume G1 cu2405C70000", "fluctuationValue G1 cu2405C70000"}));
  // While the detail view shows a product group it hears of the account and of every quote.
  std::vector<std::string> posts = TakePosts(m_info);
  // Stops the test on an empty list, where posts[0] and back() would be undefined. The posts were
  // not taken after the quote, so the first one dates from it and the last one from the push.
  ASSERT_FALSE(posts.empty());
  EXPECT_EQ(posts[0], std::to_string(UM_AccountInfoQuote) + " 0 quote cu2405");
  EXPECT_EQ(posts.back(), std::to_string(UM_RealPositionsUpdated) + " 0 8001");
}

// Follows the query path from the list through a single record and a missing list to the end of
// the query, which is delivered twice to show what waits for the operation view.
TEST_F(PositionsTest, AnswersApplyRecordsAndTheEndSubscribesOnceAndStartsTheNearDeliveryCheck) {
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  MakeView();
  // Volume 7 is there to be ignored: if entry type 1 were treated like type 0, the held volume
  // would turn from 5 to 7.
  InvestorPositionField update = Record("8001", "rb2405", '0', 7, 3600, 1);
  update.FrozenVolume = 4;
  update.HedgeFlag = '2';  // the frozen volume still lands in the speculation part
  // Of the six records two create positions: 8001's long rb2405 and 8002's short cu2405. The
  // unknown account, the unknown instrument and the volume of 0 create nothing, and the update
  // must follow the record that creates its position.
  Answer({Record("8001", "rb2405", '0', 5), Record("9999", "rb2405", '0', 1), Record("8002", "rb2405", '1', 0),
          Record("8002", "xx9999", '1', 2), update, Record("8002", "cu2405", '1', 1)});
  PositionInfo* held = a->GetPosition("rb2405", '0');
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Volume, 5);  // entry type 1 keeps the volumes
  EXPECT_EQ(held->FrozenVolume, 4);
  EXPECT_EQ(held->HedgeFrozenVolume, 0);
  EXPECT_EQ(b->GetPositionCount(), 1);
  EXPECT_NE(LogText().find("<Error>  pRealAccount is null"), std::string::npos);
  EXPECT_NE(LogText().find("<Error>  pMonitorPosition volume <= 0"), std::string::npos);
  // Each account is named once per rule although two records of 8001 were applied. Margin comes
  // before premium here, the reverse of a push.
  EXPECT_EQ(m_rules.calls, (std::vector<std::string>{"margin 8001", "premium 8001", "margin 8002", "premium 8002"}));
  EXPECT_EQ(TakePosts(m_total), (std::vector<std::string>{Changed(0), Changed(0)}));

  // One record of one account's query.
  Deliver(UM_RspQryRealPositions, WndPayload(std::make_unique<InvestorPositionField>(Record("8001", "cu2405", '1', 2))),
          77);
  EXPECT_EQ(a->GetPosition("cu2405", '1')->Volume, 2);
  EXPECT_EQ(TakePosts(m_total), (std::vector<std::string>{Changed(0)}));
  // A null list is only logged.
  Deliver(UM_RspQryRealPositions);
  EXPECT_NE(LogText().find("<Error>  pRealPosInfo is null"), std::string::npos);

  // Setting 18 is absent: inserted as 0, nothing subscribed; the operation view is not done.
  Deliver(UM_RspQryRealPositionsFinish);
  // The assertion guards the dereference in the next check, since the setting did not exist until
  // the end of the query inserted it.
  ASSERT_NE(m_system->GetConfig(18), nullptr);
  EXPECT_EQ(m_system->GetConfig(18)->value, 0);
  EXPECT_TRUE(m_view->IsPositionsLoaded());
  EXPECT_EQ(a->pushSubscribed, 0);
  EXPECT_EQ(m_frame.CountCalls("StartNearDeliveryCheck"), 0);
  EXPECT_EQ(TakePosts(m_total), (std::vector<std::string>{Changed(0)}));
  // The first end found the operation view unfinished and started no check, so a count of 1 after
  // the second end shows that the check can still start later.
  m_operation.finished = true;
  Deliver(UM_RspQryRealPositionsFinish);
  EXPECT_EQ(m_frame.CountCalls("StartNearDeliveryCheck"), 1);
}

// Two windows are accepted, 08:00:00 up to but not including 16:00:00, and 20:00:00 across
// midnight up to but not including 03:00:00. The cases sit on both sides of the bounds.
TEST_F(PositionsTest, QuotesOutsideTradingHoursAreIgnoredAndAHeldOneArmsOneMarketRefresh) {
  RealAccount* a = AddAccount("8001");
  MakeView();
  Push({Record("8001", "rb2405", '0', 2, 3500)});
  struct Case {
    const char* time;
    bool taken;
  };
  // Each case raises the price by 1, so a refused quote can't pass for a kept one: at 16:00:00 the
  // price is 3604 while the store still has 3603. The seventh case brings 3607 and must be a taken
  // one, because the market value below relies on it.
  double price = 3600;
  for (const Case& c : {Case{"07:59:59", false}, Case{"08:00:00", true}, Case{"15:59:59", true},
                        Case{"16:00:00", false}, Case{"20:00:00", true}, Case{"03:00:00", false},
                        Case{"02:59:59", true}}) {
    SCOPED_TRACE(c.time);
    price += 1;
    m_view->OnReciveMarket(QuoteAt("rb2405", price, c.time));
    // Null is expected in the first case, as the quote at 07:59:59 is refused and nothing was
    // stored before it.
    const DepthMarketData* kept = m_accounts->GetLastQuote("rb2405");
    EXPECT_EQ(kept != nullptr && kept->LastPrice == price, c.taken);
    // The log keeps growing through the loop; the search works because each time occurs in one
    // case.
    EXPECT_EQ(LogText().find(std::string("<Warn> wrong market [") + c.time + "]") != std::string::npos, !c.taken);
  }
  // The 持仓市值 cells follow at the refresh, one at a time.
  EXPECT_TRUE(m_view->IsMarketRefreshPending());
  // The test plays the timer itself. wParam names the refresh as the timer's owner, and handling
  // it clears the pending flag.
  Deliver(UM_AccountTimer, WndPayload(), 0, CRealAccountView::kMarketRefreshOwner);
  EXPECT_FALSE(m_view->IsMarketRefreshPending());
  EXPECT_EQ(Text(a, MarketValue), "72140.00");  // 2 x 3607 x 10

  // A last price of 0 reaches the store but no profit.
  const double profit = a->GetPosition("rb2405", '0')->PositionProfit;
  // The default time is accepted, so the price of 0 is what holds the profit back, not the hour.
  m_view->OnReciveMarket(QuoteAt("rb2405", 0));
  EXPECT_EQ(m_accounts->GetLastQuote("rb2405")->LastPrice, 0);
  EXPECT_EQ(a->GetPosition("rb2405", '0')->PositionProfit, profit);
}

// Compares the quick way, through the holders of an instrument, with the plain one of visiting
// each account, on a mix of holdings that includes accounts without the instrument.
TEST_F(PositionsTest, AQuoteRevaluesTheHoldersAsAWalkOfEveryAccountWould) {
  // Twenty accounts, some holding the quoted instrument on one side or both.
  std::vector<RealAccount*> accounts;
  for (int i = 0; i < 20; ++i) accounts.push_back(AddAccount(std::to_string(8100 + i).c_str()));
  MakeView();
  auto batch = std::make_unique<InvestorPositionMap>();
  for (int i = 0; i < 20; ++i) {
    const std::string id = std::to_string(8100 + i);
    // The two remainders give all four mixes: account 1 is long, 0 is short, 4 holds both sides
    // and 3 neither. Long prices stay below 3512 and short prices above it, so each profit is
    // nonzero and an untouched position would be noticed.
    if (i % 3 != 0) batch->Add(Record(id.c_str(), "rb2405", '0', 1 + i, 3400 + i));
    if (i % 4 == 0) batch->Add(Record(id.c_str(), "rb2405", '1', 2 + i, 3550 - i));
    batch->Add(Record(id.c_str(), "cu2405", '0', 1, 69000));
  }
  Deliver(UM_RtnInvestorPosition, WndPayload(std::move(batch)));
  // Set after the push and before the quote, so the detail view has an account to repaint when the
  // quote arrives.
  m_detail.shown = accounts[4];
  // What the walk gives, on copies of every position.
  std::vector<std::unique_ptr<PositionInfo>> walked;
  for (RealAccount* account : accounts)
    for (char direction : {'0', '1'})
      if (PositionInfo* p = account->GetPosition("rb2405", direction)) {
        walked.push_back(std::make_unique<PositionInfo>());
        // The expected profits are worked out on copies, before the quote, so the calculation
        // leaves the real positions untouched. The order, by account and then direction, has to
        // match the checking loop below, which pairs entries by position in the list.
        walked.back()->CopyFrom(*p);
        CRealAccountView::UpdatePositionProfit(*walked.back(), 3512);
      }
  // An instrument that was not quoted serves as the control: its profit must come out exactly as
  // it went in.
  const double cuProfit = accounts[0]->GetPosition("cu2405", '0')->FloatProfit;
  m_view->OnReciveMarket(QuoteAt("rb2405", 3512));
  size_t k = 0;
  for (RealAccount* account : accounts)
    for (char direction : {'0', '1'})
      if (PositionInfo* p = account->GetPosition("rb2405", direction)) {
        SCOPED_TRACE(std::string(p->AccountID) + direction);
        ASSERT_LT(k, walked.size());
        EXPECT_DOUBLE_EQ(p->PositionProfit, walked[k]->PositionProfit);
        EXPECT_DOUBLE_EQ(p->FloatProfit, walked[k]->FloatProfit);
        EXPECT_NE(p->PositionProfit, 0);
        ++k;
      }
  EXPECT_EQ(k, walked.size());
  EXPECT_EQ(accounts[0]->GetPosition("cu2405", '0')->FloatProfit, cuProfit);
  // Only the shown account's rows are repainted: 8104 holds both sides.
  EXPECT_EQ(m_detail.repainted, (std::vector<std::string>{"rb2405+0", "rb2405+1"}));
}

// The calculation is static and takes just a position and a price, so this test needs no pane and
// no fixture.
TEST(FundPositionProfit, ProfitsAtALastPriceWithAndWithoutTasVolume) {
  InstrumentInfo* future = MakeFutures("rb2405", "rb", "SHFE", 1, 10);
  // The limits serve as the price of the TAS lots: a long position has them taken out at the upper
  // limit, a short one at the lower.
  future->UpperLimitPrice = 3800;
  future->LowerLimitPrice = 3200;
  InstrumentInfo* option = MakeOption("cu2405C70000", "cu_o", "SHFE", "cu2405", '1', 70000);
  struct Case {
    const char* name;
    InstrumentInfo* instrument;
    char direction;
    // The TAS lots are part of the first two volumes, not added to them: 4 and 1 mean four lots,
    // one of which is TAS.
    int speculation, hedge, speculationTas, hedgeTas;
    // An expected -1 means the field must be left as it was. In the short hedge case the 2
    // speculation lots are all TAS and add nothing; the 2 remaining hedge lots average (10350 -
    // 3200) / 2 = 3575, which gives (3575 - 3600) x 2 x 10 = -500.
    double positionProfit, openProfit;
  };
  // Position prices 3500 (hedge 3450), open prices 3400 (hedge 3300), last price 3600.
  const Case cases[] = {
      {"long future", future, '0', 2, 1, 0, 0, (100 * 2 + 150) * 10.0, (200 * 2 + 300) * 10.0},
      {"short future", future, '1', 2, 1, 0, 0, -(100 * 2 + 150) * 10.0, -(200 * 2 + 300) * 10.0},
      {"long option: open profit only", option, '0', 2, 0, 0, 0, -1, (3600 - 3400) * 2 * 10.0},
      {"ten of ten TAS lots", future, '0', 10, 0, 10, 0, 0, 0},
      // 4 lots, 1 TAS at 3800: average (4 x 3500 - 3800) / 3 = 3400, open (4 x 3400 - 3800) / 3.
      {"one TAS lot of four", future, '0', 4, 0, 1, 0, (3600 - 3400) * 3 * 10.0,
       (3600 - (4 * 3400 - 3800) / 3.0) * 3 * 10.0},
      {"short hedge TAS at the lower limit", future, '1', 2, 3, 2, 1, (((3 * 3450 - 3200) / 2.0) - 3600) * 2 * 10.0,
       (((3 * 3300 - 3200) / 2.0) - 3600) * 2 * 10.0},
      {"TAS on an option changes nothing", option, '0', 2, 0, 1, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PositionInfo p;
    p.Instrument = c.instrument;
    p.Direction = c.direction;
    p.SpecVolume = c.speculation;
    p.HedgeVolume = c.hedge;
    p.Volume = c.speculation + c.hedge;
    p.SpecTasVolume = c.speculationTas;
    p.HedgeTasVolume = c.hedgeTas;
    p.TasVolume = c.speculationTas + c.hedgeTas;
    p.PositionPrice = 3500;
    p.HedgePositionPrice = 3450;
    p.OpenPrice = 3400;
    p.HedgeOpenPrice = 3300;
    // Starting from -1 separates a field that was skipped from one that was worked out as 0, as
    // with ten of ten TAS lots, where no lot is left to average.
    p.PositionProfit = -1;
    p.FloatProfit = -1;
    CRealAccountView::UpdatePositionProfit(p, 3600);
    // A tolerance is needed because averages such as 9800 / 3 have no exact binary form.
    EXPECT_NEAR(p.PositionProfit, c.positionProfit, 1e-6);
    EXPECT_NEAR(p.FloatProfit, c.openProfit, 1e-6);
  }
  // The instruments belong to this test. They are freed after the loop, when no position that
  // points to them is left.
  delete future;
  delete option;
}

TEST_F(PositionsTest, InstrumentListsOfAllAccountsAndOfOneGroup) {
  RealAccount* a = AddAccount("8001");
  AddAccount("8002");
  AccountGroupField group;
  std::memset(&group, 0, sizeof group);
  std::strcpy(group.GroupName, "G1");
  a->AddGroupLink(group);
  MakeView();
  // rb2405 is held three times, on both sides of 8001 and in 8002, to show that a list names an
  // instrument once however many positions there are.
  Push({Record("8001", "rb2405", '0', 1), Record("8001", "rb2405", '1', 1), Record("8002", "cu2405", '0', 1),
        Record("8002", "rb2405", '0', 1)});
  // The list starts with an entry to show that the call adds to it and skips what is already
  // there: cu2405 stays first and is not repeated, though 8002 holds it.
  std::vector<std::string> all{"cu2405"};
  m_view->GetAllPositionInstruments(all);
  EXPECT_EQ(all, (std::vector<std::string>{"cu2405", "rb2405"}));
  // G1 is linked to 8001 alone, so cu2405, held by 8002, must not turn up.
  std::vector<std::string> grouped;
  m_view->GetGroupPositionInstruments("G1", grouped);
  EXPECT_EQ(grouped, (std::vector<std::string>{"rb2405"}));
  // Emptied by hand so that an entry left from G1 can't be taken for a result of G2, which has no
  // accounts.
  grouped.clear();
  m_view->GetGroupPositionInstruments("G2", grouped);
  EXPECT_TRUE(grouped.empty());
}

}  // namespace
}  // namespace fundtest
