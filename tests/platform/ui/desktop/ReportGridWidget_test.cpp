/*
 * Drives the grid control together with the Qt widget, tree view and item model over it, and
 * checks that a change on either side reaches the other. One fixture runs the grid in virtual
 * mode, with cells fetched from a table; the other fills it with records that can nest, be edited
 * and be dragged. Both collect the grid's notifications in a vector. A test populates the grid,
 * builds the widget over it, acts through Qt events, model calls or grid calls, and then reads the
 * notifications, the grid's state or painted pixels.
 */
#include "ReportGridWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "ColorRef.h"
#include "GbkText.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportGridModel.h"
#include "ReportRecord.h"
#include "ReportRow.h"
#include "ReportTable.h"

namespace {

// Counts the display indexes the grid asks the table about while painting.
class CountingRecord : public ReportRecord {
 public:
  CountingRecord(ReportTable* table, int items, std::set<int>* rows, int* calls)
      : ReportRecord(table, items), m_rows(rows), m_calls(calls) {}
  // The set gives the range of rows asked for, while the counter also catches the same cell being
  // asked for twice. The base call still fills the metrics, so the counting does not change what
  // is painted.
  void GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args, KELVO_REPORTRECORDITEM_METRICS* metrics) override {
    m_rows->insert(args->pRow->GetIndex());
    ++*m_calls;
    ReportRecord::GetItemMetrics(args, metrics);
  }

 private:
  std::set<int>* m_rows;
  int* m_calls;
};

// A pane's grid in virtual mode over a table of n rows of "r<i>:c<j>" cells.
struct VirtualPane {
  explicit VirtualPane(int rows, int columnCount = 4) {
    char text[32];
    for (int c = 0; c < columnCount; ++c) {
      std::snprintf(text, sizeof(text), "列%d", c);
      columns.push_back(grid.AddColumn(new CKelvoReportColumn(c, text, 80)));
    }
    table.SetColumnCount(columnCount);
    for (int r = 0; r < rows; ++r) {
      auto* row = new ReportRow();
      for (int c = 0; c < columnCount; ++c) {
        auto* cell = new ReportCell();
        std::snprintf(text, sizeof(text), "r%d:c%d", r, c);
        cell->SetText(text);
        // The row number serves as a numeric key. Compared as text, "r9" would come after "r29",
        // yet the sort test expects r29 at the end.
        cell->SetIntKey(r);
        row->SetCell(columns[c], cell);
      }
      table.AddRow(row);
    }
    grid.InitialSelectionEnable(false);
    // The handler captures this, and the record below gets the addresses of two members, so a pane
    // must stay where it was built: copying or moving it would leave both pointing at the old one.
    grid.SetNotifyHandler([this](const ReportNotify& n) {
      notes.push_back(n);
      // A click with a column but no row came from the header. The sorting happens here, in the
      // owner's handler, so a header click in a test has to travel the whole way from the view to
      // this line.
      if (n.code == NM_CLICK && n.pRow == nullptr && n.pColumn != nullptr) table.Sort(n.pColumn);
    });
    grid.SetVirtualMode(new CountingRecord(&table, columnCount, &asked, &calls), rows);
    grid.Populate();
  }
  // Reads through the model: row is the display position after any sort, while column is the
  // model's own number, wherever the header shows that column.
  QString Shown(int row, int column) {
    return widget->GetModel()->index(row, column).data(Qt::DisplayRole).toString();
  }
  CKelvoReportControl grid;
  ReportTable table;
  std::vector<CKelvoReportColumn*> columns;
  std::set<int> asked;
  int calls = 0;
  std::vector<ReportNotify> notes;
  // Declared last and so destroyed first, while the grid it shows is still alive.
  std::unique_ptr<ReportGridWidget> widget;
};

// Handling the pending events lets the show and layout take effect before a test reads cell
// rectangles or header positions. The default width of 420 has room for four columns of 80.
void Show(QWidget* widget, int width = 420, int height = 300) {
  widget->resize(width, height);
  widget->show();
  QApplication::processEvents();
}

TEST(ReportGridWidget, VirtualModeWithManyRowsAsksOnlyForTheCellsItPaints) {
  VirtualPane pane(100000);
  pane.widget = std::make_unique<ReportGridWidget>(&pane.grid);
  Show(pane.widget.get());
  // Showing the widget may already have painted it, so the tallies start again and cover the grab
  // alone.
  pane.asked.clear();
  pane.calls = 0;
  pane.widget->grab();  // paints now
  const int rowHeight = pane.grid.GetPaintManager()->GetRowHeight();
  // The rows that fit, plus two for rows cut off at the edges. A viewport 300 high with rows of 20
  // would give 15 + 2 = 17.
  const int visibleRows = pane.widget->GetTreeView()->viewport()->height() / rowHeight + 2;
  ASSERT_FALSE(pane.asked.empty());
  // The set is sorted, so its last element is the highest display index asked for.
  EXPECT_LE(*pane.asked.rbegin(), visibleRows);
  // Four columns a row: at most one metrics call for each cell that can be in view.
  EXPECT_LE(pane.calls, visibleRows * 4);
  EXPECT_EQ(pane.widget->GetModel()->rowCount(), 100000);
  // The view's layout asks every row's flags: no row object comes of that.
  EXPECT_LE(pane.grid.GetRows()->GetMadeRowCount(), visibleRows);
  EXPECT_EQ(pane.widget->GetModel()->flags(pane.widget->GetModel()->index(99999, 1)),
            Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  // Row 100000 is one past the last, so it must count as empty space, neither enabled nor
  // selectable.
  EXPECT_EQ(pane.widget->GetModel()->flags(pane.widget->GetModel()->index(100000, 1)), Qt::ItemIsDropEnabled);

  // Scrolled to the end, it asks for the last rows only.
  pane.widget->GetTreeView()->verticalScrollBar()->setValue(pane.widget->GetTreeView()->verticalScrollBar()->maximum());
  pane.asked.clear();
  pane.widget->grab();
  ASSERT_FALSE(pane.asked.empty());
  // With 17 visible rows, for example, nothing below 99982 may be asked for.
  EXPECT_GE(*pane.asked.begin(), 100000 - visibleRows - 1);
  EXPECT_EQ(*pane.asked.rbegin(), 99999);
}

TEST(ReportGridWidget, ColoursBoldIconsAndTooltipsOfTheCellsReachThePaintedItems) {
  VirtualPane pane(5);
  const QString icons = QDir::temp().filePath("kelvo-grid-icons.png");
  {
    // At 16 pixels a square the strip holds four icons, so number 3, set on the cell below, is the
    // last one.
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    strip.save(icons);
  }
  ReportImageList list;
  list.stripFile = icons.toStdString();
  list.transparentColor = MakeColorRef(255, 0, 255);
  pane.grid.SetImageList(list);
  ReportCell* cell = pane.table.GetRow(1)->GetCell(pane.columns[1]);
  cell->SetForeColor(MakeColorRef(0, 0, 255));
  cell->SetBackColor(MakeColorRef(255, 0, 0));
  cell->SetBold(true);
  cell->SetIcon(3);
  cell->SetTooltip("保证金/动态权益");
  // Both backgrounds get the same value, so the plain cell's expected colour does not depend on
  // which of the two its row is painted with.
  pane.grid.GetPaintManager()->m_clrControlBack.SetCustomValue(MakeColorRef(250, 250, 250));
  pane.grid.GetPaintManager()->m_clrSecondBack.SetCustomValue(MakeColorRef(250, 250, 250));
  // Lines are switched off for both values of the flag, so that a pixel sampled near a cell's edge
  // cannot be a grid line.
  pane.grid.GetPaintManager()->SetGridStyle(false, CKelvoReportPaintManager::kGridNoLines);
  pane.grid.GetPaintManager()->SetGridStyle(true, CKelvoReportPaintManager::kGridNoLines);
  pane.widget = std::make_unique<ReportGridWidget>(&pane.grid);
  Show(pane.widget.get());
  ReportGridModel* model = pane.widget->GetModel();
  const QModelIndex marked = model->index(1, 1);
  EXPECT_EQ(marked.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));
  EXPECT_EQ(marked.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
  EXPECT_EQ(marked.data(Qt::FontRole).value<QFont>().weight(), QFont::Bold);
  EXPECT_FALSE(marked.data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(marked.data(Qt::ToolTipRole).toString(), FromGbk("保证金/动态权益"));
  const QModelIndex plain = model->index(1, 0);
  EXPECT_FALSE(plain.data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(plain.data(Qt::FontRole).value<QFont>().weight(), QFont::Normal);
  EXPECT_EQ(plain.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(250, 250, 250));
  EXPECT_FALSE(plain.data(Qt::DecorationRole).isValid());

  // The painted pixels: the marked cell's background is red, its neighbour's the grid's.
  QTreeView* view = pane.widget->GetTreeView();
  const QImage image = view->viewport()->grab().toImage();
  const QRect rect = view->visualRect(marked);
  // The sample lies in the top right corner, three pixels in and two down, to read background
  // rather than a letter or the icon.
  EXPECT_EQ(QColor(image.pixel(rect.right() - 3, rect.top() + 2)), QColor(255, 0, 0));
  const QRect plainRect = view->visualRect(plain);
  EXPECT_EQ(QColor(image.pixel(plainRect.right() - 3, plainRect.top() + 2)), QColor(250, 250, 250));

  // A change of the table shows after RedrawControl.
  cell->SetBackColor(MakeColorRef(0, 255, 0));
  pane.grid.RedrawControl();
  EXPECT_EQ(marked.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
  QFile::remove(icons);
}

// The horizontal extent of the dark pixels of a rectangle: where its text was drawn.
std::pair<int, int> InkOf(const QImage& image, const QRect& rect) {
  // The bounds start crossed over, just outside the rectangle, and close in on the dark pixels.
  // Without any, they stay crossed: for x from 10 to 19 the result is {20, 9}. Callers must check
  // that left is not greater than right before using them.
  int left = rect.right() + 1;
  int right = rect.left() - 1;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      if (QColor(image.pixel(x, y)).lightness() < 128) {
        // Lightness under 128 counts as ink, so the paler grey edges of smoothed letters are left
        // out.
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

TEST(ReportGridWidget, ACellsOwnAlignmentIsDrawnInPlaceOfItsColumns) {
  VirtualPane pane(2, 2);
  pane.columns[0]->SetAlignment(kAlignVCenter | kAlignLeft);
  // A single letter in 160 pixels leaves a wide gap between its left and right positions, so the
  // column's centre tells them apart.
  pane.columns[0]->SetWidth(160);
  for (int row : {0, 1}) pane.table.GetRow(row)->GetCell(pane.columns[0])->SetText("W");
  pane.table.GetRow(1)->GetCell(pane.columns[0])->SetAlignment(kAlignVCenter | kAlignRight);
  CKelvoReportPaintManager* paint = pane.grid.GetPaintManager();
  // White behind black text, with the grid lines off, leaves the letters as the only dark pixels
  // in a cell. A dark line would be taken for ink by InkOf and stretch the extent to the cell's
  // edge.
  for (auto* color : {&paint->m_clrControlBack, &paint->m_clrSecondBack}) color->SetCustomValue(MakeColorRef(255, 255, 255));
  for (auto* color : {&paint->m_clrWindowText, &paint->m_clrSecondText}) color->SetCustomValue(MakeColorRef(0, 0, 0));
  paint->SetGridStyle(false, CKelvoReportPaintManager::kGridNoLines);
  paint->SetGridStyle(true, CKelvoReportPaintManager::kGridNoLines);
  pane.widget = std::make_unique<ReportGridWidget>(&pane.grid);
  Show(pane.widget.get());
  ReportGridModel* model = pane.widget->GetModel();
  const auto horizontal = [&](int row) {
    // The mask drops the vertical part, which is the same in both rows.
    return model->index(row, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(horizontal(0), Qt::AlignLeft);
  EXPECT_EQ(horizontal(1), Qt::AlignRight);

  QTreeView* view = pane.widget->GetTreeView();
  const QImage image = view->viewport()->grab().toImage();
  const QRect columnRect = view->visualRect(model->index(0, 0));
  const auto [leftStart, leftEnd] = InkOf(image, columnRect);
  const auto [rightStart, rightEnd] = InkOf(image, view->visualRect(model->index(1, 0)));
  // These two checks have to come first: for a blank cell InkOf returns bounds just outside the
  // rectangle, and both comparisons with the centre would then pass although no text was drawn.
  ASSERT_LE(leftStart, leftEnd);
  ASSERT_LE(rightStart, rightEnd);
  EXPECT_LT(leftEnd, columnRect.center().x());
  EXPECT_GT(rightStart, columnRect.center().x());
}

TEST(ReportGridWidget, AHeaderClickSortsThroughTheTableAscendingThenDescending) {
  VirtualPane pane(30);
  // Shuffle the table so the sorted order differs from the added one.
  for (int i = 0; i < 30; i += 2) pane.table.MoveRow(0, pane.table.GetRow(29));
  pane.widget = std::make_unique<ReportGridWidget>(&pane.grid);
  Show(pane.widget.get());
  QHeaderView* header = pane.widget->GetTreeView()->header();
  // Ten pixels into the section keeps the click off the section's border, where a press would
  // start a resize instead.
  const QPoint onColumn0(header->sectionViewportPosition(0) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn0);
  EXPECT_EQ(pane.Shown(0, 0), "r0:c0");
  EXPECT_EQ(pane.Shown(29, 0), "r29:c0");
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn0);
  EXPECT_EQ(pane.Shown(0, 0), "r29:c0");
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_TRUE(pane.columns[0]->IsSortedDecreasing());
  ASSERT_FALSE(pane.notes.empty());
  EXPECT_EQ(pane.notes.back().code, NM_CLICK);
  EXPECT_EQ(pane.notes.back().pColumn, pane.columns[0]);

  // Switched off at run time: the indicator stays and the order too.
  pane.grid.GetReportHeader()->AllowColumnSort(false);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn0);
  EXPECT_TRUE(pane.columns[0]->IsSortedDecreasing());
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  pane.grid.GetReportHeader()->AllowColumnSort(true);
  // Sorting goes on from the decreasing order that the ignored click left alone, so this click
  // turns it to ascending.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onColumn0);
  EXPECT_EQ(pane.Shown(0, 0), "r0:c0");
}

TEST(ReportGridWidget, DraggingAColumnChangesTheDisplayOrderAndTheLayoutWrittenBack) {
  VirtualPane pane(3);
  pane.widget = std::make_unique<ReportGridWidget>(&pane.grid);
  Show(pane.widget.get());
  QHeaderView* header = pane.widget->GetTreeView()->header();
  header->moveSection(0, 2);  // what a drag of the first header to the third place does
  CKelvoReportColumns* columns = pane.grid.GetColumns();
  // Moving the first section to the third place shifts the two between to the left: 0, 1, 2, 3
  // becomes 1, 2, 0, 3. GetIndex follows the display place, while the column keeps its number in
  // the model.
  EXPECT_EQ(columns->GetAt(0), pane.columns[1]);
  EXPECT_EQ(columns->GetAt(1), pane.columns[2]);
  EXPECT_EQ(columns->GetAt(2), pane.columns[0]);
  EXPECT_EQ(pane.columns[0]->GetIndex(), 2);
  // The header takes the model's column number here, not the place, so this resizes columns[1]
  // although it is now shown first.
  header->resizeSection(1, 133);
  EXPECT_EQ(pane.columns[1]->GetWidth(), 133);

  // And from the grid's side: a stored layout puts the columns back.
  columns->ChangeColumnOrder(0, pane.columns[0]);
  pane.columns[3]->SetVisible(false);
  EXPECT_EQ(header->visualIndex(0), 0);
  EXPECT_TRUE(header->isSectionHidden(3));
  EXPECT_EQ(pane.Shown(0, 2), "r0:c2");  // cells follow their columns, not positions

  // Dragged off the header: hidden only while the header allows column removal.
  const QPoint onSecond(header->sectionViewportPosition(1) + 10, header->height() / 2);
  const QPoint farBelow(onSecond.x(), header->height() * 5);
  pane.grid.GetReportHeader()->AllowColumnRemove(false);
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, onSecond);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, farBelow);
  EXPECT_TRUE(pane.columns[1]->IsVisible());
  pane.grid.GetReportHeader()->AllowColumnRemove(true);
  // The same gesture with removal allowed. The refused attempt has to come first, because this one
  // hides the column and the point would no longer lie on it.
  QTest::mousePress(header->viewport(), Qt::LeftButton, {}, onSecond);
  QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, farBelow);
  EXPECT_FALSE(pane.columns[1]->IsVisible());
  EXPECT_TRUE(header->isSectionHidden(1));
}

// An item that takes digits only and records what the editor told it.
class DigitsItem : public CKelvoReportRecordItem {
 public:
  using CKelvoReportRecordItem::CKelvoReportRecordItem;
  // Returning false refuses the new text. An empty text passes, since it holds nothing but digits,
  // so the field can be cleared while typing. Refused attempts are counted as well.
  bool OnEditChanging(KELVO_REPORTRECORDITEM_ARGS*, std::string& text) override {
    ++changes;
    return text.find_first_not_of("0123456789") == std::string::npos;
  }
  void OnEditChanged(KELVO_REPORTRECORDITEM_ARGS* args, const char* text) override {
    finals.push_back(text);
    // The base handler still runs; the edit test expects the caption to hold the final text
    // afterwards.
    CKelvoReportRecordItem::OnEditChanged(args, text);
  }
  void OnCancelEdit(CKelvoReportControl*, bool) override { ++cancels; }
  int changes = 0;
  int cancels = 0;
  std::vector<std::string> finals;
};

// A grid over its own records, with a tree column for the captions and a second column of
// digits-only items. The handler captures this, so here too the pane must stay where it was built.
struct RecordPane {
  RecordPane() {
    name = grid.AddColumn(new CKelvoReportColumn(0, "名称", 120));
    value = grid.AddColumn(new CKelvoReportColumn(1, "数值", 80));
    name->SetTreeColumn(true);
    grid.InitialSelectionEnable(false);
    grid.SetNotifyHandler([this](const ReportNotify& n) { notes.push_back(n); });
  }
  // Adds the record at the top level, or below another record when that record's child list is
  // passed in. Children land in digits as well, so its indexes follow the order of the Add calls
  // and not the row numbers.
  CKelvoReportRecord* Add(const char* caption, const char* number, CKelvoReportRecords* into = nullptr) {
    auto* record = new CKelvoReportRecord();
    record->AddItem(new CKelvoReportRecordItem(caption));
    // The cast holds because AddItem is expected to return the very item it was given.
    digits.push_back(static_cast<DigitsItem*>(record->AddItem(new DigitsItem(number))));
    (into != nullptr ? into : grid.GetRecords())->Add(record);
    return record;
  }
  CKelvoReportControl grid;
  CKelvoReportColumn* name;
  CKelvoReportColumn* value;
  std::vector<DigitsItem*> digits;
  std::vector<ReportNotify> notes;
};

TEST(ReportGridWidget, RecordModeShowsCheckBoxesAndTreeChildren) {
  RecordPane pane;
  CKelvoReportRecord* product = pane.Add("产品A", "1");
  pane.Add("账户1", "2", product->GetChilds());
  pane.Add("账户2", "3", product->GetChilds());
  pane.Add("产品B", "4");
  product->GetItem(0)->HasCheckbox(true);
  pane.grid.Populate();
  ReportGridWidget widget(&pane.grid);
  Show(&widget);
  ReportGridModel* model = widget.GetModel();
  const QModelIndex first = model->index(0, 0);
  EXPECT_EQ(first.data().toString(), FromGbk("产品A"));
  EXPECT_EQ(model->rowCount(first), 2);
  EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(model->flags(first) & Qt::ItemIsUserCheckable);
  // An item without a check box must give an invalid value rather than Unchecked, since Qt draws a
  // box for any valid check state.
  EXPECT_FALSE(model->index(1, 0).data(Qt::CheckStateRole).isValid());

  // Ticking it (what the delegate does on a click of the box) reaches the item and the owner.
  model->setData(first, Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(product->GetItem(0)->IsChecked());
  ASSERT_FALSE(pane.notes.empty());
  EXPECT_EQ(pane.notes.back().code, KELVO_NM_REPORT_CHECKED);

  // Expanding in the view shows the children as grid rows, and back.
  EXPECT_EQ(pane.grid.GetRows()->GetCount(), 2);
  widget.GetTreeView()->expand(first);
  EXPECT_EQ(pane.grid.GetRows()->GetCount(), 4);
  EXPECT_EQ(pane.grid.GetRows()->GetAt(1)->GetTreeDepth(), 1);
  EXPECT_TRUE(product->IsExpanded());
  widget.GetTreeView()->collapse(first);
  EXPECT_EQ(pane.grid.GetRows()->GetCount(), 2);
  // From the grid's side, and kept over a re-populate.
  pane.grid.GetRows()->GetAt(0)->SetExpanded(true);
  EXPECT_TRUE(widget.GetTreeView()->isExpanded(model->index(0, 0)));
  pane.grid.Populate();
  // The index is asked for again after Populate, as a plain QModelIndex is not meant to be kept
  // across a change of the model.
  EXPECT_TRUE(widget.GetTreeView()->isExpanded(model->index(0, 0)));
  EXPECT_EQ(pane.grid.GetRows()->GetCount(), 4);
}

TEST(ReportGridWidget, AnEditTheItemRefusesIsUndoneAndTheFinalTextReachesIt) {
  RecordPane pane;
  pane.Add("账户1", "10");
  pane.grid.AllowEdit(true);
  pane.grid.Populate();
  ReportGridWidget widget(&pane.grid);
  Show(&widget);
  QTreeView* view = widget.GetTreeView();
  const QModelIndex cell = widget.GetModel()->index(0, 1);
  view->setFocus();
  view->setCurrentIndex(cell);
  view->edit(cell);
  // For a cell being edited, indexWidget returns the open editor. The cast gives null if that is
  // not a line edit, and the test stops there.
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
  ASSERT_NE(editor, nullptr);
  // With everything selected the first key replaces the old "10"; otherwise the digits would be
  // added to it.
  editor->selectAll();
  QTest::keyClicks(editor, "4x2");  // 'x' is refused
  EXPECT_EQ(editor->text(), "42");
  // One call for each key: "4" passes, "4x" is refused and undone, "42" passes.
  EXPECT_EQ(pane.digits[0]->changes, 3);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view commits on its next turn
  ASSERT_EQ(pane.digits[0]->finals.size(), 1u);
  EXPECT_EQ(pane.digits[0]->finals[0], "42");
  EXPECT_EQ(pane.digits[0]->GetCaption(), "42");
  EXPECT_EQ(cell.data().toString(), "42");

  // Escape cancels: the item keeps its text and hears of it.
  view->edit(cell);
  editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "7");
  QTest::keyClick(editor, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(pane.digits[0]->cancels, 1);
  EXPECT_EQ(pane.digits[0]->GetCaption(), "42");

  // Without AllowEdit nothing is editable.
  pane.grid.AllowEdit(false);
  EXPECT_FALSE(widget.GetModel()->flags(cell) & Qt::ItemIsEditable);
}

TEST(ReportGridWidget, RowsDragBetweenGridsOfOneKeyOnly) {
  RecordPane from;
  CKelvoReportRecord* dragged = from.Add("账户1", "1");
  from.Add("账户2", "2");
  from.grid.EnableDragDrop("RealList", kReportDragWithin | kReportDragOut | kReportDropIn);
  from.grid.Populate();
  RecordPane to;
  to.Add("组1", "0");
  to.grid.EnableDragDrop("RealList", kReportDropIn);
  to.grid.Populate();
  RecordPane other;
  other.grid.EnableDragDrop("RealBatch", 7);
  other.grid.Populate();
  ReportGridWidget fromWidget(&from.grid), toWidget(&to.grid), otherWidget(&other.grid);
  Show(&fromWidget);
  Show(&toWidget);

  // Qt leaves the object returned by mimeData to the caller, hence the unique_ptr.
  std::unique_ptr<QMimeData> mime(fromWidget.GetModel()->mimeData({fromWidget.GetModel()->index(0, 0)}));
  ASSERT_NE(mime, nullptr);
  ReportGridModel* target = toWidget.GetModel();
  EXPECT_TRUE(target->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, target->index(0, 0)));
  EXPECT_FALSE(otherWidget.GetModel()->canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));
  // dropMimeData has no parameter for a position, so the point is handed over just before it; its
  // 40 comes back as y in the notification.
  target->SetDropPoint(5, 40);
  target->dropMimeData(mime.get(), Qt::CopyAction, -1, -1, target->index(0, 0));
  ASSERT_FALSE(to.notes.empty());
  const ReportNotify& drop = to.notes.back();
  EXPECT_EQ(drop.code, KELVO_NM_REPORT_DROP);
  EXPECT_EQ(drop.pDragSource, &from.grid);
  // The notification names the source grid and the records themselves, which is what the owner
  // needs to carry out the move.
  EXPECT_EQ(drop.records, (std::vector<CKelvoReportRecord*>{dragged}));
  EXPECT_EQ(drop.pRow, to.grid.GetRows()->GetAt(0));
  EXPECT_EQ(drop.y, 40);
  EXPECT_EQ(from.grid.GetRecords()->GetCount(), 2);  // nothing moved by itself

  // Bytes that name a record the source does not show are refused.
  QByteArray forged;
  {
    QDataStream out(&forged, QIODevice::WriteOnly);
    // A real grid address and a count of one, followed by an address that belongs to no record.
    // The model has to compare it with the records the source shows and must not follow it.
    out << quint64(reinterpret_cast<quintptr>(&from.grid)) << qint32(1) << quint64(0x1234);
  }
  QMimeData bad;
  // The format name comes from the genuine drag, so the bytes are the only difference.
  bad.setData(mime->formats().front(), forged);
  EXPECT_FALSE(target->canDropMimeData(&bad, Qt::CopyAction, -1, -1, QModelIndex()));
  // Within a grid that only moves rows inside itself.
  RecordPane within;
  within.Add("a", "1");
  within.grid.EnableDragDrop("RealList", kReportDragWithin);
  within.grid.Populate();
  ReportGridWidget withinWidget(&within.grid);
  std::unique_ptr<QMimeData> own(withinWidget.GetModel()->mimeData({withinWidget.GetModel()->index(0, 0)}));
  EXPECT_TRUE(withinWidget.GetModel()->canDropMimeData(own.get(), Qt::MoveAction, -1, -1, QModelIndex()));
  // The key matches and the target takes drops, but the source grid was not given kReportDragOut.
  EXPECT_FALSE(target->canDropMimeData(own.get(), Qt::MoveAction, -1, -1, QModelIndex()));
}

TEST(ReportGridWidget, HitTestsClicksFocusFooterAndAGridThatGoesFirst) {
  // Held on the heap so that the grid can be destroyed before its widget at the end of the test.
  auto pane = std::make_unique<VirtualPane>(50);
  auto* total = new CKelvoReportRecord();
  total->AddItem(new CKelvoReportRecordItem("合计"));
  pane->grid.GetFooterRecords()->Add(total);
  pane->grid.ShowFooterRows(true);
  // The constructor has populated the grid already; this second call comes after the footer record
  // was added.
  pane->grid.Populate();
  pane->widget = std::make_unique<ReportGridWidget>(&pane->grid);
  ReportGridWidget* widget = pane->widget.get();
  Show(widget);
  QTreeView* view = widget->GetTreeView();
  EXPECT_TRUE(widget->GetFooterView()->isVisible());
  EXPECT_EQ(widget->GetFooterModel()->index(0, 0).data().toString(), FromGbk("合计"));

  const QRect third = view->visualRect(widget->GetModel()->index(2, 1));
  // visualRect answers in viewport coordinates while HitTest takes the widget's, which also span
  // the header, so the point must be mapped first.
  const QPoint inGrid = view->viewport()->mapTo(widget, third.center());
  ReportHitInfo info;
  ASSERT_TRUE(pane->grid.HitTest(inGrid.x(), inGrid.y(), info));
  ASSERT_NE(info.pRow, nullptr);
  EXPECT_EQ(info.pRow->GetIndex(), 2);
  EXPECT_EQ(info.pColumn, pane->columns[1]);
  const QPoint onHeader = view->header()->mapTo(widget, QPoint(view->header()->sectionViewportPosition(0) + 5, 5));
  ASSERT_TRUE(pane->grid.HitTest(onHeader.x(), onHeader.y(), info));
  EXPECT_TRUE(info.onHeader);
  EXPECT_EQ(info.pRow, nullptr);
  EXPECT_EQ(info.pColumn, pane->columns[0]);

  pane->notes.clear();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, third.center());
  std::vector<int> codes;
  for (const ReportNotify& n : pane->notes) codes.push_back(n.code);
  // The focus change is told before the click that caused it. The right click lands on the row
  // that already has the focus, so it adds no second focus note.
  EXPECT_EQ(codes, (std::vector<int>{KELVO_NM_REPORT_FOCUS_CHANGED, NM_CLICK, NM_RCLICK}));
  EXPECT_EQ(pane->grid.GetFocusedRow()->GetIndex(), 2);
  EXPECT_EQ(pane->notes[1].pRow->GetIndex(), 2);
  // Notifications use the widget's coordinates too, not those of the viewport that got the click.
  EXPECT_EQ(pane->notes[1].x, inGrid.x());
  pane->grid.SetFocusedRow(pane->grid.GetRows()->GetAt(7));  // from the pane: no notification back
  EXPECT_EQ(view->currentIndex().row(), 7);
  EXPECT_EQ(pane->notes.size(), 3u);
  // A right click on the header is one outside the rows, on the column under it.
  {
    // What the window system sends the header on a right press.
    const QPoint at(view->header()->sectionViewportPosition(1) + 5, 5);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->header()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->header()->viewport(), &menu);
  }
  ASSERT_EQ(pane->notes.size(), 4u);
  EXPECT_EQ(pane->notes[3].code, NM_RCLICK);
  EXPECT_EQ(pane->notes[3].pRow, nullptr);
  EXPECT_EQ(pane->notes[3].pColumn, pane->columns[1]);

  // Scrolling is told; the grid going before the widget leaves it empty, not dangling.
  view->verticalScrollBar()->setValue(10);
  EXPECT_EQ(pane->notes.back().code, KELVO_NM_REPORT_VSCROLL);
  // The widget is moved out first, because resetting the pane would otherwise destroy it along
  // with the grid.
  std::unique_ptr<ReportGridWidget> orphan = std::move(pane->widget);
  pane.reset();
  EXPECT_EQ(orphan->GetModel()->rowCount(), 0);
  // There is no value to compare: painting without a grid only has to get through.
  orphan->grab();
}

TEST(KelvoApplication, NumbersDoNotFollowTheUsersLocale) {
  // A null locale only queries the setting. On Unix a Qt application adopts the user's locale at
  // start, and one with a decimal comma would turn 1.50 into 1,50 unless LC_NUMERIC is put back to
  // "C".
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", 1.5);
  EXPECT_STREQ(text, "1.50");
}

}  // namespace
