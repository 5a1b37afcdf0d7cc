// The frame's two position moves: dialog 224 with the fund choice allowed,
// then the fund-account pane's move with both accounts; a missing choice
// logs its line and Cancel moves nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "CVirtualAccountSelectDlg.h"
#include "CommonHelpers.h"
#include "KVMonitorAccountRecords.h"
#include "Kelvo_Log.h"
#include "LogFolderTestSupport.h"
#include "MainFrameTestSupport.h"
#include "RealAccountPositionMoves.h"
#include "VirtualAccount.h"

namespace {

// Pane 2's view, recording the moves it is asked for.
class MovingFundView : public TestView, public RealAccountPositionMoves {
 public:
  using TestView::TestView;
  void MovePositionsIn(VirtualAccount* operation, RealAccount* fund) override { Record("in", operation, fund); }
  void MovePositionsOut(VirtualAccount* operation, RealAccount* fund) override { Record("out", operation, fund); }
  std::vector<std::string> moves;

 private:
  // A null account is written as the word null, so a wrong call shows up in the comparison instead
  // of crashing the test.
  void Record(const char* way, VirtualAccount* operation, RealAccount* fund) {
    moves.push_back(std::string(way) + " " + (operation ? operation->accountId.c_str() : "null") + " " +
                    (fund ? fund->accountId.c_str() : "null"));
  }
};

class MainFramePositionMovesTest : public MainFrameTest {
 protected:
  // The base set-up comes first because the stores and the registry used below belong to it. The
  // accounts and the pane 2 factory must be in place before Answer makes the frame.
  void SetUp() override {
    MainFrameTest::SetUp();
    m_log = std::make_unique<Kelvo_Log>();
    m_log->Init("shell", 4);
    m_log->SetMainDir(At("log_files").c_str());
    log = m_log.get();
    SetTerminalLog(m_log.get());
    auto* fund = new RealAccount(nullptr);
    fund->accountId = "8001";
    fund->brokerId = "0001";
    funds.AddRealAccount(fund);
    // Both accounts carry group 3, the fund account through this link and the operation account in
    // its own field.
    AccountGroupField link{};
    std::strcpy(link.InvestorID, "8001");
    link.GroupID = 3;
    fund->AddGroupLink(link);
    auto* operation = new VirtualAccount(nullptr, nullptr);
    operation->accountId = "v01";
    operation->groupId = 3;
    operations.AddVirtualAccount(operation);
    // The view is handed over to the frame's side in the returned parts; fundView merely observes
    // it and must not be used after the view is gone.
    registry.Register(2, [this](MainFrameServices& frame, int) {
      auto view = std::make_unique<MovingFundView>(journal, 2, frame, false);
      fundView = view.get();
      return PaneViewParts{std::move(view), {}};
    });
  }
  // The base tears down first, while the log still exists for anything that writes to it. The
  // global pointer is then cleared before the log it points to is destroyed.
  void TearDown() override {
    MainFrameTest::TearDown();
    SetTerminalLog(nullptr);
    m_log.reset();
  }
  // The picker answers as the user would: the fund account chosen or not, then OK or Cancel.
  void Answer(const char* fund, bool ok, bool clearOperation = false) {
    // The lambda runs long after Answer has returned, so it copies its arguments; fund must
    // therefore point to text that outlives the call, as the literals do. Nothing displays the
    // dialog here, so the lambda calls OnInitDialog itself before it reads or changes a control.
    neighbours.runVirtualAccountSelect = [this, fund, ok, clearOperation](CVirtualAccountSelectDlg& dialog) {
      ++runs;
      dialog.OnInitDialog();
      fundBoxEnabled = dialog.IsFundBoxEnabled();
      if (fund != nullptr) {
        // The index is set first and the change handler called by hand, since no real list box
        // sends the notification. With a null fund the selection stays as OnInitDialog left it.
        dialog.m_nFundSel = dialog.m_fundList.FindStringExact(fund);
        dialog.OnSelChangeRealAccount();
      }
      // Cancel returns after the choice was made but without calling OnOK.
      if (!ok) return CVirtualAccountSelectDlg::kIdCancel;
      if (clearOperation) {
        // The store lost the account between the listing and OK.
        dialog.m_operationList.ResetContent();
        // Index 0 remains a valid selection, but its text names no account in the store, which
        // holds only v01.
        dialog.m_operationList.InsertString(0, "gone");
        dialog.m_nOperationSel = 0;
      }
      // A refused OnOK is reported as Cancel, so a test that sees moves knows that OnOK accepted
      // the choices.
      return dialog.OnOK() ? CVirtualAccountSelectDlg::kIdOk : CVirtualAccountSelectDlg::kIdCancel;
    };
    // The frame is made last, with the picker already in place, so a test can call its moves
    // straight after Answer.
    Make({2});
  }
  std::string LogText() const { return ReadLogFolder(At("log_files")); }

  std::unique_ptr<Kelvo_Log> m_log;
  MovingFundView* fundView = nullptr;
  int runs = 0;
  bool fundBoxEnabled = false;
};

// Each move runs the picker afresh, hence two runs, and the order of the recorded moves shows that
// neither command is mistaken for the other.
TEST_F(MainFramePositionMovesTest, OkWithBothChoicesReachesTheFundPaneWithBothAccounts) {
  Answer("8001", true);
  ASSERT_NE(fundView, nullptr);
  frame->OnMovePositionsIn();
  frame->OnMovePositionsOut();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(fundBoxEnabled);
  EXPECT_EQ(fundView->moves, (std::vector<std::string>{"in v01 8001", "out v01 8001"}));
  const std::string text = LogText();
  EXPECT_NE(text.find("MainFrm Adjus pos to VirAccount"), std::string::npos);
  EXPECT_NE(text.find("MainFrm Adjust Position Out VirAccount"), std::string::npos);
}

// The fund account is chosen before the Cancel, so the empty list comes from the Cancel and not
// from a missing choice.
TEST_F(MainFramePositionMovesTest, CancelMovesNothing) {
  Answer("8001", false);
  frame->OnMovePositionsIn();
  frame->OnMovePositionsOut();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(fundView->moves.empty());
}

// The picker ends with OK here, so the frame itself has to notice that the chosen name leads to no
// account.
TEST_F(MainFramePositionMovesTest, AMissingOperationAccountAfterOkLogsItsLineAndMovesNothing) {
  Answer("8001", true, true);
  frame->OnMovePositionsOut();
  EXPECT_TRUE(fundView->moves.empty());
  EXPECT_NE(LogText().find("<Error> VirtualAccount is null"), std::string::npos);
}

}  // namespace
