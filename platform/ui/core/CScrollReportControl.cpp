#include "CScrollReportControl.h"

#include "PostWndMessage.h"
#include "WndMessageIds.h"

void CScrollReportControl::OnVScroll() {
  CKelvoReportControl::OnVScroll();
  if (m_hNotifyWnd != 0) PostWndMessage(m_hNotifyWnd, UM_GridScrolled, 0, 0);
}
