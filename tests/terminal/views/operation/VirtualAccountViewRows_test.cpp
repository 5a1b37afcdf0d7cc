// The cells of an account row at its first fill and after an update, and the
// total row.
#include <gtest/gtest.h>

#include "OperationViewTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {
// Text colours expected for the risk degree: kHigh at 80% and for an unbounded ratio, kNear at
// 70%. At 60% the cell has no colour of its own.
constexpr int32_t kHigh = 0x4D7CE5;
constexpr int32_t kNear = 0x14C7DE;
}  // namespace

TEST_F(OperationViewTest, BeginBalanceInTenThousandsAtFirstFillAndAfterUpdate) {
  SetSetting(7, 2);
  MakeView();
  EXPECT_EQ(m_view->GetMoneyUnit(), 10000.0f);
  // Rows built after the unit was read (start-up reads it after the grid).
  VirtualAccount* account = AddAccount("8001");
  // 20480000 / 10000 gives 2048.00. The first fill writes it without a thousands separator and the
  // update with one, so the two paths format differently and both texts are fixed here.
  account->BeginBalance = 20480000;
  m_view->AddAccountRow(account);
  EXPECT_EQ(Text(account, C::BeginBalance), "2048.00万");
  m_view->UpdateAccountRow(account);
  EXPECT_EQ(Text(account, C::BeginBalance), "2,048.00万");
}

TEST_F(OperationViewTest, MoneyUnitSetting) {
  struct Case {
    int value;
    float unit;
    int stored;
  } cases[] = {{0, 1.0f, 0}, {1, 1000.0f, 1}, {2, 10000.0f, 2}, {5, 10000.0f, 2}};
  MakeView();
  EXPECT_EQ(m_view->GetMoneyUnit(), 1.0f);  // absent
  // A value outside the known range, such as 5, falls back to ten thousands, and LoadMoneyUnit
  // also writes the corrected 2 into the held setting.
  for (const Case& c : cases) {
    auto* item = new SystemConfigItem();
    item->id = 7;
    item->value = c.value;
    // Only the first case inserts its item, which the manager then keeps. Later cases change that
    // entry in place and delete their own unused item.
    if (m_system->GetConfig(7) == nullptr) m_system->InsertConfig(item); else { m_system->GetConfig(7)->value = c.value; delete item; }
    m_view->LoadMoneyUnit();
    EXPECT_EQ(m_view->GetMoneyUnit(), c.unit) << c.value;
    EXPECT_EQ(m_system->GetConfig(7)->value, c.stored) << c.value;
  }
}

TEST_F(OperationViewTest, RiskDegreeTextsAndColours) {
  // The degree is (700 + 100) / 1000 = 80%. With setting 4 on, the frozen margin is left out and
  // 700 / 1000 = 70% remains. A margin of zero gives a plain "0%" without decimals.
  struct Case {
    bool frozenOut;
    double margin, frozen, equity;
    const char* text;
    int32_t color;
  } cases[] = {
      {false, 700, 100, 1000, "80.00%", kHigh},
      {true, 700, 100, 1000, "70.00%", kNear},
      {false, 600, 0, 1000, "60.00%", -1},
      {false, 0, 0, 1000, "0%", -1},
      // Without equity the ratio is unbounded, never inf or negative.
      {false, 500, 0, 0, "9999900.00%", kHigh},
      {false, 500, 0, -200, "9999900.00%", kHigh},
  };
  VirtualAccount* account = AddAccount("8001");
  for (const Case& c : cases) {
    m_view.reset();
    // The setting written for the second case would otherwise still apply to the following ones.
    // The view is destroyed first and made again below, because it reads the option at start-up.
    ASSERT_EQ(m_db->Execute("delete from systemconfig where id=4"), 0);
    if (c.frozenOut) SetSetting(4, 1);
    account->margin = c.margin;
    account->frozenMargin = c.frozen;
    account->DanimicProfit = c.equity;
    MakeView();
    EXPECT_EQ(m_view->IsFrozenNotInRisk(), c.frozenOut);
    m_view->UpdateAccountRow(account);
    EXPECT_EQ(Text(account, C::RiskDegree), c.text) << c.margin << " " << c.equity;
    EXPECT_EQ(Color(account, C::RiskDegree), c.color) << c.margin << " " << c.equity;
  }
}

TEST_F(OperationViewTest, UpdatedCellsTable) {
  VirtualAccount* account = AddAccount("8001");
  MakeView();
  // A flashing cell shows the flash colour, which would hide the colours tested here.
  FlashOff();
  // A negative margin is displayed as 0.00, not as -5.00. With shares at 0 there is no unit net
  // value to divide out, so that cell shows a dash.
  account->margin = -5;
  account->shares = 0;
  account->positionProfit = 250;
  account->closeProfit = -40;
  account->commission = 10;
  // The marks tell the row update which amounts have changed. Net profit has no mark set here and
  // still follows: -40 - 10 = -50.
  account->changedColumns[CVirtualAccountView::MarkMargin] = 1;
  account->changedColumns[CVirtualAccountView::MarkPositionProfit] = 1;
  account->changedColumns[CVirtualAccountView::MarkCloseProfit] = 1;
  m_view->UpdateAccountRow(account);
  struct Case {
    int column;
    const char* text;
    int32_t color;
  } cases[] = {
      {C::Margin, "0.00", -1},
      {C::Shares, "0", -1},
      {C::UnitNetValue, "-", -1},
      {C::PositionProfit, "250.00", 0x0000FF},
      {C::CloseProfit, "-40.00", 0x00C800},
      {C::NetProfit, "-50.00", 0x00C800},
      {C::MarketValueRisk, "-", -1},
      {C::MaxDrawdown, "-", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(account, c.column), c.text) << AccountGridColumns::Caption(c.column);
    EXPECT_EQ(Color(account, c.column), c.color) << AccountGridColumns::Caption(c.column);
  }
  // The marks tested were cleared.
  EXPECT_EQ(account->changedColumns[CVirtualAccountView::MarkMargin], 0);
}

TEST_F(OperationViewTest, ClosedAccountRowIsGreyButForCellsWithTheirOwnColour) {
  VirtualAccount* closed = AddAccount("8001");
  // The margin of 800 over an equity of 1000 puts the risk degree at 80%. That gives its cell a
  // warning colour, which has to win over the grey of the closed row.
  closed->openStatus = '1';
  closed->margin = 800;
  closed->DanimicProfit = 1000;
  VirtualAccount* open = AddAccount("8002");
  MakeView();
  EXPECT_EQ(Cell(closed, C::OpenStatus)->GetIcon(), 4);
  EXPECT_EQ(Cell(open, C::OpenStatus)->GetIcon(), 3);
  EXPECT_EQ(Color(closed, C::AccountId), CVirtualAccountView::kGrey);
  EXPECT_EQ(Color(closed, C::BeginBalance), CVirtualAccountView::kGrey);
  EXPECT_EQ(Color(closed, C::RiskDegree), kHigh);
  EXPECT_EQ(Color(closed, C::ConnectState), CVirtualAccountView::kRed);
  EXPECT_EQ(Color(open, C::AccountId), -1);
}

TEST_F(OperationViewTest, WithoutTheForceCloseRightEveryRowShowsImageEleven) {
  AddAccount("8001");
  m_system = std::make_unique<SystemConfigManager>();
  m_system->Load(m_db.get(), m_log.get());
  // The context is filled by hand here because this test needs a view without the right.
  VirtualAccountViewContext context;
  context.accounts = m_accounts.get();
  context.db = m_db.get();
  context.systemConfig = m_system.get();
  context.forceCloseRight = false;
  // The timer is accepted but nothing ever fires, which is enough for a view that only fills its
  // rows.
  context.setTimer = [](uint32_t, uint32_t) { return true; };
  m_view = std::make_unique<CVirtualAccountView>(context);
  m_view->OnInitialUpdate();
  // Image 11 takes the place of the 3 or 4 that would otherwise show whether the account is open.
  EXPECT_EQ(Cell(m_accounts->GetVirtualAccount("8001"), C::OpenStatus)->GetIcon(), 11);
}

TEST_F(OperationViewTest, TotalsInTenThousandsWithZeroGuards) {
  SetSetting(7, 2);
  VirtualAccount* a = AddAccount("8001");
  VirtualAccount* b = AddAccount("8002");
  // The total is (3000000 + 1500000) / 10000 = 450.00. The unit applies to the begin balance,
  // while the commission total stays in full units.
  a->BeginBalance = 3000000;
  b->BeginBalance = 1500000;
  a->commission = 12345;
  // The frozen commission has its own total and is not taken off the net profit, which would
  // otherwise be -12,445.00.
  a->frozenCommission = 100;
  MakeView();
  m_view->UpdateTotals();
  struct Case {
    int column;
    const char* text;
  } cases[] = {
      {C::BeginBalance, "450.00万"},
      {C::Commission, "12,345.00"},
      {C::FrozenCommission, "100.00"},
      {C::NetProfit, "-12,345.00"},
      {C::MarketValueRisk, "-"},  // market-value total 0
      {C::ProfitRatio, "0%"},     // margin total 0
      {C::RiskDegree, "0%"},      // margin and frozen margin 0
      {C::ProfitRate, "0.00%"},   // net deposits 0
      {C::MaxDrawdown, "0.00"},   // history maximum 0
  };
  for (const Case& c : cases) EXPECT_EQ(Total(c.column), c.text) << AccountGridColumns::Caption(c.column);
}

TEST_F(OperationViewTest, TotalRiskDegreeWithoutEquityIsUnbounded) {
  VirtualAccount* a = AddAccount("8001");
  // The total row needs the same guard as the single rows: 100 of margin over no equity shows the
  // fixed upper figure instead of a division by zero.
  a->margin = 100;
  MakeView();
  m_view->UpdateTotals();
  EXPECT_EQ(Total(C::RiskDegree), "9999900.00%");
}

TEST_F(OperationViewTest, RiskDegreeTooltipsFollowSettingFour) {
  auto tooltip = [&](int column) {
    CKelvoReportRecord* record = m_view->GetAccountGrid()->GetVirtualRecord();
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(m_view->GetColumn(column)) : nullptr;
    return item != nullptr ? item->GetTooltip() : std::string("<none>");
  };
  AddAccount("8001");
  MakeView();
  ASSERT_NE(m_view->GetColumn(C::RiskDegree), nullptr);
  EXPECT_EQ(tooltip(C::RiskDegree), "(保证金+冻结保证金)/动态权益");
  // The market-value column may be absent from the grid, so its tooltip is checked only when it
  // exists. The risk degree column is required above.
  if (m_view->GetColumn(C::MarketValueRisk) != nullptr)
    EXPECT_EQ(tooltip(C::MarketValueRisk), "(保证金+冻结保证)/市值权益");
  auto* item = new SystemConfigItem();
  item->id = 4;
  item->value = 1;
  m_system->InsertConfig(item);
  // Loading the option again has to rewrite the tooltips of the existing grid, since the view is
  // not rebuilt after the setting changes.
  m_view->LoadFrozenRiskOption();
  EXPECT_EQ(tooltip(C::RiskDegree), "保证金/动态权益");
  if (m_view->GetColumn(C::MarketValueRisk) != nullptr)
    EXPECT_EQ(tooltip(C::MarketValueRisk), "保证金/市值权益");
}
