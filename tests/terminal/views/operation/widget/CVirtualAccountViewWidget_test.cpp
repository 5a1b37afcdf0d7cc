// The operation-account pane's widget, offscreen: the bar and the account
// grid shown, the batch grid and its check box waiting for batch groups, the
// query button, and the menus with their bitmaps.
#include "CVirtualAccountViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "OperationViewTestSupport.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

using namespace operationtest;

// Makes a view over test accounts, puts the pane's widget on it and checks both directions: what
// the widget shows of the view, and what the view learns from the widget. Bitmaps are registered
// and accounts added before the view and widget exist, so the menus and rows find them ready.
// Menus are built directly for a grid id and a target, without a right click.
TEST_F(OperationViewTest, WidgetShowsTheAccountGridTheBarAndTheMenus) {
  QPixmap pixmap(13, 13);
  pixmap.fill(Qt::red);
  for (int id : {185, 186, 187}) KelvoBitmaps::Register(id, pixmap);
  AddAccount("8001", "张三");
  AddAccount("8002");
  MakeView();
  CVirtualAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetAccountGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetBatchGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetBatchCheckBox()->isEnabled());
  EXPECT_EQ(widget.GetQueryButton()->text(), FromGbk("查询"));

  // Every row explains its risk degree in a tooltip.
  ReportGridModel* model = widget.GetAccountGridWidget()->GetModel();
  // The model is asked which column each section shows, so the test does not depend on the column
  // order. If the risk column is not among them the value stays -1 and the assertion below stops
  // the test before a bad index is used.
  int riskSection = -1;
  for (int section = 0; section < model->columnCount(); ++section)
    if (model->ColumnOf(section) == m_view->GetColumn(AccountGridColumns::RiskDegree)) riskSection = section;
  ASSERT_GE(riskSection, 0);
  for (int row : {0, 1})
    EXPECT_EQ(model->data(model->index(row, riskSection), Qt::ToolTipRole).toString(),
              FromGbk("(保证金+冻结保证金)/动态权益"));

  widget.GetQueryEdit()->setText(FromGbk("张三"));
  widget.GetQueryButton()->click();
  ASSERT_NE(m_view->GetAccountGrid()->GetFocusedRow(), nullptr);

  // The caller owns the returned menu, so it goes into a unique_ptr.
  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CVirtualAccountView::kAccountGridId, PaneMenuTarget::DataRow}));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 16);
  EXPECT_EQ(menu->actions()[0]->data().toInt(), 32799);
  EXPECT_TRUE(menu->actions()[10]->isSeparator());
  EXPECT_EQ(menu->actions()[13]->data().toInt(), 32791);
  // The last three of the 16 entries carry icons, which need the bitmaps registered at the start.
  for (int i = 13; i < 16; ++i) EXPECT_FALSE(menu->actions()[i]->icon().isNull());
  // Outside the rows the account items are greyed.
  std::unique_ptr<QMenu> outside(widget.BuildContextMenu({CVirtualAccountView::kAccountGridId, PaneMenuTarget::Outside}));
  ASSERT_NE(outside, nullptr);
  EXPECT_FALSE(outside->actions()[0]->isEnabled());
  EXPECT_TRUE(outside->actions()[4]->isEnabled());
  // The batch grid's total row has no menu, and the builder answers with null, so callers must
  // check for it.
  EXPECT_EQ(widget.BuildContextMenu({CVirtualAccountView::kBatchGridId, PaneMenuTarget::TotalRow}), nullptr);
  std::unique_ptr<QMenu> batch(widget.BuildContextMenu({CVirtualAccountView::kBatchGridId, PaneMenuTarget::DataRow}));
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->actions()[6]->data().toInt(), 32863);
}

TEST_F(OperationViewTest, WidgetTellsWhetherThePaneIsOnScreen) {
  AddAccount("8001");
  MakeView();
  CVirtualAccountViewWidget widget(m_view.get());
  EXPECT_FALSE(m_view->IsAccountGridVisible());
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(m_view->IsAccountGridVisible());
  widget.hide();
  // No events are processed after hide, so the view has to learn of it during the call itself.
  EXPECT_FALSE(m_view->IsAccountGridVisible());
  EXPECT_FALSE(m_view->IsBatchGridVisible());
}
