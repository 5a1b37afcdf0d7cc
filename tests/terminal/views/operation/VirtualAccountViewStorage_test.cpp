// The operation-account pane's stored pins, remarks and stop-profit lines in
// config.dat as the upgrader makes it, the stop-profit dialog and the remark
// editor's models, and reading them back at the next start.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CRemarkEditDlg.h"
#include "CStopProfitDlg.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "KelvoRecordSet.h"
#include "LayoutWriter.h"
#include "OperationViewTestSupport.h"
#include "RemarkEditBuffer.h"
#include "ReportTable.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// Runs the pane against a real database and checks what it stores and what a later start reads
// back. A test calls Make once its preconditions are set; Make builds the view and swaps the modal
// dialogs for callbacks, which record what a dialog opened with (shownLine, shownRemark and so on)
// and then enter typedLine or typedRemark. Commands act on the focused row, so Focus comes before
// Command. A remark edit travels as a posted message and needs a Pump before its result can be
// checked, while a stop-profit edit is in place when Command returns. Restart drops the view and
// the accounts but keeps the database, so whatever is still there afterwards was really stored.
class StorageTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    for (const char* id : {"8001", "8002", "8003", "8004"}) AddAccount(id);
    // There is no pane yet; Make puts the real handle here.
    m_frame.virtualAccountWnd = 0;
  }
  // The pane as the program makes it, with the dialogs run by the test.
  void Make() {
    // The callbacks go in through the context, so the view has them from its construction on.
    MakeView([this](VirtualAccountViewContext& context) {
      context.runStopProfitDlg = [this](CStopProfitDlg& dialog) {
        // Has to run before the getters below, so that they read the dialog as a user would first
        // see it.
        dialog.OnInitDialog();
        shownLine = dialog.GetEditText();
        shownTitle = dialog.GetTitle();
        shownAuto = dialog.IsAutoChecked();
        // No typed line stands for cancelling: the opening state is recorded and 2 is returned,
        // where 1 means accepted.
        if (!typedLine) return 2;
        dialog.SetEditText(*typedLine);
        dialog.SetAutoChecked(typedAuto);
        // When OnOK refuses the input the test has nobody to correct it, so a refusal ends like a
        // cancel.
        return dialog.OnOK() ? 1 : 2;
      };
      context.runRemarkEditDlg = [this](CRemarkEditDlg& dialog) {
        dialog.OnInitDialog();
        shownRemark = dialog.GetEditText();
        editorMode = dialog.GetMode();
        // Unset means cancel. An empty string is different: it is entered and confirmed.
        if (!typedRemark) return 2;
        dialog.SetEditText(*typedRemark);
        return dialog.OnOK() ? 1 : 2;
      };
    });
    m_view->SetPrompt(&m_prompt);
    m_frame.virtualAccountWnd = m_view->GetWnd();
  }
  // A restart: a new store over the same config.dat, and the pane again.
  void Restart(std::vector<const char*> ids = {"8001", "8002", "8003", "8004"}) {
    // The view goes first, because its table rows hold pointers to accounts that the old store is
    // about to free.
    m_view.reset();
    // Account pointers taken before this line are dead; tests must fetch them again by id.
    m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    for (const char* id : ids) AddAccount(id);
    Make();
  }
  // Looks up the row index at the time of the call, since pinning moves rows. Needs a view,
  // because viewRow is what links an account to its row.
  void Focus(const char* id) {
    auto* row = static_cast<ReportRow*>(m_accounts->GetVirtualAccount(id)->viewRow);
    m_view->GetAccountGrid()->SetFocusedRow(m_view->GetAccountGrid()->GetTopRow(row->GetIndex()));
  }
  // The picker is left unscripted: the commands sent through here open dialogs and no file choice.
  void Command(int command) {
    ScriptedFilePicker picker;
    m_view->OnCommand(command, picker, m_prompt);
  }
  // Goes through a click on the account's Pinned cell instead of setting the field, so the view
  // does its own reordering and counting.
  void Pin(const char* id) {
    auto* row = static_cast<ReportRow*>(m_accounts->GetVirtualAccount(id)->viewRow);
    m_view->GetAccountGrid()->OnRowClick(NM_CLICK, m_view->GetAccountGrid()->GetTopRow(row->GetIndex()),
                                         m_view->GetColumn(C::Pinned), 0, 0);
  }
  // Reads the ids from top to bottom as the table shows them; a row's bookmark is its
  // VirtualAccount.
  std::vector<std::string> Order() {
    std::vector<std::string> ids;
    ReportTable* table = m_view->GetAccountTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      ids.push_back(static_cast<VirtualAccount*>(table->GetRow(i)->GetBookmark())->accountId.c_str());
    return ids;
  }
  bool SaveLayout() {
    LayoutWriter writer(m_db.get(), m_log.get());
    return m_view->SaveLayout(writer);
  }
  std::string Value(const std::string& sql) const {
    KelvoRecordSet* rows = nullptr;
    std::string value = "<none>";
    EXPECT_EQ(m_db->Query(sql.c_str(), &rows), 0) << sql;
    if (rows == nullptr) return value;
    if (!rows->IsEOF() && rows->GetText(0) != nullptr) value = rows->GetText(0);
    rows->Release();
    return value;
  }
  // The list grows over the whole test, so a later check also sees the boxes of earlier commands.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& asked : m_prompt.GetAsked()) out.push_back(asked.text);
    return out;
  }

  ScriptedPrompt m_prompt;
  // Unset cancels the dialog, "" confirms an empty edit, and other text is typed and confirmed.
  std::optional<std::string> typedLine;
  bool typedAuto = false;
  std::optional<std::string> typedRemark;
  std::string shownLine, shownTitle, shownRemark, editorMode;
  // Starts as true so that a later false can only come from a dialog that was really opened.
  bool shownAuto = true;
};

}  // namespace

TEST_F(StorageTest, PinsAreSavedInDisplayOrderAndComeBackAboveTheOthers) {
  // A row of another panel, there to show that saving replaces the rows of panel 5 only.
  ASSERT_EQ(m_db->ExecuteBound("insert into AccountSort(panelid,accountid,number) values(6,'x',0)", {}), 0);
  Make();
  // No pins: no row of panel 5, panel 6 untouched.
  ASSERT_TRUE(SaveLayout());
  EXPECT_EQ(Int("select count(*) from AccountSort where panelid=5"), 0);
  EXPECT_EQ(Int("select count(*) from AccountSort where panelid=6"), 1);
  Pin("8002");
  Pin("8004");
  // The newest pin goes to the top: 8002 is pinned first, then 8004 lands above it. The unpinned
  // 8001 and 8003 keep their order below.
  ASSERT_EQ(Order(), (std::vector<std::string>{"8004", "8002", "8001", "8003"}));
  ASSERT_TRUE(SaveLayout());
  // number is the place among the pins counted from 0, so 8004 gets 0 and 8002 gets 1.
  EXPECT_EQ(Value("select group_concat(accountid || ':' || number, ' ') from AccountSort where panelid=5"),
            "8004:0 8002:1");
  // The layout itself went with it.
  EXPECT_GT(Int("select count(*) from listscolumns where listid=5"), 0);
  Restart();
  // Restart adds the accounts in id order, so 8004 in front can only come from the stored pins.
  EXPECT_EQ(Order(), (std::vector<std::string>{"8004", "8002", "8001", "8003"}));
  EXPECT_EQ(m_view->GetPinnedCount(), 2);
  EXPECT_EQ(m_accounts->GetVirtualAccount("8004")->pinned, 1);
  // An account the server no longer reports is skipped.
  Restart({"8001", "8002", "8003"});
  // With 8004 gone, its stored number 0 matches nothing and 8002 moves up to the first place.
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8001", "8003"}));
}

TEST_F(StorageTest, StopProfitDialogShowsTheLineAndStoresOneRowPerAccount) {
  Make();
  Focus("8001");
  // No line: an empty edit, 手动平仓, the title with the account.
  typedLine = "50000";
  typedAuto = true;
  Command(CVirtualAccountView::CmdStopProfit);
  EXPECT_EQ(shownLine, "");
  EXPECT_FALSE(shownAuto);
  EXPECT_EQ(shownTitle, "8001-止盈设置");
  VirtualAccount* account = m_accounts->GetVirtualAccount("8001");
  EXPECT_EQ(account->stopProfitLine, 50000);
  EXPECT_EQ(account->stopProfitAuto, 1);
  // Twice for one account: one row; the value is bound as six decimals give it.
  account->stopProfitLine = 50000.6;
  // Saves directly, past the dialog, so a value with decimals reaches the table.
  ASSERT_TRUE(m_view->SaveStopProfit(account));
  // From here the dialog is only opened and cancelled, to see what it shows.
  typedLine.reset();
  Command(CVirtualAccountView::CmdStopProfit);
  // The edit shows whole numbers, 50000.6 rounded to 50001, while the stored value below keeps its
  // .6.
  EXPECT_EQ(shownLine, "50001");
  EXPECT_TRUE(shownAuto);
  EXPECT_EQ(Int("select count(*) from AccountStopProfit where accountid='8001'"), 1);
  EXPECT_EQ(Value("select printf('%.6f', value) || ' ' || IsAuto from AccountStopProfit where accountid='8001'"),
            "50000.600000 1");
  // "0" is refused and nothing changes; an empty edit clears the line.
  typedLine = "0";
  Command(CVirtualAccountView::CmdStopProfit);
  EXPECT_EQ(Boxes(), std::vector<std::string>{CStopProfitDlg::kZeroLineText});
  // Still 50000.6 and not 50001: the refused edit did not even write back the rounded text.
  EXPECT_EQ(account->stopProfitLine, 50000.6);
  typedLine = "";
  typedAuto = false;
  Command(CVirtualAccountView::CmdStopProfit);
  // Clearing means a line of 0. The row stays in the table with value 0 and is not deleted.
  EXPECT_EQ(account->stopProfitLine, 0);
  EXPECT_EQ(Value("select printf('%.6f', value) || ' ' || IsAuto from AccountStopProfit where accountid='8001'"),
            "0.000000 0");
  // IsAuto 2 reads back as automatic.
  ASSERT_EQ(m_db->ExecuteBound("update AccountStopProfit set value=700, IsAuto=2 where accountid='8001'", {}), 0);
  Restart();
  // Fetched anew because Restart freed the object that account points to.
  EXPECT_EQ(m_accounts->GetVirtualAccount("8001")->stopProfitLine, 700);
  EXPECT_EQ(m_accounts->GetVirtualAccount("8001")->stopProfitAuto, 1);
}

TEST_F(StorageTest, StopProfitNeedsTheRight) {
  // Taken away before the pane is made and the command is sent.
  m_forceCloseRight = false;
  Make();
  Focus("8001");
  // A valid line is ready, so if the dialog did open, 100 would be stored and the count at the end
  // would not be 0.
  typedLine = "100";
  Command(CVirtualAccountView::CmdStopProfit);
  EXPECT_EQ(Boxes(), std::vector<std::string>{CVirtualAccountView::kStopProfitNoRightText});
  // Still empty, so the dialog callback never ran; the refusal comes before the dialog.
  EXPECT_EQ(shownTitle, "");
  EXPECT_EQ(Int("select count(*) from AccountStopProfit"), 0);
}

TEST_F(StorageTest, RemarkEditorStartsWithTheRemarkAndStoresTheEdit) {
  // Set on the account only, with no row in the table, so the editor must take its opening text
  // from the account.
  m_accounts->GetVirtualAccount("8002")->remark = "旧的";
  Make();
  Focus("8002");
  // A quote, a line break as CR LF: stored and read back unchanged.
  const std::string remark = "it's\r\n第二行";
  typedRemark = remark;
  Command(CVirtualAccountView::CmdEditRemark);
  EXPECT_EQ(shownRemark, "旧的");
  EXPECT_EQ(editorMode, CRemarkEditDlg::kVirtualMode);
  // Confirming the editor only posts the text; the account, the cell and the table change while
  // the message is handled.
  WndSystem::Queue().Pump();
  VirtualAccount* account = m_accounts->GetVirtualAccount("8002");
  EXPECT_EQ(std::string(account->remark.c_str()), remark);
  EXPECT_EQ(Text(account, C::Remark), remark);
  EXPECT_EQ(Value("select remark from VirtualAccountremark where accountid='8002'"), remark);
  // 编辑完成 without a change keeps the remark (the editor opened with it).
  typedRemark.reset();
  m_view->GetAccountGrid()->SetFocusedRow(nullptr);
  Focus("8002");
  Command(CVirtualAccountView::CmdEditRemark);
  EXPECT_EQ(shownRemark, remark);
  // Confirms exactly the text the editor opened with, line break included.
  typedRemark = shownRemark;
  Command(CVirtualAccountView::CmdEditRemark);
  WndSystem::Queue().Pump();
  // The second save replaced the row; it did not add another.
  EXPECT_EQ(Int("select count(*) from VirtualAccountremark where accountid='8002'"), 1);
  EXPECT_EQ(Value("select remark from VirtualAccountremark where accountid='8002'"), remark);
  // 400 bytes pass, 401 are refused and nothing is posted.
  typedRemark = std::string(400, 'x');
  Command(CVirtualAccountView::CmdEditRemark);
  typedRemark = std::string(401, 'y');
  Command(CVirtualAccountView::CmdEditRemark);
  // Only one box for two attempts, so the 400-byte text went through and only the 401-byte one was
  // refused.
  EXPECT_EQ(Boxes(), std::vector<std::string>{CRemarkEditDlg::kTooLongText});
  // An empty text is posted too.
  typedRemark = "";
  Command(CVirtualAccountView::CmdEditRemark);
  // The 400-byte text is still queued here. It is handled first and the empty text after it, so
  // the empty one is what remains.
  WndSystem::Queue().Pump();
  EXPECT_EQ(std::string(account->remark.c_str()), "");
  Restart();
  EXPECT_EQ(std::string(m_accounts->GetVirtualAccount("8002")->remark.c_str()), "");
}

TEST_F(StorageTest, RemarkMessageFindsTheAccountByIdAndFreesTheBuffer) {
  Make();
  auto deliver = [this](const char* text) {
    // The buffer's ownership moves into the message. strcpy does no bounds check, so the texts
    // passed here must stay shorter than the buffer.
    auto buffer = std::make_unique<RemarkEditBuffer>();
    std::strcpy(buffer->text, text);
    Deliver(UM_VirtualRemarkEdited, WndPayload(std::move(buffer)));
  };
  // No account remembered: nothing stored.
  deliver("lost");
  // With no editor opened yet the view has no id to store the text under, so the message is
  // dropped without a row.
  EXPECT_EQ(Int("select count(*) from VirtualAccountremark"), 0);
  Focus("8003");
  // The editor is opened and cancelled: opening it is enough for the view to remember the account.
  typedRemark.reset();
  Command(CVirtualAccountView::CmdEditRemark);
  // A reconnection frees the store's accounts: the id finds the new one.
  m_view.reset();
  m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
  AddAccount("8003");
  Make();
  Focus("8003");
  // The view is new as well, so the editor must be opened again before the message can find its
  // account.
  Command(CVirtualAccountView::CmdEditRemark);
  deliver("found");
  EXPECT_EQ(Value("select remark from VirtualAccountremark where accountid='8003'"), "found");
}

TEST_F(StorageTest, AFailingInsertKeepsTheOldRowAndSaysSo) {
  Make();
  VirtualAccount* account = m_accounts->GetVirtualAccount("8001");
  account->remark = "old";
  // Both old rows are stored before the triggers exist; afterwards no insert into these tables can
  // succeed.
  ASSERT_TRUE(m_view->SaveRemark(account));
  account->stopProfitLine = 10;
  ASSERT_TRUE(m_view->SaveStopProfit(account));
  for (const char* table : {"VirtualAccountremark", "AccountStopProfit"}) {
    // The trigger stops inserts but not deletes. An old row that survives therefore shows that a
    // failed save doesn't leave a delete behind without its insert.
    const std::string trigger = std::string("create trigger refuse_") + table + " before insert on " + table +
                                " begin select raise(abort, 'refused'); end";
    ASSERT_EQ(m_db->ExecuteBound(trigger.c_str(), {}), 0);
  }
  account->remark = "new";
  EXPECT_FALSE(m_view->SaveRemark(account));
  account->stopProfitLine = 20;
  EXPECT_FALSE(m_view->SaveStopProfit(account));
  // One box for each failed save, the remark's first.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"保存失败", "保存失败"}));
  EXPECT_EQ(Value("select remark from VirtualAccountremark where accountid='8001'"), "old");
  EXPECT_EQ(Int("select value from AccountStopProfit where accountid='8001'"), 10);
  EXPECT_EQ(LogCount("<Error> Save remark of 8001 fail"), 1);
  // The account keeps the new values.
  EXPECT_EQ(std::string(account->remark.c_str()), "new");
  EXPECT_EQ(account->stopProfitLine, 20);
  // A null account is answered with false and not dereferenced.
  EXPECT_EQ(m_view->SaveRemark(nullptr), false);
}
