// Money pushes and answers, the account risk evaluation and the risk events
// handed to the accounts-at-risk pane.
#include <gtest/gtest.h>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CancelTimesInfo.h"
#include "OperationViewTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;
using Calls = std::vector<std::string>;

namespace {

// Every money path needs money data before it evaluates.
InvestorMoneyField Funded(const char* id, double preBalance, double margin) {
  // A pushed money record in these tests carries only a balance and a margin. PreBalance serves as
  // the equity and CurrMargin as the margin, so Funded("8001", 1200, 1000) stands for a ratio of
  // 1200 / 1000 = 1.2.
  InvestorMoneyField money;
  // Zeroing comes first so that every amount not set here is 0. It also keeps AccountID
  // terminated, because the copy below stops one byte short of the array and writes no terminator
  // for an id that fills it.
  std::memset(&money, 0, sizeof money);
  std::strncpy(money.AccountID, id, sizeof money.AccountID - 1);
  money.PreBalance = preBalance;
  money.CurrMargin = margin;
  return money;
}

}  // namespace

class RiskEvaluationTest : public OperationViewTest {
 protected:
  // The base SetUp has to run first because AddAccount and MakeView work on what it prepares. The
  // account is added before the view is made, so the view builds its row at start-up.
  void SetUp() override {
    OperationViewTest::SetUp();
    m_account = AddAccount("8001");
    MakeView();
    // With these percentages the near lines lie 10% before the lines themselves, which is where
    // the W' and F' figures in the cases below come from. The 80 matches the cancel counts, where
    // 8 of 10 is the first count to raise an event.
    m_view->SetRiskConfig(100, 100, 80, 100, 100, 90, 90);
  }
  VirtualAccount* m_account = nullptr;
};

// Kind '3' reads a higher ratio as worse. The near lines are W' = 0.9 * 0.8 = 0.72 and F' = 0.9 *
// 1.0 = 0.9, and the bands from low to high raise 16, 1, 17 and 2. A ratio equal to a line already
// belongs to the worse band, as 1.0 shows.
TEST_F(RiskEvaluationTest, KindThreeHigherIsRiskier) {
  m_publicData.VirtualRiskKind = '3';
  // The field append holds the warning line W and forceClose the force-close line F.
  m_account->append = 0.8;
  m_account->forceClose = 1.0;
  struct Case {
    double r;
    Calls calls;
  } cases[] = {
      {0.70, {"-1", "-2", "-16", "-17"}},  // W' = 0.72 > R
      {0.75, {"+16", "-1", "-2", "-17"}},
      {0.85, {"+1", "-2", "-16", "-17"}},
      {0.95, {"+17", "-1", "-2", "-16"}},  // F' = 0.9
      {1.0, {"+2", "-1", "-16", "-17"}},
  };
  // Each evaluation raises at most one of the four kinds and clears the other three, with the
  // raise first. The lists are compared whole, so a change in the order of the events fails here
  // too.
  for (const Case& c : cases) {
    m_view->EvaluateAccountRisk(m_account, c.r);
    EXPECT_EQ(TakeRiskCalls(), c.calls) << c.r;
  }
}

TEST_F(RiskEvaluationTest, OtherKindsLowerIsRiskier) {
  m_publicData.VirtualRiskKind = '0';
  m_account->append = 1.5;
  m_account->forceClose = 1.2;
  struct Case {
    double r;
    Calls calls;
  } cases[] = {
      {2.0, {"-1", "-2", "-16", "-17"}},  // W' = 1.65
      {1.6, {"+16", "-1", "-2", "-17"}},
      {1.5, {"+1", "-2", "-16", "-17"}},
      {1.3, {"+17", "-1", "-2", "-16"}},  // F' = 1.32
      {1.2, {"+2", "-1", "-16", "-17"}},
  };
  for (const Case& c : cases) {
    m_view->EvaluateAccountRisk(m_account, c.r);
    EXPECT_EQ(TakeRiskCalls(), c.calls) << c.r;
  }
}

TEST_F(RiskEvaluationTest, KindThreeWithoutLinesMoneyLeavesRisksAndNoticeClearsThem) {
  m_publicData.VirtualRiskKind = '3';
  m_account->append = 0;
  m_account->forceClose = 0;
  // With both lines at 0 there is nothing to compare with, so the evaluation sends neither a raise
  // nor a clear, and a risk raised earlier would stay. Only the notice that sets the lines to 0
  // takes all four kinds back.
  m_view->EvaluateAccountRisk(m_account, 0.5);
  EXPECT_EQ(TakeRiskCalls(), Calls{});
  m_account->BeginBalance = 1000;
  auto notice = std::make_unique<RiskNoticeField>();
  std::memset(notice.get(), 0, sizeof(RiskNoticeField));
  std::strcpy(notice->AccountID, "8001");
  std::strcpy(notice->Message, "0|0");
  Deliver(UM_RtnVirRiskNotice, WndPayload(std::move(notice)));
  EXPECT_EQ(TakeRiskCalls(), (Calls{"-1", "-2", "-16", "-17"}));
}

TEST_F(RiskEvaluationTest, NoticeSetsTheLinesAndEvaluatesTheStoredRatio) {
  m_publicData.VirtualRiskKind = '3';
  m_account->BeginBalance = 1000;
  // A notice carries lines but no ratio, so the evaluation has to use the ratio kept in the
  // account. 0.85 lies between W = 0.8 and F' = 0.9, which gives kind 1.
  m_account->riskValue = 0.85f;
  auto notice = std::make_unique<RiskNoticeField>();
  std::memset(notice.get(), 0, sizeof(RiskNoticeField));
  std::strcpy(notice->AccountID, "8001");
  // The message holds the two lines separated by a bar, the warning line first and the force-close
  // line second.
  std::strcpy(notice->Message, "0.8|1.0");
  Deliver(UM_RtnVirRiskNotice, WndPayload(std::move(notice)));
  EXPECT_EQ(m_account->append, 0.8);
  EXPECT_EQ(m_account->forceClose, 1.0);
  EXPECT_EQ(TakeRiskCalls(), (Calls{"+1", "-2", "-16", "-17"}));
  EXPECT_EQ(Text(m_account, C::WarningLine), "0.80");
  EXPECT_EQ(Text(m_account, C::ForceCloseLine), "1.00");
}

TEST_F(RiskEvaluationTest, MoneyPushComparesTheExactDoubleRatio) {
  // R = 1200 / 1000 meets F = 1.2 exactly; the stored float (1.2000000477) would not.
  m_publicData.VirtualRiskKind = '0';
  m_account->append = 1.5;
  m_account->forceClose = 1.2;
  Push({Funded("8001", 1200, 1000)});
  const Calls calls = TakeRiskCalls();
  ASSERT_FALSE(calls.empty());
  // Only the first event matters here. With the stored float the ratio would lie just above F but
  // below F' = 1.32, and the push would raise 17 instead of 2.
  EXPECT_EQ(calls[0], "+2");
  EXPECT_EQ(m_account->riskValue, 1.2f);
}

TEST_F(RiskEvaluationTest, WithoutMoneyDataNothingIsRaisedOrCleared) {
  m_publicData.VirtualRiskKind = '0';
  m_account->append = 1.5;
  m_account->forceClose = 1.2;
  // A balance of 0.5 over a margin of 1000 would give 0.0005, far below F = 1.2 and so a
  // force-close for this risk kind. That nothing is sent shows that the evaluation was skipped,
  // for the push as well as for the answer.
  Push({Funded("8001", 0.5, 1000)});
  Answer(Funded("8001", 0.9, 1000));
  EXPECT_EQ(TakeRiskCalls(), Calls{});
}

TEST_F(RiskEvaluationTest, MarginLimitKindsElevenAndThirteen) {
  m_account->append = 0;
  m_account->forceClose = 0;
  // positionBalance is the account's margin limit. Both lines are 0 so that the ratio kinds stay
  // out of the way, and only the fifth percentage differs from SetUp. It puts the near limit at
  // 900, so 950 raises 13, while 1000 reaches the limit itself, raises 11 and clears 13.
  m_account->positionBalance = 1000;
  m_view->SetRiskConfig(100, 100, 80, 100, 90, 90, 90);
  struct Case {
    double margin;
    const char* eleven;
    const char* thirteen;
  } cases[] = {{500, "-11", "-13"}, {950, "-11", "+13"}, {1000, "+11", "-13"}};
  for (const Case& c : cases) {
    Push({Funded("8001", 100000, c.margin)});
    const Calls calls = TakeRiskCalls();
    // Only the presence of the two events is tested, so their order and any other events of the
    // same push are left open.
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.eleven), calls.end()) << c.margin;
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.thirteen), calls.end()) << c.margin;
  }
}

TEST_F(RiskEvaluationTest, RaisedRiskPaintsTheRowAndClearedMessageRestoresIt) {
  m_view->RaiseRisk(1, "", m_account);
  ASSERT_EQ(m_risks.raised.size(), 1u);
  EXPECT_EQ(m_risks.raised[0]->AccountType, 2);
  EXPECT_EQ(m_risks.raised[0]->Account, m_account);
  EXPECT_EQ(Cell(m_account, C::AccountId)->GetBackColor(), m_view->GetRiskColor());
  EXPECT_EQ(Cell(m_account, C::Equity)->GetBackColor(), m_view->GetRiskColor());
  // The message has no record. The account's address in the parameter tells the view which row to
  // restore, and -1 means that the cell has no back colour of its own.
  Deliver(UM_AccountRiskCleared, WndPayload(), reinterpret_cast<intptr_t>(m_account));
  EXPECT_EQ(Cell(m_account, C::AccountId)->GetBackColor(), -1);
  // Without the accounts-at-risk pane the events are simply freed.
  m_frame.riskReceiver = nullptr;
  m_view->RaiseRisk(2, "", m_account);
  // A null account together with an instrument is the form in which a market risk is cleared for
  // the whole instrument, so the path without a receiver must cope with it as well.
  m_view->ClearRisk(6, "rb2501", nullptr);
}

TEST_F(RiskEvaluationTest, CancelCounts) {
  // With a limit of 10, kind 10 starts at 8 cancels and kind 5 takes over at 10. A count under 8
  // sends nothing at all, not even a clear.
  m_account->cancelLimit = 10;
  struct Case {
    int count;
    Calls calls;
  } cases[] = {{7, {}}, {8, {"+10"}}, {9, {"+10"}}, {10, {"+5"}}, {12, {"+5"}}};
  for (const Case& c : cases) {
    auto times = std::make_unique<CancelTimesField>();
    std::memset(times.get(), 0, sizeof(CancelTimesField));
    std::strcpy(times->InvestorID, "8001");
    std::strcpy(times->InstrumentID, "rb2501");
    times->Times = c.count;
    Deliver(UM_RtnCancelTimes, WndPayload(std::move(times)));
    EXPECT_EQ(TakeRiskCalls(), c.calls) << c.count;
  }
  // The counts for one instrument replace each other in a single entry. Adding them up would give
  // 7 + 8 + 9 + 10 + 12 = 46 instead of 12.
  ASSERT_EQ(m_account->GetCancelTimesCount(), 1);
  EXPECT_EQ(m_account->GetCancelTimesAt(0)->GetCancelTimes(), 12);
  // No limit anywhere: no event.
  m_account->cancelLimit = 0;
  m_account->cancelTimes = 0;
  auto times = std::make_unique<CancelTimesField>();
  std::memset(times.get(), 0, sizeof(CancelTimesField));
  std::strcpy(times->InvestorID, "8001");
  std::strcpy(times->InstrumentID, "rb2501");
  times->Times = 100;
  Deliver(UM_RspQryCancelTimes, WndPayload(std::move(times)));
  EXPECT_EQ(TakeRiskCalls(), Calls{});
}

namespace {

// The account-detail view showing one operation account, with its window
// keeping the counts it is told of.
class ShowingDetailView : public AccountDetailView, public WndReceiver {
 public:
  // The view registers itself as the application's detail view for its own lifetime. The
  // destructor takes the pointer back before the members go, so later tests cannot reach a
  // destroyed object through it.
  ShowingDetailView() : m_registration(this) { SetAppAccountDetailView(this); }
  ~ShowingDetailView() override { SetAppAccountDetailView(nullptr); }
  RealAccount* GetShownRealAccount() const override { return nullptr; }
  VirtualAccount* GetShownVirtualAccount() const override { return shown; }
  void OnRealPositionChanged(PositionInfo*) override {}
  // Any other message fails the test, so this window also proves that the view under test sends it
  // nothing but count changes.
  void OnWndMessage(WndMessage& message) override {
    ASSERT_EQ(message.message, static_cast<uint32_t>(UM_CancelTimesChanged));
    auto info = message.record.Take<CancelTimesInfo>();
    told.push_back(std::string(info->AccountID) + " " + info->InstrumentID + " " +
                   std::to_string(info->GetCancelTimes()));
  }
  WndHandle Handle() const { return m_registration.GetHandle(); }
  VirtualAccount* shown = nullptr;
  std::vector<std::string> told;

 private:
  WndRegistration m_registration;
};

}  // namespace

TEST_F(RiskEvaluationTest, CancelCountsReachTheDetailViewOnlyForTheAccountItShows) {
  ShowingDetailView detail;
  // The view finds the detail window through the frame but learns the account shown from the
  // registered detail view. Both have to be set for a count to arrive.
  m_frame.accountInfoWnd = detail.Handle();
  VirtualAccount* other = AddAccount("8002");
  // The flag selects the push or the query answer, because the two differ in when they tell the
  // detail view: a push always does for the account shown, an answer only when it adds a new
  // entry.
  auto send = [&](const char* id, const char* instrument, int count, bool pushed) {
    auto times = std::make_unique<CancelTimesField>();
    std::memset(times.get(), 0, sizeof(CancelTimesField));
    std::strcpy(times->InvestorID, id);
    std::strcpy(times->InstrumentID, instrument);
    times->Times = count;
    Deliver(pushed ? UM_RtnCancelTimes : UM_RspQryCancelTimes, WndPayload(std::move(times)));
    // The change reaches the detail window through the message queue, so it must be pumped before
    // the test can read what was told.
    WndSystem::Queue().Pump();
  };
  detail.shown = m_account;
  send("8001", "rb2501", 3, false);  // an answer with a new entry
  send("8001", "rb2501", 4, false);  // an answer about one held: nothing told
  send("8001", "rb2501", 5, true);   // every push
  send("8001", "rb2501", 5, true);
  send("8002", "rb2501", 9, true);   // not the account shown
  EXPECT_EQ(detail.told, (std::vector<std::string>{"8001 rb2501 3", "8001 rb2501 5", "8001 rb2501 5"}));
  // An account that is not shown still gets its count stored; only the message to the detail view
  // is left out.
  EXPECT_EQ(other->GetCancelTimesAt(0)->GetCancelTimes(), 9);
  // A fund account or nothing shown: nobody is told.
  detail.shown = nullptr;
  send("8001", "ag2506", 1, true);
  EXPECT_EQ(detail.told.size(), 3u);
}

TEST_F(RiskEvaluationTest, MarketRisks) {
  auto* shortPosition = new PositionInfo();
  std::strcpy(shortPosition->InstrumentID, "rb2501");
  // Type '0' hits accounts with a short position, Direction '1', in the instrument. Account 8002
  // holds nothing and so gets no event, and type '1' raises nothing because nobody is on the other
  // side.
  shortPosition->Direction = '1';
  m_account->AddPosition(shortPosition);
  AddAccount("8002");
  struct Case {
    char type;
    Calls calls;
    void* account;
  } cases[] = {{'0', {"+6"}, m_account}, {'1', {}, nullptr}, {'3', {"-6"}, nullptr}, {'4', {"-7"}, nullptr},
               {'9', {}, nullptr}};
  for (const Case& c : cases) {
    auto risk = std::make_unique<MarketRiskField>();
    std::memset(risk.get(), 0, sizeof(MarketRiskField));
    std::strcpy(risk->InstrumentID, "rb2501");
    risk->MarketRiskType = c.type;
    Deliver(UM_RtnMarketRisk, WndPayload(std::move(risk)));
    // The sign of the expected call selects the list to inspect. This must happen before
    // TakeRiskCalls below, which empties the record for the next case.
    auto& events = c.calls.empty() ? m_risks.raised : (c.calls[0][0] == '+' ? m_risks.raised : m_risks.cleared);
    if (!c.calls.empty()) {
      ASSERT_EQ(events.size(), 1u) << c.type;
      EXPECT_EQ(events[0]->Account, c.account) << c.type;
      EXPECT_STREQ(events[0]->InstrumentID, "rb2501");
    }
    EXPECT_EQ(TakeRiskCalls(), c.calls) << c.type;
  }
}

TEST_F(OperationViewTest, PushOfEqualValuesMarksOnlyEquityAndStillFlashes) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  ASSERT_TRUE(m_view->IsFlick());  // list 5 as shipped
  Push({Funded("8001", 1000, 100)});
  // The timers and marks of the first push are dropped, so that whatever is found afterwards comes
  // from the second one.
  m_timers.clear();
  for (auto& mark : account->changedColumns) mark = 0;
  // The same values again: the row update runs, but only the equity was marked.
  std::string before = Text(account, C::Margin);
  Push({Funded("8001", 1000, 100)});
  EXPECT_EQ(Text(account, C::Margin), before);
  ASSERT_EQ(m_timers.size(), 1u);
  EXPECT_EQ(m_timers[0].first, 200u);
  // The second value of a timer is the number of the flashing row. It is what UM_AccountTimer
  // brings back when the flash ends.
  EXPECT_GE(m_timers[0].second, CVirtualAccountView::kFirstRowNumber);
}

TEST_F(OperationViewTest, TerminalProfitKeepsPositionProfitOnPushButNotOnAnswer) {
  m_profitWayOne = true;
  VirtualAccount* account = AddAccount("8001");
  // 7 and 500 differ from every amount in the record, so an overwritten value would show. The
  // answer does overwrite both and sets the equity to 1000 + 100 = 1100.
  account->positionProfit = 7;
  account->DanimicProfit = 500;
  MakeView();
  InvestorMoneyField money = Funded("8001", 1000, 0.05);
  money.PositionProfit = 100;
  Push({money});
  EXPECT_EQ(account->positionProfit, 7);
  EXPECT_EQ(account->DanimicProfit, 500);
  EXPECT_EQ(account->profitRatio, 0.0f);  // margin 0.05: no ratio on a push
  // After the push the ratio is 0, so it needs another value here to tell a ratio that was kept
  // from one that was reset.
  account->profitRatio = 0.5f;
  Answer(money);
  EXPECT_EQ(account->positionProfit, 100);
  EXPECT_EQ(account->DanimicProfit, 1100);
  EXPECT_EQ(account->profitRatio, 0.5f);  // kept by the answer
}

TEST_F(OperationViewTest, AnswerForUnknownAccountIsLoggedAndFreed) {
  MakeView();
  Answer(Funded("9999", 1000, 10));
  Push({Funded("9999", 1000, 10)});
  EXPECT_TRUE(m_risks.raised.empty());
}

TEST_F(OperationViewTest, FlashEndsByRowNumberAndAnEndedRowIsIgnored) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  InvestorMoneyField money = Funded("8001", 1000, 100);
  money.PositionProfit = -50;
  // When the terminal computes the profit itself, a push leaves the position profit alone. It has
  // to be off here for the -50 to reach the cell and turn it green once the flash is over.
  m_profitWayOne = false;
  Push({money});
  ASSERT_FALSE(m_timers.empty());
  // The flash is tied to a row number and not to a row pointer, which lets a timer that fires
  // after the row has gone be ignored.
  const uint32_t number = m_timers.back().second;
  EXPECT_EQ(Color(account, C::Margin), m_view->GetFlickColor());
  Deliver(UM_AccountTimer, WndPayload(), number);
  EXPECT_EQ(Color(account, C::Margin), -1);
  EXPECT_EQ(Color(account, C::PositionProfit), CVirtualAccountView::kGreen);
  // The row goes; its pending timer finds nothing.
  m_view->GetAccountTable()->RemoveRow(static_cast<ReportRow*>(account->viewRow));
  // The account would otherwise keep pointing to a row that is no longer in the table.
  account->viewRow = nullptr;
  Deliver(UM_AccountTimer, WndPayload(), number);
}

TEST_F(OperationViewTest, StopProfitQueuedOncePerCrossing) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  // The request is queued when the balance goes over the line, not while it stays there: 2000
  // queues one and 2100 none. Falling to 1400 arms it again, so 1600 queues the second.
  account->stopProfitLine = 1500;
  auto push = [&](double balance) { Push({Funded("8001", balance, 100)}); };
  push(2000);
  push(2100);
  EXPECT_EQ(m_queue.Count("ReqStopProfitClose 8001"), 1);
  push(1400);  // back under the line
  push(1600);
  EXPECT_EQ(m_queue.Count("ReqStopProfitClose 8001"), 2);
  // The balance stays at 1600, so the third request can only come from the changed line.
  account->stopProfitLine = 1550;  // a new line starts a new crossing
  push(1600);
  EXPECT_EQ(m_queue.Count("ReqStopProfitClose 8001"), 3);
}

TEST_F(OperationViewTest, ConnectionStatesAndDisconnect) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  struct Case {
    char state;
    const char* text;
    int32_t color;
  } cases[] = {{'0', "已连接", 0x007C00}, {'1', "已断开", 0x0000FF}, {'7', "未知", 0x0000FF}};
  // The state travels in the Kind field. A state without a text of its own, such as '7', shows as
  // unknown in the colour of a lost connection.
  for (const Case& c : cases) {
    auto notice = std::make_unique<RiskNoticeField>();
    std::memset(notice.get(), 0, sizeof(RiskNoticeField));
    std::strcpy(notice->AccountID, "8001");
    notice->Kind = c.state;
    Deliver(UM_AccountRiskNotice, WndPayload(std::move(notice)));
    EXPECT_EQ(Text(account, C::ConnectState), c.text);
    EXPECT_EQ(Color(account, C::ConnectState), c.color);
  }
  Deliver(UM_AccountRiskNotice, WndPayload(std::make_unique<RiskNoticeField>()));
  Deliver(UM_FrontDisconnected);
  // The disconnect names no account and puts the state to '2' by itself, which is displayed like
  // any other unknown state.
  EXPECT_EQ(account->connectState, '2');
  EXPECT_EQ(Text(account, C::ConnectState), "未知");
}

TEST_F(OperationViewTest, AccountStatusGreysTheRow) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  // The push and the answer to an update must leave the row in the same state, so both run through
  // closing and reopening.
  for (uint32_t message : {UM_RtnAccountStatus, UM_RspUpdAccountStatus}) {
    auto status = std::make_unique<AccountStatusField>();
    std::memset(status.get(), 0, sizeof(AccountStatusField));
    std::strcpy(status->InvestorID, "8001");
    status->Status = '1';
    Deliver(message, WndPayload(std::move(status)));
    EXPECT_EQ(Cell(account, C::OpenStatus)->GetIcon(), 4);
    EXPECT_EQ(Color(account, C::AccountId), CVirtualAccountView::kGrey);
    // The connection cell has a colour of its own and keeps it while the rest of the row turns
    // grey.
    EXPECT_EQ(Color(account, C::ConnectState), CVirtualAccountView::kRed);
    // The first record was moved into the payload, so the second message needs a new one.
    status = std::make_unique<AccountStatusField>();
    std::memset(status.get(), 0, sizeof(AccountStatusField));
    std::strcpy(status->InvestorID, "8001");
    status->Status = '0';
    Deliver(message, WndPayload(std::move(status)));
    EXPECT_EQ(Cell(account, C::OpenStatus)->GetIcon(), 3);
    EXPECT_EQ(Color(account, C::AccountId), -1);
  }
}

TEST_F(OperationViewTest, RiskValueAnswerShowsTheLines) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  auto value = std::make_unique<RiskValueField>();
  std::memset(value.get(), 0, sizeof(RiskValueField));
  std::strcpy(value->InvestorID, "8001");
  value->WarningLine = 0.8;
  value->ForceCloseLine = 1.25;
  Deliver(UM_RspQryRiskValue, WndPayload(std::move(value)));
  EXPECT_EQ(account->append, 0.8);
  EXPECT_EQ(Text(account, C::ForceCloseLine), "1.25");
  // The cell keeps the line as a number beside its text.
  EXPECT_EQ(Cell(account, C::ForceCloseLine)->GetDoubleKey(), 1.25);
}

TEST_F(OperationViewTest, AllViewsReadyStartsTheFrameQueriesWhenAnAccountExists) {
  MakeView();
  Deliver(UM_AllViewsReady);
  EXPECT_EQ(m_frame.CountCalls("StartAccountQueries"), 0);
  // The old view goes before the account is added, so that the new one starts with the account in
  // its list.
  m_view.reset();
  AddAccount("8001");
  MakeView();
  Deliver(UM_AllViewsReady);
  EXPECT_EQ(m_frame.CountCalls("StartAccountQueries"), 1);
  EXPECT_EQ(m_view->GetBatchGrid()->GetDragDropFlags(), 1);
}

TEST_F(OperationViewTest, RiskValueQueryBytes) {
  // The record is left uninitialised on purpose to the comparison: all 32 bytes are compared, so
  // MakeRiskValueQuery must write every one. The id is cut to 12 characters, byte 12 stays 0 as
  // its terminator, byte 13 holds '0' and the rest are 0.
  QryRiskValueField query;
  CVirtualAccountView::MakeRiskValueQuery("ABCDEFGHIJKLMNOP", query);
  unsigned char expected[32] = {};
  std::memcpy(expected, "ABCDEFGHIJKL", 12);
  expected[13] = '0';
  EXPECT_EQ(std::memcmp(&query, expected, 32), 0);
}

TEST_F(OperationViewTest, PositionsFinishedStartsNearDeliveryOnlyAfterTheFundPane) {
  MakeView();
  // The first message only records that this view's positions are complete. The check needs the
  // fund pane's positions too, so it starts with the next finish message after that flag is set.
  Deliver(UM_RspQryRealPositionsFinish);
  EXPECT_TRUE(m_view->IsPositionQueryFinished());
  EXPECT_EQ(m_frame.CountCalls("StartNearDeliveryCheck"), 0);
  m_frame.fundPositionsQueried = true;
  Deliver(UM_RspQryRealPositionsFinish);
  EXPECT_EQ(m_frame.CountCalls("StartNearDeliveryCheck"), 1);
}
