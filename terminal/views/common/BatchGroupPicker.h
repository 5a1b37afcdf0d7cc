#pragma once
// The picker of an account pane's batch-group page tabs: the drop list of
// every group's name under button 100. The first press of the button makes it
// (shown), later presses toggle it; each press moves it under the button. A
// press elsewhere, a resize or a repaint of the pane hides it.
// User-interface thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CDropListDlg.h"
#include "WndHandle.h"

class BatchGroupPicker {
 public:
  // A press this far above the shown list (over button 100) leaves it shown.
  static constexpr int kPressMargin = 20;

  BatchGroupPicker() = default;
  BatchGroupPicker(const BatchGroupPicker&) = delete;
  BatchGroupPicker& operator=(const BatchGroupPicker&) = delete;

  CDropListDlg* Get() const { return m_pList.get(); }
  bool IsShown() const { return m_pList != nullptr && m_bShown; }

  // Button 100. groupNames (every group's name, the ones in dialogs of their
  // own too) is asked only when the list is made; origin is the pane's client
  // origin on the screen, the list goes barHeight below it.
  template <typename Groups>
  void OnButton(WndHandle owner, const Groups* groups, std::pair<int, int> origin, int barHeight) {
    if (m_pList == nullptr) {
      m_names.clear();
      if (groups != nullptr)
        for (const auto& entry : *groups) m_names.emplace_back(entry.second->name.c_str());
    }
    Press(owner, origin, barHeight);
  }
  // True when the list was shown and is hidden now.
  bool Hide();
  // A press at a screen point: hides a shown list unless the press is on it
  // or just above it; true when it hid it.
  bool HideUnlessPressedOn(int screenX, int screenY);
  // The list goes, with its names (the groups were replaced).
  void Reset();

 private:
  void Press(WndHandle owner, std::pair<int, int> origin, int barHeight);

  std::unique_ptr<CDropListDlg> m_pList;
  bool m_bShown = false;
  std::vector<std::string> m_names;
};
