// The main frame's two position moves: the account pair is chosen in dialog
// 224 and the fund-account pane moves the positions.
#include "CMainFrame.h"
#include "CVirtualAccountSelectDlg.h"
#include "CommonHelpers.h"
#include "DockedView.h"
#include "Kelvo_Log.h"
#include "RealAccountPositionMoves.h"

// Runs the dialog and returns true only when both accounts are chosen. The out parameters are
// written before the null tests, so after false they may be half set and must not be used.
bool CMainFrame::ChooseAccountPair(VirtualAccount*& operation, RealAccount*& fund) {
  // The dialog takes the prompt by reference, so a null one has to be refused before it is built.
  if (!m_neighbours.runVirtualAccountSelect || m_ctx.prompt == nullptr) return false;
  CVirtualAccountSelectDlg dialog({m_ctx.virtualAccounts, m_ctx.realAccounts}, *m_ctx.prompt);
  dialog.EnableRealAccountChoice();
  if (m_neighbours.runVirtualAccountSelect(dialog) != CVirtualAccountSelectDlg::kIdOk) return false;
  operation = dialog.GetVirtualAccount();
  fund = dialog.GetRealAccount();
  if (operation == nullptr) {
    if (m_ctx.log != nullptr) m_ctx.log->Trace(1, "<Error> VirtualAccount is null");
    return false;
  }
  if (fund == nullptr) {
    if (m_ctx.log != nullptr) m_ctx.log->Trace(1, "<Error> RealtualAccount is null");
    return false;
  }
  return true;
}

void CMainFrame::OnMovePositionsIn() {
  LogUi("MainFrm Adjus pos to VirAccount");
  VirtualAccount* operation = nullptr;
  RealAccount* fund = nullptr;
  if (!ChooseAccountPair(operation, fund)) return;
  // The cast gives null both when pane 2 does not exist and when its view cannot move positions;
  // the chosen pair is then dropped without a message.
  if (auto* moves = dynamic_cast<RealAccountPositionMoves*>(GetView(2))) moves->MovePositionsIn(operation, fund);
}

void CMainFrame::OnMovePositionsOut() {
  LogUi("MainFrm Adjust Position Out VirAccount");
  VirtualAccount* operation = nullptr;
  RealAccount* fund = nullptr;
  if (!ChooseAccountPair(operation, fund)) return;
  if (auto* moves = dynamic_cast<RealAccountPositionMoves*>(GetView(2))) moves->MovePositionsOut(operation, fund);
}
