// The accounts-at-risk pane at work: rows added, rebuilt and removed as the
// account panes and the risk engine raise and clear risks, product rules,
// per-trade alerts, clicks, the menu and the stored layout.
#include <gtest/gtest.h>

#include "AccountRiskKind.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportPaintManager.h"
#include "ColorRef.h"
#include "LayoutWriter.h"
#include "RiskAccountViewTestSupport.h"

namespace risktest {
namespace {

namespace K = AccountRiskKind;

// By the end of MakeView the view has made itself known in three ways: to the frame as
// riskReceiver, to the engine through the registration callback, and to the main window by a
// posted UM_ViewReady, which arrives only with the pump. Destroying the view has to empty
// riskReceiver, or the frame would be left with a dangling pointer.
TEST_F(RiskAccountViewTest, InitialUpdateRegistersTheViewAndReadsList9) {
  MakeView();
  EXPECT_EQ(m_frame.riskReceiver, m_view.get());
  ASSERT_EQ(m_registered.size(), 1u);
  EXPECT_EQ(m_registered[0], m_view->GetWnd());
  ASSERT_EQ(m_view->GetColumnCount(), 3);
  for (const char* caption : {"账户类别", "账户ID", "详细信息"}) {
    CKelvoReportColumn* column = m_view->GetLayout().FindColumn(caption);
    ASSERT_NE(column, nullptr) << caption;
    EXPECT_EQ(column->GetAlignment(), 4) << caption;
  }
  WndSystem::Queue().Pump();
  ASSERT_EQ(m_main.posted.size(), 1u);
  EXPECT_EQ(m_main.posted[0].message, UM_ViewReady);
  m_view.reset();
  EXPECT_EQ(m_frame.riskReceiver, nullptr);
}

TEST_F(RiskAccountViewTest, FirstRaiseAddsOneRowWithSoundAndFlashAndARepeatAddsNothing) {
  MakeView();
  RealAccount* fund = Fund("880001");
  Raise(fund, K::FundMarginCall);
  ASSERT_EQ(Rows(), 1);
  // A first text ends this kind's line without a semicolon and a rebuilt one ends it with ";". The
  // tests use that difference to see whether a text was rebuilt.
  EXPECT_EQ(Row(0), "资金账户|880001|资金不足，需要追保\r\n");
  EXPECT_EQ(m_sounds->GetQueuedCount(), 1u);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 1);
  // The kind is already held, so the state does not change and neither the sound nor the flash is
  // due again.
  Raise(fund, K::FundMarginCall);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(m_sounds->GetQueuedCount(), 1u);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 1);
  // The repeat still rebuilds the text.
  EXPECT_EQ(Row(0), "资金账户|880001|资金不足，需要追保;\r\n");

  // Without the frame's flash option nothing flashes; the sound still plays.
  m_frame.flashEnabled = false;
  Raise(Operation("op1"), K::MarginCall);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(m_sounds->GetQueuedCount(), 2u);
  EXPECT_EQ(m_frame.CountCalls("RequestFlash"), 1);
}

TEST_F(RiskAccountViewTest, RisksOfOneAccountShareItsRowUntilTheLastGoes) {
  MakeView();
  VirtualAccount* op = Operation("op1");
  Raise(op, K::PositionAmountLimit, "rb2410");
  // The same kind for a second instrument joins the first one's line, in the order raised, instead
  // of making a row.
  Raise(op, K::PositionAmountLimit, "m2409");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "操作账户|op1|持仓金额达到限制: rb2410  m2409  \r\n");
  Raise(op, K::ForceCloseNear);
  // Lines follow a fixed order of kinds, not the order of raising: the kind raised last comes
  // first here.
  EXPECT_EQ(Row(0), "操作账户|op1|接近强平限制;\r\n持仓金额达到限制: rb2410  m2409  \r\n");
  Clear(op, K::PositionAmountLimit, "rb2410");
  // This clear and the next name something the account does not hold, so they must leave its other
  // risks alone.
  Clear(op, K::PositionAmountLimit, "i-never-raised");
  Clear(op, K::MarginCall);
  EXPECT_EQ(Row(0), "操作账户|op1|接近强平限制;\r\n持仓金额达到限制: m2409  \r\n");
  Clear(op, K::ForceCloseNear);
  Clear(op, K::PositionAmountLimit, "m2409");
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(m_states.GetCount(), 0);
  WndSystem::Queue().Pump();
  // Five clears but one message: the account's view is told when the last risk goes, not at each
  // clear.
  EXPECT_EQ(Cleared(m_virtualView, op), 1);
  EXPECT_EQ(Cleared(m_realView, op), 0);
}

TEST_F(RiskAccountViewTest, PriceLimitClearsReachEveryStateHoldingTheInstrument) {
  MakeView();
  VirtualAccount* a = Operation("a");
  VirtualAccount* b = Operation("b");
  VirtualAccount* c = Operation("c");
  Raise(a, K::LowerLimitPrice, "m2409");
  Raise(b, K::LowerLimitPrice, "m2409");
  Raise(b, K::TotalMarginNear);
  Raise(c, K::LowerLimitPrice, "rb2410");
  ASSERT_EQ(Rows(), 3);
  // The account pane's clear names no account.
  m_view->OnReciveRiskCancel(Event(nullptr, 2, K::LowerLimitPrice, "m2409"));
  ASSERT_EQ(Rows(), 2);
  // a held nothing else and lost its row, so b moved up to row 0 with the risk it has left. Its
  // figures are zero because Operation sets no limits.
  EXPECT_EQ(Row(0), "操作账户|b|持仓保证金总和接近限制 持仓保证金总限制为 0.00, 当前保证金为 0.00\r\n");
  EXPECT_EQ(Row(1), "操作账户|c|行情价格跌停: rb2410  \r\n");
  WndSystem::Queue().Pump();
  EXPECT_EQ(Cleared(m_virtualView, a), 1);
  // b lost one risk but still has a row, so its view must not be told that it is clear.
  EXPECT_EQ(Cleared(m_virtualView, b), 0);
}

TEST_F(RiskAccountViewTest, EngineEventsAreResolvedByAccountId) {
  MakeView();
  VirtualAccount* a = Operation("a");
  VirtualAccount* b = Operation("b");
  EnginePost(UM_RiskHappen, K::TotalVolumeLimit, "b");
  // An id that no store knows is dropped without a row, which is why one row is expected after two
  // posts.
  EnginePost(UM_RiskHappen, K::TotalVolumeLimit, "unknown");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "操作账户|b|持仓总量达到限制: 账户持仓总量限制为0手\r\n");
  EnginePost(UM_RiskHappen, K::TotalVolumeLimit, "a");
  EnginePost(UM_RiskHappen, K::PositionVolumeLimit, "a", "m2409-C-3000");
  // Kind 12 of b only, though a, earlier in the list, has it too.
  EnginePost(UM_RiskCancel, K::TotalVolumeLimit, "b");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "操作账户|a|持仓量达到限制: m2409-C-3000  \r\n持仓总量达到限制: 账户持仓总量限制为0手\r\n");
  WndSystem::Queue().Pump();
  EXPECT_EQ(Cleared(m_virtualView, b), 1);
  // A product-id clear of kind 4 with a 12-character id, kept whole.
  EnginePost(UM_RiskCancel, K::PositionVolumeLimit, "a", "m2409-C-3100");
  // The two ids share their first nine characters, so a comparison on a shortened id would have
  // cleared the held one.
  EXPECT_EQ(m_states.FindByVirtualAccount(a)->HasKind(K::PositionVolumeLimit, "m2409-C-3000"), true);
  // The row holds two kinds by now, and both have to be cleared before it goes.
  EnginePost(UM_RiskCancel, K::PositionVolumeLimit, "a", "m2409-C-3000");
  EnginePost(UM_RiskCancel, K::TotalVolumeLimit, "a");
  EXPECT_EQ(Rows(), 0);
}

TEST_F(RiskAccountViewTest, TheEnginesInstrumentWideClearNeedsNoAccount) {
  MakeView();
  // The accounts must be in the store before the posts, since the events carry ids and no
  // pointers.
  Operation("a");
  Operation("b");
  EnginePost(UM_RiskHappen, K::UpperLimitPrice, "a", "m2409");
  EnginePost(UM_RiskHappen, K::UpperLimitPrice, "b", "m2409");
  EnginePost(UM_RiskHappen, K::UpperLimitPrice, "b", "m2410");
  // With an empty id, kind and instrument decide alone: a loses its row, while b keeps one for
  // m2410.
  EnginePost(UM_RiskCancel, K::UpperLimitPrice, "", "m2409");
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "操作账户|b|行情价格涨停: m2410  \r\n");
  // Any other kind without an account is dropped.
  EnginePost(UM_RiskCancel, K::TotalVolumeLimit, "");
  EXPECT_EQ(Rows(), 1);
}

TEST_F(RiskAccountViewTest, AccountRiskNormalClearsTheMoneyKinds) {
  MakeView();
  VirtualAccount* a = Operation("a");
  VirtualAccount* b = Operation("b");
  Raise(a, K::ForceClose);
  Raise(a, K::MarginCallNear);
  Raise(b, K::MarginCall);
  Raise(b, K::TotalMarginLimit);
  // This message carries the account's pointer in wParam instead of an event. Both of a's kinds
  // are money kinds, so its row goes; b loses MarginCall but keeps the total margin limit; c has
  // no state, so nothing happens.
  ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_AccountRiskNormal, reinterpret_cast<intptr_t>(a), 0));
  ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_AccountRiskNormal, reinterpret_cast<intptr_t>(b), 0));
  ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_AccountRiskNormal, reinterpret_cast<intptr_t>(Operation("c")), 0));
  WndSystem::Queue().Pump();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "操作账户|b|持仓保证金总和达到限制 账户持仓保证金总限制为 0.00\r\n");
  // Pumped again so that a message the view posted while handling the first ones has surely
  // arrived.
  WndSystem::Queue().Pump();
  EXPECT_EQ(Cleared(m_virtualView, a), 1);
}

TEST_F(RiskAccountViewTest, ProductRulesAddUpdateAndRemoveTheirRow) {
  MakeView();
  struct Step {
    int code;
    int state;
    const char* detail;  // "" when no row
  };
  // Each step builds on the rows left by those before it, so the order matters. State 1 clears a
  // code, while 2 and 3 both raise one. Codes 18 and 44 share the product's row, and clearing 18
  // leaves just the line of 44. The last step proves that a removed row leaves no old codes behind
  // for the next.
  const Step steps[] = {
      {18, 1, ""},                                     // a clear without a row: nothing
      {18, 2, "持仓数量\r\n"},                         // added
      {18, 2, "持仓数量\r\n"},                         // held already: nothing
      {44, 3, "持仓数量;\r\n净值;\r\n"},               // rebuilt
      {19, 1, "持仓数量;\r\n净值;\r\n"},               // not held: nothing
      {18, 1, "净值;\r\n"},
      {44, 1, ""},                                     // the last code: row and state go
      {25, 2, "敞口市值\r\n"},                         // a new row with only the new code
  };
  for (const Step& step : steps) {
    m_view->SetProductRuleRisk("产品A", step.code, step.state);
    if (*step.detail == '\0') {
      EXPECT_EQ(Rows(), 0) << step.code << " " << step.state;
      // The state must go with the row, or a later raise would find the old codes again.
      EXPECT_EQ(m_states.GetCount(), 0);
    } else {
      ASSERT_EQ(Rows(), 1) << step.code << " " << step.state;
      EXPECT_EQ(Row(0), std::string("产品|产品A|") + step.detail);
    }
  }
  // Product rows play no sound.
  EXPECT_EQ(m_sounds->GetQueuedCount(), 0u);
}

TEST_F(RiskAccountViewTest, PerTradeRowsGoByTheirWholeKey) {
  MakeView();
  Operation("op1");
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409-C-3000", '0');
  // An identical alert is not merged with the first: it gets a row of its own, which makes five
  // rows from five posts.
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409-C-3000", '0');
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409", '0');
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409", '1');
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409", '0', "9999");
  ASSERT_EQ(Rows(), 5);
  EXPECT_EQ(Row(0), "操作账户|op1|合约:m2409-C-3000|买 超过设置的逐笔浮盈权益占比:5.000000 当前逐笔浮盈权益占比为:-6.250000");
  // A broker in the alert makes it a fund account's row, although the account id is the same as in
  // the others.
  EXPECT_EQ(m_view->CellText(4, "账户类别"), "资金账户");
  // Per-trade rows are kept outside the state list, so they have a count of their own.
  EXPECT_EQ(m_states.GetCount(), 0);
  // "m2409" ends only its own rows, not those of m2409-C-3000, nor the
  // other direction, nor the fund account's.
  PostAlert(UM_ProfitRatioRiskCancel, "op1", "m2409", '0');
  ASSERT_EQ(Rows(), 4);
  // Both identical alerts go at once.
  PostAlert(UM_ProfitRatioRiskCancel, "op1", "m2409-C-3000", '0');
  // Left are the other direction of m2409 and the row with the broker.
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(m_view->GetPerTradeRowCount(), 2);
  EXPECT_EQ(m_sounds->GetQueuedCount(), 0u);
}

TEST_F(RiskAccountViewTest, ClicksShowTheAccountAndRefreshProductRows) {
  MakeView();
  VirtualAccount* op = Operation("op1");
  RealAccount* fund = Fund("880001");
  Raise(op, K::MarginCall);
  Raise(fund, K::FundMarginCall);
  m_view->SetProductRuleRisk("产品A", 18, 2);
  PostAlert(UM_ProfitRatioRisk, "op1", "m2409", '0');
  PostAlert(UM_ProfitRatioRisk, "gone", "m2409", '0');
  // The loop runs from -1 to 5 over five rows, so it also clicks once before the first and once
  // after the last; neither may post anything.
  for (int i = -1; i < Rows() + 1; ++i) m_view->OnRowClicked(i);
  WndSystem::Queue().Pump();
  std::vector<std::pair<intptr_t, intptr_t>> shown;
  for (const auto& p : m_accountInfo.posted)
    if (p.message == UM_ShowAccountInfo) shown.emplace_back(p.wParam, p.lParam);
  // The lParam is 3 for an operation account and 4 for a fund account. The per-trade row of op1
  // leads to the same account as row 0, which gives op twice; the product row and the alert of an
  // unknown account add nothing.
  const std::vector<std::pair<intptr_t, intptr_t>> expected = {
      {reinterpret_cast<intptr_t>(op), 3}, {reinterpret_cast<intptr_t>(fund), 4}, {reinterpret_cast<intptr_t>(op), 3}};
  EXPECT_EQ(shown, expected);
  // The product row was rebuilt by its click.
  EXPECT_EQ(Row(2), "产品|产品A|持仓数量;\r\n");
}

TEST_F(RiskAccountViewTest, AHiddenDetailColumnKeepsItsOldText) {
  MakeView();
  VirtualAccount* op = Operation("op1");
  Raise(op, K::MarginCall);
  m_view->GetLayout().FindColumn("详细信息")->SetVisible(false);
  Raise(op, K::TotalMarginLimit);
  EXPECT_EQ(Row(0), "操作账户|op1|资金不足，需要追保\r\n");
  // The state's text is rebuilt even while the cell is not, so the two differ for as long as the
  // column is hidden.
  EXPECT_EQ(m_states.GetAt(0)->detailText,
            "资金不足，需要追保;\r\n持仓保证金总和达到限制 账户持仓保证金总限制为 0.00\r\n");
}

TEST_F(RiskAccountViewTest, MenuCommandsAndTheStyleRoundTrip) {
  MakeView();
  EXPECT_EQ(m_view->OnContextMenu().size(), 2u);
  m_view->OnCommand(CRiskAccountView::CmdTextAndColors);
  EXPECT_EQ(m_frame.CountCalls("OpenSettings 5"), 1);

  // A copy of the current style, so the fields not set below keep their values when it is applied.
  ListStyle style = m_view->GetLayout().GetStyle();
  style.backColor = MakeColorRef(255, 255, 255);
  // Three different channels, so that a red and blue swap on the way to the database or back would
  // show; white could not reveal it.
  style.foreColor = MakeColorRef(10, 20, 30);
  style.rowHeight = 26;
  m_view->ApplyStyle(style);
  // The alternate colour is not part of what was set above: applying the style derives it from the
  // white background.
  EXPECT_EQ(m_view->GetAlternateBackColor(), 0xF2F2F2);
  LayoutWriter writer(m_db.get(), m_log.get());
  ASSERT_TRUE(m_view->SaveLayout(writer));
  EXPECT_EQ(Int("select backgroundcolor from lists where listid=9"), 0xFFFFFF);
  EXPECT_EQ(Int("select forecolor from lists where listid=9"), MakeColorRef(10, 20, 30));
  EXPECT_EQ(Int("select RowHeight from lists where listid=9"), 26);

  // Read back by a new view: the same style, and the alternate colour at start-up.
  m_view.reset();
  MakeView();
  EXPECT_EQ(m_view->GetBackColor(), 0xFFFFFF);
  EXPECT_EQ(m_view->GetForeColor(), MakeColorRef(10, 20, 30));
  EXPECT_EQ(m_view->GetRowHeight(), 26);
  EXPECT_EQ(m_view->GetAlternateBackColor(), 0xF2F2F2);
}

TEST_F(RiskAccountViewTest, WithoutColumnsRowsAreKeptAndShowNothing) {
  // The columns have to go before MakeView, because the view reads its layout while it is
  // initialised.
  ASSERT_EQ(m_db->Execute("delete from listscolumns where listid=9"), 0);
  MakeView();
  VirtualAccount* op = Operation("op1");
  Raise(op, K::MarginCall);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Row(0), "||");
  // Removing a row must work from the state alone, as no cell holds an id or text to find it by.
  Clear(op, K::MarginCall);
  EXPECT_EQ(Rows(), 0);
}

}  // namespace
}  // namespace risktest
