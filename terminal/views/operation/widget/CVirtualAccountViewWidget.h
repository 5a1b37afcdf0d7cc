#pragma once
// The operation-account pane: the account grid and the batch-group grid (one
// shown at a time) over the bottom bar of the look-up edit, "查询" and
// "显示分组监控", and the grids' context menus; in the paging layout the bar of
// group buttons above the batch grid with its drop list, and the groups'
// own windows; 批量第三方报单's error list.
#include <memory>
#include <vector>

#include "BatchGroupDialogWindows.h"
#include "BatchGroupTabStrip.h"
#include "CVirtualGroupInfoDlgWidget.h"
#include "ReportPaneWidget.h"

class CBatchOrderErrorDlgWidget;
class CBitmapStatic;
class CDropListDlgWidget;
class CVirtualAccountView;
class CVirtualGroupInfoDlg;
class CVirtualGroupInfoDlgWidget;
class QCheckBox;
class QLineEdit;
class QPushButton;
class ReportGridWidget;

class CVirtualAccountViewWidget : public ReportPaneWidget {
 public:
  // The view must outlive the widget.
  explicit CVirtualAccountViewWidget(CVirtualAccountView* view, QWidget* parent = nullptr);
  ~CVirtualAccountViewWidget() override;

  ReportGridWidget* GetAccountGridWidget() const { return m_pAccountGrid; }
  ReportGridWidget* GetBatchGridWidget() const { return m_pBatchGrid; }
  QLineEdit* GetQueryEdit() const { return m_pEdit; }
  QPushButton* GetQueryButton() const { return m_pButton; }
  QCheckBox* GetBatchCheckBox() const { return m_pCheck; }
  QWidget* GetGroupBar() const { return m_pBar; }
  const std::vector<CBitmapStatic*>& GetGroupButtons() const { return m_strip.GetTabs(); }
  CDropListDlgWidget* GetGroupPickListWidget() const { return m_strip.GetPickerWidget(); }
  CVirtualGroupInfoDlgWidget* GetGroupWindow(const CVirtualGroupInfoDlg* dialog) const { return m_windows.Find(dialog); }
  // Shows what the view says now (otherwise done once control returns to the event loop).
  void SyncWithView();
  // Dialog 237's window, made the first time the view shows it; null before.
  CBatchOrderErrorDlgWidget* GetBatchErrorDlgWidget() const { return m_pBatchErrorDlg.get(); }

 protected:
  // The pane on screen or not: a hidden pane's grids are not visible.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The pane's mouse events go to the view's pre-translation first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnQuery();
  void ScheduleSync();
  void SyncButtons();

  CVirtualAccountView* m_pView;
  ReportGridWidget* m_pAccountGrid;
  ReportGridWidget* m_pBatchGrid;
  QLineEdit* m_pEdit;
  QPushButton* m_pButton;
  QCheckBox* m_pCheck;
  QWidget* m_pBar;
  BatchGroupTabStrip m_strip;
  BatchGroupDialogWindows<CVirtualGroupInfoDlg, CVirtualGroupInfoDlgWidget> m_windows;
  bool m_bSyncPending = false;
  std::unique_ptr<CBatchOrderErrorDlgWidget> m_pBatchErrorDlg;
};
