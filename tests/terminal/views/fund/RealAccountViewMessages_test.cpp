// Money pushes against answers, the risk colour and its kind-0 events, the
// flash ends, connection states and account status, with messages handed to
// the view directly and timers fired by hand.
#include <cstring>
#include <set>

#include "AccountRiskEvent.h"
#include "AccountRiskState.h"
#include "CRiskAccountView.h"
#include "FundViewTestSupport.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "PostWndMessage.h"
#include "RecordingRiskReceiver.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace fundtest {
namespace {

// Counts the events on their way to the real pane.
class CountingRiskReceiver : public AccountRiskReceiver {
 public:
  // The pane is held by reference and must outlive the counter, so a test declares the pane first
  // and the counter after it.
  explicit CountingRiskReceiver(AccountRiskReceiver& pane) : m_pane(pane) {}
  // Counts before forwarding, then gives the event up to the pane. The pane does its real work, so
  // its table and the shared risk states can be checked along with the counts.
  void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) override {
    ++raised;
    m_pane.OnReciveRisk(std::move(event));
  }
  void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) override {
    ++cleared;
    m_pane.OnReciveRiskCancel(std::move(event));
  }
  int raised = 0;
  int cleared = 0;

 private:
  AccountRiskReceiver& m_pane;
};

// Each test starts with a receiver that only records events. A test that needs the real pane's
// behaviour puts its own receiver in the frame instead.
class MessagesTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    m_frame.riskReceiver = &m_risk;
  }
  // Builds one record whose figures agree: Money("8001", 1000, 100, 30) gives PreBalance 970,
  // PositionProfit 30 and Available 900. The memset comes first, so the strncpy calls, which leave
  // the last byte alone, yield terminated strings.
  static InvestorMoneyField Money(const char* id, double equity, double margin, double profit = 0) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    std::strncpy(money.AccountID, id, sizeof money.AccountID - 1);
    std::strncpy(money.BrokerID, "0001", sizeof money.BrokerID - 1);
    // Equity is the balance before the day's figures; no profit changes it here.
    money.PreBalance = equity - profit;
    money.CurrMargin = margin;
    money.PositionProfit = profit;
    money.Available = equity - margin;
    return money;
  }
  // Puts all the records into one list and one message. Tests rely on this to tell a single push
  // of several accounts from several pushes.
  void Push(std::initializer_list<InvestorMoneyField> records) {
    auto list = std::make_unique<InvestorMoneyList>();
    for (const auto& money : records) list->UpsertMoney(money);
    Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  }
  // Carries a single copied record, which the message then owns. Unlike a push, an answer for a
  // known account adds to the view's count of money answers.
  void Answer(const InvestorMoneyField& money) {
    Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(money)));
  }
  // Plays the timer for each flash still pending by sending its owner number as the message
  // parameter, so no test has to wait.
  void FireFlashEnds() {
    for (uint32_t owner : m_view->GetFlashOwners()) Deliver(UM_AccountTimer, WndPayload(), owner);
  }
  // The account cell's background stands for the row's risk colour in these tests.
  int32_t Back(const RealAccount* account) { return Cell(account, Account)->GetBackColor(); }

  RecordingRiskReceiver m_risk;
};

// Way 0 lets a push replace the position profit, so 30 becomes 55. Way 1 leaves it at 30 until the
// next answer. An answer sets it to 70 either way.
TEST_F(MessagesTest, PushesKeepThePositionProfitUnderWayOneAnswersStillTakeIt) {
  for (int way : {0, 1}) {
    SCOPED_TRACE(way);
    // On the second pass the first pass's view still exists. It has to go before the account
    // manager is replaced, because it was built over that manager's accounts.
    m_view.reset();
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    RealAccount* account = AddAccount("8001");
    MakeView(way);
    Answer(Money("8001", 1000, 100, 30));
    EXPECT_DOUBLE_EQ(account->positionProfit, 30);
    Push({Money("8001", 1000, 100, 55)});
    EXPECT_DOUBLE_EQ(account->positionProfit, way == 1 ? 30 : 55);
    Answer(Money("8001", 1000, 100, 70));
    EXPECT_DOUBLE_EQ(account->positionProfit, 70);
    EXPECT_EQ(Text(account, Margin), "100.00");
    // Two answers and one push were delivered, and the push is not counted.
    EXPECT_EQ(m_view->GetMoneyAnswers(), 2);
  }
}

TEST_F(MessagesTest, EquityBelowMarginRaisesKindZeroOnceAndLiftingItRestoresTheRow) {
  // The real accounts-at-risk pane over the list the fund-account view asks.
  RiskAccountViewContext riskContext;
  riskContext.frame = &m_frame;
  riskContext.db = m_db.get();
  riskContext.log = m_log.get();
  // The pane and the test use the same state list, so a risk the pane records can be looked up
  // here by account.
  riskContext.states = &m_riskStates;
  riskContext.realAccounts = m_accounts.get();
  CRiskAccountView riskView(riskContext);
  riskView.OnInitialUpdate();
  CountingRiskReceiver counting(riskView);
  // This must follow OnInitialUpdate, in which the pane makes itself the frame's receiver. In the
  // other order the pane would replace the counter and both counts would stay 0.
  m_frame.riskReceiver = &counting;
  RealAccount* account = AddAccount("8001");
  MakeView();
  m_frame.realAccountWnd = m_view->GetWnd();
  // Both colours are asked of the view, so the checks hold whatever colours it is set to.
  const int32_t back = m_view->GetBackColor();
  const int32_t risk = m_view->GetRiskColor();

  // The boundary case: the comparison is strict, so 1000 against 1000 raises nothing.
  Push({Money("8001", 1000, 1000)});  // equal: not at risk
  EXPECT_EQ(m_riskStates.FindByRealAccount(account), nullptr);
  EXPECT_NE(Back(account), risk);

  // 999.99 against 1000 is enough to raise the event. The pane then records the state, shows one
  // row with the call for more funds, and the view colours its own row.
  Push({Money("8001", 999.99, 1000)});  // one cent less
  AccountRiskState* state = m_riskStates.FindByRealAccount(account);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->HasKind0());
  EXPECT_EQ(riskView.GetTable()->GetRowCount(), 1);
  EXPECT_NE(riskView.CellText(0, "详细信息").find("资金不足，需要追保"), std::string::npos);
  EXPECT_EQ(Back(account), risk);

  EXPECT_EQ(counting.raised, 1);

  // Still below while the record keeps kind 0: no second event.
  Push({Money("8001", 999.98, 1000)});
  EXPECT_EQ(counting.raised, 1);
  EXPECT_EQ(m_riskStates.GetCount(), 1);

  // Equity of 1200 covers the margin of 1000 again, which clears the recorded risk. The row's
  // background is checked only after the pump, since a posted message has to arrive first.
  Push({Money("8001", 1200, 1000)});
  WndSystem::Queue().Pump();  // what the pane posts back when the last risk goes
  EXPECT_EQ(counting.cleared, 1);
  EXPECT_EQ(m_riskStates.FindByRealAccount(account), nullptr);
  EXPECT_EQ(riskView.GetTable()->GetRowCount(), 0);
  EXPECT_EQ(Back(account), back);
  // The frame outlives this function while the counter and the pane are locals, so the pointer is
  // dropped before they are destroyed.
  m_frame.riskReceiver = nullptr;
}

TEST_F(MessagesTest, APushOfManyAccountsReachesTheRiskPaneAsOneBatch) {
  const RiskAccountViewContext riskContext{.frame = &m_frame,
                                           .db = m_db.get(),
                                           .states = &m_riskStates,
                                           .realAccounts = m_accounts.get(),
                                           .registerRiskWnd = nullptr};
  CRiskAccountView riskView(riskContext);
  riskView.OnInitialUpdate();  // the frame's receiver from now on
  for (const char* id : {"8001", "8002", "8003", "8004", "8005"}) AddAccount(id);
  MakeView();
  // Joins the account ids in row order with a space after each, so one string comparison checks
  // both membership and order.
  auto ids = [&riskView] {
    std::string out;
    for (int i = 0; i < riskView.GetTable()->GetRowCount(); ++i) out += riskView.CellText(i, "账户ID") + " ";
    return out;
  };
  // Read just before the push, so that repopulating done while the pane and view were set up does
  // not count.
  int before = riskView.GetRepopulateCount();
  // Four accounts have equity 10 against margin 100 and are at risk; 8004 with 1000 is not. The
  // four raised risks must cost one repopulation, not four.
  Push({Money("8001", 10, 100), Money("8002", 10, 100), Money("8003", 10, 100), Money("8004", 1000, 100),
        Money("8005", 10, 100)});
  EXPECT_EQ(riskView.GetRepopulateCount(), before + 1);
  EXPECT_EQ(ids(), "8001 8002 8003 8005 ");
  before = riskView.GetRepopulateCount();
  // Mixes both directions in one push: 8002 and 8003 recover while 8004 falls below its margin.
  // Still one repopulation is expected. 8001 and 8005 keep their places and the newcomer 8004 goes
  // to the end.
  Push({Money("8001", 10, 100), Money("8002", 1000, 100), Money("8003", 1000, 100), Money("8004", 10, 100),
        Money("8005", 10, 100)});
  EXPECT_EQ(riskView.GetRepopulateCount(), before + 1);
  EXPECT_EQ(ids(), "8001 8005 8004 ");
}

// Two identical answers below margin give two events, so an answer does not hold back a repeat the
// way a push does while the risk is on record.
TEST_F(MessagesTest, AnAnswerBelowMarginRaisesWithoutLookingUpAndEventsAreFreedWithoutAReceiver) {
  RealAccount* account = AddAccount("8001");
  MakeView();
  Answer(Money("8001", 10, 100));
  Answer(Money("8001", 10, 100));
  EXPECT_EQ(m_risk.raised.size(), 2u);
  EXPECT_EQ(Back(account), m_view->GetRiskColor());
  m_frame.riskReceiver = nullptr;
  Answer(Money("8001", 10, 100));  // the sanitizer build sees a leak if it is kept
  EXPECT_EQ(m_risk.raised.size(), 2u);
  // The account pointer travels as the integer parameter. The message alone restores the
  // background: the money on record is still 10 against a margin of 100.
  Deliver(UM_AccountRiskCleared, WndPayload(), reinterpret_cast<intptr_t>(account));
  EXPECT_EQ(Back(account), m_view->GetBackColor());
}

TEST_F(MessagesTest, FlashEndsRestoreColoursAndSkipARemovedRow) {
  // The flash setting is written before the view is made. 65535 is the flash colour that the
  // foreground checks below expect.
  ASSERT_EQ(m_db->Execute("update lists set isflick=1,flickcolor=65535 where listid=6"), 0);
  RealAccount* a = AddAccount("8001");
  RealAccount* b = AddAccount("8002");
  MakeView();
  Answer(Money("8001", 1000, 100, 50));
  Answer(Money("8002", 1000, 100, 50));
  // An answer arms one end per row; a push one for all the rows it changed.
  EXPECT_EQ(m_view->GetFlashOwners().size(), 2u);
  FireFlashEnds();
  EXPECT_TRUE(m_view->GetFlashOwners().empty());
  // Margins go from 100 to 200 and 300, and profits from 50 to -20, so both rows flash under one
  // shared owner.
  Push({Money("8001", 1000, 200, -20), Money("8002", 1000, 300, -20)});
  ASSERT_EQ(m_view->GetFlashOwners().size(), 1u);
  EXPECT_EQ(Cell(a, Margin)->GetForeColor(), 65535);
  EXPECT_EQ(Cell(b, PositionProfit)->GetForeColor(), 65535);
  // Flash owners arrive through the same timer message as the two refresh timers. A shared number
  // would make the end of a flash look like a refresh.
  for (uint32_t owner : m_view->GetFlashOwners()) {
    EXPECT_NE(owner, CRealAccountView::kFirstRefreshOwner);
    EXPECT_NE(owner, CRealAccountView::kMarketRefreshOwner);
  }
  // Row b goes before its flash ends: the end finds only a's row.
  m_view->GetAccountTable()->RemoveRow(RowOf(b));
  // The account would otherwise keep pointing at the row just removed from the table.
  b->viewRow = nullptr;
  FireFlashEnds();
  EXPECT_EQ(Cell(a, Margin)->GetForeColor(), m_view->GetForeColor());
  // The end of a flash restores the colour that fits the value, not one common colour: the profit
  // of -20 turns green while the margin returns to the plain foreground.
  EXPECT_EQ(Cell(a, PositionProfit)->GetForeColor(), CRealAccountView::kGreen);
  // An owner fired twice or unknown changes nothing.
  Deliver(UM_AccountTimer, WndPayload(), 12345);
}

TEST_F(MessagesTest, FirstRefreshAndMoneyAnswerThreshold) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  // The timer does not complete the refresh itself. It posts one message, and the refresh counts
  // as done once that has been pumped.
  Deliver(UM_AccountTimer, WndPayload(), CRealAccountView::kFirstRefreshOwner);
  ASSERT_EQ(WndSystem::Queue().GetPendingCount(), 1u);
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_view->IsFirstRefreshDone());
  Answer(Money("8001", 1000, 100));
  // A failed query counts as an answer too. One record and one error make 2 for the two accounts,
  // and the log line appears; otherwise a single failure would hold the count short.
  Deliver(UM_RspQryInvestorMoneyError);
  EXPECT_EQ(m_view->GetMoneyAnswers(), 2);
  EXPECT_NE(LogText().find("<App> [RealVew] qrytimes arrive at[2],send"), std::string::npos);
}

// Answers queued together are handled by one pump with no paint between
// them: the total row is summed once, after the last, and equals the full sum
// also when that last answer names no account or an error cuts the run; an
// answer handed over outside a pump sums at once.
TEST_F(MessagesTest, ARunOfPumpedAnswersSumsTheTotalRowAfterItsLast) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  auto total = [&] { return FooterText(m_view->GetAccountGrid(), m_view->GetSlot(Margin)); };
  // Queues the record instead of delivering it, so that several answers can wait for one pump. The
  // ASSERT needs a lambda without a return value, and its failure leaves only the lambda.
  auto post = [&](const InvestorMoneyField& money) {
    auto record = std::make_unique<InvestorMoneyField>(money);
    ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_RspQryInvestorMoney, record));
  };
  post(Money("8001", 1000, 100));
  post(Money("8002", 1000, 250));
  // No account 9999 exists, so its margin of 7 stays out of the total, 100 + 250 = 350, and it is
  // not counted as an answer. It is last on purpose: the sum must still be made.
  post(Money("9999", 1000, 7));
  EXPECT_EQ(WndSystem::Queue().Pump(), 3u);
  EXPECT_EQ(total(), "350.00");
  EXPECT_EQ(m_view->GetMoneyAnswers(), 2);
  // Delivered directly, with no pump running: 8002 drops from 250 to 20 and the total is 120 at
  // once.
  Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(Money("8002", 1000, 20))));
  EXPECT_EQ(total(), "120.00");
  post(Money("8001", 1000, 10));
  // The error sits between two answers. The total must still take in both, 10 + 30 = 40.
  PostWndMessage(m_view->GetWnd(), UM_RspQryInvestorMoneyError, 0, 0);
  post(Money("8002", 1000, 30));
  WndSystem::Queue().Pump();
  EXPECT_EQ(total(), "40.00");
}

TEST_F(MessagesTest, ConnectionStatesAndStatusIcons) {
  RealAccount* account = AddAccount("8001");
  MakeView();
  EXPECT_EQ(Text(account, ConnectStatus), "未知");
  struct Case {
    char kind;
    const char* text;
    int32_t color;
  };
  // Kind '7' stands for a value the view has no text for: it shows as unknown, but in red.
  for (const Case& c : {Case{'0', "已连接", CRealAccountView::kConnectedGreen}, Case{'1', "已断开", CRealAccountView::kRed},
                        Case{'7', "未知", CRealAccountView::kRed}}) {
    auto notice = std::make_unique<RiskNoticeField>();
    std::memset(notice.get(), 0, sizeof(RiskNoticeField));
    std::strcpy(notice->AccountID, "8001");
    std::strcpy(notice->BrokerID, "0001");
    notice->Kind = c.kind;
    Deliver(UM_AccountRiskNotice, WndPayload(std::move(notice)));
    EXPECT_EQ(Text(account, ConnectStatus), c.text) << c.kind;
    EXPECT_EQ(Cell(account, ConnectStatus)->GetForeColor(), c.color) << c.kind;
  }
  // Losing the front sets the account's state to '2', which reads as unknown again. The cell stays
  // red, as the loop below confirms.
  Deliver(UM_FrontDisconnected);
  EXPECT_EQ(account->connectStatus, '2');
  EXPECT_EQ(Text(account, ConnectStatus), "未知");

  // '1' comes before '0' so that the second pass also proves the grey is taken back when the
  // account returns to normal.
  for (char status : {'1', '0'}) {
    auto field = std::make_unique<AccountStatusField>();
    std::memset(field.get(), 0, sizeof(AccountStatusField));
    std::strcpy(field->InvestorID, "8001");
    std::strcpy(field->BrokerID, "0001");
    field->Status = status;
    Deliver(UM_RtnAccountStatus, WndPayload(std::move(field)));
    EXPECT_EQ(Cell(account, Status)->GetIcon(), status == '0' ? 3 : 4);
    EXPECT_EQ(Cell(account, Account)->GetForeColor(), status == '0' ? m_view->GetForeColor() : CRealAccountView::kGrey);
    // The connection cell keeps its own colour.
    EXPECT_EQ(Cell(account, ConnectStatus)->GetForeColor(), CRealAccountView::kRed);
  }
}

}  // namespace
}  // namespace fundtest
