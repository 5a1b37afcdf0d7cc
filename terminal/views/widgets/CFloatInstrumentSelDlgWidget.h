#pragma once
// The account search pop-up's window: a frameless topmost window with the
// search edit over the grid. The grid never takes the focus, so a click on a
// row is handled while the edit keeps it; the window hides when the edit
// loses the focus.
#include <QWidget>

#include "CFloatInstrumentSelDlg.h"

class QLineEdit;
class ReportGridWidget;

class CFloatInstrumentSelDlgWidget : public QWidget {
 public:
  explicit CFloatInstrumentSelDlgWidget(CFloatInstrumentSelDlg& model);

  // The frame's show: topmost at (550, 300), 260 x 150, the accounts read
  // once, the edit emptied and given the keys.
  void ShowPopup();
  void FocusEdit();

  QLineEdit* SearchEdit() const { return m_pEdit; }
  ReportGridWidget* Grid() const { return m_pGrid; }
  CFloatInstrumentSelDlg& Model() { return m_model; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CFloatInstrumentSelDlg& m_model;
  QLineEdit* m_pEdit;
  ReportGridWidget* m_pGrid;
};
