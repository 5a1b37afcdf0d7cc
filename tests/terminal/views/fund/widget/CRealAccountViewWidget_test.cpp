// The fund-account pane's widget, offscreen: both grids over the view's,
// the account grid shown above the disabled check button.
#include "CRealAccountViewWidget.h"

#include <QApplication>
#include <QCheckBox>

#include "FundViewTestSupport.h"
#include "ReportGridWidget.h"

namespace fundtest {
namespace {

using FundWidgetTest = FundViewTest;

TEST_F(FundWidgetTest, ShowsTheAccountGridAboveTheDisabledCheckButton) {
  AddAccount("8001");
  AddAccount("8002");
  MakeView();
  CRealAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetAccountGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetBatchGridWidget()->isVisible());
  EXPECT_EQ(widget.GetAccountGridWidget()->geometry(), QRect(0, 0, 1200, 780));
  EXPECT_EQ(widget.GetCheckButton()->geometry(), QRect(5, 780, 200, 20));
  EXPECT_FALSE(widget.GetCheckButton()->isEnabled());
  // UTF-16 text, which the GBK execution character set leaves alone.
  EXPECT_EQ(widget.GetCheckButton()->text(), QString::fromUtf16(u"显示分组监控"));
  widget.resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(widget.GetAccountGridWidget()->geometry(), QRect(0, 0, 600, 280));
}

}  // namespace
}  // namespace fundtest
