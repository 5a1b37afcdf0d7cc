#pragma once
// The operation-account pane: the account grid and the batch-group grid (one
// shown at a time) over the bottom bar of the look-up edit, "查询" and
// "显示分组监控", and the grids' context menus.
#include <memory>

#include <QWidget>

class CVirtualAccountView;
class KelvoFilePicker;
class KelvoPrompt;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class ReportGridWidget;

class CVirtualAccountViewWidget : public QWidget {
 public:
  // The view must outlive the widget.
  explicit CVirtualAccountViewWidget(CVirtualAccountView* view, QWidget* parent = nullptr);
  ~CVirtualAccountViewWidget() override;

  ReportGridWidget* GetAccountGridWidget() const { return m_pAccountGrid; }
  ReportGridWidget* GetBatchGridWidget() const { return m_pBatchGrid; }
  QLineEdit* GetQueryEdit() const { return m_pEdit; }
  QPushButton* GetQueryButton() const { return m_pButton; }
  QCheckBox* GetBatchCheckBox() const { return m_pCheck; }
  // The menu of one grid with its bitmaps; null when nothing is shown. The caller owns it.
  QMenu* BuildContextMenu(bool batchGrid, bool rowHit, bool totalRow);

 private:
  void OnQuery();
  void ShowContextMenu(bool batchGrid, bool rowHit, bool totalRow);

  CVirtualAccountView* m_pView;
  ReportGridWidget* m_pAccountGrid;
  ReportGridWidget* m_pBatchGrid;
  QLineEdit* m_pEdit;
  QPushButton* m_pButton;
  QCheckBox* m_pCheck;
  std::unique_ptr<KelvoPrompt> m_prompt;
  std::unique_ptr<KelvoFilePicker> m_picker;
};
