// The window of one batch group: its columns from list 5, the cells of a
// member's row in each money unit, the total row in plain units, the risk
// colours at their bounds, clicks and closing.
#include <gtest/gtest.h>

#include <cstring>

#include "AccountKey.h"
#include "BatchGroupTestSupport.h"
#include "CKelvoReportRows.h"
#include "CVirtualGroupInfoDlg.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// A window the posts go to: each message as "name id lParam what".
class PostedTo : public WndReceiver {
 public:
  // Registering gives the object a window handle, so a post to that handle arrives in
  // OnWndMessage. The log is borrowed and must outlive the window.
  PostedTo(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name), m_reg(this) {}
  WndHandle Handle() const { return m_reg.GetHandle(); }
  // Turns a message into one line of text, depending on how it carries its data: an AccountKey
  // record, a char array with a group name, or an account pointer in wParam. A message with none
  // of these gets just name, id and lParam, for example "view 1167 0".
  void OnWndMessage(WndMessage& message) override {
    std::string line = m_name + " " + std::to_string(message.message) + " " + std::to_string(message.lParam);
    if (message.message == UM_SelectAccount) {
      // Take hands over the record, which is freed at the end of the statement, after its id has
      // been copied into the line.
      line += " " + message.record.Take<AccountKey>()->accountId;
    } else if (message.message == UM_VirtualGroupDlgClosed) {
      line += std::string(" ") + message.record.Take<char[]>().get();
    } else if (message.wParam != 0) {
      // The pointer is read when the queue is pumped and not when it is posted, so the account
      // must still be alive then.
      line += std::string(" ") + reinterpret_cast<VirtualAccount*>(message.wParam)->accountId.c_str();
    }
    m_log->push_back(line);
  }

 private:
  // Several windows can share one log, which then shows the order of posts across them.
  std::vector<std::string>* m_log;
  std::string m_name;
  WndRegistration m_reg;
};

// Shows a group of accounts that belong to no store. m_members owns them and the group holds bare
// pointers, so the dialog, declared last, is destroyed first while its accounts still exist.
class GroupInfoDlgTest : public BatchGroupTest {
 protected:
  // Also called in the middle of a test to start over, so it clears what the last round left. The
  // dialog goes before the accounts it shows.
  void SetUp() override {
    BatchGroupTest::SetUp();
    m_system = std::make_unique<SystemConfigManager>();
    m_dialog.reset();
    m_group.members.clear();
    m_members.clear();
  }
  // Settings are loaded here and the rows are filled from the group as it stands, so SetSetting
  // and Member must come first.
  void Open() {
    m_system->Load(m_db.get(), m_log.get());
    m_dialog = std::make_unique<CVirtualGroupInfoDlg>(
        CVirtualGroupInfoDlg::Context{m_db.get(), m_system.get(), &m_frame, m_viewWindow.Handle(), m_log.get(), 96});
    m_dialog->OnInitDialog();
    m_dialog->ShowGroup(&m_group);
    m_dialog->SetTitle("甲组");
  }
  // The group keeps the order of these calls, which is also the row order: the first member is row
  // 0.
  VirtualAccount* Member(const char* id) {
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    m_members.emplace_back(account);
    m_group.members.push_back(account);
    return account;
  }
  std::string Text(int row, int column) {
    CKelvoReportRecord* record = m_dialog->GetGrid().GetRecords()->GetAt(row);
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(m_dialog->GetColumn(column)) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  // Unlike Text, expects the row and the column to exist.
  int32_t Color(int row, int column) {
    return m_dialog->GetGrid().GetRecords()->GetAt(row)->GetItem(m_dialog->GetColumn(column))->GetTextColor();
  }
  std::string Total(int column) {
    CKelvoReportRecordItem* item = m_dialog->GetTotalRecord()->GetItem(m_dialog->GetColumn(column));
    return item != nullptr ? item->GetCaption() : "<none>";
  }

  // Declared before m_viewWindow, which takes its address on construction.
  std::vector<std::string> m_posts;
  PostedTo m_viewWindow{&m_posts, "view"};
  VirtualBatchAccountGroup m_group;
  std::vector<std::unique_ptr<VirtualAccount>> m_members;
  std::unique_ptr<CVirtualGroupInfoDlg> m_dialog;
};

}  // namespace

TEST_F(GroupInfoDlgTest, AnEmptyGroupShowsOnlyTheTotalRowWithZeros) {
  Open();
  EXPECT_EQ(m_dialog->GetGrid().GetRecords()->GetCount(), 0);
  EXPECT_EQ(Total(C::AccountId), "合 计:");
  for (int column : {C::Equity, C::BeginBalance, C::Margin, C::NetPositionCost, C::MaxDrawdown, C::DrawdownFromBegin})
    EXPECT_EQ(Total(column), "0.00") << AccountGridColumns::Caption(column);
  // A ratio has no sum, so the total row leaves this cell empty.
  EXPECT_EQ(Total(C::RiskDegree), "");
  // Its columns are list 5's, found by caption; 置顶 hidden, the net values shown.
  ASSERT_NE(m_dialog->GetColumn(C::Pinned), nullptr);
  EXPECT_FALSE(m_dialog->GetColumn(C::Pinned)->IsVisible());
  ASSERT_NE(m_dialog->GetColumn(C::UnitNetValue), nullptr);
  EXPECT_TRUE(m_dialog->GetColumn(C::UnitNetValue)->IsVisible());
  // Columns are asked for by number, and one the dialog doesn't have comes back as null.
  EXPECT_EQ(m_dialog->GetColumn(C::Alias), nullptr);
  EXPECT_EQ(m_dialog->GetGrid().GetControlId(), 27);
}

TEST_F(GroupInfoDlgTest, RowsFollowTheMoneyUnitWhileTotalsStayPlain) {
  struct Case {
    int setting;
    const char* equity;
    const char* profit;
    const char* totalNet;
  };
  // -1 leaves setting 7 unwritten and shows plain money. 1 divides by 1,000, so 5,000,000 reads
  // 5,000.00千; 2 divides by 10,000 and gives 500.00万. The total net value has three decimals and
  // no thousands separators.
  const Case cases[] = {{-1, "5,000,000.00", "1,000,000.00", "5000000.000"},
                        {1, "5,000.00千", "1,000.00千", "5000.000千"},
                        {2, "500.00万", "100.00万", "500.000万"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.setting);
    // Each unit gets a fresh fixture, or the member and the setting of the round before would
    // still be there. TearDown comes first so that the calls stay paired with those of the test
    // framework.
    TearDown();
    SetUp();
    if (k.setting >= 0) SetSetting(7, k.setting);
    VirtualAccount* a = Member("8001");
    // With 4,000,000 as the base, an equity of 5,000,000 is a profit of 1,000,000 or 25.00%, and
    // spread over 1,000,000 shares it is a unit net value of 5.0000.
    a->DanimicProfit = 5000000, a->totalDeposit = 4000000, a->shares = 1000000;
    // The peak of 6,250,000 gives a drawdown of (5,000,000 - 6,250,000) / 6,250,000 = -0.20;
    // against the opening 4,000,000 the change is +0.25.
    a->BeginBalance = 4000000, a->HistoryMaxP = 6250000;
    a->margin = -5, a->Deposit = -5, a->commission = 12.5;
    Open();
    EXPECT_EQ(Text(0, C::AccountId), "8001");
    EXPECT_EQ(Text(0, C::Equity), k.equity);
    EXPECT_EQ(Text(0, C::Profit), k.profit);
    EXPECT_EQ(Text(0, C::TotalNetValue), k.totalNet);
    EXPECT_EQ(Text(0, C::ProfitRate), "25.00%");
    EXPECT_EQ(Text(0, C::UnitNetValue), "5.0000");
    EXPECT_EQ(Text(0, C::Shares), "1000000");
    // Only a margin of at least 0.001 is shown; a deposit of -5 is.
    const std::string suffix = k.setting == 2 ? "万" : k.setting == 1 ? "千" : "";
    EXPECT_EQ(Text(0, C::Margin), "0.00" + suffix);
    // Checked in plain units only: divided by 1,000, -5 is -0.005, right on the edge of rounding
    // to two decimals.
    if (k.setting < 0) {
      EXPECT_EQ(Text(0, C::Deposit), "-5.00");
    }
    EXPECT_EQ(Text(0, C::Commission), "12.50");  // never divided
    // Drawdowns are ratios: no suffix.
    EXPECT_EQ(Text(0, C::MaxDrawdown), "-0.20");
    EXPECT_EQ(Text(0, C::DrawdownFromBegin), "0.25");
    // The total row in plain units.
    EXPECT_EQ(Total(C::Equity), "5,000,000.00");
    // The negative deposit is summed as it is, and stays -5.00 in whichever unit the rows use.
    EXPECT_EQ(Total(C::Deposit), "-5.00");
    EXPECT_EQ(Total(C::MaxDrawdown), "-0.20");
  }
}

TEST_F(GroupInfoDlgTest, RiskDegreeColoursAtTheirBoundsAndWithoutEquity) {
  struct Case {
    double margin, frozen, equity;
    const char* text;
    int32_t color;
  };
  // Exactly 75% still has the near colour and 75.01% the high one, so the upper bound belongs to
  // the lower step. 60 + 5 over 100 is 65% and keeps the default colour, which 0 stands for here.
  const Case cases[] = {{75, 0, 100, "75.00%", CVirtualGroupInfoDlg::kRiskNear},
                        {7501, 0, 10000, "75.01%", CVirtualGroupInfoDlg::kRiskHigh},
                        {60, 5, 100, "65.00%", 0},
                        {0, 0, 100, "0%", 0},
                        // Frozen margin always counts; no equity: the pane's unbounded ratio.
                        {10, 5, 0, "9999900.00%", CVirtualGroupInfoDlg::kRiskHigh}};
  int i = 0;
  for (const Case& k : cases) {
    // Ids run from 8010 upwards in the order of the cases, so row n shows case n.
    VirtualAccount* a = Member(("80" + std::to_string(10 + i++)).c_str());
    a->margin = k.margin, a->frozenMargin = k.frozen, a->DanimicProfit = k.equity;
  }
  Open();
  // The default text colour is taken from an untouched item, so the test doesn't depend on its
  // value.
  const int32_t none = CKelvoReportRecordItem().GetTextColor();
  for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Text(row, C::RiskDegree), cases[row].text);
    EXPECT_EQ(Color(row, C::RiskDegree), cases[row].color == 0 ? none : cases[row].color);
  }
}

TEST_F(GroupInfoDlgTest, ShowingTheGroupLeavesTheChangeMarksAlone) {
  VirtualAccount* a = Member("8001");
  // The two arrays get opposite patterns, 0 1 0 1 here and 1 0 1 0 below. Clearing, setting or
  // copying one over the other would then show.
  for (size_t i = 0; i < std::size(a->batchChangedColumns); ++i) a->batchChangedColumns[i] = i % 2;
  for (size_t i = 0; i < std::size(a->changedColumns); ++i) a->changedColumns[i] = (i + 1) % 2;
  Open();
  // A second pass, because refreshing a group already on show must leave the marks alone too.
  m_dialog->ShowGroup(&m_group);
  for (size_t i = 0; i < std::size(a->batchChangedColumns); ++i) EXPECT_EQ(a->batchChangedColumns[i], i % 2);
  for (size_t i = 0; i < std::size(a->changedColumns); ++i) EXPECT_EQ(a->changedColumns[i], (i + 1) % 2);
}

TEST_F(GroupInfoDlgTest, ABodyRowClickPostsFourMessagesTheTotalRowNone) {
  // The four windows write to the same list, so the check below covers their order as well as
  // their content.
  PostedTo info(&m_posts, "info"), pos(&m_posts, "pos"), orders(&m_posts, "orders"), trades(&m_posts, "trades");
  m_frame.accountInfoWnd = info.Handle();
  m_frame.posDetailWnd = pos.Handle();
  m_frame.accountOrderWnd = orders.Handle();
  m_frame.tradeDetailWnd = trades.Handle();
  Member("8001");
  Member("8002");
  Open();
  CKelvoReportControl& grid = m_dialog->GetGrid();
  // Row 1 is the second member, 8002. The two clicks after it, on the total row and on no row at
  // all, must add nothing.
  grid.OnRowClick(NM_CLICK, grid.GetTopRow(1), m_dialog->GetColumn(C::Name), 0, 0);
  grid.OnRowClick(NM_CLICK, grid.GetFooterRows()->GetAt(0), m_dialog->GetColumn(C::Name), 0, 0);
  grid.OnRowClick(NM_CLICK, nullptr, nullptr, 0, 0);
  WndSystem::Queue().Pump();
  // Exactly four lines after three clicks: one for each window, carrying the clicked account.
  EXPECT_EQ(m_posts, (std::vector<std::string>{"info 1069 3 8002", "pos 1090 3 8002", "orders 1090 3 8002",
                                                "trades 1090 3 8002"}));
  m_posts.clear();
  // Closing tells the view the group's name and hides the window.
  m_dialog->OnCancel();
  EXPECT_TRUE(m_dialog->IsHidden());
  WndSystem::Queue().Pump();
  // The group itself was given no name in this test; 甲组 is the title that Open set.
  EXPECT_EQ(m_posts, (std::vector<std::string>{"view 1167 0 甲组"}));
  m_dialog->OnSize(640, 300);
  // The grid takes the full client area, and resizing works while the window is hidden.
  EXPECT_EQ(m_dialog->GetGridRect().width, 640);
  EXPECT_EQ(m_dialog->GetGridRect().height, 300);
}
