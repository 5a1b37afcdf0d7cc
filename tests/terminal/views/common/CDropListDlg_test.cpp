/*
 * Checks a popup list of names by calling its mouse and wheel handlers directly. SetItems lays out
 * the item rectangles and sets how far the list can scroll. Drags and wheel steps then change one
 * scroll position, the content offset follows from it, and later presses are hit-tested against
 * the shifted content. Where a post matters, a RecordingWindow receives it and must be pumped
 * before the message can be seen.
 */
#include "CDropListDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "Kelvo_StringArray.h"
#include "WndMessageIds.h"

namespace {

// The index is part of each name, so a posted text tells which item was hit.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("group" + std::to_string(i));
  return names;
}

TEST(CDropListDlg, HeightFollowsTheNumberOfNamesAndTheBarComesAboveEight) {
  const struct {
    int names;
    int height;
    bool bar;
  } cases[] = {{3, 75, false}, {7, 175, false}, {8, 200, false}, {9, 200, true}, {30, 200, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    CDropListDlg list(0);
    EXPECT_EQ(list.SetItems(Names(c.names)), c.names);
    list.MoveList(40, 60, c.names);
    EXPECT_EQ(list.GetWindowRect(), (CDropListDlg::WindowRect{40, 60, 120, c.height}));
    EXPECT_EQ(list.HasScrollBar(), c.bar);
    EXPECT_EQ(list.GetContentHeight(), 25 * c.names + 5);
  }
}

TEST(CDropListDlg, ItemsTakeTheNamesInOrderWithTheirRectangles) {
  Kelvo_StringArray names;
  names.Add("a");
  names.Add("\xC5\xFA\xC1\xBF");  // GBK
  CDropListDlg list(0);
  EXPECT_EQ(list.SetItems(names), 2);
  ASSERT_EQ(list.GetItems().size(), 2u);
  EXPECT_EQ(list.GetItems()[1]->text, "\xC5\xFA\xC1\xBF");
  // The item rectangle is 140 wide although the window is 120, so hit tests cannot take their
  // right limit from it.
  EXPECT_EQ(list.GetItems()[1]->itemRect, (DropListItem::Rect{0, 25, 140, 50}));
  EXPECT_EQ(list.GetItems()[1]->textRect, (DropListItem::Rect{0, 25, 84, 50}));
}

TEST(CDropListDlg, ClicksHitItemsByTheirTopEdgeAndPostACopyOfTheName) {
  RecordingWindow pane;
  CDropListDlg list(pane.Handle());
  list.SetItems(Names(3));
  const struct {
    int x, y;
    const char* posted;  // null: nothing
  } cases[] = {
      {10, 0, "group0"},   {10, 24, "group0"}, {10, 25, "group1"}, {10, 50, "group2"},
      {10, 74, "group2"},  {10, 75, nullptr},  // below the last item
      {107, 30, "group1"}, {111, 30, "group1"},
      {112, 30, nullptr},  {119, 30, nullptr},  // the right 8 pixels
      {-1, 30, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    list.OnLButtonDown(c.x, c.y);
    list.OnLButtonUp();
    const auto seen = pane.Pump();
    if (c.posted == nullptr) {
      EXPECT_TRUE(seen.empty());
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].message, static_cast<uint32_t>(UM_ShowBatchGroup));
      EXPECT_EQ(seen[0].text, c.posted);
    }
  }
}

TEST(CDropListDlg, APressOnTheThumbDragsInsteadOfPosting) {
  RecordingWindow pane;
  CDropListDlg list(pane.Handle());
  list.SetItems(Names(9));
  // With 9 names the thumb starts at the top and covers x 108 to 120, so this press grabs it 10
  // pixels below its top edge.
  list.OnLButtonDown(110, 10);
  EXPECT_TRUE(list.IsDragging());
  EXPECT_TRUE(pane.Pump().empty());
  EXPECT_TRUE(list.OnMouseMove(110, 110));
  // The thumb keeps the grab distance, 110 - 10 = 100, while the scroll position takes the mouse's
  // y itself. The offset is 110 * 30 / 200 = 16.5, cut to 16, where 30 is the content's 230 less
  // the window's 200.
  EXPECT_EQ(list.GetThumbRect(), (DropListItem::Rect{108, 100, 120, 130}));
  EXPECT_EQ(list.GetScrollPosition(), 110);
  EXPECT_EQ(list.GetContentOffset(), 16);
  list.OnMouseMove(110, 200);  // the thumb stops at the track's end
  EXPECT_EQ(list.GetThumbRect().top, 170);
  EXPECT_EQ(list.GetContentOffset(), 30);
  // A press now hits the item under the point in the scrolled content.
  list.OnLButtonUp();
  EXPECT_FALSE(list.IsDragging());
  // The offset is still 30, so y 180 means 210 in the content, and 210 / 25 gives item 8.
  list.OnLButtonDown(10, 180);
  const auto seen = pane.Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "group8");
  // Moving off the track ends a drag.
  list.OnLButtonDown(110, 180);
  ASSERT_TRUE(list.IsDragging());
  EXPECT_FALSE(list.OnMouseMove(110, 201));
  EXPECT_FALSE(list.IsDragging());
}

TEST(CDropListDlg, ContentOffsetFollowsTheScrollPosition) {
  CDropListDlg list(0);
  list.SetItems(Names(9));
  const struct {
    int y, offset;
  } cases[] = {{0, 0}, {100, 15}, {200, 30}};
  for (const auto& c : cases) {
    // Grabbing the thumb at its current top makes the grab distance zero, whatever the case before
    // left behind.
    list.OnLButtonDown(110, list.GetThumbRect().top);
    list.OnMouseMove(110, c.y);
    list.OnLButtonUp();
    EXPECT_EQ(list.GetScrollPosition(), c.y);
    EXPECT_EQ(list.GetContentOffset(), c.offset) << c.y;
  }
}

TEST(CDropListDlg, WheelStepsAreSummedAndKeptInside) {
  CDropListDlg few(0);
  few.SetItems(Names(8));
  EXPECT_FALSE(few.OnMouseWheel(-120));
  EXPECT_EQ(few.GetScrollPosition(), 0);

  CDropListDlg list(0);
  list.SetItems(Names(20));
  EXPECT_TRUE(list.OnMouseWheel(-120));
  EXPECT_EQ(list.GetScrollPosition(), 25);
  EXPECT_EQ(list.GetThumbRect().top, 25);
  EXPECT_FALSE(list.OnMouseWheel(-60));  // half a notch: nothing yet
  EXPECT_TRUE(list.OnMouseWheel(-60));
  EXPECT_EQ(list.GetScrollPosition(), 50);
  // Ten notches of 25 would lead from 50 to 300; the position stops at 200 and the thumb at 170,
  // its 30 pixels ending at the track's end.
  EXPECT_TRUE(list.OnMouseWheel(-120 * 10));
  EXPECT_EQ(list.GetScrollPosition(), 200);
  EXPECT_EQ(list.GetThumbRect().top, 170);
  EXPECT_EQ(list.GetContentOffset(), list.GetScrollRange());
  EXPECT_TRUE(list.OnMouseWheel(120));  // up
  EXPECT_EQ(list.GetScrollPosition(), 175);
  // The thumb steps back from its own stopped place, 170 - 25, and is not set from the position
  // 175.
  EXPECT_EQ(list.GetThumbRect().top, 145);
  EXPECT_TRUE(list.OnMouseWheel(120 * 10));
  EXPECT_EQ(list.GetScrollPosition(), 0);
  EXPECT_EQ(list.GetThumbRect().top, 0);
}

}  // namespace
