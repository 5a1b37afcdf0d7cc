// The positions pane kept current: the risk engine's position copies (1047)
// and removals (1070) for an operation account, the fund-account pane's
// copies for a fund account, value records (1203) for the shown account, a
// stranger and a group, underlying values (1243), the fund-account pane's and
// the store's revaluations on quotes, throttled quotes (1083), a group's
// quotes (1162) against the whole re-aggregation; and the total row.
#include <cstdlib>

#include "CAccountInfoViewTestSupport.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CRealAccountView.h"
#include "DepthMarketData.h"
#include "PositionValueUpdate.h"

namespace infotest {
namespace {

// Drives the positions pane from outside: the first group of helpers builds a record and passes it
// to Deliver under the message number a neighbour would use, the second reads back the text and
// keys the pane ended up with. The tests therefore check what a user would see, and go to the
// row's copy or the snapshot where stored data can differ from shown text.
class AccountInfoUpdatesTest : public AccountInfoViewTest {
 protected:
  // The base fixture must be set up first, because the options are added to its m_instruments.
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    InstrumentInfo* call = MakeOption("IO2406-C-3600", "IO", "CFFEX", "IF2406", '1', 3600);
    // Delta and gamma are set by hand so that expected figures are plain products: 2 long calls
    // show a delta of 2 x 0.5 = 1.0000 and a gamma of 2 x 0.01 = 0.02000.
    call->SetDelta(0.5);
    call->SetGamma(0.01);
    m_instruments->AddInstrument(call);
    InstrumentInfo* put = MakeOption("IO2406-P-3600", "IO", "CFFEX", "IF2406", '2', 3600);
    // The put's delta is negative, so the tests can tell apart the sign that comes from the option
    // and the sign that comes from the side held: 4 short puts give -4 x -0.25 = +1.
    put->SetDelta(-0.25);
    m_instruments->AddInstrument(put);
  }

  // ---- what the neighbours post ----
  void Changed(std::unique_ptr<PositionInfo> position) {
    // Ownership of the position moves into the message, so a test must finish setting fields such
    // as FloatProfit before it calls this.
    Deliver(UM_PositionChanged, WndPayload(std::move(position)));
  }
  // For tests that need nothing beyond the lots. A Lots without volumes gives a position of volume
  // 0, which a fund account's pane takes as a removal.
  void Changed(const char* account, const Lots& lots) { Changed(MakePosition(account, lots)); }
  void Removed(const char* account, const Lots& lots) {
    Deliver(UM_PositionRemoved, WndPayload(MakePosition(account, lots)));
  }
  // Fills the key alone: account, instrument and direction. A test then sets the figures it is
  // about, and for a group the account is the group's name.
  static std::unique_ptr<PositionValueUpdate> Values(const char* account, const char* instrument, char direction) {
    auto update = std::make_unique<PositionValueUpdate>();
    update->AccountID = account;
    update->InstrumentID = instrument;
    update->Direction = direction;
    return update;
  }
  // The same record type travels under 1203 and 1243, so the number decides which of its figures
  // the pane uses and whether it keeps them.
  void Send(uint32_t number, std::unique_ptr<PositionValueUpdate> update) {
    Deliver(number, WndPayload(std::move(update)));
  }
  void QuoteMessage(uint32_t number, const char* instrument, double openInterest) {
    auto quote = std::make_unique<DepthMarketData>();
    // Zeroing the whole struct leaves every price at 0 and also supplies the terminator after the
    // strncpy below, which copies at most one byte less than the field holds.
    std::memset(quote.get(), 0, sizeof *quote);
    std::strncpy(quote->InstrumentID, instrument, sizeof quote->InstrumentID - 1);
    quote->OpenInterest = openInterest;
    Deliver(number, WndPayload(std::move(quote)));
  }
  // The risk engine's snapshot of positions made by the test.
  void SnapshotOf(const char* account, std::vector<std::unique_ptr<PositionInfo>> positions) {
    // For positions with fields that Lots does not carry, such as MarketOpenInterest or
    // HedgeMargin. The snapshot takes the positions over, so a second delivery needs newly made
    // ones.
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = account;
    snapshot->Positions = std::move(positions);
    Deliver(UM_RspAccountPositions, WndPayload(std::move(snapshot)));
  }

  // An operation account with 4 lots of rb2405 at 2 % of the open interest
  // (keyed 2 by the rebuild) and the other position given.
  void ShowRebuiltShare(const Lots& other) {
    // The account is shown before the snapshot arrives, and it is the snapshot that brings the
    // rows. 4 lots of an open interest of 200 give the 2 %.
    VirtualAccount* account = AddOperation("8001");
    MakeView();
    Show(account);
    auto held = MakePosition("8001", {.instrument = "rb2405", .speculation = 4});
    held->MarketOpenInterest = 200;
    std::vector<std::unique_ptr<PositionInfo>> positions;
    positions.push_back(std::move(held));
    positions.push_back(MakePosition("8001", other));
    SnapshotOf("8001", std::move(positions));
  }

  // ---- what the pane shows ----
  std::string Cell(const char* instrument, char direction, int column) {
    const ReportRow* row = m_view->FindPositionRow(instrument, direction);
    const ReportCell* cell = row != nullptr ? row->FindCell(m_view->GetColumns()[column]) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // The key is what sorting compares, and it can differ from the text: a share shown as "< 1%"
  // still has a number behind it. A missing row or cell gives -1.
  double Key(const char* instrument, char direction, int column) {
    const ReportRow* row = m_view->FindPositionRow(instrument, direction);
    const ReportCell* cell = row != nullptr ? row->FindCell(m_view->GetColumns()[column]) : nullptr;
    return cell != nullptr ? cell->GetDoubleKey() : -1;
  }
  std::string Total(int column) {
    CKelvoReportRecord* total = m_view->GetTotalRecord();
    CKelvoReportRecordItem* item = total != nullptr ? total->GetItem(m_view->GetColumns()[column]) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  // A total's figure without its thousands separators.
  double TotalFigure(int column) {
    // atof stops at the first comma, so "3,000.00" would be read as 3 if the separators stayed in.
    std::string text = Total(column);
    std::erase(text, ',');
    return std::atof(text.c_str());
  }
  double SumOfCells(int column) {
    double sum = 0;
    // Adds up the figures as displayed, rounding included, so a total compared with this sum has
    // to agree with what the user can add up on screen. Text that is not a number counts as 0.
    for (int i = 0; i < RowCount(); ++i) sum += std::atof(Text(i, column).c_str());
    return sum;
  }
  // Gives -1 when no row has the focus, which cannot be mistaken for row 0.
  int FocusedIndex() {
    CKelvoReportRow* focused = m_view->GetPositionsGrid()->GetFocusedRow();
    return focused != nullptr ? focused->GetIndex() : -1;
  }
  // Fails if the redraw timer is not running, so calling it also proves that a refresh was
  // requested. The queue is pumped afterwards so that whatever the timer posted is handled before
  // the totals are read. The assertion leaves this helper alone; the calling test goes on.
  void FireRedraw() { ASSERT_TRUE(m_timers.Fire(m_view->GetWnd(), View::kRedrawTimer)); WndSystem::Queue().Pump(); }
};

// ---- 1047 ----

TEST_F(AccountInfoUpdatesTest, AnOperationAccountsCopiesRefillAddSkipAndRegister) {
  FrameMarketView market(m_frame);
  VirtualAccount* account = AddOperation("8001");
  Hold(account, {.instrument = "rb2405", .speculation = 2});
  Hold(account, {.instrument = "cu2406", .speculation = 1});
  MakeView();
  Show(account);
  // The snapshot deliberately differs from the holdings: it has IF2406 where the account has
  // cu2406. The forwarded list below names rb2405 and cu2406, so the registration follows the
  // account's holdings and not the rows.
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 2}, {.instrument = "IF2406", .speculation = 1}});
  WndSystem::Queue().Pump();
  ASSERT_EQ(market.Forwarded(), (std::vector<std::string>{"rb2405", "cu2406"}));
  // Held after the first registration, so IF2406 can appear in the later list only if a change
  // reads the holdings again. The click on row 1 gives a focus that the refill of row 0 and the
  // appended row must not move.
  Hold(account, {.instrument = "IF2406", .speculation = 1});
  ClickRow(1);

  // A row refilled from the copy, the snapshot with it.
  Changed("8001", {.instrument = "rb2405", .speculation = 5});
  EXPECT_EQ(Cell("rb2405", '0', Cols::Volume), "5");
  EXPECT_EQ(m_view->GetSnapshot()->Find("rb2405", '0')->Volume, 5);
  EXPECT_EQ(FocusedIndex(), 1);
  // A new row, appended to the table and the snapshot.
  Changed("8001", {.instrument = "cu2406", .direction = '1', .speculation = 3});
  // The long cu2406 is not in the table at this point; the key is instrument plus direction, so
  // the short one is a row of its own at the end.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "IF2406 买", "cu2406 卖"}));
  EXPECT_EQ(Cell("cu2406", '1', Cols::Volume), "3");
  EXPECT_EQ(m_view->GetSnapshot()->Positions.size(), 3u);
  EXPECT_EQ(FocusedIndex(), 1);
  EXPECT_TRUE(m_view->IsRedrawPending());
  // Each change registers the account's instruments with the market view again.
  WndSystem::Queue().Pump();
  EXPECT_EQ(market.Forwarded(), (std::vector<std::string>{"rb2405", "cu2406", "IF2406"}));

  // Hedge-only: a new position without a hedge part gets no row, the snapshot has it.
  m_view->SetHedgeOnly(true);
  // This is the long cu2406, a new key beside the short one already present. The row count stays
  // at 3 while the snapshot grows to 4, so from here on the two may differ in size.
  Changed("8001", {.instrument = "cu2406", .speculation = 1});
  EXPECT_EQ(RowCount(), 3);
  EXPECT_NE(m_view->GetSnapshot()->Find("cu2406", '0'), nullptr);
  // Another account's copy changes nothing.
  Changed("8002", {.instrument = "rb2405", .speculation = 9});
  EXPECT_EQ(Cell("rb2405", '0', Cols::Volume), "5");
  EXPECT_EQ(m_view->GetSnapshot()->Positions.size(), 4u);
}

TEST_F(AccountInfoUpdatesTest, AFundAccountsCopiesRefillRemoveAndAdd) {
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .speculation = 2});
  Hold(fund, {.instrument = "cu2406", .speculation = 1});
  MakeView();
  Show(fund);
  // The rows come in a different order from the Hold calls, so the click on row 0 chooses cu2406,
  // the position that is removed further down.
  ASSERT_EQ(Rows(), (std::vector<std::string>{"cu2406 买", "rb2405 买"}));
  ClickRow(0);
  ASSERT_NE(m_view->GetCloseRow(), nullptr);

  // The received values are shown as they are.
  auto changed = MakePosition("9001", {.instrument = "rb2405", .speculation = 3});
  // Arbitrary figures that do not follow from 3 lots and the prices: a pane that recalculated them
  // would show something else than 1234.50.
  changed->FloatProfit = 1234.5;
  changed->MarketValue = 108000;
  Changed(std::move(changed));
  EXPECT_EQ(Cell("rb2405", '0', Cols::Volume), "3");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "1234.50");
  EXPECT_EQ(Cell("rb2405", '0', Cols::MarketValue), "108000.00");
  EXPECT_DOUBLE_EQ(View::PositionOf(m_view->FindPositionRow("rb2405", '0'))->FloatProfit, 1234.5);
  // A volume of 0 removes the row; it was the row chosen for a close.
  Changed("9001", {.instrument = "cu2406"});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买"}));
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
  // A new row; an unknown instrument's keeps its 合约ID alone.
  Changed("9001", {.instrument = "IF2406", .direction = '1', .speculation = 1});
  Changed("9001", {.instrument = "nosuch01", .speculation = 2});
  // Rows joins instrument and direction, so the last entry shows that the unknown instrument's
  // direction cell was never written. New rows go to the end, without regard to the order of the
  // first fill.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "IF2406 卖", "nosuch01 <none>"}));
  EXPECT_EQ(Cell("IF2406", '1', Cols::InstrumentName), "IF2406");
  EXPECT_EQ(Cell("nosuch01", '0', Cols::Volume), "<none>");
  EXPECT_TRUE(m_view->IsRedrawPending());
  // Hedge-only: no new row without a hedge part; another account: nothing.
  m_view->SetHedgeOnly(true);
  Changed("9001", {.instrument = "cu2406", .speculation = 1});
  Changed("9002", {.instrument = "rb2405", .speculation = 7});
  EXPECT_EQ(RowCount(), 3);
  EXPECT_EQ(Cell("rb2405", '0', Cols::Volume), "3");
}

// ---- 1070 ----

TEST_F(AccountInfoUpdatesTest, ARemovedPositionLeavesTheTableTheIndexAndTheSnapshot) {
  VirtualAccount* account = AddOperation("8001");
  MakeView();
  Show(account);
  // rb2405 is held on both sides, so the later removal of its short position also shows that the
  // direction is part of the key and the long row survives.
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 1},
                    {.instrument = "cu2406", .speculation = 1},
                    {.instrument = "IF2406", .speculation = 1},
                    {.instrument = "rb2405", .direction = '1', .speculation = 1}});
  // The row chosen for a close, at the selected index: the edits empty, row 0 focused.
  ClickRow(2);
  ASSERT_EQ(ControlText(View::IdInstrumentBox), "IF2406");
  // The posted copy has no volume; instrument and direction are enough to find the row. A short
  // rb2405 moves up into index 2, yet the focus goes to row 0, so that a neighbour does not
  // silently take the place of the chosen row.
  Removed("8001", {.instrument = "IF2406"});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 买", "rb2405 卖"}));
  EXPECT_EQ(m_view->FindPositionRow("IF2406", '0'), nullptr);
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "");
  EXPECT_EQ(ControlText(View::IdVolumeEdit), "");
  EXPECT_EQ(FocusedIndex(), 0);
  EXPECT_EQ(m_view->GetSnapshot()->Find("IF2406", '0'), nullptr);
  EXPECT_EQ(m_view->GetSnapshot()->Positions.size(), 3u);

  // Another row: the focus goes back to the selected index, the choice stays.
  ClickRow(1);
  // The removed row lies below the chosen one, so index 1 still means cu2406 and the instrument
  // box keeps its text.
  Removed("8001", {.instrument = "rb2405", .direction = '1'});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 买"}));
  EXPECT_EQ(FocusedIndex(), 1);
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "cu2406");
  EXPECT_NE(m_view->GetCloseRow(), nullptr);
  // Another account's, or a key without a row: nothing goes.
  Removed("8002", {.instrument = "cu2406"});
  Removed("8001", {.instrument = "nosuch01"});
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(m_view->GetSnapshot()->Positions.size(), 2u);
}

// ---- 1203 ----

TEST_F(AccountInfoUpdatesTest, ValueRecordsOfTheShownAccountAStrangerAndAGroup) {
  VirtualAccount* account = AddOperation("8001");
  // Two different equities, so that a ratio taken against the wrong one shows: the float profit
  // ratio is -200.5 / 100000 = -0.2005 %, the margin ratio 400 / 200000 = 0.2 %.
  account->DanimicProfit = 100000;
  account->marketValueEquity = 200000;
  MakeView();
  Show(account);
  Snapshot("8001", {{.instrument = "rb2405", .speculation = 2, .margin = 400},
                    {.instrument = "IO2406-P-3600", .direction = '1', .speculation = 4}});
  auto update = Values("8001", "rb2405", '0');
  update->PositionProfit = 100;
  update->FloatProfit = -200.5;
  update->HedgePositionProfit = 7;
  update->MarketValue = 72000;
  // rb2405 is a future, so this value must not produce a delta: its Delta cell is expected to stay
  // "-". The 999 also serves to show below that the row's copy does not take it over.
  update->UnderlyingValue = 999;
  Send(UM_PositionValueUpdate, std::move(update));
  EXPECT_EQ(Cell("rb2405", '0', Cols::PositionProfit), "100.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "-200.50");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfitRatio), "-0.2005%");
  EXPECT_EQ(Cell("rb2405", '0', Cols::MarketValue), "72000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::ExposureValue), "72000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::MarginEquityRatio), "0.2000%");
  EXPECT_EQ(Cell("rb2405", '0', Cols::Delta), "-");
  // The pane's own copy behind the row, which later calculations start from; writing the cells
  // alone would leave it at the old figures.
  const PositionInfo* copy = View::PositionOf(m_view->FindPositionRow("rb2405", '0'));
  EXPECT_DOUBLE_EQ(copy->FloatProfit, -200.5);
  EXPECT_DOUBLE_EQ(copy->HedgePositionProfit, 7);
  EXPECT_DOUBLE_EQ(copy->MarketValue, 72000);
  // The record's underlying values are shown, not kept.
  EXPECT_DOUBLE_EQ(copy->UnderlyingValue, 0);
  auto option = Values("8001", "IO2406-P-3600", '1');
  option->UnderlyingValue = 1000;
  Send(UM_PositionValueUpdate, std::move(option));
  // A short put: |delta| x value, signed +.
  EXPECT_EQ(Cell("IO2406-P-3600", '1', Cols::DeltaValue), "250.00");
  EXPECT_EQ(Cell("IO2406-P-3600", '1', Cols::Delta), "1.0000");
  EXPECT_TRUE(m_view->IsRedrawPending());
  // A stranger's record changes nothing.
  auto stranger = Values("8002", "rb2405", '0');
  stranger->FloatProfit = 5;
  Send(UM_PositionValueUpdate, std::move(stranger));
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "-200.50");

  // A group's record names the group and writes its profits alone; the
  // members' records go by.
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  first->dinamicProfit = 30000;
  second->dinamicProfit = 20000;
  Hold(first, {.instrument = "rb2405", .speculation = 1});
  Hold(second, {.instrument = "rb2405", .speculation = 1});
  // Set before the group is shown, so the aggregate starts with 36000 + 0. Group records must
  // leave this figure standing, as they carry profits alone.
  first->GetPosition("rb2405", '0')->MarketValue = 36000;
  Show(AddGroup("产品A", {first, second}));
  ASSERT_EQ(Cell("rb2405", '0', Cols::MarketValue), "36000.00");
  // 9001 is a member of the shown group, but the record is matched by the shown subject's name.
  // Had it been accepted, the group's row would show one member's profit of 1 in place of the sum.
  auto member = Values("9001", "rb2405", '0');
  member->FloatProfit = 1;
  Send(UM_PositionValueUpdate, std::move(member));
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "0");
  auto group = Values("产品A", "rb2405", '0');
  // Market value is left unset in this record. The later checks that the cell, the exposure and
  // the copy stay at 36000 show that the pane does not write the unset figure over the aggregate.
  group->PositionProfit = 300;
  group->FloatProfit = 500;
  Send(UM_PositionValueUpdate, std::move(group));
  EXPECT_EQ(Cell("rb2405", '0', Cols::PositionProfit), "300.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "500.00");
  // Against the members' 50000 of dynamic equity.
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfitRatio), "1.0000%");
  EXPECT_EQ(Cell("rb2405", '0', Cols::MarketValue), "36000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::ExposureValue), "36000.00");
  EXPECT_DOUBLE_EQ(View::PositionOf(m_view->FindPositionRow("rb2405", '0'))->MarketValue, 36000);
}

// ---- 1243, and the fund account's revaluations ----

TEST_F(AccountInfoUpdatesTest, UnderlyingValuesOfTheShownOperationAccount) {
  VirtualAccount* account = AddOperation("8001");
  MakeView();
  Show(account);
  Snapshot("8001", {{.instrument = "IO2406-C-3600", .speculation = 2}});
  auto update = Values("8001", "IO2406-C-3600", '0');
  // The call is held long, so the delta value is 0.5 x 720000 = 360000 with a plus sign. Unlike
  // the underlying values of a 1203 record, these are stored in the row's copy as well.
  update->UnderlyingValue = 720000;
  update->HedgeUnderlyingValue = 10;
  Send(UM_PositionUnderlyingUpdate, std::move(update));
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::DeltaValue), "360000.00");
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::Delta), "1.0000");
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::Gamma), "0.02000");
  const PositionInfo* copy = View::PositionOf(m_view->FindPositionRow("IO2406-C-3600", '0'));
  EXPECT_DOUBLE_EQ(copy->UnderlyingValue, 720000);
  EXPECT_DOUBLE_EQ(copy->HedgeUnderlyingValue, 10);
  EXPECT_TRUE(m_view->IsRedrawPending());
  // Only the shown operation account's.
  auto other = Values("8002", "IO2406-C-3600", '0');
  // The same instrument and side under another account, so the account is the one thing that can
  // keep it out. Accepted, it would replace the 360000.00.
  other->UnderlyingValue = 1;
  Send(UM_PositionUnderlyingUpdate, std::move(other));
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::DeltaValue), "360000.00");
}

TEST_F(AccountInfoUpdatesTest, AFundAccountsQuotesThroughItsPaneAndItsStore) {
  RealAccount* fund = AddFund("9001");
  fund->dinamicProfit = 100000;
  Hold(fund, {.instrument = "rb2405", .speculation = 2, .positionPrice = 3500, .openPrice = 3450});
  Hold(fund, {.instrument = "IO2406-C-3600", .speculation = 2});
  // The store is told of the holdings before the view exists, so whatever these calls set off
  // cannot already have reached the pane.
  for (const auto& held : fund->GetPositions()) m_fund->OnPositionChanged(fund, held.second.get());
  MakeView();
  Show(fund);
  // The fund-account pane gets the same frame, accounts and instruments as the fixture; the frame
  // and the accounts are shared objects, not copies, which is how its revaluation can reach
  // m_view.
  RealAccountViewContext paneContext;
  paneContext.frame = &m_frame;
  paneContext.accounts = m_fund.get();
  paneContext.instruments = m_instruments.get();
  paneContext.log = m_log.get();
  CRealAccountView pane(paneContext);

  // The fund-account pane revalues the holders of the quoted instrument and
  // hands the shown account's to the positions pane.
  DepthMarketData quote;
  // Fields not set below stay 0, so the expected values can come from the last price alone.
  std::memset(&quote, 0, sizeof quote);
  std::strcpy(quote.InstrumentID, "rb2405");
  std::strcpy(quote.UpdateTime, "10:00:00");
  quote.LastPrice = 3600;
  pane.OnReciveMarket(quote);
  // With 2 lots and a multiplier of 10: (3600 - 3500) x 2 x 10 = 2000 against the position price,
  // (3600 - 3450) x 2 x 10 = 3000 against the open price, and 3000 / 100000 = 3 %.
  EXPECT_EQ(Cell("rb2405", '0', Cols::PositionProfit), "2000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "3000.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfitRatio), "3.0000%");
  EXPECT_DOUBLE_EQ(View::PositionOf(m_view->FindPositionRow("rb2405", '0'))->FloatProfit, 3000);

  // The store values an option on a quote of its underlying.
  std::strcpy(quote.InstrumentID, "IF2406");
  quote.LastPrice = 3600;
  m_fund->OnMarketData(quote);
  // 2 lots x 3600 x 300, half of it.
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::DeltaValue), "1080000.00");
  EXPECT_DOUBLE_EQ(View::PositionOf(m_view->FindPositionRow("IO2406-C-3600", '0'))->UnderlyingValue, 2160000);
  // A group shown: the store's calls find no fund account.
  m_view->UpdatePositionRow(*fund->GetPosition("rb2405", '0'));
  Show(AddGroup("产品A", {fund, AddFund("9002")}));
  // The group's row was summed while the fund's float profit was still 3000. Changing it to 1
  // afterwards makes a write visible, so the unchanged 3000.00 proves that the call was ignored.
  fund->GetPosition("rb2405", '0')->FloatProfit = 1;
  m_view->UpdatePositionRow(*fund->GetPosition("rb2405", '0'));
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "3000.00");
}

// ---- 1083 ----

TEST_F(AccountInfoUpdatesTest, ThrottledQuotesWriteTheOpenInterestOfBothSides) {
  ShowRebuiltShare({.instrument = "cu2406", .direction = '1', .speculation = 2});
  ASSERT_EQ(Cell("rb2405", '0', Cols::OpenInterestShare), "2.00%");
  // The cases run in order and build on each other: the last row still expects the 150 that the
  // second one wrote. The shares are 2 / 150 = 1.33 % and 4 / 1000 = 0.4 %, which is shown as "<
  // 1%". Before its first quote the short row has an empty cell, not a missing one.
  const struct {
    const char* instrument;
    double openInterest;
    const char* longInterest;
    const char* longShare;
    const char* shortInterest;
    const char* shortShare;
  } cases[] = {
      // An open interest of 0 changes nothing.
      {"rb2405", 0, "200", "2.00%", "", ""},
      // An instrument held short alone: its short row.
      {"cu2406", 150, "200", "2.00%", "150", "1.33%"},
      {"rb2405", 1000, "1000", "< 1%", "150", "1.33%"},
  };
  for (const auto& c : cases) {
    QuoteMessage(UM_RtnMarketData, c.instrument, c.openInterest);
    EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterest), c.longInterest) << c.instrument << " " << c.openInterest;
    EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterestShare), c.longShare) << c.instrument;
    EXPECT_EQ(Cell("cu2406", '1', Cols::OpenInterest), c.shortInterest) << c.instrument;
    EXPECT_EQ(Cell("cu2406", '1', Cols::OpenInterestShare), c.shortShare) << c.instrument;
  }
  // A quote keys the share by the percentage x 100 (a rebuild by the percentage).
  EXPECT_DOUBLE_EQ(Key("rb2405", '0', Cols::OpenInterestShare), 40);
  EXPECT_DOUBLE_EQ(Key("cu2406", '1', Cols::OpenInterestShare), 133);
  EXPECT_DOUBLE_EQ(Key("rb2405", '0', Cols::OpenInterest), 1000);
  // A hidden column is not written.
  m_view->GetColumns()[Cols::OpenInterestShare]->SetVisible(false);
  // 4 lots of 100 would be 4.00 %, so the old "< 1%" shows that the hidden cell was skipped while
  // the visible open interest beside it was updated.
  QuoteMessage(UM_RtnMarketData, "rb2405", 100);
  EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterest), "100");
  EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterestShare), "< 1%");
}

TEST_F(AccountInfoUpdatesTest, SortingByTheShareComparesTheKeysAsWritten) {
  // rb2405 has the key 2 from the rebuild and cu2406 gets 10 from its quote. In ascending key
  // order rb2405 comes first, although its 2 % is the larger share; ordering by the true
  // percentages would turn the rows round.
  ShowRebuiltShare({.instrument = "cu2406", .speculation = 1});
  QuoteMessage(UM_RtnMarketData, "cu2406", 1000);  // 0.1 %: key 10
  ClickHeader(Cols::OpenInterestShare);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 买"}));
}

// ---- 1162 ----

TEST_F(AccountInfoUpdatesTest, AGroupsQuoteSumsTheQuotedInstrumentAsTheWholeReaggregationDoes) {
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  RealAccount* third = AddFund("9003");
  // The third member has no equity set, so the group's dynamic equity is 30000 + 50000, the 80000
  // given to the comparison below.
  first->dinamicProfit = 30000;
  second->dinamicProfit = 50000;
  // The holdings cover the cases a sum can get wrong: one key held by two members, the opposite
  // side of the same instrument, a hedge part in one member alone, and cu2406, which is not quoted
  // through the group.
  Hold(first, {.instrument = "rb2405", .speculation = 2, .hedge = 1, .positionPrice = 100, .margin = 300});
  Hold(second, {.instrument = "rb2405", .speculation = 2, .positionPrice = 110, .margin = 500});
  Hold(second, {.instrument = "rb2405", .direction = '1', .speculation = 1});
  Hold(first, {.instrument = "IO2406-C-3600", .speculation = 1});
  Hold(third, {.instrument = "IO2406-C-3600", .speculation = 1});
  Hold(third, {.instrument = "cu2406", .speculation = 1});
  RealGroup* group = AddGroup("产品A", {first, second, third});
  Quote("rb2405", 120);
  MakeView();
  Show(group);
  // Taken before the members' figures change, so it can show at the end that quotes of other
  // instruments left this row as it was.
  const std::string cuBefore = Cell("cu2406", '0', Cols::FloatProfit);
  // The fund-account pane revalued the members before it posted the quote.
  first->GetPosition("rb2405", '0')->FloatProfit = 1000.25;
  second->GetPosition("rb2405", '0')->FloatProfit = -300;
  second->GetPosition("rb2405", '0')->MarketValue = 24000;
  second->GetPosition("rb2405", '1')->PositionProfit = -50;
  first->GetPosition("IO2406-C-3600", '0')->UnderlyingValue = 1000.7;
  third->GetPosition("IO2406-C-3600", '0')->UnderlyingValue = 1000.7;

  // Both modes are checked because the hedge-only switch changes which figures are written and
  // which rows exist. The group is shown again after the switch so that the rows match the mode.
  for (bool hedgeOnly : {false, true}) {
    m_view->SetHedgeOnly(hedgeOnly);
    Show(group);
    QuoteMessage(UM_AccountInfoQuote, "rb2405", 8000);
    QuoteMessage(UM_AccountInfoQuote, "IO2406-C-3600", 0);
    // The same cells written from the whole re-aggregation.
    PositionCellInputs inputs;
    inputs.instruments = m_instruments.get();
    inputs.subject = PositionSubject::Group;
    inputs.hedgeOnly = hedgeOnly;
    inputs.dynamicEquity = 80000;
    // Hands out a pointer into the fixture's own map, and null for an instrument without a quote,
    // such as the option in this test.
    inputs.marketRow = [this](const char* id) -> MarketRow* {
      const auto found = m_market.find(id);
      return found != m_market.end() ? &found->second : nullptr;
    };
    for (const auto& aggregate : AggregateGroupPositions(group->m_vecMembers)) {
      const ReportRow* row = m_view->FindPositionRow(aggregate->InstrumentID, aggregate->Direction);
      // In hedge-only mode an aggregate without a hedge part may have no row to compare. cu2406 is
      // left out since no quote for it was sent.
      if (row == nullptr || std::strcmp(aggregate->InstrumentID, "cu2406") == 0) continue;
      // Starts empty, so after the call it holds exactly the cells that a quote writes. Columns
      // missing from it are skipped in the loop below, and the comparison needs no list of its
      // own.
      ReportRow expected;
      const double openInterest = std::strcmp(aggregate->InstrumentID, "rb2405") == 0 ? 8000 : 0;
      ASSERT_TRUE(WriteGroupQuoteCells(expected, m_view->GetColumns(), *aggregate, inputs, openInterest, true));
      for (int column = 0; column < Cols::Count; ++column) {
        const ReportCell* want = expected.FindCell(m_view->GetColumns()[column]);
        if (want == nullptr) continue;
        const ReportCell* got = row->FindCell(m_view->GetColumns()[column]);
        ASSERT_NE(got, nullptr) << Cols::InfoOf(column).caption;
        EXPECT_EQ(got->GetText(), want->GetText())
            << aggregate->InstrumentID << aggregate->Direction << " " << Cols::InfoOf(column).caption;
      }
    }
  }
  // The loop compares two results that share the cell writer, so a mistake in the writer would
  // pass it. The fixed figures that follow pin the values themselves; the long side holds 3 + 2 =
  // 5 lots, far below 1 % of 8000.
  m_view->SetHedgeOnly(false);
  Show(group);
  QuoteMessage(UM_AccountInfoQuote, "rb2405", 8000);
  QuoteMessage(UM_AccountInfoQuote, "IO2406-C-3600", 0);
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), "700.25");
  EXPECT_EQ(Cell("rb2405", '1', Cols::PositionProfit), "-50.00");
  EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterest), "8000");
  EXPECT_EQ(Cell("rb2405", '0', Cols::OpenInterestShare), "< 1%");
  // 0.5 x 2001.4 is 1000 once truncated; no open interest leaves its cells.
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::DeltaValue), "1000.00");
  EXPECT_EQ(Cell("IO2406-C-3600", '0', Cols::OpenInterest), "<none>");
  // Another instrument's row is not touched; the row's copy follows.
  EXPECT_EQ(Cell("cu2406", '0', Cols::FloatProfit), cuBefore);
  EXPECT_DOUBLE_EQ(View::PositionOf(m_view->FindPositionRow("rb2405", '0'))->FloatProfit, 700.25);

  // Only while a group is shown.
  Show(first);
  // Changed after the fund account is shown, so a group quote that was wrongly handled would find
  // a new figure to write. The text is read before the quote and must be the same after it.
  first->GetPosition("rb2405", '0')->FloatProfit = 1;
  const std::string shown = Cell("rb2405", '0', Cols::FloatProfit);
  QuoteMessage(UM_AccountInfoQuote, "rb2405", 8000);
  EXPECT_EQ(Cell("rb2405", '0', Cols::FloatProfit), shown);
}

// ---- the total row ----

TEST_F(AccountInfoUpdatesTest, TheTotalRowInBothModes) {
  VirtualAccount* account = AddOperation("8001");
  // The base of the ratio in the total row: 850 / 50000 = 1.7 % normally and 1000 / 50000 = 2 %
  // hedge-only.
  account->DanimicProfit = 50000;
  Quote("rb2405", 3600);
  MakeView();
  Show(account);
  // Makes new positions at each call, because every delivered snapshot takes them over and the
  // test needs three.
  auto Positions = [this] {
    std::vector<std::unique_ptr<PositionInfo>> positions;
    auto rb = MakePosition("8001", {.instrument = "rb2405", .speculation = 2, .hedge = 1, .margin = 300});
    // The hedge margin counts on top of the 300, which is how the margin total becomes 300 + 100 +
    // 500 = 900; hedge-only it is the 100 alone. Today's volumes add up the same way, 1 + 1,
    // leaving 6 - 2 = 4 for yesterday.
    rb->HedgeMargin = 100;
    rb->TodayVolume = 1;
    rb->HedgeTodayVolume = 1;
    rb->FrozenVolume = 1;
    rb->TasVolume = 1;
    rb->HedgeTasVolume = 1;
    rb->MarketValue = 108000;
    rb->PositionProfit = 600;
    rb->FloatProfit = 900;
    rb->OpenValue = 105000;
    positions.push_back(std::move(rb));
    auto cu = MakePosition("8001", {.instrument = "cu2406", .direction = '1', .speculation = 1, .margin = 500});
    cu->MarketValue = 350000;
    cu->PositionProfit = -100;
    cu->FloatProfit = -50;
    cu->OpenValue = 340000;
    positions.push_back(std::move(cu));
    auto put = MakePosition("8001", {.instrument = "IO2406-P-3600", .speculation = 2});
    put->MarketValue = 2000;
    put->UnderlyingValue = 720000;
    // Keeps the put out of the cost, which is then 105000 + 340000 = 445000.
    put->OpenValue = 0;
    positions.push_back(std::move(put));
    // No volume, and an unknown instrument: not counted.
    positions.push_back(MakePosition("8001", {.instrument = "IF2406", .margin = 9999}));
    positions.push_back(MakePosition("8001", {.instrument = "nosuch01", .speculation = 5, .margin = 9999}));
    return positions;
  };
  // Market values add up without a sign, 108000 + 350000 + 2000 = 460000, while exposure takes the
  // side into account: 108000 - 350000 + 2000 = -240000. The one hedge lot belongs to rb2405, so
  // the hedge-only column is about that position alone.
  const struct {
    int column;
    const char* normal;
    const char* hedgeOnly;
  } rows[] = {
      {Cols::Margin, "900.00", "100.00"},
      {Cols::Volume, "6", "1"},
      {Cols::Direction, "买:5 卖:1", "买:1 卖:0"},
      {Cols::SpecVolume, "5", "0"},
      {Cols::HedgeVolume, "1", "1"},
      {Cols::TodayVolume, "2", "1"},
      {Cols::YesterdayVolume, "4", "0"},
      // Hedge-only: 3600 x 1 x 10 from the market view.
      {Cols::MarketValue, "460,000.00", "36,000.00"},
      {Cols::ExposureValue, "-240,000.00", "36,000.00"},
      // The long put: -0.25 -> 0.25 x 720000, signed -.
      {Cols::DeltaValue, "-180,000.00", "0.00"},
      // Hedge-only: the hedge part valued at 3600 from 3500 by the rebuild.
      {Cols::PositionProfit, "500.00", "1,000.00"},
      {Cols::FloatProfit, "850.00", "1,000.00"},
      {Cols::FrozenVolume, "1", "0"},
      {Cols::Cost, "445,000.00", "35,000.00"},
      {Cols::TasVolume, "1", "1"},
      {Cols::FloatProfitRatio, "1.7000%", "2.0000%"},
  };
  for (bool hedgeOnly : {false, true}) {
    // The mode is set before the snapshot is delivered, because the rebuild values the hedge part
    // and the timer then totals what the rebuild left in the cells.
    m_view->SetHedgeOnly(hedgeOnly);
    SnapshotOf("8001", Positions());
    FireRedraw();
    EXPECT_EQ(Total(Cols::Instrument), "合计:");
    for (const auto& row : rows)
      EXPECT_EQ(Total(row.column), hedgeOnly ? row.hedgeOnly : row.normal)
          << (hedgeOnly ? "hedge-only " : "") << Cols::InfoOf(row.column).caption;
    // The profit totals are the sums of the profit cells.
    EXPECT_DOUBLE_EQ(TotalFigure(Cols::PositionProfit), SumOfCells(Cols::PositionProfit));
    EXPECT_DOUBLE_EQ(TotalFigure(Cols::FloatProfit), SumOfCells(Cols::FloatProfit));
  }
  // A hidden 逐笔浮盈:动态权益 keeps its last total.
  m_view->GetColumns()[Cols::FloatProfitRatio]->SetVisible(false);
  // The last pass left the hedge-only 2.0000%. Back in normal mode a fresh total would be 1.7000%,
  // so the old text shows that the hidden column was passed over.
  m_view->SetHedgeOnly(false);
  SnapshotOf("8001", Positions());
  FireRedraw();
  EXPECT_EQ(Total(Cols::FloatProfitRatio), "2.0000%");
}

TEST_F(AccountInfoUpdatesTest, AHedgeOnlyFundAccountsTotalsAreTheSumsOfItsRevaluedCells) {
  RealAccount* fund = AddFund("9001");
  fund->dinamicProfit = 10000;
  Hold(fund, {.instrument = "rb2405", .speculation = 1, .hedge = 2, .positionPrice = 3500, .openPrice = 3450});
  Hold(fund, {.instrument = "cu2406", .direction = '1', .hedge = 1, .positionPrice = 70000, .openPrice = 70100});
  // These first prices serve the rebuild. Both are replaced after the account is shown, so totals
  // still resting on them would not match the revalued cells.
  Quote("rb2405", 3600);
  Quote("cu2406", 69000);
  MakeView();
  m_view->SetHedgeOnly(true);
  Show(fund);
  // The fund-account pane after a quote of each.
  Quote("rb2405", 3580);
  Quote("cu2406", 69500);
  // The pane is called directly, as the fund-account pane would call it. The redraw is requested
  // after the last row, and the timer then finds all cells at their new values.
  for (const auto& held : fund->GetPositions()) m_view->UpdatePositionRow(*held.second);
  m_view->RequestRedraw();
  FireRedraw();
  // Hedge lots alone count: 2 x (3580 - 3500) x 10 = 1600. The short cu2406 earns on the fall,
  // (70100 - 69500) x 5 = 3000, and with 2 x (3580 - 3450) x 10 = 2600 from rb2405 the float total
  // is 5600.
  EXPECT_EQ(Cell("rb2405", '0', Cols::PositionProfit), "1600.00");
  EXPECT_EQ(Cell("cu2406", '1', Cols::FloatProfit), "3000.00");
  EXPECT_DOUBLE_EQ(TotalFigure(Cols::PositionProfit), SumOfCells(Cols::PositionProfit));
  EXPECT_DOUBLE_EQ(TotalFigure(Cols::FloatProfit), SumOfCells(Cols::FloatProfit));
  EXPECT_EQ(Total(Cols::FloatProfit), "5,600.00");
}

TEST_F(AccountInfoUpdatesTest, TenMessagesGiveOneRefreshAndTheFundRebuildFillsAtOnce) {
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .speculation = 2});
  Hold(fund, {.instrument = "cu2406", .direction = '1', .speculation = 1, .positionPrice = 70200, .openPrice = 70200});
  Quote("rb2405", 3600);
  Quote("cu2406", 70000);
  MakeView();
  Show(fund);
  // Filled by the rebuild itself: the values as "%.2f", the rest as the timer writes them.
  EXPECT_FALSE(m_view->IsRedrawPending());
  // 2 x 3600 x 10 + 1 x 70000 x 5 = 422000; with the short side negative, the exposure is 72000 -
  // 350000 = -278000. The missing separators tell the rebuild's text from the timer's.
  EXPECT_EQ(Total(Cols::MarketValue), "422000.00");
  EXPECT_EQ(Total(Cols::ExposureValue), "-278000.00");
  EXPECT_EQ(Total(Cols::DeltaValue), "0.00");
  EXPECT_EQ(Total(Cols::Direction), "买:2 卖:1");
  EXPECT_EQ(Total(Cols::FloatProfit), "3,000.00");

  for (int i = 1; i <= 10; ++i) {
    auto update = Values("9001", "rb2405", '0');
    // Every record carries a different profit, so the total after the timer tells which one was
    // used.
    update->FloatProfit = i * 100;
    update->MarketValue = 72000;
    Send(UM_PositionValueUpdate, std::move(update));
  }
  // One timer for ten records: a request made while a redraw is pending does not set it again, and
  // the rebuild before had set none. Until it fires the total row stays at the old 3,000.00, so
  // cells and totals may differ for that time.
  EXPECT_EQ(m_timers.sets, 1);
  EXPECT_EQ(Total(Cols::FloatProfit), "3,000.00");
  FireRedraw();
  EXPECT_FALSE(m_view->IsRedrawPending());
  // The last record's figures, FormatAmount's separators.
  EXPECT_EQ(Total(Cols::FloatProfit), "2,000.00");
  EXPECT_EQ(Total(Cols::MarketValue), "422,000.00");
}

TEST_F(AccountInfoUpdatesTest, AGroupsTotalRowSumsItsAggregates) {
  RealAccount* first = AddFund("9001");
  RealAccount* second = AddFund("9002");
  Hold(first, {.instrument = "rb2405", .speculation = 2, .margin = 300});
  Hold(second, {.instrument = "rb2405", .speculation = 1, .margin = 500});
  Hold(second, {.instrument = "cu2406", .direction = '1', .speculation = 3, .margin = 200});
  MakeView();
  Show(AddGroup("产品A", {first, second}));
  // Showing a group leaves the total row to the timer, where a fund account's rebuild fills it at
  // once, so the totals may be read only after the redraw.
  EXPECT_TRUE(m_view->IsRedrawPending());
  FireRedraw();
  // 300 + 500 from the two members' rb2405, joined in one row, and 200 from cu2406. The lots are 2
  // + 1 long and 3 short.
  EXPECT_EQ(Total(Cols::Margin), "1,000.00");
  EXPECT_EQ(Total(Cols::Direction), "买:3 卖:3");
}

}  // namespace
}  // namespace infotest
