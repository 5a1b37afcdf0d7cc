/*
 * Declares the picker dialog over a CAccountSelectDlg that it holds by reference, so the model
 * must outlive the window's use of it. The child widgets are raw pointers owned through Qt's
 * parent chain, and the accessors hand them out without passing on ownership.
 */
#pragma once
// The account picker's window: frameless, dragged by its top 45 pixels, its
// pictures drawn as text, both grids with the drawn icons.
#include <QDialog>
#include <QPoint>

#include "CAccountSelectDlg.h"

class CExEdit;
class CKelvoButton;
class QLabel;
class ReportGridWidget;

class CAccountSelectDlgWidget : public QDialog {
 public:
  explicit CAccountSelectDlgWidget(CAccountSelectDlg& model, QWidget* parent = nullptr);

  CExEdit* SearchEdit() const { return m_pSearch; }
  CKelvoButton* Button(int id) const;
  QLabel* CountLabel() const { return m_pCount; }
  ReportGridWidget* AvailableGrid() const { return m_pAvailable; }
  ReportGridWidget* ChosenGrid() const { return m_pChosen; }

  // Overridden so that the model's OnOK decides whether the dialog may close.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CKelvoButton* AddButton(int id, const char* text, const QRect& place);
  void Refresh();

  CAccountSelectDlg& m_model;
  CExEdit* m_pSearch;
  QLabel* m_pCount;
  ReportGridWidget* m_pAvailable;
  ReportGridWidget* m_pChosen;
  bool m_bDragging = false;
  // Set by the press that starts a drag; read only while m_bDragging is true.
  QPoint m_dragOffset;
};
