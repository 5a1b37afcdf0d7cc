#pragma once
// The dialog of one batch group of fund accounts (分组信息): grid 28 over the whole client
// area. Closing it (close box, Esc, Enter, a double click on the title bar where the
// window system reports one) tells the model, which tells the view; the view
// then has the window destroyed.
#include <QWidget>

class CRealGroupInfoDlg;
class ReportGridWidget;

class CRealGroupInfoDlgWidget : public QWidget {
 public:
  // The model must outlive the widget.
  explicit CRealGroupInfoDlgWidget(CRealGroupInfoDlg& model);

  ReportGridWidget* GetGridWidget() const { return m_pGrid; }
  // The title as the model has it now.
  void UpdateTitle();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  CRealGroupInfoDlg& m_model;
  ReportGridWidget* m_pGrid;
};
