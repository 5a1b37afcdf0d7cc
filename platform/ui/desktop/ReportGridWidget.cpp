/*
 * Shows a report grid as two tree views, one for the body and one for the footer rows, each with
 * its own model and delegate, and keeps grid and views in step both ways. Changes coming from the
 * grid are applied with m_nSyncing raised. While it is above zero, the handlers for selection,
 * expansion and column signals report nothing to the grid, so a change does not echo back. What
 * the user does goes to the grid's On methods with rows and columns looked up through the model.
 * The grid may go first: ControlDestroyed then clears m_pControl, which is why it is tested before
 * use.
 */
#include "ReportGridWidget.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridDelegate.h"
#include "ReportGridModel.h"

// The tree view with the grid's mouse, scroll, drag and empty-grid behaviour.
class ReportTreeView : public QTreeView {
 public:
  ReportTreeView(ReportGridWidget* owner, bool footer) : QTreeView(owner), m_pOwner(owner), m_bFooter(footer) {}
  // Opens Qt's protected size hint to BestFitWidth.
  int ContentWidth(int column) const { return sizeHintForColumn(column); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // The base class runs first, here and in the two handlers below, so the selection is up to
    // date when the grid hears of the click. The right button is reported on press, the left one
    // on release.
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) m_pOwner->Click(NM_RCLICK, event->position().toPoint(), this);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) m_pOwner->Click(NM_CLICK, event->position().toPoint(), this);
  }
  // Qt follows the second press with a release as well, so the grid gets NM_CLICK, NM_DBLCLK and
  // NM_CLICK again.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) m_pOwner->Click(NM_DBLCLK, event->position().toPoint(), this);
  }
  void scrollContentsBy(int dx, int dy) override {
    QTreeView::scrollContentsBy(dx, dy);
    // The footer shows no scroll bar, so it takes the body's offset to keep its columns under the
    // body's.
    if (!m_bFooter && dx != 0 && m_pOwner->m_pFooter != nullptr)
      m_pOwner->m_pFooter->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    if (!m_bFooter && dy != 0 && m_pOwner->m_pControl != nullptr) m_pOwner->m_pControl->OnVScroll();
  }
  void startDrag(Qt::DropActions actions) override {
    CKelvoReportControl* control = m_pOwner->m_pControl;
    if (control != nullptr) {
      std::vector<CKelvoReportRow*> rows;
      for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (CKelvoReportRow* row = m_pOwner->m_pModel->RowOf(index)) rows.push_back(row);
      }
      // startDrag gets no event to read a position from, so the pointer's present place is used.
      const QPoint at = m_pOwner->ToGridPoint(viewport()->mapFromGlobal(QCursor::pos()), this);
      // The grid must hear of the drag before the base class starts it, because that call returns
      // only when the drag is over.
      control->OnBeginDrag(rows, at.x(), at.y());
    }
    QTreeView::startDrag(actions);
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    QTreeView::dragMoveEvent(event);
    // The base class judges the row under the pointer. The model's answer does not depend on row
    // or column, so it also opens the empty space below the rows.
    if (m_pOwner->m_pModel->canDropMimeData(event->mimeData(), event->dropAction(), -1, -1, QModelIndex()))
      event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    const QPoint at = m_pOwner->ToGridPoint(event->position().toPoint(), this);
    // Stored before the base class runs, because that calls the model's dropMimeData, which hands
    // the point to the grid.
    m_pOwner->m_pModel->SetDropPoint(at.x(), at.y());
    QTreeView::dropEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QTreeView::paintEvent(event);
    CKelvoReportControl* control = m_pOwner->m_pControl;
    if (m_bFooter || control == nullptr || model()->rowCount() > 0) return;
    // The grid's text for an empty list, drawn 8 pixels below the top of the viewport.
    const std::string& text = control->GetPaintManager()->GetNoItemsText();
    if (text.empty()) return;
    QPainter painter(viewport());
    painter.setPen(ToQColor(control->GetPaintManager()->m_clrWindowText));
    painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, FromGbk(text));
  }

 private:
  ReportGridWidget* m_pOwner;
  bool m_bFooter;
};

// Sets up both views and connects their signals before attaching to the grid, then pulls in the
// state the grid already has.
ReportGridWidget::ReportGridWidget(CKelvoReportControl* control, QWidget* parent)
    : QWidget(parent),
      m_pControl(control),
      m_pModel(new ReportGridModel(control, false, this)),
      m_pFooterModel(new ReportGridModel(control, true, this)),
      m_pDelegate(new ReportGridDelegate(control, m_pModel, this)),
      m_pFooterDelegate(new ReportGridDelegate(control, m_pFooterModel, this)),
      m_pView(new ReportTreeView(this, false)),
      m_pFooter(new ReportTreeView(this, true)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 against 0 gives the body the spare height; UpdateFooterGeometry fixes the footer's.
  layout->addWidget(m_pView, 1);
  layout->addWidget(m_pFooter, 0);

  m_pView->setModel(m_pModel);
  m_pView->setItemDelegate(m_pDelegate);
  // With one height for the rows Qt measures a single row instead of each, which keeps a large
  // virtual grid quick.
  m_pView->setUniformRowHeights(true);
  m_pView->setAllColumnsShowFocus(true);
  m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pView->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
  m_pView->setSortingEnabled(false);  // the grid and its owner sort, never the view
  // Qt follows a finished move by clearing or removing the dragged cells itself; here the grid's
  // owner decides that, so copying is the default.
  m_pView->setDefaultDropAction(Qt::CopyAction);
  // In overwrite mode a drop lands on a row, not between two.
  m_pView->setDragDropOverwriteMode(true);
  m_pView->header()->setSectionsClickable(true);
  m_pView->header()->setStretchLastSection(false);
  m_pView->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  m_pFooter->setModel(m_pFooterModel);
  m_pFooter->setItemDelegate(m_pFooterDelegate);
  m_pFooter->setUniformRowHeights(true);
  m_pFooter->setRootIsDecorated(false);
  // Hidden, the header still holds the widths and order that SyncFooterColumns copies from the
  // body.
  m_pFooter->setHeaderHidden(true);
  m_pFooter->setSelectionMode(QAbstractItemView::NoSelection);
  m_pFooter->setFocusPolicy(Qt::NoFocus);
  // The hidden bar still keeps the offset that the body's scrollContentsBy sets.
  m_pFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_pFooter->header()->setStretchLastSection(false);
  m_pFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QHeaderView* header = m_pView->header();
  connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
    if (m_pControl != nullptr) m_pControl->OnHeaderClick(m_pModel->ColumnOf(logical));
    SortChanged();  // the header flips its indicator by itself: the grid's state holds
  });
  // A right click on the header is a right click outside the rows, on its column.
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](const QPoint& pos) {
    if (m_pControl == nullptr) return;
    const QPoint at = header->mapTo(this, pos);
    m_pControl->OnRowClick(NM_RCLICK, nullptr, m_pModel->ColumnOf(header->logicalIndexAt(pos.x())), at.x(), at.y());
  });
  connect(header, &QHeaderView::sectionMoved, this, &ReportGridWidget::OnSectionMoved);
  connect(header, &QHeaderView::sectionResized, this, &ReportGridWidget::OnSectionResized);
  // expanded fires for the user's click and for setExpanded in code alike; the counter tells them
  // apart. The same holds for collapsed.
  connect(m_pView, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (m_nSyncing == 0 && m_pControl != nullptr) m_pControl->OnExpandFromView(m_pModel->RowOf(index), true);
  });
  connect(m_pView, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (m_nSyncing == 0 && m_pControl != nullptr) m_pControl->OnExpandFromView(m_pModel->RowOf(index), false);
  });
  // setModel creates the selection model, so these connections must come after it; another
  // setModel would leave them on the old one.
  connect(m_pView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  connect(m_pView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });

  // The header's viewport, not the header, receives the mouse events that eventFilter needs.
  header->viewport()->installEventFilter(this);
  // From here on the grid can call back into this widget, so the views have to be complete.
  if (m_pControl != nullptr) m_pControl->AttachView(this);
  // A grid populated before it had a widget: show its state as it is.
  ColumnsChanged();
  StyleChanged();
  ApplyExpansion();
  SortChanged();
  UpdateFooterGeometry();
  // Focus comes last, because a reset in ColumnsChanged would drop the current row again.
  if (m_pControl != nullptr && m_pControl->GetFocusedRow() != nullptr)
    FocusRow(m_pControl->GetFocusedRow(), m_pControl->GetFocusedColumn());
}

ReportGridWidget::~ReportGridWidget() {
  // Leaves the grid no pointer to a deleted widget. If the grid went first, m_pControl is already
  // null.
  if (m_pControl != nullptr) m_pControl->AttachView(nullptr);
}

QTreeView* ReportGridWidget::GetTreeView() const { return m_pView; }

QTreeView* ReportGridWidget::GetFooterView() const { return m_pFooter; }

void ReportGridWidget::ControlDestroyed() {
  // Cleared before the models reset, so signals and questions set off by the resets no longer
  // reach the grid.
  m_pControl = nullptr;
  m_pDelegate->ControlDestroyed();
  m_pFooterDelegate->ControlDestroyed();
  m_pModel->ControlDestroyed();
  m_pFooterModel->ControlDestroyed();
}

// ---- rows ----

void ReportGridWidget::BeginResetRows() {
  // Stays raised until EndResetRows lowers it, so the two calls must be paired. The selection lost
  // in the reset is thus not reported as the user's doing.
  ++m_nSyncing;
  m_pModel->BeginReset();
  m_pFooterModel->BeginReset();
}

void ReportGridWidget::EndResetRows() {
  // The caches go first, because ending the reset makes the views ask again, and a new row may sit
  // at an old row's address.
  m_pModel->Invalidate();
  m_pFooterModel->Invalidate();
  m_pModel->EndReset();
  m_pFooterModel->EndReset();
  ApplyExpansion();
  // A reset forgets the header's state: put the grid's back.
  ApplyColumns();
  SortChanged();
  UpdateFooterGeometry();
  --m_nSyncing;
  // Told last, when expansion, columns and footer are back in place.
  if (m_pControl != nullptr) m_pControl->OnShownRowsChanged();
}

// Walks the grid's tree with a stack of its own instead of recursion. Children are pushed for
// expanded rows only, so nothing under a collapsed row is visited. A virtual grid is flat and
// needs no walk.
void ReportGridWidget::ApplyExpansion() {
  if (m_pControl == nullptr || m_pControl->IsVirtualMode()) return;
  ++m_nSyncing;
  // Expanded records show their children.
  std::vector<CKelvoReportRow*> stack;
  for (int i = 0; i < m_pControl->GetTopRowCount(); ++i) stack.push_back(m_pControl->GetTopRow(i));
  while (!stack.empty()) {
    CKelvoReportRow* row = stack.back();
    stack.pop_back();
    if (row->HasChildren() && row->IsExpanded()) {
      m_pView->setExpanded(m_pModel->IndexOf(row), true);
      for (int i = 0; i < row->GetChildCount(); ++i) stack.push_back(row->GetChild(i));
    }
  }
  --m_nSyncing;
}

void ReportGridWidget::Redraw() {
  m_pModel->Invalidate();
  m_pFooterModel->Invalidate();
  // update only queues a paint, so several redraws in a row cost one.
  m_pView->viewport()->update();
  m_pFooter->viewport()->update();
}

void ReportGridWidget::RedrawRow(CKelvoReportRow* row) {
  m_pModel->Invalidate();
  m_pFooterModel->Invalidate();
  QTreeView* view = row->GetType() == CKelvoReportRow::kFooterRow ? m_pFooter : m_pView;
  ReportGridModel* model = view == m_pFooter ? m_pFooterModel : m_pModel;
  const QRect rect = view->visualRect(model->IndexOf(row));
  // The index covers column 0 alone, so the strip is widened to the whole viewport to repaint the
  // other cells too.
  view->viewport()->update(QRect(0, rect.top(), view->viewport()->width(), rect.height()));
}

void ReportGridWidget::RedrawFooter() {
  m_pFooterModel->Invalidate();
  m_pFooter->viewport()->update();
}

// False means the body is not on screen; true with a count of 0 means it is shown without a row at
// its top. The numbers come from row(), which counts among siblings, so in a flat grid they are
// places in the list.
bool ReportGridWidget::GetShownRows(int& first, int& count) {
  first = count = 0;
  if (!m_pView->isVisible()) return false;
  const QModelIndex top = m_pView->indexAt(QPoint(0, 0));
  if (!top.isValid()) return true;
  const QModelIndex bottom = m_pView->indexAt(QPoint(0, m_pView->viewport()->height() - 1));
  first = top.row();
  // No row at the bottom edge means the rows end above it: with 5 rows and the first at 0, last is
  // 4 and count 5.
  const int last = bottom.isValid() ? bottom.row() : m_pView->model()->rowCount() - 1;
  count = last - first + 1;
  return true;
}

void ReportGridWidget::FocusRow(CKelvoReportRow* row, CKelvoReportColumn* column) {
  // Without the counter, OnCurrentChanged would hand the focus straight back to the grid that is
  // setting it.
  ++m_nSyncing;
  const int section = column != nullptr && m_pControl != nullptr ? m_pControl->GetColumns()->AddedIndexOf(column) : 0;
  // A negative section is raised to 0, the one also used when no column is given. A null row gives
  // an invalid index, which clears the selection below.
  const QModelIndex index = m_pModel->IndexOf(row, std::max(0, section));
  if (index.isValid())
    m_pView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  else
    m_pView->selectionModel()->clear();
  --m_nSyncing;
}

void ReportGridWidget::ExpandRow(CKelvoReportRow* row, bool expanded) {
  ++m_nSyncing;
  m_pView->setExpanded(m_pModel->IndexOf(row), expanded);
  --m_nSyncing;
}

// scrollTo also opens collapsed parents. m_nSyncing is not raised here, so the grid hears of such
// an opening through OnExpandFromView.
void ReportGridWidget::EnsureVisible(CKelvoReportRow* row) { m_pView->scrollTo(m_pModel->IndexOf(row)); }

void ReportGridWidget::OnCurrentChanged(const QModelIndex& current) {
  if (m_nSyncing != 0 || m_pControl == nullptr) return;
  m_pControl->OnFocusFromView(m_pModel->RowOf(current), m_pModel->ColumnOf(current.column()));
}

void ReportGridWidget::OnSelectionChanged() {
  if (m_nSyncing != 0 || m_pControl == nullptr) return;
  std::vector<CKelvoReportRow*> rows;
  // selectedRows gives one index for each selected row, so a row goes in once. The grid gets the
  // complete selection, not the difference.
  for (const QModelIndex& index : m_pView->selectionModel()->selectedRows()) {
    if (CKelvoReportRow* row = m_pModel->RowOf(index)) rows.push_back(row);
  }
  m_pControl->OnSelectionFromView(rows);
}

// ---- columns ----

void ReportGridWidget::ColumnsChanged() {
  if (m_pControl == nullptr) return;
  // The header keeps the count from its last reset, so a difference shows that the grid has added
  // or removed columns since.
  if (m_pModel->columnCount() != m_pView->header()->count()) {
    // Columns came or went: the models start over.
    BeginResetRows();
    EndResetRows();
    return;
  }
  ++m_nSyncing;
  ApplyColumns();
  --m_nSyncing;
}

void ReportGridWidget::ApplyColumns() {
  if (m_pControl == nullptr) return;
  // resizeSection and moveSection emit the same signals as the user's dragging, so the counter
  // must be up throughout.
  ++m_nSyncing;
  CKelvoReportColumns* columns = m_pControl->GetColumns();
  QHeaderView* header = m_pView->header();
  int treeSection = -1;
  for (int i = 0; i < columns->GetAddedCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAdded(i);
    header->setSectionHidden(i, !column->IsVisible());
    if (header->sectionSize(i) != column->GetWidth()) header->resizeSection(i, column->GetWidth());
    if (column->IsTreeColumn() && treeSection < 0) treeSection = i;
  }
  // Display order: column at display position p goes to visual index p.
  for (int p = 0; p < columns->GetCount(); ++p) {
    const int logical = columns->AddedIndexOf(columns->GetAt(p));
    const int visual = header->visualIndex(logical);
    // Going left to right, the places before p are settled and a move shifts only those from p on.
    // To turn A B C into C A B, position 0 moves C from 2 to 0, and the other two already fit.
    if (visual != p && visual >= 0) header->moveSection(visual, p);
  }
  m_pView->setTreePosition(treeSection >= 0 ? treeSection : 0);
  // Without a tree column, or in a virtual grid, the view looks like a plain list: no expand
  // signs, no indentation, no expanding.
  const bool tree = treeSection >= 0 && !m_pControl->IsVirtualMode();
  m_pView->setRootIsDecorated(tree);
  m_pView->setIndentation(tree ? 16 : 0);
  m_pView->setItemsExpandable(tree);
  // Runs after the grid's widths are set, as it overrides some of them; the footer then copies the
  // result.
  ApplyAutoSizing();
  SyncFooterColumns();
  --m_nSyncing;
}

void ReportGridWidget::ApplyAutoSizing() {
  if (m_pControl == nullptr || !m_pControl->GetReportHeader()->IsAutoColumnSizing()) return;
  CKelvoReportColumns* columns = m_pControl->GetColumns();
  QHeaderView* header = m_pView->header();
  int fixed = 0;
  int flexible = 0;
  for (int i = 0; i < columns->GetAddedCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAdded(i);
    if (!column->IsVisible()) continue;
    (column->IsAutoSize() ? flexible : fixed) += std::max(1, column->GetWidth());
  }
  const int available = m_pView->viewport()->width() - fixed;
  // Nothing to share out, or no room left: the widths stay as they are. This also keeps the
  // division below from dividing by zero.
  if (flexible <= 0 || available <= 0) return;
  // The automatically sized columns share what the others leave, in proportion to their widths.
  ++m_nSyncing;
  // With the counter up the stretched widths do not reach the grid, so GetWidth keeps the original
  // proportions and repeated resizing does not drift.
  for (int i = 0; i < columns->GetAddedCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAdded(i);
    if (!column->IsVisible() || !column->IsAutoSize()) continue;
    // In a viewport of 900 with 100 fixed, columns of 100 and 300 share 800: 100 * 800 / 400 = 200
    // and 300 * 800 / 400 = 600. Division rounds down, so a few pixels may stay free.
    header->resizeSection(i, std::max(1, column->GetWidth()) * available / flexible);
  }
  --m_nSyncing;
}

void ReportGridWidget::SyncFooterColumns() {
  QHeaderView* from = m_pView->header();
  QHeaderView* to = m_pFooter->header();
  // The two models reset one after the other, so the counts can differ for a moment, and sections
  // would not correspond.
  if (to->count() != from->count()) return;
  for (int i = 0; i < from->count(); ++i) {
    to->setSectionHidden(i, from->isSectionHidden(i));
    to->resizeSection(i, from->sectionSize(i));
  }
  for (int v = 0; v < from->count(); ++v) {
    const int logical = from->logicalIndex(v);
    const int at = to->visualIndex(logical);
    if (at != v) to->moveSection(at, v);
  }
  m_pFooter->setTreePosition(m_pView->treePosition());
}

void ReportGridWidget::OnSectionMoved(int, int, int) {
  // The footer follows moves made in code as well; only the user's go on to the grid.
  SyncFooterColumns();
  if (m_nSyncing != 0 || m_pControl == nullptr) return;
  // The user dragged a header: the grid's display order follows the header's.
  QHeaderView* header = m_pView->header();
  // One drag shifts other columns too: taking the first of three to the end changes three
  // positions. So the complete order is sent.
  for (int v = 0; v < header->count(); ++v)
    m_pControl->OnColumnMovedFromView(m_pModel->ColumnOf(header->logicalIndex(v)), v);
}

void ReportGridWidget::OnSectionResized(int logical, int, int size) {
  if (m_pFooter->header()->count() > logical) m_pFooter->header()->resizeSection(logical, size);
  if (m_nSyncing != 0 || m_pControl == nullptr) return;
  m_pControl->OnColumnResizedFromView(m_pModel->ColumnOf(logical), size);
}

void ReportGridWidget::SortChanged() {
  if (m_pControl == nullptr) return;
  QHeaderView* header = m_pView->header();
  // Qt's header shows a single indicator, so only the first sort column gets it; a null one means
  // the grid is unsorted.
  CKelvoReportColumn* first = m_pControl->GetColumns()->GetSortOrder()->GetAt(0);
  if (first == nullptr) {
    header->setSortIndicatorShown(false);
    return;
  }
  header->setSortIndicatorShown(true);
  // Sorting is disabled in the view, so this moves the arrow and sorts nothing.
  header->setSortIndicator(m_pControl->GetColumns()->AddedIndexOf(first),
                           first->IsSortedDecreasing() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The wider of the header's and the cells' wishes, or -1 without a grid or for a column it does
// not hold.
int ReportGridWidget::BestFitWidth(CKelvoReportColumn* column) {
  if (m_pControl == nullptr) return -1;
  const int logical = m_pControl->GetColumns()->AddedIndexOf(column);
  if (logical < 0) return -1;
  return std::max(m_pView->header()->sectionSizeHint(logical), m_pView->ContentWidth(logical));
}

// ---- looks ----

void ReportGridWidget::StyleChanged() {
  if (m_pControl == nullptr) return;
  const CKelvoReportPaintManager* paint = m_pControl->GetPaintManager();
  const QFont text = ToQFont(paint->GetTextFont());
  m_pView->setFont(text);
  m_pFooter->setFont(text);
  m_pView->header()->setFont(ToQFont(paint->GetCaptionFont()));
  QPalette palette = m_pView->palette();
  palette.setColor(QPalette::Base, ToQColor(paint->m_clrControlBack));
  palette.setColor(QPalette::Text, ToQColor(paint->m_clrWindowText));
  palette.setColor(QPalette::Highlight, ToQColor(paint->m_clrHighlight));
  palette.setColor(QPalette::HighlightedText, ToQColor(paint->m_clrHighlightText));
  m_pView->setPalette(palette);
  // The body has already taken its copy of the palette, so only the background changes for the
  // footer.
  palette.setColor(QPalette::Base, ToQColor(paint->m_clrFooterBack));
  m_pFooter->setPalette(palette);

  CKelvoReportHeader* header = m_pControl->GetReportHeader();
  m_pView->header()->setSectionsMovable(header->IsAllowColumnReorder());
  m_pView->setSelectionMode(m_pControl->IsMultipleSelection() ? QAbstractItemView::ExtendedSelection
                                                              : QAbstractItemView::SingleSelection);
  // Per item, sideways scrolling stops at column edges; per pixel, it can stop within a column.
  m_pView->setHorizontalScrollMode(m_pControl->IsFullColumnScrolling() ? QAbstractItemView::ScrollPerItem
                                                                       : QAbstractItemView::ScrollPerPixel);
  const int drag = m_pControl->GetDragDropFlags();
  m_pView->setDragEnabled((drag & (kReportDragWithin | kReportDragOut)) != 0);
  m_pView->setAcceptDrops((drag & (kReportDragWithin | kReportDropIn)) != 0);
  m_pView->setDropIndicatorShown(m_pView->acceptDrops());
  m_pView->setDragDropMode(drag != 0 ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  m_pView->setEditTriggers(m_pControl->IsAllowEdit() ? QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                                                           QAbstractItemView::EditKeyPressed
                                                     : QAbstractItemView::NoEditTriggers);
  // Row height: the delegate answers it; make the view ask again.
  m_pView->doItemsLayout();
  m_pFooter->doItemsLayout();
  Redraw();
  ApplyAutoSizing();
  UpdateFooterGeometry();
}

void ReportGridWidget::UpdateFooterGeometry() {
  if (m_pControl == nullptr) {
    m_pFooter->hide();
    return;
  }
  const int count = m_pControl->GetFooterRows()->GetCount();
  const bool show = m_pControl->IsFooterRowsVisible() && count > 0;
  m_pFooter->setVisible(show);
  // Just high enough for the rows and the frame, so the footer needs no scrolling: 3 rows of 20
  // with a frame of 1 give 62.
  if (show) m_pFooter->setFixedHeight(count * m_pControl->GetPaintManager()->GetRowHeight() + 2 * m_pFooter->frameWidth());
}

bool ReportGridWidget::eventFilter(QObject* watched, QEvent* event) {
  QHeaderView* header = m_pView->header();
  if (watched == header->viewport() && m_pControl != nullptr) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Remembers the section under a left press; another button stores -1, and the release is
      // then ignored.
      m_nPressedSection = mouse->button() == Qt::LeftButton ? header->logicalIndexAt(mouse->position().toPoint()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && m_nPressedSection >= 0) {
      // Qt sends the release to the widget that got the press, so y may lie outside the header.
      // With a height of 20, y below -20 or above 40 takes the column off, while 30 does not.
      const int y = static_cast<QMouseEvent*>(event)->position().toPoint().y();
      const int section = m_nPressedSection;
      m_nPressedSection = -1;
      // Released well above or below the header: the column is dragged off.
      if (m_pControl->GetReportHeader()->IsAllowColumnRemove() && (y < -header->height() || y > 2 * header->height())) {
        if (CKelvoReportColumn* column = m_pModel->ColumnOf(section)) column->SetVisible(false);
        return true;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ReportGridWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyAutoSizing();
  // A new height can show more or fewer rows.
  if (m_pControl != nullptr) m_pControl->OnShownRowsChanged();
}

void ReportGridWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // GetShownRows answers false while the body is hidden, so the grid is told again once it shows.
  if (m_pControl != nullptr) m_pControl->OnShownRowsChanged();
}

// ---- mouse and hit tests ----

QPoint ReportGridWidget::ToGridPoint(const QPoint& viewportPoint, QTreeView* view) const {
  // Grid coordinates are this widget's own: a point in the body's viewport moves down by the
  // header above it. HitTest expects the same system.
  return view->viewport()->mapTo(this, viewportPoint);
}

void ReportGridWidget::Click(int code, const QPoint& viewportPoint, QTreeView* view) {
  if (m_pControl == nullptr) return;
  ReportGridModel* model = view == m_pFooter ? m_pFooterModel : m_pModel;
  const QModelIndex index = view->indexAt(viewportPoint);
  const QPoint at = ToGridPoint(viewportPoint, view);
  const int logical = view->header()->logicalIndexAt(viewportPoint.x());
  // A click beside the rows has no index: the row is then null, and the column comes from the
  // header section above the point.
  m_pControl->OnRowClick(code, model->RowOf(index), model->ColumnOf(index.isValid() ? index.column() : logical), at.x(),
                         at.y());
}

bool ReportGridWidget::HitTest(int x, int y, ReportHitInfo& info) {
  if (m_pControl == nullptr) return false;
  const QPoint point(x, y);
  QHeaderView* header = m_pView->header();
  if (!header->isHidden() && header->geometry().contains(m_pView->mapFrom(this, point))) {
    const QPoint inHeader = header->mapFrom(this, point);
    // On the header pRow and pItem are left as the caller passed them.
    info.onHeader = true;
    info.pColumn = m_pModel->ColumnOf(header->logicalIndexAt(inHeader.x()));
    return true;
  }
  for (QTreeView* view : {static_cast<QTreeView*>(m_pView), static_cast<QTreeView*>(m_pFooter)}) {
    // A hidden footer keeps its old geometry and could still seem to contain the point.
    if (!view->isVisible() && view == m_pFooter) continue;
    const QPoint inViewport = view->viewport()->mapFrom(this, point);
    if (!view->viewport()->rect().contains(inViewport)) continue;
    ReportGridModel* model = view == m_pFooter ? m_pFooterModel : m_pModel;
    const QModelIndex index = view->indexAt(inViewport);
    // True also covers empty space inside a view, where pRow is null.
    info.pRow = model->RowOf(index);
    info.pColumn = model->ColumnOf(index.isValid() ? index.column() : view->header()->logicalIndexAt(inViewport.x()));
    info.pItem = m_pControl->GetItem(info.pRow, info.pColumn);
    return true;
  }
  return false;
}
