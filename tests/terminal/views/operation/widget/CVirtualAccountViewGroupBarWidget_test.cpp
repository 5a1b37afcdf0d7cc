// The batch grid's widgets, offscreen: the check box switching grids, the
// paging bar's buttons, the drop list and a group's own window.
#include <QApplication>
#include <QCheckBox>

#include "CBitmapStatic.h"
#include "CDropListDlgWidget.h"
#include "CVirtualAccountViewWidget.h"
#include "CVirtualGroupInfoDlg.h"
#include "CVirtualGroupInfoDlgWidget.h"
#include "GbkText.h"
#include "OperationViewTestSupport.h"
#include "ReportGridWidget.h"
#include "VirtualBatchAccountGroup.h"

using namespace operationtest;

namespace {

// Builds two one-member batch groups, makes the view and drives its widget through the check box,
// the paging bar, the drop list and a group's window. MakeGroups writes the setting and adds the
// groups before MakeView, so the view starts out with them. Some steps act on the view itself and
// not on a widget, and then SyncWithView or a pass of the event queues has to run before the
// widget is checked.
class GroupBarWidgetTest : public OperationViewTest {
 protected:
  void MakeGroups(bool paging) {
    // With setting 13 at 1 the bar appears together with the batch grid; left alone, the same
    // check box swaps the grids and the bar stays hidden.
    if (paging) SetSetting(13, 1);
    VirtualAccount* a = AddAccount("8001");
    for (const char* name : {"甲组", "乙组"}) {
      VirtualBatchAccountGroup group;
      group.name = name;
      // Both groups hold the same account, so membership is not exclusive.
      group.members = {a};
      m_accounts->AddBatchGroup(group);
    }
    MakeView();
  }
};

}  // namespace

TEST_F(GroupBarWidgetTest, TheCheckBoxShowsTheBatchGridWithoutABar) {
  MakeGroups(false);
  CVirtualAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  ASSERT_TRUE(widget.GetBatchCheckBox()->isEnabled());
  widget.GetBatchCheckBox()->click();
  QApplication::processEvents();
  EXPECT_TRUE(widget.GetBatchCheckBox()->isChecked());
  EXPECT_TRUE(widget.GetBatchGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetAccountGridWidget()->isVisible());
  EXPECT_FALSE(widget.GetGroupBar()->isVisible());
  widget.GetBatchCheckBox()->click();
  QApplication::processEvents();
  EXPECT_FALSE(widget.GetBatchCheckBox()->isChecked());
  EXPECT_TRUE(widget.GetAccountGridWidget()->isVisible());
}

TEST_F(GroupBarWidgetTest, TheBarItsDropListAndAGroupsWindow) {
  MakeGroups(true);
  CVirtualAccountViewWidget widget(m_view.get());
  widget.resize(1200, 800);
  widget.show();
  QApplication::processEvents();
  widget.GetBatchCheckBox()->click();
  QApplication::processEvents();
  ASSERT_TRUE(widget.GetGroupBar()->isVisible());
  EXPECT_EQ(widget.GetGroupBar()->height(), 23);
  // One button of width 40 at index 0, then 甲组 at 1 and 乙组 at 2. The size is asserted because the
  // next lines index into the list.
  ASSERT_EQ(widget.GetGroupButtons().size(), 3u);
  EXPECT_EQ(widget.GetGroupButtons()[0]->width(), 40);
  EXPECT_EQ(widget.GetGroupButtons()[1]->GetText(), FromGbk("甲组"));
  EXPECT_EQ(widget.GetGroupButtons()[1]->m_nState, 1);
  EXPECT_GE(widget.GetGroupButtons()[2]->width(), 90);
  // Button 100 opens the list of both names below it.
  m_view->OnGroupListButton();
  // The list button was pressed on the view, so the widget has to be synced to follow it. A second
  // press hides the same list again.
  widget.SyncWithView();
  ASSERT_NE(widget.GetGroupPickListWidget(), nullptr);
  EXPECT_TRUE(widget.GetGroupPickListWidget()->isVisible());
  EXPECT_EQ(widget.GetGroupPickListWidget()->height(), 50);
  m_view->OnGroupListButton();
  widget.SyncWithView();
  EXPECT_FALSE(widget.GetGroupPickListWidget()->isVisible());
  // A double click on 乙组's button opens its window; closing it gives the button back.
  m_view->OnGroupButton(1002);
  m_view->PreTranslateMessage({CVirtualAccountView::PaneInput::LButtonDblClk, 1002, 0, 0});
  QApplication::processEvents();
  ASSERT_EQ(m_view->GetGroupDialogs().size(), 1u);
  CVirtualGroupInfoDlg* dialog = m_view->GetGroupDialogs()[0].get();
  CVirtualGroupInfoDlgWidget* window = widget.GetGroupWindow(dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), FromGbk("乙组"));
  // While 乙组 has its own window its button leaves the bar, so 3 buttons become 2.
  EXPECT_EQ(widget.GetGroupButtons().size(), 2u);
  window->resize(700, 300);
  QApplication::processEvents();
  EXPECT_EQ(window->GetGridWidget()->width(), 700);
  EXPECT_EQ(dialog->GetGridRect().height, 300);
  window->close();
  // Closing only hides the dialog at first. The view drops it from its list when the queued
  // message is pumped, which is why the emptiness check comes after Pump.
  EXPECT_TRUE(dialog->IsHidden());
  WndSystem::Queue().Pump();
  QApplication::processEvents();
  EXPECT_TRUE(m_view->GetGroupDialogs().empty());
  // The view has let go of the dialog by now, so the pointer serves only as a lookup key and must
  // not be dereferenced.
  EXPECT_EQ(widget.GetGroupWindow(dialog), nullptr);
  EXPECT_EQ(widget.GetGroupButtons().size(), 3u);
  EXPECT_EQ(widget.GetGroupButtons()[2]->m_nState, 1);
}
