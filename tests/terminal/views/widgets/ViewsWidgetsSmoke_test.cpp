// Smoke tests of the views' pop-ups: the real widgets on the offscreen
// platform, driven by keys and mouse clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include "AccountStoresTestSupport.h"
#include "CAccountSelectDlgWidget.h"
#include "CDropListDlgWidget.h"
#include "CExEdit.h"
#include "CFloatInstrumentSelDlgWidget.h"
#include "CKelvoButton.h"
#include "CKelvoReportRows.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"
#include "WndMessageIds.h"

namespace {

// Exercises three pop-ups through real events: the floating account search, the drop list of group
// names and the account selection dialog. In each test keys and clicks go to the widget, and the
// outcome is read from the model or from recording windows that collect the posted messages when
// pumped. CellCentre gives the point to click for a grid cell, in the coordinates of the tree
// view's viewport, so clicks that use it must go to the viewport.
QPoint CellCentre(ReportGridWidget* grid, int row, int column) {
  QTreeView* view = grid->GetTreeView();
  return view->visualRect(view->model()->index(row, column)).center();
}

TEST(CFloatInstrumentSelDlgWidget, TypingFiltersAndEnterOrAClickGoesToThePane) {
  AccountStores stores({"op1", "op2"}, {"f-op3"});
  RecordingPanes panes;
  RecordingWindow operationPane;
  RecordingWindow fundPane;
  CFloatInstrumentSelDlg model(&panes);
  model.SetShowEdit(1);
  model.SetVirtualView(operationPane.Handle());
  model.SetRealView(fundPane.Handle());
  CFloatInstrumentSelDlgWidget popup(model);
  popup.ShowPopup();
  EXPECT_EQ(popup.geometry(), QRect(550, 300, 260, 150));
  EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
  QTest::keyClicks(popup.SearchEdit(), "OP");
  // The search ignores case and matches inside the id as well, so OP finds op1, op2 and f-op3.
  ASSERT_EQ(model.GetGrid().GetRows()->GetCount(), 3);
  QTest::keyClick(popup.SearchEdit(), Qt::Key_Down);
  QTest::keyClick(popup.SearchEdit(), Qt::Key_Return);
  // One Down goes from the first row to the second, and Enter picks op2 there.
  EXPECT_EQ(model.GetChosenId(), "op2");
  EXPECT_EQ(operationPane.Pump().size(), 1u);
  // The tree takes no focus, so a click on a row leaves the keyboard with the search edit.
  EXPECT_EQ(popup.Grid()->GetTreeView()->focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(popup.Grid()->GetTreeView()->viewport(), Qt::LeftButton, {}, CellCentre(popup.Grid(), 2, 0));
  EXPECT_EQ(model.GetChosenId(), "f-op3");
  // The kind of account decides the target: op2 went to the operation pane's window, f-op3 goes to
  // the fund pane's.
  EXPECT_EQ(fundPane.Pump().size(), 1u);
  EXPECT_EQ(panes.shown, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
  EXPECT_FALSE(popup.grab().isNull());
}

TEST(CDropListDlgWidget, DrawsAllItemsOnceAndScrollsAndPostsTheClickedName) {
  RecordingWindow pane;
  CDropListDlg model(pane.Handle());
  std::vector<std::string> names;
  // Gives nine names, g0 to g8, enough to make the content higher than the window.
  for (char i = 0; i < 9; ++i) names.push_back(std::string{'g', static_cast<char>('0' + i)});
  model.SetItems(names);
  CDropListDlgWidget list(model);
  list.MoveList(10, 20, 9);
  list.show();
  EXPECT_EQ(list.geometry(), QRect(10, 20, 120, 200));
  EXPECT_EQ(list.ContentPicture().size(), QSize(120, 230));
  QWheelEvent wheel(QPointF(50, 50), list.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120 * 8), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&list, &wheel);
  // Eight wheel notches down stop at the end of the content: 230 high in a window of 200 leaves an
  // offset of at most 30.
  EXPECT_EQ(model.GetContentOffset(), 30);
  // With the offset of 30, y 190 in the window is y 220 in the content, inside the last item, g8.
  // A click that ignored the scrolling would hit an earlier name.
  QTest::mouseClick(&list, Qt::LeftButton, {}, QPoint(20, 190));
  const auto seen = pane.Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(UM_ShowBatchGroup));
  EXPECT_EQ(seen[0].text, "g8");
  EXPECT_FALSE(list.grab().isNull());
}

TEST(CAccountSelectDlgWidget, PlaceholderTickSearchAndOk) {
  AccountStores stores({"A1", "B1", "B2"}, {});
  ScriptedPrompt prompt;
  CAccountSelectDlg model(prompt);
  model.SetVirtualMode().SetSelectedAccounts({"B2"});
  CAccountSelectDlgWidget dialog(model);
  dialog.show();
  EXPECT_EQ(dialog.SearchEdit()->text(), FromGbk(CAccountSelectDlg::kPlaceholder));
  EXPECT_EQ(dialog.CountLabel()->text(), "(1)");
  EXPECT_FALSE(dialog.AvailableGrid()->GetModel()->index(0, 0).data(Qt::DecorationRole).isNull());
  QTest::mouseClick(dialog.SearchEdit(), Qt::LeftButton);
  EXPECT_TRUE(dialog.SearchEdit()->text().isEmpty());
  // The first click removes the placeholder and also its special colour, so typed text looks
  // normal.
  EXPECT_FALSE(dialog.SearchEdit()->IsUseColor());
  QTest::keyClicks(dialog.SearchEdit(), "b");
  // Button 1229 applies the typed text: b leaves the two accounts B1 and B2, again without regard
  // to case.
  dialog.Button(1229)->click();
  ASSERT_EQ(model.AvailableRows().size(), 2u);
  QTest::mouseClick(dialog.AvailableGrid()->GetTreeView()->viewport(), Qt::LeftButton, {},
                    CellCentre(dialog.AvailableGrid(), 0, 0));
  // The click on row 0 adds B1 to the preselected B2, and B1 comes first although it was chosen
  // later.
  EXPECT_EQ(model.ChosenIds(), (std::vector<std::string>{"B1", "B2"}));
  EXPECT_EQ(dialog.CountLabel()->text(), "(2)");
  // Both listed accounts are now chosen, and button 1081 shows as checked.
  EXPECT_TRUE(dialog.Button(1081)->IsChecked());
  QTest::keyClick(dialog.SearchEdit(), Qt::Key_Return);  // Enter acts as OK
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.GetResultIds(), (std::vector<std::string>{"B1", "B2"}));
}

}  // namespace
