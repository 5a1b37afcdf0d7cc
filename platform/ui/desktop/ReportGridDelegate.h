#pragma once
// Paints the report grid's cells (the roles of ReportGridModel, then the grid
// lines of the paint manager) and runs in-place editing through the item's
// hooks: OnEditChanging on every change of the text (a refused change puts
// the editor back), OnEditChanged with the final text, OnCancelEdit on Escape.
#include <QStyledItemDelegate>

class CKelvoReportControl;
class ReportGridModel;

class ReportGridDelegate : public QStyledItemDelegate {
 public:
  ReportGridDelegate(CKelvoReportControl* control, ReportGridModel* model, QObject* parent);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  void ControlDestroyed() { m_pControl = nullptr; }

 private:
  void OnCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

  CKelvoReportControl* m_pControl;
  ReportGridModel* m_pModel;
};
