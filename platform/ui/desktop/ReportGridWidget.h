#pragma once
// The one grid widget of every pane and grid dialog: shows a
// CKelvoReportControl in a QTreeView over ReportGridModel (a tree when a
// column is the tree column, flat otherwise), with the footer rows pinned in
// a strip below. User actions go back to the grid, which notifies its owner.
// Points of hit tests and notifications are in this widget's coordinates.
#include <QTreeView>
#include <QWidget>

#include "ReportControlView.h"

class CKelvoReportControl;
class QHeaderView;
class ReportGridDelegate;
class ReportGridModel;
class ReportTreeView;

class ReportGridWidget : public QWidget, public ReportControlView {
 public:
  // The grid must outlive the widget or tell it when it goes (it does).
  explicit ReportGridWidget(CKelvoReportControl* control, QWidget* parent = nullptr);
  ~ReportGridWidget() override;

  CKelvoReportControl* GetControl() const { return m_pControl; }
  QTreeView* GetTreeView() const;
  QTreeView* GetFooterView() const;
  ReportGridModel* GetModel() const { return m_pModel; }
  ReportGridModel* GetFooterModel() const { return m_pFooterModel; }

  // ReportControlView
  void BeginResetRows() override;
  void EndResetRows() override;
  void ColumnsChanged() override;
  void StyleChanged() override;
  void SortChanged() override;
  void Redraw() override;
  void RedrawRow(CKelvoReportRow* row) override;
  void RedrawFooter() override;
  bool GetShownRows(int& first, int& count) override;
  void FocusRow(CKelvoReportRow* row, CKelvoReportColumn* column) override;
  void ExpandRow(CKelvoReportRow* row, bool expanded) override;
  void EnsureVisible(CKelvoReportRow* row) override;
  bool HitTest(int x, int y, ReportHitInfo& info) override;
  int BestFitWidth(CKelvoReportColumn* column) override;
  void ControlDestroyed() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A header dragged off the header hides its column, when the header allows it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ReportTreeView;
  void ApplyColumns();
  void ApplyExpansion();
  void ApplyAutoSizing();
  void SyncFooterColumns();
  void UpdateFooterGeometry();
  void OnSectionMoved(int logical, int oldVisual, int newVisual);
  void OnSectionResized(int logical, int oldSize, int newSize);
  void OnCurrentChanged(const QModelIndex& current);
  void OnSelectionChanged();
  void Click(int code, const QPoint& viewportPoint, QTreeView* view);
  QPoint ToGridPoint(const QPoint& viewportPoint, QTreeView* view) const;

  CKelvoReportControl* m_pControl;
  ReportGridModel* m_pModel;
  ReportGridModel* m_pFooterModel;
  ReportGridDelegate* m_pDelegate;
  ReportGridDelegate* m_pFooterDelegate;
  ReportTreeView* m_pView;
  ReportTreeView* m_pFooter;
  int m_nPressedSection = -1;
  int m_nSyncing = 0;  // changes the widget makes itself do not go back to the grid
};
