#pragma once
// The fund-account pane: the account grid and the batch-group grid over the
// view's grids (one shown at a time), under them the check button
// "显示分组监控"; in page mode the strip of page tabs above the batch grid
// with the picker of group names, and the groups' own dialogs. A right click
// on either grid opens its menu.
#include <vector>

#include "BatchGroupDialogWindows.h"
#include "BatchGroupTabStrip.h"
#include "CRealGroupInfoDlgWidget.h"
#include "ReportPaneWidget.h"

class CBitmapStatic;
class CDropListDlgWidget;
class CRealAccountView;
class CRealGroupInfoDlg;
class CRealGroupInfoDlgWidget;
class QCheckBox;
class ReportGridWidget;

class CRealAccountViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CRealAccountViewWidget(CRealAccountView* view, QWidget* parent = nullptr);
  ~CRealAccountViewWidget() override;

  ReportGridWidget* GetAccountGridWidget() const { return m_pAccountGrid; }
  ReportGridWidget* GetBatchGridWidget() const { return m_pBatchGrid; }
  QCheckBox* GetCheckButton() const { return m_pCheck; }
  const std::vector<CBitmapStatic*>& GetTabs() const { return m_strip.GetTabs(); }
  CDropListDlgWidget* GetPickerWidget() const { return m_strip.GetPickerWidget(); }
  CRealGroupInfoDlgWidget* GetGroupDialog(const CRealGroupInfoDlg* dialog) const { return m_dialogs.Find(dialog); }
  // Shows what the view says now (otherwise done once control returns to the event loop).
  void SyncWithView();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // The pane's mouse events go to the view's message pre-filter first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScheduleSync();
  void SyncTabs();
  void LayoutChildren();

  CRealAccountView* m_pView;
  ReportGridWidget* m_pAccountGrid;
  ReportGridWidget* m_pBatchGrid;
  QCheckBox* m_pCheck;
  BatchGroupTabStrip m_strip;
  BatchGroupDialogWindows<CRealGroupInfoDlg, CRealGroupInfoDlgWidget> m_dialogs;
  bool m_bSyncPending = false;
};
