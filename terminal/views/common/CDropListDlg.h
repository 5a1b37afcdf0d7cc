#pragma once
// The batch-group drop list of the account panes: an owner-drawn list of
// names with a scroll bar of its own at its right edge, 120 pixels wide. A
// click on a name posts UM_ShowBatchGroup to the owner with a copy of the
// name. The widget draws every item once into a picture and shows the slice
// at the content offset. Positions are in the list's own pixels.
// User-interface thread.
#include <memory>
#include <string>
#include <vector>

#include "DropListItem.h"
#include "WndHandle.h"

class Kelvo_StringArray;

class CDropListDlg {
 public:
  static constexpr int kDialogId = 243;
  static constexpr int kItemHeight = 25;
  static constexpr int kWidth = 120;
  static constexpr int kViewHeight = 200;
  static constexpr int kMaxUnscrolled = 8;  // names shown without a scroll bar
  static constexpr int kTrackLeft = 108;
  static constexpr int kThumbHeight = 30;
  static constexpr int kClickWidth = 112;  // presses right of this post nothing
  static constexpr int kScrollScale = 200;
  static constexpr int kWheelNotch = 120;
  static constexpr int32_t kOddItemColor = 0x00F0F0F0;
  static constexpr int32_t kPenColor = 0x00CDCDCD;
  static constexpr int32_t kTrackColor = 0x00FAFAFA;
  static constexpr int32_t kThumbColor = 0x00B4B4B4;

  using Rect = DropListItem::Rect;
  struct WindowRect {
    int x, y, width, height;
    bool operator==(const WindowRect&) const = default;
  };

  explicit CDropListDlg(WndHandle owner);
  CDropListDlg(const CDropListDlg&) = delete;
  CDropListDlg& operator=(const CDropListDlg&) = delete;

  // Appends one item per string, in order; the number of strings.
  int SetItems(const Kelvo_StringArray& names);
  int SetItems(const std::vector<std::string>& names);
  // Where the window goes: (x, y), 120 wide, 25 per name below 8 names, else 200 high.
  void MoveList(int x, int y, int count);
  const WindowRect& GetWindowRect() const { return m_window; }

  const std::vector<std::unique_ptr<DropListItem>>& GetItems() const { return m_items; }
  bool HasScrollBar() const { return static_cast<int>(m_items.size()) > kMaxUnscrolled; }
  int GetContentHeight() const { return kItemHeight * static_cast<int>(m_items.size()) + 5; }
  int GetScrollRange() const;
  // Pixels from the top of the content picture to the top of the view.
  int GetContentOffset() const;
  int GetScrollPosition() const { return m_nScrollPosition; }
  Rect GetTrackRect() const { return {kTrackLeft, 0, kWidth, kViewHeight}; }
  const Rect& GetThumbRect() const { return m_thumb; }
  bool IsDragging() const { return m_bDragging; }

  // The item under a point of the view, or null.
  DropListItem* HitTest(int x, int y) const;
  // Mouse events; true when the view must be repainted.
  bool OnLButtonDown(int x, int y);
  bool OnMouseMove(int x, int y);
  void OnLButtonUp() { m_bDragging = false; }
  bool OnMouseWheel(int delta);

 private:
  void Scroll(int pixels);

  WndHandle m_hOwner;
  std::vector<std::unique_ptr<DropListItem>> m_items;
  WindowRect m_window{0, 0, kWidth, kViewHeight};
  Rect m_thumb{kTrackLeft, 0, kWidth, kThumbHeight};
  bool m_bDragging = false;
  int m_nLastX = 0;
  int m_nLastY = 0;
  int m_nScrollPosition = 0;
  int m_nWheelRest = 0;  // wheel delta not yet a whole notch
};
