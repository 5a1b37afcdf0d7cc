// The batch-group dialog: its columns from list 6 without 置顶, the member
// rows and the total row by its own rules, the clicks it announces and the
// closing it reports by name.
#include <memory>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CRealGroupInfoDlg.h"
#include "FundViewTestSupport.h"
#include "ReportNotify.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// A window that notes each message and its name or key.
class NotingWindow : public WndReceiver {
 public:
  // The log belongs to the test and may be shared by several windows, so its lines stand in the
  // order of delivery. It has to outlive the window.
  explicit NotingWindow(std::vector<std::string>* log) : m_log(log), m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  // The closing notice is tested first because its payload is a character array and not a key. A
  // message without a key is then checked for the account announcement.
  void OnWndMessage(WndMessage& message) override {
    std::string line = std::to_string(message.message) + " " + std::to_string(message.lParam);
    if (message.message == UM_RealGroupDlgClosed) {
      if (auto name = message.record.Take<char[]>()) line += std::string(" ") + name.get();
    } else if (auto key = message.record.Take<AccountKey>()) {
      line += " " + key->accountId + "/" + key->brokerId;
    } else if (message.message == UM_ShowAccountInfo) {
      // The announcement carries a bare account pointer in wParam, so the account must still exist
      // when the queue is pumped.
      line += std::string(" ") + reinterpret_cast<RealAccount*>(message.wParam)->accountId.c_str();
    }
    m_log->push_back(line);
  }

 private:
  std::vector<std::string>* m_log;
  WndRegistration m_registration;
};

class GroupDialogTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    m_group.name = "甲组";
  }
  // Builds a dialog and runs OnInitDialog, so callers get one whose columns are ready. The window
  // given is the one told about closing; 0 leaves nobody to tell.
  std::unique_ptr<CRealGroupInfoDlg> MakeDialog(WndHandle viewWnd = 0) {
    auto dialog = std::make_unique<CRealGroupInfoDlg>(
        CRealGroupInfoDlg::Context{m_db.get(), &m_frame, viewWnd, m_log.get(), 96});
    dialog->OnInitDialog();
    return dialog;
  }
  static std::string ItemText(CRealGroupInfoDlg& dialog, CKelvoReportRecord* record, int column) {
    CKelvoReportRecordItem* item = record != nullptr ? record->GetItem(dialog.GetSlot(column)) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  BatchAccountGroup m_group;
};

TEST_F(GroupDialogTest, MemberRowsAndTheTotalRowFollowTheirOwnRules) {
  RealAccount* a = AddAccount("A1");
  RealAccount* b = AddAccount("B1");
  RealAccount* c = AddAccount("C1");
  // Gives 80/100 = 80% risk, a drawdown of 100/200 - 1 = -0.50, and 100/50 - 1 = 1.00 against
  // yesterday.
  a->margin = 80, a->dinamicProfit = 100, a->beginBalance = 50, a->HistoryMaxP = 200;
  b->margin = -5, b->dinamicProfit = 0, b->beginBalance = 0;
  // The begin balance of -50 cancels the 50 of the first member, which brings the total row to its
  // case of a zero sum.
  c->margin = 10, c->frozenMargin = 2, c->dinamicProfit = 0, c->beginBalance = -50;
  m_group.members = {a, b, c};
  auto dialog = MakeDialog();
  dialog->ShowGroup(&m_group);
  CKelvoReportRecords* records = dialog->GetGrid().GetRecords();
  ASSERT_EQ(records->GetCount(), 3);
  struct Case {
    int row;
    int column;
    const char* text;
    int32_t color;  // -1: not looked at
  };
  const Case cases[] = {
      {0, Account, "A1", -1},
      {0, Margin, "80.00", -1},
      {0, RiskDegree, "80.00%", CRealGroupInfoDlg::kRiskHigh},
      {0, MaxDrawdown, "-0.50", -1},
      {0, MaxDrawdownYesterday, "1.00", -1},
      // A negative margin shows "0.00"; no begin balance shows "-".
      {1, Margin, "0.00", -1},
      {1, RiskDegree, "0%", -1},
      {1, MaxDrawdownYesterday, "-", -1},
      {1, MaxDrawdown, "0.00", -1},
      // Exposure without equity: the pane's 99999, frozen margin counted.
      {2, RiskDegree, "9999900.00%", CRealGroupInfoDlg::kRiskHigh},
  };
  for (const Case& k : cases) {
    CKelvoReportRecord* record = records->GetAt(k.row);
    EXPECT_EQ(ItemText(*dialog, record, k.column), k.text) << k.row << " " << InfoOf(k.column).caption;
    // The colour is read only where the table names one; elsewhere -1 skips the check.
    if (k.color != -1) EXPECT_EQ(record->GetItem(dialog->GetSlot(k.column))->GetTextColor(), k.color);
  }
  // The total: the margins summed; a begin-balance sum of 0 shows "0.00".
  CKelvoReportRecord* total = dialog->GetTotalRecord();
  // 80 - 5 + 10 = 85: the sum takes the real -5, although that member's own row shows 0.00.
  EXPECT_EQ(ItemText(*dialog, total, Margin), "85.00");
  EXPECT_EQ(ItemText(*dialog, total, Account), "合 计:");
  // The sum 50 + 0 - 50 is zero. The total row writes 0.00 for it, where a member row without a
  // begin balance has "-".
  EXPECT_EQ(ItemText(*dialog, total, MaxDrawdownYesterday), "0.00");
  // The marks the dialog set for its fill are clear again.
  for (const RealAccount* member : {a, b, c})
    for (uint8_t mark : member->flashColumns) EXPECT_EQ(mark, 0);
}

// The pane serves as the measure: the dialog must have exactly one column fewer than the pane
// built from the same list.
TEST_F(GroupDialogTest, ThePinColumnIsLeftOutAndNothingIsWritten) {
  MakeView();
  const int paneColumns = m_view->GetAccountLayout().GetColumnCount();
  auto dialog = MakeDialog();
  EXPECT_EQ(dialog->GetColumnCount(), paneColumns - 1);
  EXPECT_EQ(dialog->GetGrid().GetDragDropKey(), "RealBatch");
  EXPECT_EQ(dialog->GetGrid().GetDragDropFlags(), 7);
  const auto before = StoredColumns(6);
  // The stored columns are compared across the destruction, so a layout saved by the destructor
  // would show as a difference.
  dialog.reset();
  EXPECT_EQ(StoredColumns(6), before);
}

TEST_F(GroupDialogTest, AMemberClickPostsFourMessagesAndTheTotalRowNone) {
  RealAccount* a = AddAccount("A1", "0009");
  m_group.members = {a};
  std::vector<std::string> log;
  NotingWindow info(&log), pos(&log), orders(&log), trades(&log);
  m_frame.accountInfoWnd = info.Handle();
  m_frame.posDetailWnd = pos.Handle();
  m_frame.accountOrderWnd = orders.Handle();
  m_frame.tradeDetailWnd = trades.Handle();
  auto dialog = MakeDialog();
  dialog->ShowGroup(&m_group);
  ReportNotify notify;
  notify.code = NM_CLICK;
  // The total row is a footer row with no account behind it, so a click there must post nothing.
  // It is tried first, while the log is still empty.
  notify.pRow = dialog->GetGrid().GetFooterRows()->GetAt(0);
  dialog->OnGridClick(notify);
  WndSystem::Queue().Pump();
  EXPECT_TRUE(log.empty());
  notify.pRow = dialog->GetGrid().GetRows()->GetAt(0);
  dialog->OnGridClick(notify);
  WndSystem::Queue().Pump();
  // The account view gets the account itself with 1069; the other three then get the account and
  // broker numbers with 1090.
  EXPECT_EQ(log, (std::vector<std::string>{"1069 4 A1", "1090 4 A1/0009", "1090 4 A1/0009", "1090 4 A1/0009"}));
}

TEST_F(GroupDialogTest, ClosingPostsTheTitleAndHidesTheDialog) {
  std::vector<std::string> log;
  NotingWindow view(&log);
  auto dialog = MakeDialog(view.Handle());
  EXPECT_EQ(dialog->GetTitle(), "分组信息");
  // The notice carries the title as it stands at closing, so the title must be the group's name
  // for the receiver to know which group was closed.
  dialog->SetTitle("甲组");
  dialog->OnCancel();
  // Hiding happens at once, while the notice waits in the queue until the pump below.
  EXPECT_TRUE(dialog->IsHidden());
  WndSystem::Queue().Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"1168 0 甲组"}));
}

}  // namespace
}  // namespace fundtest
