// The position-detail pane's widget, offscreen: the grid without its two
// hidden columns, the refresh button in the bottom strip following the
// chosen account, a sell direction drawn on the right, and the menu.
#include "CPosDetailViewWidget.h"

#include <QApplication>
#include <QMenu>
#include <QTreeView>

#include "CGradientButton.h"
#include "CPosDetailViewTestSupport.h"
#include "GbkText.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

namespace posdetailtest {
namespace {

// Drives one widget built over the fixture's view and reads the outcome back from the grid's
// model, the button and the menu. SectionOf finds the model section that holds a given column
// object, or -1 if none does, so the checks don't rely on column positions. The steps build on
// each other: an account must be chosen before the refresh click queues a request, and the two
// answers supply the rows whose direction cells are compared.
int SectionOf(ReportGridModel* model, const CKelvoReportColumn* column) {
  for (int section = 0; section < model->columnCount(); ++section)
    if (model->ColumnOf(section) == column) return section;
  return -1;
}

TEST_F(PosDetailViewTest, WidgetShowsTheGridTheRefreshButtonAndTheMenu) {
  MakeView();
  CPosDetailViewWidget widget(m_view.get());
  widget.resize(900, 400);
  widget.show();
  QApplication::processEvents();

  ReportGridModel* model = widget.GetGridWidget()->GetModel();
  QTreeView* tree = widget.GetGridWidget()->GetTreeView();
  ASSERT_EQ(model->columnCount(), 15);
  for (int column : {PositionProfit, FloatProfit})
    EXPECT_TRUE(tree->isColumnHidden(SectionOf(model, m_view->GetColumn(column))));
  EXPECT_FALSE(tree->isColumnHidden(SectionOf(model, m_view->GetColumn(TradeId))));

  CGradientButton* refresh = widget.GetRefreshButton();
  EXPECT_EQ(refresh->text(), FromGbk("刷新 "));
  // The strip takes the bottom 20 of the 400 pixels, which leaves the grid a height of 380.
  EXPECT_EQ(refresh->geometry(), QRect(0, 380, 50, 20));
  EXPECT_EQ(widget.GetGridWidget()->geometry(), QRect(0, 0, 900, 380));

  Select("9001", false);
  EXPECT_FALSE(refresh->isEnabled());
  Select("8001");
  EXPECT_TRUE(refresh->isEnabled());
  refresh->click();
  EXPECT_EQ(QueuedRequests(), 1u);
  // One row stands here before any answer has come; two answers later the count is 2, not 3.
  EXPECT_EQ(model->rowCount(), 1);

  Answer(Detail("8001", "T1", '0'));
  Answer(Detail("8001", "T2", '1'));
  ASSERT_EQ(model->rowCount(), 2);
  const int direction = SectionOf(model, m_view->GetColumn(Direction));
  const auto alignment = [&](int row) {
    // The role's value can also hold vertical flags, so the mask keeps only the horizontal part
    // for the comparison.
    return model->index(row, direction).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alignment(0), Qt::AlignLeft);
  EXPECT_EQ(alignment(1), Qt::AlignRight);
  EXPECT_EQ(model->index(1, direction).data(Qt::DisplayRole).toString(), FromGbk("卖"));

  std::unique_ptr<QMenu> menu(widget.BuildContextMenu({CPosDetailView::kGridId, PaneMenuTarget::DataRow}));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  EXPECT_EQ(menu->actions()[2]->data().toInt(), CPosDetailView::CmdExportRecords);
}

}  // namespace
}  // namespace posdetailtest
