/*
 * Does the least a pane's view owes the frame: one ready message, an export mark and the release
 * of posted records.
 */
#include "PlaceholderView.h"

#include "MainFrameServices.h"
#include "PaneIds.h"
#include "PostWndMessage.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

PlaceholderView::PlaceholderView(int paneId, MainFrameServices& frame) : m_nPaneId(paneId), m_frame(frame) {}

void PlaceholderView::OnInitialUpdate() {
  if (m_bReadyPosted || m_nPaneId == 21) return;
  // Set before posting, so a repeated initial update posts nothing.
  m_bReadyPosted = true;
  PostWndMessage(m_frame.GetMainWnd(), UM_ViewReady, 0, 0);
}

void PlaceholderView::ExportAll(const std::string&) {
  const int mark = PaneIds::ExportMarkOfPane(m_nPaneId);
  if (mark != 0) m_frame.SetExported(mark);
}

void PlaceholderView::OnWndMessage(WndMessage& message) { message.record.Reset(); }
