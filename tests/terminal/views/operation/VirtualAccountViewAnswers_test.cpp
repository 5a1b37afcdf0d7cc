// The risk engine's answers to the operation-account pane, delivered by
// hand: the stop-profit close, the one-sided ratio and net position cost, the
// ratios of all accounts, the exposure and its timer, the risk colour, and
// the repaint of every row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "AccountValueMaps.h"
#include "DockedView.h"
#include "KelvoPrompt.h"
#include "KVMonitorRecords.h"
#include "LoginSharedFields.h"
#include "OperationViewTestSupport.h"
#include "ProductLimitRisk.h"
#include "VirAccMoneyRecord.h"
#include "VirtualBatchAccountGroup.h"
#include "VirtualBatchRow.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// The exception-message pane as the frame holds it: it keeps the local notices' texts.
class MessagePaneStandIn : public DockedView, public WndReceiver {
 public:
  // The frame's pane 9 is reached through this handle; a posted notice arrives in OnWndMessage
  // when the queue is pumped.
  WndHandle GetViewWnd() const override { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    // Takes the notice out of the message, so it is freed on return. The message number is put
    // before the text, which is why the expected notices start with "1096 ".
    std::unique_ptr<RiskNoticeField> notice = message.record.Take<RiskNoticeField>();
    notices.push_back(std::to_string(message.message) + " " + (notice ? notice->Message : "<none>"));
  }
  std::vector<std::string> notices;

 private:
  WndRegistration m_registration{this};
};

// The prompt and the message pane are destroyed before the base's members, which is harmless
// because TearDown has already reset the view that uses them.
class EngineAnswersTest : public OperationViewTest {
 protected:
  void Open() {
    MakeView();
    m_view->SetPrompt(&m_prompt);
    // Drops the requests made while opening, so tests see only those caused by the answers they
    // deliver.
    m_queue.calls.clear();
  }
  // The group holds pointers to accounts, so the accounts have to be added first.
  void AddGroup(const char* name, std::vector<VirtualAccount*> members) {
    VirtualBatchAccountGroup group;
    group.name = name;
    group.members = std::move(members);
    m_accounts->AddBatchGroup(group);
  }
  // Counts the rows of the batch grid as shown: group rows normally, account rows of the current
  // group when paging.
  std::string BatchText(int i, int column) {
    auto* row = static_cast<ReportRow*>(m_view->GetBatchTable()->GetRow(i));
    CKelvoReportColumn* bound = m_view->GetBatchColumn(column);
    ReportCell* cell = row != nullptr && bound != nullptr ? row->FindCell(bound) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // Account id to value, the form in which both the ratios and the exposures are delivered.
  static std::unique_ptr<AccountValueMaps> Maps(std::map<std::string, double> values) {
    auto maps = std::make_unique<AccountValueMaps>();
    maps->FirstMap = std::move(values);
    return maps;
  }
  // A count of 0 stands for an account without positions.
  void StopProfit(const char* accountId, int count) {
    auto record = std::make_unique<ProductLimitRisk>();
    record->AccountID = accountId;
    record->Count = count;
    Deliver(UM_StopProfitCloseData, WndPayload(std::move(record)));
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& asked : m_prompt.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  ScriptedPrompt m_prompt;
  MessagePaneStandIn m_messages;
};

}  // namespace

// Both accounts are above their line, 1200000.5 against 1000000 and 560000 against 500000, but
// only 8001 has the automatic close set. What differs is therefore the request to clear and the
// ending of the notice.
TEST_F(EngineAnswersTest, StopProfitClosesOrNotifiesOnlyForAnAccountWithPositions) {
  VirtualAccount* a = AddAccount("8001");
  a->DanimicProfit = 1200000.5;
  a->stopProfitLine = 1000000;
  a->stopProfitAuto = 1;
  VirtualAccount* b = AddAccount("8002");
  b->DanimicProfit = 560000;
  b->stopProfitLine = 500000;
  m_frame.views[9] = &m_messages;
  // Fixes the server time, since the notice text starts with it.
  m_publicData.StoreServerTime(PublicData::ParseTimeOfDay("10:15:30"));
  Open();
  const std::string auto8001 =
      "1096 10:15:30|账户:8001 动态权益超过设置止盈线,当前值[1200000.500000],止盈线设置[1000000.000000],已自动平仓";
  const std::string manual8002 =
      "1096 10:15:30|账户:8002 动态权益超过设置止盈线,当前值[560000.000000],止盈线设置[500000.000000],请手动平仓";
  struct Case {
    const char* name;
    const char* account;
    int count;
    std::vector<std::string> calls;
    std::vector<std::string> notices;
  } cases[] = {
      {"no positions", "8001", 0, {}, {}},
      {"an account the pane does not know", "9999", 3, {}, {}},
      {"automatic: cleared, then the notice", "8001", 2, {"ReqClearSpecPos 8001", "ReqClearHedgePos 8001"}, {auto8001}},
      {"manual: only the notice", "8002", 1, {}, {manual8002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_queue.calls.clear();
    m_messages.notices.clear();
    StopProfit(c.account, c.count);
    // The requests are recorded at once, but the notice is posted and reaches the pane only with
    // the pump.
    WndSystem::Queue().Pump();
    EXPECT_EQ(m_queue.calls, c.calls);
    EXPECT_EQ(m_messages.notices, c.notices);
  }
  // The automatic close asks no question, unlike the clearing a user starts.
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  // Without pane 9 the post fails and the notice is freed where it was made.
  m_frame.views.clear();
  // The last case left its notice here, which would hide the result of the next check.
  m_messages.notices.clear();
  StopProfit("8002", 1);
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_messages.notices.empty());
}

// The shown flag lies in the shared login fields and not with an account, so 8002 gets no box of
// its own after 8001. Neither a request nor a notice follows.
TEST_F(EngineAnswersTest, WithoutTheRightTheStopProfitBoxComesOncePerRun) {
  AddAccount("8001")->stopProfitAuto = 1;
  AddAccount("8002");
  LoginSharedFields login;
  m_forceCloseRight = false;
  m_frame.views[9] = &m_messages;
  // Open cannot pass a login, so its steps are written out here.
  MakeView([&](VirtualAccountViewContext& context) { context.login = &login; });
  m_view->SetPrompt(&m_prompt);
  m_queue.calls.clear();
  StopProfit("8001", 2);
  StopProfit("8002", 2);
  StopProfit("8001", 2);
  WndSystem::Queue().Pump();
  EXPECT_EQ(Boxes(), std::vector<std::string>{CVirtualAccountView::kNoRightText});
  EXPECT_EQ(login.m_bNoForceCloseRightShown, 1);
  EXPECT_TRUE(m_queue.calls.empty());
  EXPECT_TRUE(m_messages.notices.empty());
}

TEST_F(EngineAnswersTest, OneSidedRatioAndNetPositionCostWithTheirFooterSum) {
  VirtualAccount* a = AddAccount("8001");
  // 8002 has its cost before the pane opens and gets no message, so the footer must add a stored
  // value to a delivered one.
  AddAccount("8002")->netPositionCost = 100.25;
  Open();
  auto record = std::make_unique<VirAccMoneyRecord>();
  std::memset(record.get(), 0, sizeof(VirAccMoneyRecord));
  std::strcpy(record->AccountID, "8001");
  record->NetOpenValue = 1234.5;
  record->MarginRatio = 0.123456;
  Deliver(UM_VirAccMoney, WndPayload(std::move(record)));
  // The text is the ratio in percent with two decimals; the sort key keeps more digits, 0.123456 *
  // 100000 = 12345.6.
  EXPECT_EQ(Text(a, C::OneSideRisk), "12.35%");
  EXPECT_DOUBLE_EQ(Cell(a, C::OneSideRisk)->GetDoubleKey(), 12345.6);
  EXPECT_EQ(Text(a, C::NetPositionCost), "1234.50");
  EXPECT_DOUBLE_EQ(Cell(a, C::NetPositionCost)->GetDoubleKey(), 1234.5);
  EXPECT_DOUBLE_EQ(a->oneSideRisk, 0.123456);
  // 1234.5 from the message plus 100.25 from 8002.
  EXPECT_EQ(Total(C::NetPositionCost), "1334.75");

  // An account the pane does not know changes nothing.
  auto unknown = std::make_unique<VirAccMoneyRecord>();
  std::memset(unknown.get(), 0, sizeof(VirAccMoneyRecord));
  std::strcpy(unknown->AccountID, "9999");
  unknown->NetOpenValue = 5;
  Deliver(UM_VirAccMoney, WndPayload(std::move(unknown)));
  EXPECT_EQ(Total(C::NetPositionCost), "1334.75");
}

// The ratio is stored in the account whichever grid is shown, but only the visible grid's cells
// are written. With neither shown, the answer is dropped and the stored ratio stays 0.
TEST_F(EngineAnswersTest, RatiosGoToTheGridThatIsShown) {
  struct Case {
    const char* name;
    bool paging;
    bool showBatch;
    bool paneShown;
    const char* accountCell;  // 8001's cell in the account grid
    const char* batchCell;    // the batch grid's first row
    double stored;            // 8001's ratio afterwards
  } cases[] = {
      {"account grid", false, false, true, "25.00%", "<ignored>", 0.25},
      {"batch grid, paging: the account rows", true, true, true, "", "25.00%", 0.25},
      {"batch grid, group rows: the members only", false, true, true, "", "<ignored>", 0.25},
      {"neither", false, false, false, "", "<ignored>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a fresh database and account store, so setting 13 and the accounts of
    // one case do not reach the next.
    TearDown();
    SetUp();
    if (c.paging) SetSetting(13, 1);
    VirtualAccount* a = AddAccount("8001");
    VirtualAccount* b = AddAccount("8002");
    AddGroup("组", {a, b});
    Open();
    m_view->SetShowBatch(c.showBatch);
    m_view->SetPaneShown(c.paneShown);
    // 9999 is unknown to the pane, and 8002 is missing from the map, so its ratio must stay 0.
    Deliver(UM_VirAccRatios, WndPayload(Maps({{"8001", 0.25}, {"9999", 0.5}})));
    EXPECT_EQ(Text(a, C::OneSideRisk), c.accountCell);
    // Without paging the first batch row is a group, whose cell is not checked.
    if (c.paging) EXPECT_EQ(BatchText(0, C::OneSideRisk), c.batchCell);
    EXPECT_DOUBLE_EQ(a->oneSideRisk, c.stored);
    EXPECT_DOUBLE_EQ(b->oneSideRisk, 0);
  }
}

TEST_F(EngineAnswersTest, TwoChangesWithinTheTimerAskForTheExposureOnce) {
  AddAccount("8001");
  Open();
  m_timers.clear();
  Deliver(UM_VirAccDataChanged);
  Deliver(UM_VirAccDataChanged);
  // The first change arms 800 ms for owner 9; the second finds the timer running and adds nothing.
  EXPECT_EQ(m_timers, (std::vector<std::pair<uint32_t, uint32_t>>{{800, 9}}));
  EXPECT_EQ(m_queue.Count("ReqVirAccData"), 0);
  // The timer thread's expiry reaches the pane as 1116.
  m_view->OnTimer(1, 1, 9, 0, 0, nullptr);
  // OnTimer only posts, so the request is made when the pump delivers the expiry.
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_queue.Count("ReqVirAccData"), 1);
  Deliver(UM_VirAccDataChanged);
  EXPECT_EQ(m_timers.size(), 2u);

  // No timer to be had: the pane asks at once and stays ready for the next change.
  m_view->OnTimer(1, 1, 9, 0, 0, nullptr);
  // Ends the second timer first, so that the next change really tries to arm one.
  WndSystem::Queue().Pump();
  m_timersArm = false;
  m_queue.calls.clear();
  Deliver(UM_VirAccDataChanged);
  Deliver(UM_VirAccDataChanged);
  // With no timer to gather them, two changes make two requests.
  EXPECT_EQ(m_queue.Count("ReqVirAccData"), 2);
}

TEST_F(EngineAnswersTest, ExposureShowsAbsoluteValuesAndGroupSums) {
  for (bool paging : {false, true}) {
    SCOPED_TRACE(paging ? "paging" : "group rows");
    TearDown();
    SetUp();
    if (paging) SetSetting(13, 1);
    VirtualAccount* a = AddAccount("8001");
    VirtualAccount* b = AddAccount("8002");
    b->exposureValue = 2000;  // an earlier figure, kept: 8002 is not in the map
    AddGroup("组", {a, b});
    Open();
    // The negative figure must be stored and shown without its sign.
    Deliver(UM_VirAccData, WndPayload(Maps({{"8001", -1234567.891}, {"9999", 5}})));
    EXPECT_DOUBLE_EQ(a->exposureValue, 1234567.891);
    EXPECT_EQ(Text(a, C::Exposure), "1,234,567.89");
    EXPECT_DOUBLE_EQ(Cell(a, C::Exposure)->GetDoubleKey(), 1234567.891);
    if (paging) {
      EXPECT_EQ(BatchText(0, C::Exposure), "1,234,567.89");
      EXPECT_EQ(BatchText(1, C::Exposure), "2,000.00");
    } else {
      // The group row adds the new figure and the kept one: 1,234,567.891 + 2,000 = 1,236,567.891.
      EXPECT_EQ(BatchText(0, C::Exposure), "1,236,567.89");
    }
  }
}

TEST_F(EngineAnswersTest, ARiskColoursTheAccountsRowAndAnUnknownIdIsFreed) {
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  Open();
  // The id travels as a zeroed 50-byte array that the payload owns.
  auto id = [](const char* text) {
    std::unique_ptr<char[]> copy(new char[50]());
    std::strcpy(copy.get(), text);
    return WndPayload(std::move(copy));
  };
  Deliver(UM_RiskHappen, id("9999"));
  Deliver(UM_RiskHappen, id("8002"));
  // Three cells stand for the row. The unknown id was sent first, so this also shows that the pane
  // went on working after it.
  for (int column : {C::AccountId, C::Margin, C::Equity}) EXPECT_EQ(Cell(b, column)->GetBackColor(), m_view->GetRiskColor());
  EXPECT_NE(Cell(a, C::AccountId)->GetBackColor(), m_view->GetRiskColor());
}

TEST_F(EngineAnswersTest, UpdateAllRowsRewritesNineColumnsAndFlashesEveryRow) {
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  Open();
  // The colour checks below mean nothing unless the shipped list flashes.
  ASSERT_TRUE(m_view->IsFlick());
  // The fields are set without a message, so the cells stay out of date until UpdateAllRows.
  a->margin = 5000;
  a->avalible = 7000;
  b->commission = 12;
  for (VirtualAccount* account : {a, b}) std::memset(account->batchChangedColumns, 0, sizeof account->batchChangedColumns);
  m_timers.clear();
  m_view->UpdateAllRows();
  EXPECT_EQ(Text(a, C::Margin), "5,000.00");
  EXPECT_EQ(Text(a, C::Available), "7,000.00");
  EXPECT_EQ(Text(b, C::Commission), "12.00");
  for (VirtualAccount* account : {a, b}) {
    // 8002's margin did not change, yet its cell flashes too.
    EXPECT_EQ(Color(account, C::Margin), m_view->GetFlickColor());
    // Only the account grid's marks: the batch grid's stay as they were.
    for (uint8_t mark : account->batchChangedColumns) EXPECT_EQ(mark, 0);
  }
  // Both rows share one 200 ms end, which gives them their colours back.
  ASSERT_EQ(m_timers.size(), 1u);
  EXPECT_EQ(m_timers[0].first, 200u);
  // The owner number recorded when the timer was armed goes back as wParam and tells the pane
  // which timer ended.
  Deliver(UM_AccountTimer, WndPayload(), m_timers[0].second);
  EXPECT_EQ(Color(a, C::Margin), -1);
  EXPECT_EQ(Color(b, C::Commission), -1);
}
