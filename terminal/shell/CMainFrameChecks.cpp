// The main frame's consistency checks: each difference is a local notice to
// the message view, then a box or the message pane floated.
#include <cstring>

#include "AllAccountSnapshot.h"
#include "PositionSummary.h"
#include "CMainFrame.h"
#include "ConsistencyChecks.h"
#include "DockedView.h"
#include "FrameDataManager.h"
#include "FramePaneHost.h"
#include "KVMonitorAccountRecords.h"
#include "KelvoPrompt.h"
#include "Kelvo_Log.h"
#include "LoginSharedFields.h"
#include "OsFiles.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

// Compares the positions and money of operation accounts with those of fund accounts and reports
// the outcome. The position check has two halves: OnCheckPosition asks the data manager for a
// snapshot, naming the frame's window, and OnAllAccountSnapshot does the comparing once that
// message comes in. The money check needs no snapshot and runs at once on the two account
// managers. Both pass each difference through PostLocalNotice, which cuts the text to fit, and
// then leave the verdict to ShowCheckResult.
size_t CMainFrame::NoticeTextLength(const std::string& text) {
  // At most 255 bytes, never half a GBK character.
  size_t length = 0;
  while (length < text.size()) {
    const size_t next = length + static_cast<size_t>(OsLayer::GbkCharLength(text.c_str() + length));
    if (next > sizeof(RiskNoticeField::Message) - 1) break;
    length = next;
  }
  return length;
}

void CMainFrame::PostLocalNotice(const std::string& text) {
  auto notice = std::make_unique<RiskNoticeField>();
  // The zeroed record supplies the terminator: the copy below brings none, and the length limit
  // leaves at least the last byte untouched for the log's %s.
  std::memset(notice.get(), 0, sizeof(RiskNoticeField));
  std::memcpy(notice->Message, text.data(), NoticeTextLength(text));
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "<App> [%s]", notice->Message);
  DockedView* messages = GetView(9);
  // A notice nobody takes is freed here.
  if (messages != nullptr) PostWndMessage(messages->GetViewWnd(), UM_LocalNotice, notice);
}

std::string CMainFrame::CheckTimeText() const {
  char time[16] = "00:00:00";
  if (m_ctx.publicData != nullptr) m_ctx.publicData->GetServerTimeText(time);
  return time;
}

bool CMainFrame::CheckPositions(const AllAccountSnapshot& snapshot) {
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "<App> MainFrm checkPos");
  static const std::map<int, Kelvo_String> none;
  // Without login fields the mode is the zero byte, not the character '0'.
  const char mode = m_ctx.login != nullptr ? m_ctx.login->m_chPositionSyncMode : 0;
  return ConsistencyChecks::CheckPositions(m_ctx.publicData != nullptr ? m_ctx.publicData->GroupNames : none, snapshot,
                                           m_ctx.realAccounts, mode, CheckTimeText().c_str(),
                                           [this](const std::string& text) { PostLocalNotice(text); });
}

bool CMainFrame::CheckMoney() {
  static const std::map<int, Kelvo_String> none;
  return ConsistencyChecks::CheckMoney(m_ctx.publicData != nullptr ? m_ctx.publicData->GroupNames : none,
                                       m_ctx.virtualAccounts, m_ctx.realAccounts, CheckTimeText().c_str(),
                                       [this](const std::string& text) { PostLocalNotice(text); });
}

void CMainFrame::ShowCheckResult(bool consistent, const char* text) {
  if (consistent) {
    if (m_ctx.prompt != nullptr) m_ctx.prompt->Information(text, "");
    return;
  }
  // By now the differences have been posted; without pane 9 there is nothing to float.
  if (m_pPaneHost == nullptr || m_pPaneHost->FindPane(9) == nullptr) return;
  m_pPaneHost->ShowPane(9, true);
  const ScreenMetrics screen = m_pWindow != nullptr ? m_pWindow->GetScreenMetrics() : ScreenMetrics();
  const int s = screen.screenWidth;
  const int t = screen.screenHeight;
  // Dividing first drops the remainder: a 1920 by 1080 screen gives 192, 240, 1728 and 780, and a
  // width of 1925 gives the same 192 and 1728.
  m_pPaneHost->FloatPane(9, FrameRect{s / 10, t / 4 - 30, 9 * (s / 10), 3 * (t / 4) - 30});
}

void CMainFrame::OnCheckPosition() {
  if (m_ctx.dataManager != nullptr) m_ctx.dataManager->ReqAllAccountToQueue(GetMainWnd(), "");
}

void CMainFrame::OnAllAccountSnapshot(WndMessage& message) {
  std::unique_ptr<AllAccountSnapshot> snapshot = message.record.Take<AllAccountSnapshot>();
  // The message may carry a position summary instead; its accounts are moved into a new snapshot
  // so that both kinds take the same check. With neither, no result is shown.
  if (std::unique_ptr<PositionSummary> summary = message.record.Take<PositionSummary>()) {
    snapshot = std::make_unique<AllAccountSnapshot>();
    snapshot->accounts = std::move(summary->Accounts);
  }
  if (!snapshot) return;
  ShowCheckResult(CheckPositions(*snapshot), "所有产品操作账户和资金账户持仓量一致");
}

void CMainFrame::OnCheckMoney() {
  if (m_ctx.log != nullptr) m_ctx.log->Trace(3, "<App> [MainFrm] checkmoney");
  ShowCheckResult(CheckMoney(), "所有产品操作账户和资金账户资金一致");
}
