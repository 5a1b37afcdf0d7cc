#pragma once
// The window of one batch group's dialog (分组信息) of either account pane:
// its grid over the whole client area. Closing it (close box, Esc, a double
// click on the title bar where the window system reports one, and Enter where
// the pane's dialog takes it) tells the model, which tells the view; the view
// then has the window destroyed.
#include <QWidget>

class BatchGroupInfoDlg;
class ReportGridWidget;

class BatchGroupInfoDlgWidget : public QWidget {
 public:
  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  // The title as the model has it now.
  void UpdateTitle();

 protected:
  // The model must outlive the widget. height: the pixels of the pane's dialog.
  BatchGroupInfoDlgWidget(BatchGroupInfoDlg& model, int height, bool enterCloses);

  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  BatchGroupInfoDlg& m_model;
  ReportGridWidget* m_pGrid;
  bool m_bEnterCloses;
};
