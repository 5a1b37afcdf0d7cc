#pragma once
// The Qt item model over a report grid (CKelvoReportControl). It owns no
// data: each painted cell asks the grid for its item metrics (in virtual
// mode the record then asks the pane's table), and the roles carry text,
// colours, font, icon, alignment, check state and tooltip. It never sorts:
// sorting belongs to the grid and the pane. Logical columns are the grid's
// columns in the order they were added; the header shows them in the
// grid's display order. One model serves the body rows, another the footer.
#include <QAbstractItemModel>
#include <QFont>
#include <QIcon>
#include <QVector>
#include <cstdint>
#include <vector>

#include "LogFont.h"
#include "ReportItemArgs.h"

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecord;
class CKelvoReportRow;

class ReportGridModel : public QAbstractItemModel {
 public:
  // Beside Qt's roles: the draw style of the item's metrics (int, -1 none).
  static constexpr int DrawStyleRole = Qt::UserRole + 1;

  ReportGridModel(CKelvoReportControl* control, bool footer, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  CKelvoReportRow* RowOf(const QModelIndex& index) const;
  CKelvoReportColumn* ColumnOf(int section) const;
  QModelIndex IndexOf(CKelvoReportRow* row, int section = 0) const;

  // The widget's side.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  // Forget cached looks (colours, fonts, icons) before a repaint.
  void Invalidate() { ++m_nGeneration; }
  void ControlDestroyed();
  // Where the pointer was when the drop came, in the grid's coordinates.
  void SetDropPoint(int x, int y) {
    m_nDropX = x;
    m_nDropY = y;
  }
  // Icons by number for a grid without an image list (drawn by the caller).
  void SetDrawnIcons(QVector<QIcon> icons);

 private:
  const KELVO_REPORTRECORDITEM_METRICS& MetricsOf(CKelvoReportRow* row, CKelvoReportColumn* column) const;
  const QFont& FontOf(const LogFont* font) const;
  QIcon IconOf(int index) const;
  QString MimeType() const;
  bool ParseDrag(const QMimeData* data, CKelvoReportControl*& source, std::vector<CKelvoReportRecord*>& records) const;

  CKelvoReportControl* m_pControl;
  bool m_bFooter;
  uint64_t m_nGeneration = 1;
  // The looks of the last cell asked for: a painted cell asks for all its roles in a row.
  mutable uint64_t m_nCachedGeneration = 0;
  mutable const CKelvoReportRow* m_pCachedRow = nullptr;
  mutable const CKelvoReportColumn* m_pCachedColumn = nullptr;
  mutable KELVO_REPORTRECORDITEM_METRICS m_cachedMetrics;
  mutable uint32_t m_nFontGeneration = 0;
  mutable LogFont m_fontKeys[4];
  mutable QFont m_fonts[4];
  mutable int m_nFontCount = 0;
  mutable uint32_t m_nIconGeneration = 0;
  mutable QVector<QIcon> m_icons;
  QVector<QIcon> m_drawnIcons;
  int m_nDropX = 0;
  int m_nDropY = 0;
};
