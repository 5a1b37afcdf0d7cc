// The fund-account pane's menu A commands of this part: 近交割月... opens the
// near-delivery dialog on request; 合约持仓同步 is greyed unless an account row
// was hit, left out with the other account commands on a group platform, and
// runs dialog 256 preset with the focused account, logging the answer.
#include <gtest/gtest.h>

#include <cstring>

#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CPosSyncSelectDlg.h"
#include "FundViewTestSupport.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorAccountRecords.h"
#include "KelvoPrompt.h"
#include "KelvoFilePicker.h"
#include "PaneMenu.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

namespace fundtest {
namespace {

// Both operation accounts and both fund accounts belong to group 7, and cu2401 is the one
// instrument added here. The chooser's lists are checked against this data.
class PosSyncTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    // Set before any test makes its view, since the view gets its operation accounts when it is
    // built.
    m_operationAccounts = &m_operation;
    for (const char* id : {"v01", "v02"}) {
      auto* account = new VirtualAccount(nullptr, nullptr);
      account->accountId = id;
      account->groupId = 7;
      m_operation.AddVirtualAccount(account);
    }
    m_instruments->AddInstrument(MakeFutures("cu2401", "cu", "SHFE"));
    for (const char* id : {"8001", "8002"}) {
      RealAccount* fund = AddAccount(id);
      // Value-initialised to zero, so the copied id is terminated and fields not set here hold
      // nothing stray.
      AccountGroupField link{};
      std::strcpy(link.InvestorID, id);
      link.GroupID = 7;
      fund->AddGroupLink(link);
    }
  }
  // Lists the command numbers in menu order, including entries whose command is 0, so one
  // comparison covers content and position.
  std::vector<int> Commands(const PaneMenuItems& items, bool enabledOnly = false) {
    std::vector<int> commands;
    for (const PaneMenuItem& item : items)
      if (!enabledOnly || item.enabled) commands.push_back(item.command);
    return commands;
  }
  // Goes through the grid's rows as displayed and uses each row's index to reach the table row and
  // its account. Rows without an account are passed over, and an unknown id leaves the focus as it
  // was.
  void Focus(const char* id) {
    CKelvoReportRows* rows = m_view->GetAccountGrid()->GetRows();
    for (int i = 0; i < rows->GetCount(); ++i) {
      CKelvoReportRow* row = rows->GetAt(i);
      if (RealAccount* account = CRealAccountView::AccountOf(m_view->GetAccountTable()->GetRow(row->GetIndex()));
          account != nullptr && account->accountId == id)
        m_view->GetAccountGrid()->SetFocusedRow(row);
    }
  }

  VirtualAccountManager m_operation{nullptr};
};

TEST_F(PosSyncTest, TheMenuGreysTheSyncWithoutAnAccountRowAndDropsTheAccountCommandsOnAGroupPlatform) {
  MakeView();
  PaneMenuTarget target;
  target.gridId = CRealAccountView::kAccountGridId;
  // The sync command 32904 is at index 3, which is why items[3] is examined below. It keeps that
  // place when greyed.
  const std::vector<int> all = {32870, 32894, 32903, 32904, 0, 32793, 32816, 32817};
  for (PaneMenuTarget::Place place : {PaneMenuTarget::Outside, PaneMenuTarget::TotalRow, PaneMenuTarget::DataRow}) {
    target.place = place;
    const PaneMenuItems items = m_view->ContextMenu(target);
    EXPECT_EQ(Commands(items), all);
    EXPECT_EQ(items[3].enabled, place == PaneMenuTarget::DataRow);
    EXPECT_STREQ(items[3].text, "合约持仓同步");
  }
  // The view already exists, so the platform type must be read each time the menu is built. The
  // target is still a data row from the loop, and even so the first five entries go.
  m_public.PlatformType = 1;
  EXPECT_EQ(Commands(m_view->ContextMenu(target)), (std::vector<int>{32793, 32816, 32817}));
}

TEST_F(PosSyncTest, TheSyncRunsTheChooserForTheFocusedAccountAndLogsTheAnswerSendingNothing) {
  int runs = 0;
  // Takes the place of running the dialog: it initialises the dialog, checks the preset, makes a
  // choice and confirms it. It has to be set before MakeView, which passes it to the view.
  m_runPosSyncDlg = [&runs](CPosSyncSelectDlg& dialog) {
    ++runs;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetFundText(), "8002");
    EXPECT_FALSE(dialog.IsFundBoxEnabled());
    EXPECT_EQ(dialog.m_operationList.Entries(), (std::vector<std::string>{"v01", "v02"}));
    EXPECT_EQ(dialog.m_instrumentList.Entries(), std::vector<std::string>{"cu2401"});
    // Index 1 of v01, v02 is v02, the operation account expected in the log line.
    dialog.m_nOperationSel = 1;
    dialog.m_strInstrumentText = "cu2401";
    // Reports OK only if the dialog accepted the choice, so a refused choice would count as a
    // cancel and the log check would fail.
    return dialog.OnOK() ? CPosSyncSelectDlg::kIdOk : CPosSyncSelectDlg::kIdCancel;
  };
  MakeView();
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  // Without a focused account nothing runs.
  m_view->OnCommand(CRealAccountView::CmdPosSync, picker, prompt);
  EXPECT_EQ(runs, 0);
  Focus("8002");
  // Taken after the focus is set, so the later comparison covers the sync command alone.
  const size_t calls = m_frame.Calls().size();
  m_view->OnCommand(CRealAccountView::CmdPosSync, picker, prompt);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(prompt.GetAsked().empty());
  EXPECT_NE(LogText().find("<App> RealVew PosSync [8002][v02][cu2401]"), std::string::npos);
  // Nothing else was asked of the frame, and the pane has no server to send to.
  EXPECT_EQ(m_frame.Calls().size(), calls);

  // Comes after the comparison of call counts because this command does call the frame, once.
  m_view->OnCommand(CRealAccountView::CmdNearDelivery, picker, prompt);
  EXPECT_EQ(m_frame.CountCalls("OpenNearDeliveryDialog 1"), 1);
}

TEST_F(PosSyncTest, CancelLogsNothing) {
  m_runPosSyncDlg = [](CPosSyncSelectDlg&) { return CPosSyncSelectDlg::kIdCancel; };
  MakeView();
  // With no focused account the dialog would not run at all, and the missing log line would prove
  // nothing about cancelling.
  Focus("8001");
  ScriptedFilePicker picker;
  ScriptedPrompt prompt;
  m_view->OnCommand(CRealAccountView::CmdPosSync, picker, prompt);
  EXPECT_EQ(LogText().find("RealVew PosSync"), std::string::npos);
}

}  // namespace
}  // namespace fundtest
