/*
 * Tests exporting all views into one directory. Command 32869 takes the directory from the picker
 * and calls the views in a fixed order; each view then has a mark that says it is done, and the
 * export ends when the last mark is set. Test views set their mark at once unless m_exportsAtOnce
 * is false, which lets a test hold an export open and finish it by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MainFrameTestSupport.h"

namespace {

class MainFrameExportTest : public MainFrameTest {
 protected:
  // Every pane with a test view; those in slow do not set their mark at once.
  void MakeAll(std::vector<int> slow = {}) {
    for (int pane : PaneIds::kCreationOrder) RegisterTestView(pane);
    Make(AllPaneIds());
    // The views exist only after Make, so the slow ones are chosen here, before any export can
    // start.
    for (int pane : slow) views[pane]->m_exportsAtOnce = false;
    PostViewsReady(20);
  }
  std::vector<std::string> Exported() const {
    std::vector<std::string> calls;
    for (const std::string& line : journal)
      if (line.rfind("ExportAll ", 0) == 0) calls.push_back(line);
    return calls;
  }
};

TEST_F(MainFrameExportTest, ACancelledPickerOrViewsNotReadyDoNothing) {
  for (int pane : PaneIds::kCreationOrder) RegisterTestView(pane);
  Make(AllPaneIds());
  picker.AddPath("");
  frame->OnCommand(32869);
  // One short of the 20 that MakeAll posts, so even with a directory chosen the second command
  // exports nothing.
  PostViewsReady(19);
  picker.AddPath("/tmp/out");
  frame->OnCommand(32869);
  EXPECT_TRUE(Exported().empty());
  EXPECT_FALSE(frame->IsExportingAll());
  EXPECT_FALSE(window.m_progressOpen);
}

TEST_F(MainFrameExportTest, EveryViewExportsInOrderAndTheLastMarkEndsIt) {
  MakeAll({10});
  picker.AddPath("/tmp/out");
  frame->OnCommand(32869);
  std::vector<std::string> expected;
  for (int id : {1, 2, 16, 14, 15, 22, 23, 11, 12, 13, 5, 7, 4, 10, 8, 6, 9, 25})
    expected.push_back("ExportAll /tmp/out " + std::to_string(id));
  EXPECT_EQ(Exported(), expected);
  EXPECT_TRUE(frame->IsExportingAll());
  EXPECT_EQ(frame->GetExportDir(), "/tmp/out");
  EXPECT_TRUE(window.m_progressOpen);
  // 17 marks set; those of all orders and position details add no line of the frame.
  EXPECT_EQ(window.m_progress.size(), 15u);
  // The message and the mark are separate calls. The text has to come first, since the mark
  // completes the set of 18 and closes the progress window.
  frame->AppendExportMessage("已导完 a1 的成交明细");
  frame->SetTradeDetailExported();
  EXPECT_FALSE(frame->IsExportingAll());
  EXPECT_FALSE(window.m_progressOpen);
  EXPECT_EQ(window.m_progress.back(), "已导完 a1 的成交明细");
  EXPECT_EQ(prompt.GetAsked().back().text, "完成导出");
}

TEST_F(MainFrameExportTest, AGroupPlatformMarksTheClosedViewsAtOnce) {
  session.m_serverInfo = 1;
  // The 14 panes with open views are slow, so the progress lines can come only from panes 14, 15,
  // 22 and 23. Those four are marked without being called: 18 - 4 = 14 exports.
  MakeAll({1, 2, 16, 11, 12, 13, 5, 7, 4, 10, 8, 6, 9, 25});
  picker.AddPath("/tmp/out");
  frame->OnCommand(32869);
  EXPECT_EQ(window.m_progress, (std::vector<std::string>{"已导完报单审核", "已导完风控方案", "已导完资金账户持仓量监控",
                                                         "已导完资金账户周成交量监控"}));
  EXPECT_EQ(Exported().size(), 14u);
}

TEST_F(MainFrameExportTest, ANewExportAfterAnUnfinishedOneWaitsForItsOwnMarks) {
  MakeAll({6});
  picker.AddPath("/tmp/a");
  frame->OnCommand(32869);
  ASSERT_TRUE(frame->IsExportingAll());
  // The first run left every mark but one set. With all views slow now, a mark surviving from that
  // run would let the single call below end the second export too early.
  for (int pane : PaneIds::kCreationOrder) views[pane]->m_exportsAtOnce = false;
  picker.AddPath("/tmp/b");
  frame->OnCommand(32869);
  frame->SetAccountOrderExported();
  EXPECT_TRUE(frame->IsExportingAll());
  EXPECT_EQ(frame->GetExportDir(), "/tmp/b");
}

TEST_F(MainFrameExportTest, APlaceholderSetsItsMarkAtOnce) {
  RegisterTestView(9);
  // Only pane 9 has a test view; the other panes get placeholders, which also count as ready views
  // without PostViewsReady.
  Make(AllPaneIds());
  views[9]->m_exportsAtOnce = false;
  PumpWindowMessages();
  ASSERT_GE(frame->GetViewsReady(), 20);
  picker.AddPath("/tmp/out");
  frame->OnCommand(32869);
  EXPECT_EQ(Exported(), (std::vector<std::string>{"ExportAll /tmp/out 9"}));
  EXPECT_TRUE(frame->IsExportingAll());
  frame->SetMessageExported();
  EXPECT_FALSE(frame->IsExportingAll());
}

}  // namespace
