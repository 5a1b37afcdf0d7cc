#pragma once
// A report grid that tells a window when the rows on screen changed (scrolled
// vertically, or the view resized, shown or given new rows): it posts
// UM_GridScrolled (no parameters) to the notify window, which then asks for
// the rows that became visible.
#include "CKelvoReportControl.h"
#include "WndHandle.h"

class CScrollReportControl : public CKelvoReportControl {
 public:
  // 0: nobody is told.
  void SetNotifyWnd(WndHandle wnd) { m_hNotifyWnd = wnd; }
  WndHandle GetNotifyWnd() const { return m_hNotifyWnd; }
  void OnVScroll() override;
  void OnShownRowsChanged() override;

 private:
  void TellNotifyWnd();
  WndHandle m_hNotifyWnd = 0;
};
