#pragma once
// The operation-account pane: the account grid and the batch-group grid (one
// shown at a time) over the bottom bar of the look-up edit, "查询" and
// "显示分组监控", and the grids' context menus.
#include <memory>

#include "ReportPaneWidget.h"

class CBatchOrderErrorDlgWidget;
class CVirtualAccountView;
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
  // Dialog 237's window, made the first time the view shows it; null before.
  CBatchOrderErrorDlgWidget* GetBatchErrorDlgWidget() const { return m_pBatchErrorDlg.get(); }

 protected:
  // The pane on screen or not: a hidden pane's grids are not visible.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void OnQuery();

  CVirtualAccountView* m_pView;
  ReportGridWidget* m_pAccountGrid;
  ReportGridWidget* m_pBatchGrid;
  QLineEdit* m_pEdit;
  QPushButton* m_pButton;
  QCheckBox* m_pCheck;
  std::unique_ptr<CBatchOrderErrorDlgWidget> m_pBatchErrorDlg;
};
