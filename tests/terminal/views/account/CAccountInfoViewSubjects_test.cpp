// The subjects of the positions pane: 1069 for an operation account, a fund
// account and another kind; 1160 for a group of several members, of one and
// of none; 1161 of a member and of a stranger; the three cases of 1094,
// acknowledged through a real cache centre; 1046 for a shown count and a new
// one; the instruments handed to the market view; and the redraw throttle.
#include "CAccountInfoViewTestSupport.h"
#include "CMarketInfoView.h"
#include "CacheCentreProbe.h"
#include "DepthMarketData.h"

namespace infotest {
namespace {

class AccountInfoSubjectsTest : public AccountInfoViewTest {
 protected:
  // The nine columns an operation account always shows, hidden beforehand.
  static constexpr Cols::Column kOperationColumns[] = {
      Cols::TodayVolume, Cols::YesterdayVolume, Cols::OpenPrice,     Cols::PositionPrice, Cols::PositionProfit,
      Cols::MarketValue, Cols::ExposureValue,   Cols::FloatProfit,   Cols::FrozenVolume,
  };
  void HideOperationColumns() {
    for (Cols::Column column : kOperationColumns) m_view->GetColumns()[column]->SetVisible(false);
  }
  int VisibleOperationColumns() {
    int visible = 0;
    for (Cols::Column column : kOperationColumns) visible += m_view->GetColumns()[column]->IsVisible() ? 1 : 0;
    return visible;
  }
};

TEST_F(AccountInfoSubjectsTest, ShowingAnAccountByKind) {
  const struct {
    intptr_t kind;
    const char* title;
    bool buttonsEnabled;
    int visibleColumns;
    std::vector<std::string> queued;
  } cases[] = {
      {View::kOperationAccountKind, "当前持仓 账户:8001", true, 9, {"ChangeAccInfo 0 8001"}},
      {View::kFundAccountKind, "当前持仓 账户:9001", false, 0, {"ChangeAccInfo 1 9001"}},
      {5, "", true, 0, {}},
  };
  VirtualAccount* operation = AddOperation("8001");
  RealAccount* fund = AddFund("9001");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    MakeView();
    m_queue.Take();
    HideOperationColumns();
    m_view->OnSelectCancelTab();  // the buttons' state is the subject's, not the tab's
    m_view->OnSelectPositionsTab();
    m_view->SetVolumeText("3");
    const intptr_t subject = c.kind == View::kOperationAccountKind ? reinterpret_cast<intptr_t>(operation)
                                                                  : reinterpret_cast<intptr_t>(fund);
    Deliver(UM_ShowAccountInfo, WndPayload(), subject, c.kind);
    EXPECT_EQ(m_view->GetTitle(), c.title);
    EXPECT_EQ(m_frame.pane.title, c.title);
    EXPECT_EQ(Enabled(View::IdForceClose), c.buttonsEnabled);
    EXPECT_EQ(Enabled(View::IdClearAll), c.buttonsEnabled);
    EXPECT_EQ(VisibleOperationColumns(), c.visibleColumns);
    EXPECT_EQ(m_queue.Take(), c.queued);
    EXPECT_EQ(ControlText(View::IdVolumeEdit), "");
    EXPECT_EQ(m_view->GetSelectedRow(), 0);
    EXPECT_EQ(LogCount("<App> OnReciveShowAccountInfo [" + std::to_string(c.kind) + "]"), 1);
  }
  EXPECT_EQ(LogCount("<App> accountinfo vew recive show info virtual [8001]"), 1);
  EXPECT_EQ(LogCount("<App> accountinfo vew recive show info real [9001]"), 1);
}

TEST_F(AccountInfoSubjectsTest, EachSubjectReplacesTheLastAndTheDetailViewTellsWhichItIs) {
  VirtualAccount* operation = AddOperation("8001");
  RealAccount* fund = AddFund("9001");
  RealAccount* other = AddFund("9002");
  RealGroup* group = AddGroup("产品A", {fund, other});
  MakeView();
  Show(operation);
  EXPECT_EQ(m_view->GetShownVirtualAccount(), operation);
  EXPECT_EQ(m_view->GetShownRealAccount(), nullptr);
  EXPECT_FALSE(m_view->ShowsFundAccount());
  Show(fund);
  EXPECT_EQ(m_view->GetShownVirtualAccount(), nullptr);
  EXPECT_EQ(m_view->GetShownRealAccount(), fund);
  EXPECT_TRUE(m_view->ShowsFundAccount());
  EXPECT_FALSE(m_view->IsShowingGroup());
  Show(group);
  EXPECT_EQ(m_view->GetShownRealAccount(), nullptr);
  EXPECT_TRUE(m_view->IsShowingGroup());
  EXPECT_FALSE(m_view->ShowsFundAccount());
  Show(operation);
  EXPECT_FALSE(m_view->IsShowingGroup());
  EXPECT_EQ(GetAppAccountDetailView()->GetShownVirtualAccount(), operation);
}

TEST_F(AccountInfoSubjectsTest, AGroupOfSeveralMembersOfOneAndOfNone) {
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  Hold(first, {.instrument = "rb2405", .speculation = 2});
  Hold(second, {.instrument = "cu2406", .speculation = 1});
  first->AddCancelTimes(new CancelTimesInfo("rb2405", 2));
  second->AddCancelTimes(new CancelTimesInfo("rb2405", 3));
  second->AddCancelTimes(new CancelTimesInfo("IF2406", 1));
  MakeView();
  m_queue.Take();

  Show(AddGroup("产品A", {first, second}));
  EXPECT_EQ(m_view->GetTitle(), "当前持仓 产品:产品A");
  EXPECT_EQ(m_queue.Take(), (std::vector<std::string>{"ChangeAccInfo 2 产品A"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 买"}));
  // The counts summed per instrument, by id; a group's rows keep no copy.
  EXPECT_EQ(CancelRows(), (std::vector<std::string>{"IF2406=1", "rb2405=5"}));
  EXPECT_EQ(View::CancelTimesOf(m_view->GetCancelTable()->GetRow(0)), nullptr);
  EXPECT_FALSE(Enabled(View::IdForceClose));

  // One member shows as that fund account under the group's name, named to the engine after its rows.
  Show(AddGroup("产品B", {second}));
  EXPECT_EQ(m_view->GetTitle(), "当前持仓 产品:产品B");
  EXPECT_EQ(m_view->GetShownRealAccount(), second);
  EXPECT_FALSE(m_view->IsShowingGroup());
  EXPECT_EQ(m_queue.Take(), (std::vector<std::string>{"ChangeAccInfo 1 9002"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"cu2406 买"}));
  EXPECT_EQ(CancelRows(), (std::vector<std::string>{"rb2405=3", "IF2406=1"}));

  // A group without members, or none at all, changes nothing but the two buttons.
  for (RealGroup* empty : {AddGroup("产品C", {}), static_cast<RealGroup*>(nullptr)}) {
    Show(empty);
    EXPECT_EQ(m_view->GetTitle(), "当前持仓 产品:产品B");
    EXPECT_EQ(m_view->GetShownRealAccount(), second);
    EXPECT_TRUE(m_queue.Take().empty());
    EXPECT_EQ(RowCount(), 1);
  }
}

TEST_F(AccountInfoSubjectsTest, AGroupWithoutCancelCountsShowsAnEmptyCancelGrid) {
  RealAccount* counted = AddFund("9001");
  counted->AddCancelTimes(new CancelTimesInfo("rb2405", 4));
  MakeView();
  Show(counted);
  ASSERT_EQ(CancelRows(), (std::vector<std::string>{"rb2405=4"}));
  Show(AddGroup("产品A", {AddFund("9002"), AddFund("9003")}));
  EXPECT_TRUE(CancelRows().empty());
  EXPECT_EQ(m_view->GetCancelGrid()->GetRows()->GetCount(), 0);
}

TEST_F(AccountInfoSubjectsTest, AMembersPositionChangeRebuildsTheGroupAndAStrangersDoesNot) {
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  RealAccount* stranger = AddFund("9009");
  Hold(first, {.instrument = "rb2405", .speculation = 2});
  MakeView();
  Show(AddGroup("产品A", {first, second}));
  ASSERT_EQ(Rows(), (std::vector<std::string>{"rb2405 买"}));

  Hold(second, {.instrument = "cu2406", .direction = '1', .speculation = 1});
  second->AddCancelTimes(new CancelTimesInfo("cu2406", 2));
  Hold(stranger, {.instrument = "IF2406", .speculation = 1});
  Deliver(UM_RealPositionsUpdated, WndPayload(), reinterpret_cast<intptr_t>(stranger));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买"}));
  Deliver(UM_RealPositionsUpdated, WndPayload(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买"}));
  Deliver(UM_RealPositionsUpdated, WndPayload(), reinterpret_cast<intptr_t>(second));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 卖"}));
  EXPECT_EQ(CancelRows(), (std::vector<std::string>{"cu2406=2"}));

  // Without a group shown a fund account's change is not the pane's business.
  Show(first);
  Hold(first, {.instrument = "IF2406", .speculation = 1});
  Deliver(UM_RealPositionsUpdated, WndPayload(), reinterpret_cast<intptr_t>(first));
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(AccountInfoSubjectsTest, APositionQueryIsAcknowledgedFirstThroughTheCacheCentre) {
  CacheCentreProbe probe;
  EXPECT_TRUE(probe.SecondMessageFollows(
      m_log.get(),
      [this](CTradeCacheCenter* centre) {
        MakeView([centre](AccountInfoViewContext& context) { context.cacheCenter = centre; });
        return m_view->GetWnd();
      },
      UM_ReqQryInvestorPosition));
}

TEST_F(AccountInfoSubjectsTest, APositionQueryClearsTheShownAccountItConcerns) {
  VirtualAccount* operation = AddOperation("8001");
  Hold(operation, {.instrument = "rb2405", .speculation = 2});
  RealAccount* fund = AddFund("9001", "0001");
  Hold(fund, {.instrument = "rb2405", .speculation = 2});
  Hold(fund, {.instrument = "cu2406", .direction = '1', .speculation = 3});
  m_fund->AddNetVolume("rb2405", "rb", '0', 2);
  m_fund->AddNetVolume("cu2406", "cu", '1', 3);
  MakeView();

  // An operation account: only the query of every operation account clears it.
  Show(operation);
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 2}});
  ASSERT_EQ(RowCount(), 1);
  PositionQuery("8001", "");
  EXPECT_EQ(operation->GetPositionCount(), 1);
  EXPECT_EQ(RowCount(), 1);
  PositionQuery("", "");
  EXPECT_EQ(operation->GetPositionCount(), 0);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(m_view->GetShownVirtualAccount(), operation);

  // A fund account: only its own query, by account and broker, clears it, and its lots leave the totals.
  Show(fund);
  ASSERT_EQ(RowCount(), 2);
  PositionQuery("9001", "0002");
  PositionQuery("9002", "0001");
  PositionQuery("", "");
  EXPECT_EQ(fund->GetPositionCount(), 2);
  EXPECT_EQ(RowCount(), 2);
  PositionQuery("9001", "0001");
  EXPECT_EQ(fund->GetPositionCount(), 0);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(m_fund->GetNetVolume("rb"), 0);
  EXPECT_EQ(m_fund->GetNetVolume("cu"), 0);
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
}

TEST_F(AccountInfoSubjectsTest, AChangedCountReplacesItsRowOrAddsOne) {
  VirtualAccount* account = AddOperation("8001");
  auto* held = new CancelTimesInfo("rb2405", 1);
  std::strcpy(held->AccountID, "8001");
  account->AddCancelTimes(held);
  MakeView();
  Show(account);
  ASSERT_EQ(CancelRows(), (std::vector<std::string>{"rb2405=1"}));
  CancelTimes("8001", "rb2405", 4);
  EXPECT_EQ(CancelRows(), (std::vector<std::string>{"rb2405=4"}));
  EXPECT_EQ(View::CancelTimesOf(m_view->GetCancelTable()->GetRow(0))->GetCancelTimes(), 4);
  // Another instrument, or the same instrument under another account text, is a row of its own.
  CancelTimes("8001", "cu2406", 2);
  CancelTimes("8002", "rb2405", 7);
  EXPECT_EQ(CancelRows(), (std::vector<std::string>{"rb2405=4", "cu2406=2", "rb2405=7"}));
  EXPECT_EQ(m_view->GetCancelGrid()->GetRows()->GetCount(), 3);
}

TEST_F(AccountInfoSubjectsTest, TheShownAccountsInstrumentsGoToTheMarketView) {
  FrameMarketView market(m_frame);
  VirtualAccount* operation = AddOperation("8001");
  Hold(operation, {.instrument = "cu2406", .speculation = 1});
  Hold(operation, {.instrument = "rb2405", .speculation = 1});
  Hold(operation, {.instrument = "cu2406", .direction = '1', .speculation = 1});
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .direction = '1', .speculation = 1});
  Hold(fund, {.instrument = "IF2406", .speculation = 1});
  Hold(fund, {.instrument = "rb2405", .speculation = 1});
  RealAccount* empty = AddFund("9002");
  MakeView();

  // A fund account's ids in ascending order, when it is shown.
  Show(fund);
  WndSystem::Queue().Pump();
  EXPECT_EQ(market.Forwarded(), (std::vector<std::string>{"IF2406", "rb2405"}));
  // An operation account's as its store has them, first seen first, once its snapshot is here.
  Show(operation);
  WndSystem::Queue().Pump();
  EXPECT_EQ(market.Forwarded(), (std::vector<std::string>{"IF2406", "rb2405"}));
  Snapshot("8001", {{.instrument = "cu2406", .speculation = 1}});
  WndSystem::Queue().Pump();
  EXPECT_EQ(market.Forwarded(), (std::vector<std::string>{"cu2406", "rb2405"}));
  // An account without positions sends nothing.
  Show(empty);
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), 0u);
}

// Not ascending: each id once, where the store first has it.
TEST_F(AccountInfoSubjectsTest, AnOperationAccountsInstrumentsGoOnceEachInTheOrderFirstSeen) {
  FrameMarketView market(m_frame);
  VirtualAccount* operation = AddOperation("8001");
  Hold(operation, {.instrument = "rb2405", .speculation = 1});
  Hold(operation, {.instrument = "IF2406", .speculation = 1});
  Hold(operation, {.instrument = "rb2405", .direction = '1', .speculation = 1});
  Hold(operation, {.instrument = "cu2406", .speculation = 1});
  Hold(operation, {.instrument = "IF2406", .direction = '1', .speculation = 1});
  MakeView();

  Show(operation);
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 1}});
  WndSystem::Queue().Pump();
  EXPECT_EQ(market.Forwarded(), (std::vector<std::string>{"rb2405", "IF2406", "cu2406"}));
}

TEST_F(AccountInfoSubjectsTest, TenRedrawRequestsRefreshTheTotalsOnce) {
  MakeView();
  for (int i = 0; i < 10; ++i) Deliver(UM_AccInfoRefresh);
  EXPECT_EQ(m_timers.sets, 1);
  EXPECT_EQ(m_timers.lastInterval, View::kRedrawMs);
  EXPECT_TRUE(m_view->IsRedrawPending());
  ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), View::kRedrawTimer));
  WndSystem::Queue().Pump();
  EXPECT_FALSE(m_view->IsRedrawPending());
  EXPECT_FALSE(m_timers.IsTimerSet(m_view->GetWnd(), View::kRedrawTimer));
  // The next request starts it again.
  Deliver(UM_AccInfoRefresh);
  EXPECT_EQ(m_timers.sets, 2);
}

TEST_F(AccountInfoSubjectsTest, MessagesOfOtherWorkAreFreed) {
  MakeView();
  auto position = std::make_unique<PositionInfo>();
  Deliver(UM_PositionChanged, WndPayload(std::move(position)));
  Deliver(UM_RtnMarketData, WndPayload(std::make_unique<DepthMarketData>()));
  EXPECT_EQ(RowCount(), 0);
}

}  // namespace
}  // namespace infotest
