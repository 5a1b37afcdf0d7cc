/*
 * Keeps the names as items, turns wheel and drag input into a scroll position, and posts a pressed
 * name to the owner. Thumb and scroll position are stored side by side; the content offset is
 * derived from the position whenever needed, and hit testing adds it to find the item.
 */
#include "CDropListDlg.h"

#include <algorithm>
#include <cstring>

#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"

CDropListDlg::CDropListDlg(WndHandle owner) : m_hOwner(owner) {}

int CDropListDlg::SetItems(const Kelvo_StringArray& names) {
  std::vector<std::string> copied;
  for (int i = 0; i < names.GetSize(); ++i) copied.emplace_back(names.GetAt(i)->c_str());
  return SetItems(copied);
}

// Indexes continue from the items already held, so a second call extends the list; the result
// counts only the names passed in.
int CDropListDlg::SetItems(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    m_items.push_back(std::make_unique<DropListItem>(name.c_str(), static_cast<int>(m_items.size())));
  return static_cast<int>(names.size());
}

void CDropListDlg::MoveList(int x, int y, int count) {
  m_window = {x, y, kWidth, count < kMaxUnscrolled ? kItemHeight * count : kViewHeight};
}

int CDropListDlg::GetScrollRange() const { return std::max(0, GetContentHeight() - kViewHeight); }

int CDropListDlg::GetContentOffset() const {
  const int range = GetScrollRange();
  // The 0.001 keeps truncation from landing a pixel short. With 48 names the range is 1005, and
  // position 200 gives 1006, hence the cap below.
  const int offset = static_cast<int>(range * (m_nScrollPosition / static_cast<double>(kScrollScale) + 0.001));
  return std::min(offset, range);
}

DropListItem* CDropListDlg::HitTest(int x, int y) const {
  if (x < 0 || x >= kClickWidth || y < 0 || y >= kViewHeight) return nullptr;
  const int contentY = y + GetContentOffset();
  for (const auto& item : m_items)
    if (item->itemRect.Contains(x, contentY)) return item.get();
  return nullptr;
}

bool CDropListDlg::OnLButtonDown(int x, int y) {
  // The thumb is tested first because it overlaps the clickable columns 108 to 111.
  if (m_thumb.Contains(x, y)) {
    m_bDragging = true;
    m_nLastX = x;
    m_nLastY = y;
    return false;
  }
  const DropListItem* item = HitTest(x, y);
  if (item == nullptr) return false;
  // The receiver owns the copy of the name.
  auto name = std::make_unique<char[]>(item->text.size() + 1);
  std::memcpy(name.get(), item->text.c_str(), item->text.size() + 1);
  PostWndMessage(m_hOwner, UM_ShowBatchGroup, name);
  return false;
}

bool CDropListDlg::OnMouseMove(int x, int y) {
  if (!m_bDragging) return false;
  const Rect track = GetTrackRect();
  // Only the height is checked, so sideways drift keeps the drag alive.
  if (y < track.top || y > track.bottom) {
    m_bDragging = false;
    return false;
  }
  const int top = std::clamp(m_thumb.top + (y - m_nLastY), track.top, track.bottom - kThumbHeight);
  m_thumb.top = top;
  m_thumb.bottom = top + kThumbHeight;
  m_nLastX = x;
  m_nLastY = y;
  // Taken from the pointer, since the thumb's top stops at 170 and could not reach 200.
  m_nScrollPosition = std::max(0, y - track.top);
  return true;
}

void CDropListDlg::Scroll(int pixels) {
  const Rect track = GetTrackRect();
  const int top = std::clamp(m_thumb.top + pixels, track.top, track.bottom - kThumbHeight);
  m_thumb.top = top;
  m_thumb.bottom = top + kThumbHeight;
  // Clamped apart from the thumb: after seven notches down from the top the thumb rests at 170,
  // the position at 175.
  m_nScrollPosition = std::clamp(m_nScrollPosition + pixels, 0, kScrollScale);
}

bool CDropListDlg::OnMouseWheel(int delta) {
  if (!HasScrollBar()) return false;
  // Summed, so that the small steps of a touchpad scroll both ways too.
  m_nWheelRest += delta;
  bool moved = false;
  // A delta of 300 scrolls up two items and leaves 60 for the next event.
  for (; m_nWheelRest >= kWheelNotch; m_nWheelRest -= kWheelNotch, moved = true) Scroll(-kItemHeight);
  for (; m_nWheelRest <= -kWheelNotch; m_nWheelRest += kWheelNotch, moved = true) Scroll(kItemHeight);
  return moved;
}
