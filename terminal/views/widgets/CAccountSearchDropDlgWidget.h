#pragma once
// The account search drop-down's window: a frameless window over the grid
// (header hidden) that never takes the focus, so the owner's search edit
// keeps the keys while the user clicks rows. It shows, hides and moves as
// the model says.
#include <QWidget>

class CAccountSearchDropDlg;
class ReportGridWidget;

class CAccountSearchDropDlgWidget : public QWidget {
 public:
  // parent: the owner's window, so that its modal run does not block this one.
  CAccountSearchDropDlgWidget(CAccountSearchDropDlg& model, QWidget* parent);
  ~CAccountSearchDropDlgWidget() override;

  ReportGridWidget* Grid() const { return m_pGrid; }
  CAccountSearchDropDlg& Model() { return m_model; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FollowModel();

  CAccountSearchDropDlg& m_model;
  ReportGridWidget* m_pGrid;
};
