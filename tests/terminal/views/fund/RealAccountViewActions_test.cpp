// The fund-account pane's menus and what the user does to an account there:
// the 状态 click's question and its selection without the right, and the
// remark editor with the stored remark.
#include <memory>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CRemarkEditDlg.h"
#include "FundViewTestSupport.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "PostWndMessage.h"
#include "RemarkEditBuffer.h"
#include "VirtualAccount.h"
#include "ReportNotify.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

// A detail view's window: the keys it is given.
class KeyWindow : public WndReceiver {
 public:
  // The registration is built from this object, so the handle exists as soon as the window does. A
  // frame handle set from it is good only while this object lives.
  KeyWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    messages.push_back(message.message);
    // Take moves the record out of the message, so the key belongs to this window afterwards. A
    // message without an AccountKey is still counted in messages but adds nothing to keys.
    if (auto key = message.record.Take<AccountKey>()) keys.push_back(std::move(key));
  }
  std::vector<uint32_t> messages;
  std::vector<std::unique_ptr<AccountKey>> keys;

 private:
  WndRegistration m_registration;
};

class ActionsTest : public FundViewTest {
 protected:
  // The captions go into the database before a test calls MakeView, so the slot of a column such
  // as Status or Remark can be looked up in the view made later.
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  // Writes a menu as one number per item, the sign telling enabled from greyed: a greyed 32894
  // becomes -32894. A separator has command 0 and stays 0 either way.
  std::vector<int> Commands(const PaneMenuItems& items) {
    std::vector<int> commands;
    for (const PaneMenuItem& item : items) commands.push_back(item.enabled ? item.command : -item.command);
    return commands;
  }
  // Builds the notification by hand for the test to pass to OnGridNotify. Populate comes first so
  // that the row index is looked up among the rows as they stand now. The row is a display
  // position, not an account.
  ReportNotify ClickOn(int row, int column) {
    m_view->GetAccountGrid()->Populate();
    ReportNotify notify;
    notify.code = NM_CLICK;
    notify.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(row);
    notify.pColumn = m_view->GetSlot(column);
    return notify;
  }
  // Posts the new remark as the editor would and pumps at once, so the caller can check the result
  // on the next line. The text must fit the buffer's fixed array, as strcpy doesn't check it.
  void Edited(const char* text) {
    auto buffer = std::make_unique<RemarkEditBuffer>();
    std::strcpy(buffer->text, text);
    PostWndMessage(m_view->GetWnd(), UM_RealRemarkEdited, buffer);
    WndSystem::Queue().Pump();
  }
  // Belongs to the fixture rather than the view, so the questions asked add up over several views
  // made in one test.
  ScriptedPrompt m_prompt;
};

TEST_F(ActionsTest, MenusOfBothGridsByWhereTheClickHit) {
  BatchAccountGroup group;
  group.name = "G1";
  m_accounts->AddBatchGroup(group);
  MakeView();
  struct Case {
    const char* what;
    PaneMenuTarget target;
    bool groupPlatform;
    bool pageMode;
    std::vector<int> commands;  // negative: greyed
  };
  const PaneMenuTarget accountRow{CRealAccountView::kAccountGridId, PaneMenuTarget::DataRow, 0};
  const PaneMenuTarget accountTotal{CRealAccountView::kAccountGridId, PaneMenuTarget::TotalRow, -1};
  const PaneMenuTarget batchRow{CRealAccountView::kBatchGridId, PaneMenuTarget::DataRow, 0};
  const PaneMenuTarget batchTotal{CRealAccountView::kBatchGridId, PaneMenuTarget::TotalRow, -1};
  const PaneMenuTarget batchEmpty{CRealAccountView::kBatchGridId, PaneMenuTarget::Outside, -1};
  // The total row greys the two commands that need a single account, 32894 and 32904. The group
  // platform keeps just the last three, without a separator. Page mode greys 32859 and 32860 of
  // the batch menu.
  const Case cases[] = {
      {"account row", accountRow, false, false, {32870, 32894, 32903, 32904, 0, 32793, 32816, 32817}},
      {"account total", accountTotal, false, false, {32870, -32894, 32903, -32904, 0, 32793, 32816, 32817}},
      {"group platform", accountRow, true, false, {32793, 32816, 32817}},
      {"batch row", batchRow, false, false, {32858, 32859, 32860, 0, 32861, 32862, 32863}},
      {"batch page mode", batchRow, false, true, {32858, -32859, -32860, 0, 32861, 32862, 32863}},
      {"batch total", batchTotal, false, false, {}},
      {"batch empty area", batchEmpty, false, false, {}},
  };
  for (const Case& c : cases) {
    m_public.PlatformType = c.groupPlatform ? 1 : 0;
    // The view is kept and told to read setting 13 again only when the mode changes: on for the
    // page-mode case, off again for the one after it. The value is changed in memory, and setting
    // 13 must exist because the pointer isn't checked.
    if (c.pageMode != m_view->IsGroupPageMode()) {
      m_system->GetConfig(13)->value = c.pageMode ? 1 : 0;
      m_view->LoadGroupPageMode();
    }
    EXPECT_EQ(Commands(m_view->ContextMenu(c.target)), c.commands) << c.what;
  }
  m_public.PlatformType = 0;
  // The bitmaps of the report items.
  const PaneMenuItems items = m_view->OnContextMenu(true);
  // Index 4 is the separator, so 5, 6 and 7 are the commands 32793, 32816 and 32817 from the
  // account-row case.
  EXPECT_EQ(items[5].bitmap, 186);
  EXPECT_EQ(items[6].bitmap, 185);
  EXPECT_EQ(items[7].bitmap, 187);
}

TEST_F(ActionsTest, StatusClickAsksWithTheRightAndSelectsWithoutIt) {
  RealAccount* open = AddAccount("A1");
  RealAccount* closed = AddAccount("B1");
  // '1' is the status that forbids opening positions. It is set before the view is made, so the
  // two rows start in opposite states.
  closed->accountStatus = '1';
  MakeView();
  m_view->SetPrompt(&m_prompt);
  // One "no" for each of the two clicks. A declined question must leave both statuses as they
  // were.
  m_prompt.AddAnswer(KelvoPrompt::kNo);
  m_prompt.AddAnswer(KelvoPrompt::kNo);
  m_view->OnGridNotify(ClickOn(0, Status), false);
  m_view->OnGridNotify(ClickOn(1, Status), false);
  ASSERT_EQ(m_prompt.GetAsked().size(), 2u);
  // The question offers the opposite of the present state: A1 at '0' may be forbidden to open, B1
  // at '1' may be allowed again.
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "确定将资金账户A1 修改为 不允许开仓？");
  EXPECT_EQ(m_prompt.GetAsked()[1].text, "确定将资金账户B1 修改为 允许开仓？");
  EXPECT_EQ(open->accountStatus, '0');
  EXPECT_EQ(closed->accountStatus, '1');

  // Without the force-close right: no question, the account is selected.
  m_view.reset();
  KeyWindow info, pos, orders, trades;
  m_frame.accountInfoWnd = info.Handle();
  m_frame.posDetailWnd = pos.Handle();
  m_frame.accountOrderWnd = orders.Handle();
  m_frame.tradeDetailWnd = trades.Handle();
  // Applied last in MakeView, so it overrides the right the context starts with. The view has to
  // be made again because it takes its context when constructed.
  m_adjustContext = [](RealAccountViewContext& context) { context.forceCloseRight = false; };
  MakeView();
  m_view->SetPrompt(&m_prompt);
  m_view->OnGridNotify(ClickOn(0, Status), false);
  // The selection reaches the other windows as posted messages, so nothing is there to check until
  // the queue is pumped. The count of 2 is from the first view's clicks: no question was added.
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_prompt.GetAsked().size(), 2u);
  EXPECT_EQ(info.messages, (std::vector<uint32_t>{UM_ShowAccountInfo}));
  ASSERT_EQ(pos.keys.size() + orders.keys.size() + trades.keys.size(), 3u);
  // A receiver takes ownership of the key it gets, so the three detail windows need separate
  // AccountKey objects rather than a shared one.
  EXPECT_NE(pos.keys[0].get(), orders.keys[0].get());
  EXPECT_NE(orders.keys[0].get(), trades.keys[0].get());
  EXPECT_EQ(pos.keys[0]->accountId, "A1");
}

TEST_F(ActionsTest, RemarkEditorShowsTheRemarkAndAQuoteIsStoredAsTyped) {
  RealAccount* a = AddAccount("A1", "0009");
  // The row goes in after the account was added, so the "old" found below shows that making the
  // view reads the stored remarks. The broker must match too, hence 0009 in both places.
  ASSERT_EQ(m_db->Execute("insert into RealAccountremark(accountid,remark,brokerid) values('A1','old','0009')"), 0);
  std::string shown;
  std::string mode;
  m_view.reset();
  MakeView();
  EXPECT_EQ(std::string(a->remark.c_str()), "old");
  // 1181 before any editor opened: ignored, the buffer freed by the pump.
  Edited("nobody");
  EXPECT_EQ(std::string(a->remark.c_str()), "old");
  m_view.reset();
  // Takes the place of the modal dialog: it initialises it, notes what it shows and returns a
  // result without waiting for a user. It captures locals of this test by reference, so it may run
  // only while the test body does.
  m_adjustContext = [&](RealAccountViewContext& context) {
    context.runRemarkEditDlg = [&](CRemarkEditDlg& dialog) {
      dialog.OnInitDialog();
      shown = dialog.GetEditText();
      mode = dialog.GetMode();
      return 1;
    };
  };
  MakeView();
  m_view->SetPrompt(&m_prompt);
  m_view->GetAccountGrid()->Populate();
  // The command works on the focused row, so the grid is populated first and row 0 given the
  // focus.
  m_view->GetAccountGrid()->SetFocusedRow(m_view->GetAccountGrid()->GetRows()->GetAt(0));
  ScriptedFilePicker picker;
  m_view->OnCommand(CRealAccountView::CmdEditRemark, picker, m_prompt);
  EXPECT_EQ(shown, "old");
  EXPECT_EQ(mode, "RealAccount");
  // A single quote put unescaped into the SQL would end the literal early. The text has one, and
  // double quotes as well.
  Edited("O'Brien's \"desk\"");
  EXPECT_EQ(Text(a, Remark), "O'Brien's \"desk\"");
  // One row, not two: the new remark replaces the stored one.
  EXPECT_EQ(Int("select count(*) from RealAccountremark where accountid='A1' and brokerid='0009'"), 1);
  // Read back as the store loads it.
  a->remark = "";
  // Memory was cleared first, so the text compared next can only have come from the database.
  m_accounts->LoadRemarks();
  EXPECT_EQ(std::string(a->remark.c_str()), "O'Brien's \"desk\"");

  // A failing insert rolls the delete back: the old row stays; memory keeps the new text.
  ASSERT_EQ(m_db->Execute("create trigger no_remark before insert on RealAccountremark begin "
                          "select raise(abort,'refused'); end"),
            0);
  // The trigger refuses the insert after the old row was deleted. Without the rollback the remark
  // would be lost from the database.
  Edited("newer");
  EXPECT_EQ(std::string(a->remark.c_str()), "newer");
  ASSERT_FALSE(m_prompt.GetAsked().empty());
  EXPECT_EQ(m_prompt.GetAsked().back().text, "保存失败");
  a->remark = "";
  m_accounts->LoadRemarks();
  EXPECT_EQ(std::string(a->remark.c_str()), "O'Brien's \"desk\"");
}

// The first two refusals of a move, each before anything is asked or sent.
TEST_F(ActionsTest, AMoveWithoutAnOperationAccountOrAConnectionIsRefused) {
  RealAccount* fund = AddAccount("A1");
  MakeView();
  m_view->SetPrompt(&m_prompt);
  VirtualAccount operation(nullptr, nullptr);
  operation.accountId = "op1";
  bool asked = false;
  m_view.reset();
  // The flag turns true if a move gets as far as asking for positions, which none of the three
  // refused moves may do.
  m_adjustContext = [&](RealAccountViewContext& context) {
    context.requestAccountPositions = [&](WndHandle, const char*, void*) { asked = true; };
  };
  MakeView();
  m_view->SetPrompt(&m_prompt);
  // A null operation account is refused in both directions with the same message. The third move
  // has an account, so it gets to the connection check and fails there.
  m_view->MovePositionsIn(nullptr, fund);
  m_view->MovePositionsOut(nullptr, fund);
  // No risk-monitor API: the connection counts as down.
  m_view->MovePositionsOut(&operation, fund);
  ASSERT_EQ(m_prompt.GetAsked().size(), 3u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "没有该账户监控信息！");
  EXPECT_EQ(m_prompt.GetAsked()[0].caption, "提示");
  EXPECT_EQ(m_prompt.GetAsked()[1].text, "没有该账户监控信息！");
  EXPECT_EQ(m_prompt.GetAsked()[2].text, "与服务器连接断开");
  EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace fundtest
