/*
 * Maps Qt's model indexes to the grid's rows and columns and answers the views from the grid. Tree
 * rows carry their row pointer in the index, while footer and virtual rows are flat and looked up
 * by number. data fetches a cell's metrics through MetricsOf and serves further roles from that
 * one-cell cache until Invalidate moves the generation on. Fonts and icons have caches of their
 * own, tied to the generations of the paint manager's fonts and the grid's image list. Checks and
 * edits go to the grid through setData, and drags carry addresses that ParseDrag tests before use.
 */
#include "ReportGridModel.h"

#include <QBitmap>
#include <QBrush>
#include <QIODevice>
#include <QDataStream>
#include <QImage>
#include <QMimeData>
#include <QPixmap>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportAlignment.h"

namespace {
// Vertical centring is fixed; a horizontal value other than centre or right falls to the left.
Qt::Alignment ToQtAlignment(int flags) {
  Qt::Alignment out = Qt::AlignVCenter;
  switch (flags & kAlignHorizontalMask) {
    case kAlignCenter: out |= Qt::AlignHCenter; break;
    case kAlignRight: out |= Qt::AlignRight; break;
    default: out |= Qt::AlignLeft; break;
  }
  return out;
}
}  // namespace

ReportGridModel::ReportGridModel(CKelvoReportControl* control, bool footer, QObject* parent)
    : QAbstractItemModel(parent), m_pControl(control), m_bFooter(footer) {}

// The reset makes the views drop their indexes, which may hold pointers to the grid's rows.
// Afterwards the model reports no rows and no columns.
void ReportGridModel::ControlDestroyed() {
  beginResetModel();
  m_pControl = nullptr;
  m_pCachedRow = nullptr;
  m_pCachedColumn = nullptr;
  endResetModel();
}

CKelvoReportColumn* ReportGridModel::ColumnOf(int section) const {
  return m_pControl != nullptr ? m_pControl->GetColumns()->GetAdded(section) : nullptr;
}

// Indexes of footer and virtual rows hold a null pointer, since index() makes them without a row,
// so the row is fetched by number. Only a tree index may be cast.
CKelvoReportRow* ReportGridModel::RowOf(const QModelIndex& index) const {
  if (!index.isValid() || m_pControl == nullptr) return nullptr;
  if (m_bFooter) return m_pControl->GetFooterRows()->GetAt(index.row());
  if (m_pControl->IsVirtualMode()) return m_pControl->GetRows()->GetAt(index.row());
  return static_cast<CKelvoReportRow*>(index.internalPointer());
}

QModelIndex ReportGridModel::IndexOf(CKelvoReportRow* row, int section) const {
  if (row == nullptr || m_pControl == nullptr) return QModelIndex();
  if (m_bFooter || m_pControl->IsVirtualMode()) return index(row->GetIndex(), section);
  // The position must be the number that index() hands to GetTopRow or GetChild: Qt compares
  // indexes by row, column and pointer, so a mismatch would give one row two identities.
  return createIndex(row->GetPositionInParent(), section, row);
}

QModelIndex ReportGridModel::index(int row, int column, const QModelIndex& parent) const {
  if (m_pControl == nullptr || row < 0 || column < 0 || column >= columnCount()) return QModelIndex();
  // Virtual and footer rows are flat and addressed by number, so a large
  // virtual grid makes no row objects for rows nobody paints.
  if (m_bFooter || m_pControl->IsVirtualMode()) {
    if (parent.isValid() || row >= rowCount()) return QModelIndex();
    return createIndex(row, column, nullptr);
  }
  CKelvoReportRow* child = nullptr;
  if (!parent.isValid()) {
    child = m_pControl->GetTopRow(row);
  } else if (CKelvoReportRow* p = RowOf(parent)) {
    child = p->GetChild(row);
  }
  return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ReportGridModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || m_pControl == nullptr || m_bFooter || m_pControl->IsVirtualMode()) return QModelIndex();
  CKelvoReportRow* row = static_cast<CKelvoReportRow*>(child.internalPointer());
  CKelvoReportRow* p = row != nullptr ? row->GetParentRow() : nullptr;
  // A parent index is in column 0, and rowCount reports children for that column alone; the two
  // must agree.
  return p != nullptr ? createIndex(p->GetPositionInParent(), 0, p) : QModelIndex();
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
  if (m_pControl == nullptr) return 0;
  if (m_bFooter) return parent.isValid() ? 0 : m_pControl->GetFooterRows()->GetCount();
  if (!parent.isValid()) return m_pControl->GetTopRowCount();
  if (m_pControl->IsVirtualMode() || parent.column() != 0) return 0;
  CKelvoReportRow* row = RowOf(parent);
  return row != nullptr ? row->GetChildCount() : 0;
}

bool ReportGridModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

int ReportGridModel::columnCount(const QModelIndex&) const {
  return m_pControl != nullptr ? m_pControl->GetColumns()->GetAddedCount() : 0;
}

// Returns a reference to the single cache slot, which the next call for another cell overwrites,
// so use it before asking again. The key is generation, row and column: after a change in the grid
// without Invalidate, the last cell would keep its old look. The cached generation starts at 0 and
// the live one at 1, which forces the first fetch.
const KELVO_REPORTRECORDITEM_METRICS& ReportGridModel::MetricsOf(CKelvoReportRow* row, CKelvoReportColumn* column) const {
  if (m_nCachedGeneration != m_nGeneration || m_pCachedRow != row || m_pCachedColumn != column) {
    m_pControl->GetItemMetrics(row, column, m_cachedMetrics);
    m_nCachedGeneration = m_nGeneration;
    m_pCachedRow = row;
    m_pCachedColumn = column;
  }
  return m_cachedMetrics;
}

// A null font stands for the paint manager's text font. A new font generation empties the cache by
// setting the count to zero. The reference points into a slot that a later call may refill.
const QFont& ReportGridModel::FontOf(const LogFont* font) const {
  const CKelvoReportPaintManager* paint = m_pControl->GetPaintManager();
  if (m_nFontGeneration != paint->GetFontGeneration()) {
    m_nFontGeneration = paint->GetFontGeneration();
    m_nFontCount = 0;
  }
  const LogFont& key = font != nullptr ? *font : paint->GetTextFont();
  for (int i = 0; i < m_nFontCount; ++i) {
    if (m_fontKeys[i] == key) return m_fonts[i];
  }
  // The first four fonts take slots 0 to 3; each further one overwrites slot 3, so the first three
  // stay cached.
  const int slot = m_nFontCount < 4 ? m_nFontCount++ : 3;
  m_fontKeys[slot] = key;
  m_fonts[slot] = ToQFont(key);
  return m_fonts[slot];
}

// Rebuilds the icons when the image list's generation has moved. A strip file wins over single
// files, and drawn icons serve only when the list names neither; a strip that fails to load leaves
// no icons at all. A number outside the list gives an empty icon.
QIcon ReportGridModel::IconOf(int index) const {
  if (index < 0) return QIcon();
  if (m_nIconGeneration != m_pControl->GetImageListGeneration()) {
    m_nIconGeneration = m_pControl->GetImageListGeneration();
    m_icons.clear();
    const ReportImageList& list = m_pControl->GetImageList();
    if (!list.stripFile.empty()) {
      QImage strip(FromGbkPath(list.stripFile));
      const int size = list.iconWidth > 0 ? list.iconWidth : 16;
      if (!strip.isNull()) {
        // Only whole tiles are cut: a strip 70 pixels wide with 16-pixel tiles gives four icons,
        // at 0, 16, 32 and 48. The next would end at 80, so the last 6 pixels are dropped.
        for (int x = 0; x + size <= strip.width(); x += size) {
          QPixmap pixmap = QPixmap::fromImage(strip.copy(x, 0, size, std::min(size, strip.height())));
          // Pixels of this colour become transparent; -1 leaves the mask out.
          if (list.transparentColor != -1)
            pixmap.setMask(pixmap.createMaskFromColor(ToQColor(list.transparentColor), Qt::MaskInColor));
          m_icons.push_back(QIcon(pixmap));
        }
      }
    } else if (!list.files.empty()) {
      // A file that does not load still takes its place, so the numbers after it do not shift.
      for (const std::string& file : list.files) m_icons.push_back(QIcon(FromGbkPath(file)));
    } else {
      m_icons = m_drawnIcons;
    }
  }
  return index < m_icons.size() ? m_icons[index] : QIcon();
}

void ReportGridModel::SetDrawnIcons(QVector<QIcon> icons) {
  m_drawnIcons = std::move(icons);
  // At generation 0 the difference wraps in the unsigned field to its largest value, which still
  // differs from 0.
  m_nIconGeneration = m_pControl->GetImageListGeneration() - 1;  // read again at the next icon
}

// A row may have no item in this column: text, colours and font then still come from the metrics,
// the edit text falls back to the shown text, and there is no checkbox.
QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
  CKelvoReportRow* row = RowOf(index);
  CKelvoReportColumn* column = ColumnOf(index.column());
  if (row == nullptr || column == nullptr) return QVariant();
  CKelvoReportRecordItem* item = m_pControl->GetItem(row, column);
  switch (role) {
    case Qt::DisplayRole:
      return FromGbk(MetricsOf(row, column).strText);
    case Qt::EditRole:
      // Editing starts from the item's own caption, not from the metrics' text, which can differ
      // from it.
      return item != nullptr ? FromGbk(item->GetCaption()) : FromGbk(MetricsOf(row, column).strText);
    case Qt::ForegroundRole:
      return QBrush(ToQColor(MetricsOf(row, column).clrForeground));
    case Qt::BackgroundRole:
      return QBrush(ToQColor(MetricsOf(row, column).clrBackground));
    case Qt::FontRole:
      return FontOf(MetricsOf(row, column).pFont);
    case Qt::DecorationRole: {
      const QIcon icon = IconOf(MetricsOf(row, column).nItemIcon);
      // Even a null icon in a valid variant would make Qt lay out the cell as one with a
      // decoration.
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ToQtAlignment(MetricsOf(row, column).nColumnAlignment));
    case Qt::CheckStateRole:
      // An invalid variant, unlike Unchecked, keeps Qt from drawing a box.
      if (item == nullptr || !item->GetHasCheckbox()) return QVariant();
      return item->IsChecked() ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole: {
      // A record item's own tooltip, else the one a virtual-mode table cell gives.
      if (item != nullptr && !item->GetTooltip().empty()) return FromGbk(item->GetTooltip());
      const std::string& tooltip = MetricsOf(row, column).strTooltip;
      return tooltip.empty() ? QVariant() : QVariant(FromGbk(tooltip));
    }
    case DrawStyleRole:
      return MetricsOf(row, column).nItemDrawStyle;
    default:
      return QVariant();
  }
}

// Stores nothing itself: a check goes to the grid and an edited text to the item's hook. Other
// roles, or a cell without an item, are refused.
bool ReportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  CKelvoReportRow* row = RowOf(index);
  CKelvoReportColumn* column = ColumnOf(index.column());
  CKelvoReportRecordItem* item = m_pControl != nullptr ? m_pControl->GetItem(row, column) : nullptr;
  if (item == nullptr) return false;
  if (role == Qt::CheckStateRole) {
    m_pControl->OnCheckFromView(row, column, value.toInt() == Qt::Checked);
  } else if (role == Qt::EditRole) {
    KELVO_REPORTRECORDITEM_ARGS args;
    args.pControl = m_pControl;
    args.pRow = row;
    args.pColumn = column;
    args.pItem = item;
    const std::string text = ToGbk(value.toString());
    item->OnEditChanged(&args, text.c_str());
  } else {
    return false;
  }
  // The cache must be dropped before dataChanged, which makes the view ask again; in the other
  // order it could be served the old text.
  Invalidate();
  emit dataChanged(index, index);
  return true;
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  CKelvoReportColumn* column = orientation == Qt::Horizontal ? ColumnOf(section) : nullptr;
  if (column == nullptr) return QVariant();
  switch (role) {
    case Qt::DisplayRole:
      return FromGbk(column->GetCaption());
    case Qt::DecorationRole: {
      const QIcon icon = IconOf(column->GetIconIndex());
      return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ToQtAlignment(column->GetHeaderAlignment()));
    case Qt::FontRole:
      return ToQFont(m_pControl->GetPaintManager()->GetCaptionFont());
    default:
      return QVariant();
  }
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex& index) const {
  CKelvoReportColumn* column = ColumnOf(index.column());
  const CKelvoReportRecordItem* item = nullptr;
  if (index.isValid() && m_pControl != nullptr && !m_bFooter && m_pControl->IsVirtualMode()) {
    // Every virtual row shows the virtual record, whose items answer for all
    // of them: the view asks every row's flags at each reset, and that makes
    // no row object.
    if (index.row() >= m_pControl->GetRows()->GetCount() || column == nullptr) return Qt::ItemIsDropEnabled;
    item = m_pControl->GetVirtualRecord()->GetItem(column);
  } else {
    CKelvoReportRow* row = RowOf(index);
    // The invalid root index ends here too. Qt asks for its flags when something is dropped on the
    // empty area, so it has to allow drops.
    if (row == nullptr || column == nullptr) return Qt::ItemIsDropEnabled;
    item = m_pControl->GetItem(row, column);
  }
  Qt::ItemFlags out = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (item != nullptr && item->GetHasCheckbox()) out |= Qt::ItemIsUserCheckable;
  if (!m_bFooter && m_pControl->IsItemEditable(item, column)) out |= Qt::ItemIsEditable;
  const int drag = m_pControl->GetDragDropFlags();
  // kReportDragWithin opens both directions, since such a drag starts and ends in this grid.
  if (!m_bFooter && (drag & (kReportDragWithin | kReportDragOut)) != 0) out |= Qt::ItemIsDragEnabled;
  if (!m_bFooter && (drag & (kReportDragWithin | kReportDropIn)) != 0) out |= Qt::ItemIsDropEnabled;
  return out;
}

Qt::DropActions ReportGridModel::supportedDropActions() const { return Qt::CopyAction | Qt::MoveAction; }

Qt::DropActions ReportGridModel::supportedDragActions() const { return Qt::CopyAction | Qt::MoveAction; }

// The key is written in hex, so its bytes cannot break the format name, and grids exchange rows
// only when their keys match. The key "AB" gives application/x-kelvo-report-4142. Without a key
// there is no format, and so no drag.
QString ReportGridModel::MimeType() const {
  if (m_pControl == nullptr || m_pControl->GetDragDropKey().empty()) return QString();
  return QStringLiteral("application/x-kelvo-report-") + QString::fromLatin1(QByteArray::fromStdString(m_pControl->GetDragDropKey()).toHex());
}

QStringList ReportGridModel::mimeTypes() const {
  const QString type = MimeType();
  return type.isEmpty() ? QStringList() : QStringList{type};
}

QMimeData* ReportGridModel::mimeData(const QModelIndexList& indexes) const {
  const QString type = MimeType();
  // Given a null result, the view starts no drag.
  if (type.isEmpty() || m_bFooter) return nullptr;
  std::vector<CKelvoReportRecord*> records;
  for (const QModelIndex& index : indexes) {
    CKelvoReportRow* row = RowOf(index);
    if (row == nullptr || row->GetRecord() == nullptr) continue;
    // The view passes an index for each selected cell, so one record turns up several times; it is
    // sent once, in the order first met.
    if (std::find(records.begin(), records.end(), row->GetRecord()) == records.end()) records.push_back(row->GetRecord());
  }
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  // ParseDrag reads the same layout: the grid's address, the count, then the records' addresses.
  // Two records make 8 + 4 + 16 = 28 bytes. The addresses mean something only inside this process.
  out << quint64(reinterpret_cast<quintptr>(m_pControl)) << qint32(records.size());
  for (CKelvoReportRecord* record : records) out << quint64(reinterpret_cast<quintptr>(record));
  auto* mime = new QMimeData();
  mime->setData(type, bytes);
  return mime;
}

// The source grid and records come from the drag's bytes: they are taken only
// when that grid still exists and still shows each record.
bool ReportGridModel::ParseDrag(const QMimeData* data, CKelvoReportControl*& source,
                                std::vector<CKelvoReportRecord*>& records) const {
  const QString type = MimeType();
  if (data == nullptr || type.isEmpty() || !data->hasFormat(type)) return false;
  QDataStream in(data->data(type));
  quint64 sourceAddress = 0;
  qint32 count = 0;
  in >> sourceAddress >> count;
  // A short read or a count outside 0 to 1000000 ends here, before the loop relies on it.
  if (in.status() != QDataStream::Ok || count < 0 || count > 1000000) return false;
  source = reinterpret_cast<CKelvoReportControl*>(static_cast<quintptr>(sourceAddress));
  // Nothing is called on source before this test, as the grid may have gone since the drag began.
  if (!CKelvoReportControl::IsLiveControl(source)) return false;
  records.clear();
  for (qint32 i = 0; i < count; ++i) {
    quint64 address = 0;
    in >> address;
    if (in.status() != QDataStream::Ok) return false;
    auto* record = reinterpret_cast<CKelvoReportRecord*>(static_cast<quintptr>(address));
    // A virtual grid's rows share its virtual record, which is compared separately. A false here
    // can leave records partly filled, so callers use the list only on true.
    if (!source->ShowsRecord(record) && !(source->IsVirtualMode() && record == source->GetVirtualRecord()))
      return false;
    records.push_back(record);
  }
  return true;
}

bool ReportGridModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
  CKelvoReportControl* source = nullptr;
  std::vector<CKelvoReportRecord*> records;
  // A null control needs no test of its own: MimeType is then empty and ParseDrag fails before
  // m_pControl is used. CanDropFrom likewise runs only with a live source.
  return !m_bFooter && ParseDrag(data, source, records) && m_pControl->CanDropFrom(source);
}

bool ReportGridModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
  CKelvoReportControl* source = nullptr;
  std::vector<CKelvoReportRecord*> records;
  if (m_bFooter || !ParseDrag(data, source, records) || !m_pControl->CanDropFrom(source)) return false;
  CKelvoReportRow* target = nullptr;
  // Qt passes a row of 0 or more for a drop between rows, and -1 with the row as parent for a drop
  // on it. On empty space it gives neither, and target stays null.
  if (row >= 0)
    target = RowOf(index(row, 0, parent));
  else if (parent.isValid())
    target = RowOf(parent);
  m_pControl->OnDrop(source, records, target, m_nDropX, m_nDropY);
  // The grids move nothing themselves: the owner does what a drop means.
  return false;
}
