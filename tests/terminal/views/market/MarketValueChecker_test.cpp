// The market-value checker on the frame's clock: when it first checks, what
// each unmet condition logs, and the one recomputation once every held
// futures instrument has had a quote.
#include "MarketValueChecker.h"

#include "ApplicationObjects.h"
#include "FundAccountTestSupport.h"
#include "MarketViewTestSupport.h"
#include "PositionQueryView.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace markettest {
namespace {

// Plays the virtual-account view for the checker: a test sets finished to choose the answer about
// the position query, and redraws counts the calls to UpdateAllRows. It starts as finished, so
// only the test of the unmet conditions has to touch it.
class RecordingAccountView : public PositionQueryView {
 public:
  bool IsPositionQueryFinished() const override { return finished; }
  void UpdateAllRows() override { ++redraws; }
  bool finished = true;
  int redraws = 0;
};

class MarketValueCheckerTest : public MarketViewTest {
 protected:
  // The base SetUp has to run first because it makes m_instruments, which is published here for
  // code that reads the application objects.
  void SetUp() override {
    MarketViewTest::SetUp();
    SetApplicationObjects(m_instruments.get(), nullptr, nullptr);
    m_store = std::make_unique<VirtualAccountManager>(m_log.get());
    m_frame.virtualAccountView = &m_accountView;
  }
  // The checker was given the store's raw pointer, so it goes first. The application objects are
  // cleared before the base TearDown destroys the instrument store they point to.
  void TearDown() override {
    m_checker.reset();
    m_store.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    MarketViewTest::TearDown();
  }
  // A refused account fails the test through the EXPECT, yet the pointer is still returned.
  VirtualAccount* Account(const char* id) {
    auto* account = new VirtualAccount(m_instruments.get(), m_log.get());
    account->accountId = id;
    EXPECT_TRUE(m_store->AddVirtualAccount(account));
    return account;
  }
  PositionInfo* Hold(VirtualAccount* account, const char* instrument, int volume) {
    PositionInfo* position = MakePosition(*m_instruments, account->accountId.c_str(), instrument, '0', volume, 100);
    account->AddPosition(position);
    return position;
  }
  // Replaces any earlier checker, so the count of ticks starts again from nothing.
  void Start() { m_checker = MarketValueChecker::CreateForMainFrame(&m_frame, m_store.get(), m_log.get()); }
  // One RunTasks call is one tick of the clock; no real time passes.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) m_checker->RunTasks();
  }

  std::unique_ptr<VirtualAccountManager> m_store;
  RecordingAccountView m_accountView;
  std::unique_ptr<MarketValueChecker> m_checker;
};

TEST_F(MarketValueCheckerTest, TheFirstCheckComesOnTheFifthTickBelowTwentyOneAccountsElseOnTheEighth) {
  struct Case {
    int accounts;
    int firstCheck;
  };
  // The two cases sit on either side of the limit: 20 accounts still get the short wait, 21 the
  // long one.
  for (const Case c : {Case{20, 5}, Case{21, 8}}) {
    SCOPED_TRACE(c.accounts);
    // A new store keeps the number of accounts exact. The previous case's checker was made with
    // the old store, so no tick may run before Start replaces it.
    m_store = std::make_unique<VirtualAccountManager>(m_log.get());
    for (int i = 0; i < c.accounts; ++i) Account(("V" + std::to_string(i)).c_str());
    // The log keeps its lines across both cases, so the counts are compared with these starting
    // values.
    const int added = LogCount("[checker] add task: Market value");
    const int begun = LogCount("[checker] begin task: check market value");
    Start();
    EXPECT_EQ(LogCount("[checker] add task: Market value"), added + 1);
    // For 20 accounts this is four silent ticks, and the fifth below must log the begin line; for
    // 21 it is seven and the eighth.
    Ticks(c.firstCheck - 1);
    EXPECT_EQ(LogCount("[checker] begin task: check market value"), begun);
    Ticks(1);
    EXPECT_EQ(LogCount("[checker] begin task: check market value"), begun + 1);
  }
}

TEST_F(MarketValueCheckerTest, EachUnmetConditionLogsItsWarningOnEveryTickAndKeepsTheTask) {
  AddInstrument("rb2405");
  VirtualAccount* account = Account("V01");
  Hold(account, "rb2405", 2);
  Start();
  // Uses up the wait of a single account, so each tick from here on runs the check.
  Ticks(4);

  m_frame.virtualAccountView = nullptr;
  Ticks(3);
  EXPECT_EQ(LogCount("[checker] <warn> virVew is NULL"), 3);
  m_frame.virtualAccountView = &m_accountView;
  // MakeView has not been called yet, so the market view is the next condition to fail.
  Ticks(2);
  EXPECT_EQ(LogCount("[checker] <warn> MkVew is NULL"), 2);

  MakeView();
  m_accountView.finished = false;
  Ticks(2);
  EXPECT_EQ(LogCount("[checker] <warn> pos not qry finish"), 2);
  m_accountView.finished = true;
  // Subscribed, so the row exists, but no quote has come.
  Text(UM_MarketText, "rb2405");
  ASSERT_NE(m_view->GetMarketRow("rb2405"), nullptr);
  // Three ticks give three pairs of lines: one names the instrument without a quote, the other
  // says the task stays.
  Ticks(3);
  EXPECT_EQ(LogCount("[checker] <warn>market not arrive [rb2405]"), 3);
  EXPECT_EQ(LogCount("[checker] exist null mkvalue item, will update"), 3);
  EXPECT_EQ(m_checker->GetTasks().size(), 1u);
  EXPECT_EQ(m_accountView.redraws, 0);
  EXPECT_EQ(LogCount("[checker] end task: check market value"), 0);
}

TEST_F(MarketValueCheckerTest, OnceEveryHeldFuturesHasAQuoteTheValuesAreRecomputedOnceAndTheTaskEnds) {
  AddInstrument("rb2405");
  AddInstrument("m2409", "DCE");
  AddInstrument("m2409-C-3000", "DCE", '2', "m2409", '1');
  VirtualAccount* first = Account("V01");
  PositionInfo* rb = Hold(first, "rb2405", 2);
  Hold(first, "m2409-C-3000", 1);
  PositionInfo* m = Hold(Account("V02"), "m2409", 3);
  m_store->SortAccounts();
  MakeView();
  for (const char* id : {"rb2405", "m2409"}) Text(UM_MarketText, id);
  // Only one of the two held futures has a quote, which must hold back the recomputation for both
  // accounts.
  Quote(mdtest::Quote("rb2405", 3500));
  Start();
  Ticks(5);
  EXPECT_EQ(LogCount("[checker] <warn>market not arrive [m2409]"), 1);
  // Still 0 although rb2405 has its quote: values are not filled in piecemeal.
  EXPECT_EQ(rb->MarketValue, 0);

  // The option never needs a quote of its own.
  Quote(mdtest::Quote("m2409", 3000));
  Ticks(1);
  // Volume times last price times the multiple of 10 that AddInstrument sets by default: 2 * 3500
  // * 10 = 70000, and below 3 * 3000 * 10 = 90000.
  EXPECT_DOUBLE_EQ(rb->MarketValue, 2 * 3500 * 10);
  EXPECT_DOUBLE_EQ(m->MarketValue, 3 * 3000 * 10);
  EXPECT_EQ(m_accountView.redraws, 1);
  EXPECT_EQ(LogCount("[checker] end task: check market value"), 1);
  EXPECT_TRUE(m_checker->GetTasks().empty());
  // With the task gone, ten more ticks must add no checker line and no redraw.
  const int lines = LogCount("[checker]");
  Ticks(10);
  EXPECT_EQ(LogCount("[checker]"), lines);
  EXPECT_EQ(m_accountView.redraws, 1);
}

TEST_F(MarketValueCheckerTest, AccountsHoldingOnlyOptionsPassAtOnceAndOtherTaskKindsAreDone) {
  AddInstrument("m2409", "DCE");
  AddInstrument("m2409-C-3000", "DCE", '2', "m2409", '1');
  Hold(Account("V01"), "m2409-C-3000", 1);
  MakeView();
  Start();
  // No quote was ever delivered, so the first check, on the fifth tick, passes on the option
  // position alone.
  Ticks(5);
  EXPECT_EQ(m_accountView.redraws, 1);
  EXPECT_TRUE(m_checker->GetTasks().empty());

  MarketValueChecker checker(&m_frame, m_store.get());
  CheckerTask other;
  other.kind = 3;
  // True means the task is finished and can be dropped; the unchanged redraw count shows that
  // nothing was recomputed for it.
  EXPECT_TRUE(checker.RunTask(other));
  EXPECT_EQ(m_accountView.redraws, 1);
}

}  // namespace
}  // namespace markettest
