// The batch-group settings' window on the offscreen platform with real keys
// and presses: typing shows the drop-down, Down and Enter add its marked
// account, a click on a drop-down row marks it, Esc does not close the
// dialog while the drop-down shows, and the name input's window.
#include "CBatchGroupSetDlgWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QItemSelectionModel>
#include <QTreeView>

#include <string>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "CAccountSearchDropDlg.h"
#include "CAccountSearchDropDlgWidget.h"
#include "CBatchGroupSetDlg.h"
#include "CGradientButton.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CNameInputDlg.h"
#include "CNameInputDlgWidget.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"
#include "VirtualBatchAccountGroup.h"

namespace {

// Sends real key and mouse events to the batch-group dialog and the name input, then reads the
// result from their models. The group dialog's fixture creates an empty group, shows the dialog
// and puts the focus in the search edit, so each test can start typing at once. Captions turns a
// grid into a list of its first-column texts, which lets the tests compare contents and order in
// one step.
std::vector<std::string> Captions(CKelvoReportControl& grid) {
  std::vector<std::string> out;
  CKelvoReportRows* rows = grid.GetRows();
  for (int i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetAt(i)->GetRecord()->GetItem(0)->GetCaption());
  return out;
}

// Members are built in declaration order and destroyed in reverse: the account stores exist before
// the model, and the window goes before the model and prompt it works with. Keep that order when
// adding members.
class BatchGroupSetWidgetTest : public ::testing::Test {
 protected:
  BatchGroupSetWidgetTest() : m_stores({"A01", "A02", "B10"}, {"F01"}), m_model(0, nullptr, m_prompt) {
    VirtualBatchAccountGroup group;
    group.name = "G";
    // The group is added before the dialog is made, so the dialog opens with G already there.
    GetAppVirtualAccountManager()->AddBatchGroup(group);
    m_dialog = std::make_unique<CBatchGroupSetDlgWidget>(m_model);
    m_dialog->show();
    m_dialog->SearchEdit()->setFocus();
    QApplication::processEvents();
  }
  QLineEdit* Edit() { return m_dialog->SearchEdit(); }
  AccountStores m_stores;
  ScriptedPrompt m_prompt;
  CBatchGroupSetDlg m_model;
  std::unique_ptr<CBatchGroupSetDlgWidget> m_dialog;
};

}  // namespace

TEST_F(BatchGroupSetWidgetTest, TypingDownAndEnterAddTheMarkedAccount) {
  EXPECT_EQ(m_dialog->windowTitle(), FromGbk("批量设置"));
  EXPECT_EQ(m_dialog->Button(CBatchGroupSetDlg::kConfirmButton)->text(), FromGbk("确定 "));
  QTest::keyClicks(Edit(), "a0");
  EXPECT_EQ(m_model.GetSearchText(), "a0");
  ASSERT_TRUE(m_dialog->DropDown()->isVisible());
  // The search ignores case: a0 finds A01 and A02 and leaves out B10.
  EXPECT_EQ(Captions(m_model.GetDropDown()->GetGrid()), (std::vector<std::string>{"A01", "A02"}));
  EXPECT_EQ(m_dialog->DropDown()->width(), 100);
  QTest::keyClick(Edit(), Qt::Key_Down);
  // One Down moves the mark to row 1, which is A02, and Enter then adds that account.
  EXPECT_EQ(m_model.GetDropDown()->GetMarkedRow(), 1);
  QTest::keyClick(Edit(), Qt::Key_Return);
  EXPECT_FALSE(m_dialog->DropDown()->isVisible());
  EXPECT_EQ(Edit()->text(), "A02");
  EXPECT_EQ(Captions(m_model.GetMembersGrid()), std::vector<std::string>{"A02"});
  // While the drop-down shows, Enter adds the account and does not act as the dialog's confirm
  // button.
  EXPECT_TRUE(m_dialog->isVisible());
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  // A press in the edit empties it.
  QTest::mouseClick(Edit(), Qt::LeftButton);
  EXPECT_EQ(Edit()->text(), "");
  EXPECT_EQ(m_model.GetSearchText(), "");
}

TEST_F(BatchGroupSetWidgetTest, AClickOnADropDownRowMarksItAndLeavesItShown) {
  // All three accounts contain a 0, so the list has a row at index 2 to click.
  QTest::keyClicks(Edit(), "0");
  ASSERT_TRUE(m_dialog->DropDown()->isVisible());
  QTreeView* view = m_dialog->DropDown()->Grid()->GetTreeView();
  const QRect row = view->visualRect(view->model()->index(2, 0));
  ASSERT_TRUE(row.isValid());
  // The click goes to the viewport, because a Qt item view receives its mouse events there and
  // visualRect is in viewport coordinates.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(m_model.GetDropDown()->GetMarkedRow(), 2);
  EXPECT_TRUE(m_dialog->DropDown()->isVisible());
  // A press elsewhere in the dialog hides it.
  QTest::mouseClick(m_dialog->Grid(CBatchGroupSetDlg::kAccountsGrid)->GetTreeView()->viewport(), Qt::LeftButton);
  EXPECT_FALSE(m_dialog->DropDown()->isVisible());
}

TEST_F(BatchGroupSetWidgetTest, AClickOnAnAccountMarksItWithoutASelectionAndADoubleClickAddsIt) {
  QTreeView* view = m_dialog->Grid(CBatchGroupSetDlg::kAccountsGrid)->GetTreeView();
  const QRect row = view->visualRect(view->model()->index(1, 0));
  ASSERT_TRUE(row.isValid());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(CBatchGroupSetDlg::MarkedRow(m_model.GetAccountsGrid()), 1);
  // The mark is kept apart from Qt's selection, which stays empty. Code that needs the current
  // account has to ask MarkedRow, not the selection model.
  EXPECT_TRUE(view->selectionModel()->selectedIndexes().empty());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(Captions(m_model.GetMembersGrid()), std::vector<std::string>{"A02"});
  m_dialog->Button(CBatchGroupSetDlg::kCancelButton)->click();
  EXPECT_FALSE(m_dialog->isVisible());
  // The double click filled only the dialog's own members grid. After Cancel the stored group is
  // still empty.
  EXPECT_TRUE(GetAppVirtualAccountManager()->GetBatchGroups().at("G")->members.empty());
}

TEST_F(BatchGroupSetWidgetTest, EscClosesTheDialogOnlyWhileTheDropDownIsHidden) {
  QTest::keyClicks(Edit(), "B");
  ASSERT_TRUE(m_dialog->DropDown()->isVisible());
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_TRUE(m_dialog->isVisible());
  // A result of 0 means the dialog has not ended; a real end by Esc gives kIdCancel, as checked
  // below.
  EXPECT_EQ(m_model.GetResult(), 0);
  // An empty search text hides the drop-down, so the next Esc reaches the dialog and closes it.
  Edit()->clear();
  EXPECT_FALSE(m_dialog->DropDown()->isVisible());
  QTest::keyClick(Edit(), Qt::Key_Escape);
  EXPECT_FALSE(m_dialog->isVisible());
  EXPECT_EQ(m_model.GetResult(), CBatchGroupSetDlg::kIdCancel);
}

TEST(NameInputDlgWidget, ShowsThePresetAndKeepsTheWindowOpenOnABlankName) {
  ScriptedPrompt prompt;
  CNameInputDlg model(prompt);
  model.SetName("旧组");
  CNameInputDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), FromGbk("输入"));
  // The model holds narrow GBK text and the widget a QString, so expected texts for the widget
  // pass through FromGbk while those for the model do not.
  EXPECT_EQ(dialog.Edit()->text(), FromGbk("旧组"));
  // Spaces alone count as no name: one prompt is asked and the window stays open.
  dialog.Edit()->setText("   ");
  dialog.OkButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "请输入名称!");
  dialog.Edit()->setText(FromGbk(" 新组 "));
  QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Outer spaces are cut off before the name is stored, so " 新组 " becomes "新组".
  EXPECT_EQ(model.GetName(), "新组");
}
