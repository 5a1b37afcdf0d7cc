/*
 * Funnels both hooks into one posted message; a scroll runs the base handling before the post.
 */
#include "CScrollReportControl.h"

#include "PostWndMessage.h"
#include "WndMessageIds.h"

void CScrollReportControl::OnVScroll() {
  CKelvoReportControl::OnVScroll();
  TellNotifyWnd();
}

void CScrollReportControl::OnShownRowsChanged() { TellNotifyWnd(); }

void CScrollReportControl::TellNotifyWnd() {
  if (m_hNotifyWnd != 0) PostWndMessage(m_hNotifyWnd, UM_GridScrolled, 0, 0);
}
