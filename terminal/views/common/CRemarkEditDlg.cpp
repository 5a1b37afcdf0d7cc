/*
 * Copies the edited remark into a heap buffer and posts it to the pane window that the mode string
 * selects.
 */
#include "CRemarkEditDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "KelvoPrompt.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "RemarkEditBuffer.h"
#include "WndMessageIds.h"

bool CRemarkEditDlg::OnOK() {
  if (static_cast<int>(m_strEdit.size()) > kMaxBytes) {
    m_prompt.Information(kTooLongText, "");
    return false;
  }
  auto buffer = std::make_unique<RemarkEditBuffer>();
  // The cap of kSize - 1 keeps the copy inside the buffer, with its last byte untouched, whatever
  // kMaxBytes lets through.
  std::memcpy(buffer->text, m_strEdit.data(), std::min<size_t>(m_strEdit.size(), RemarkEditBuffer::kSize - 1));
  if (m_pFrame == nullptr) return true;
  if (m_strMode == kVirtualMode) {
    PostWndMessage(m_pFrame->GetVirtualAccountWnd(), UM_VirtualRemarkEdited, buffer);
  } else if (m_strMode == kRealMode) {
    PostWndMessage(m_pFrame->GetRealAccountWnd(), UM_RealRemarkEdited, buffer);
  }
  // Not posted: the buffer is still ours and goes here.
  return true;
}
