/*
 * Toggles, places and hides the drop list of group names. The list object survives hiding, so
 * m_bShown alone tells whether it is up, and only Reset makes the next press collect the names
 * again.
 */
#include "BatchGroupPicker.h"

void BatchGroupPicker::Press(WndHandle owner, std::pair<int, int> origin, int barHeight) {
  if (m_pList != nullptr) {
    m_bShown = !m_bShown;
  } else {
    m_pList = std::make_unique<CDropListDlg>(owner);
    m_pList->SetItems(m_names);
    m_bShown = true;
  }
  m_pList->MoveList(origin.first, origin.second + barHeight, static_cast<int>(m_names.size()));
}

bool BatchGroupPicker::Hide() {
  const bool shown = IsShown();
  m_bShown = false;
  return shown;
}

bool BatchGroupPicker::HideUnlessPressedOn(int screenX, int screenY) {
  if (!IsShown()) return false;
  const CDropListDlg::WindowRect& r = m_pList->GetWindowRect();
  // With the list's top at 100, a press at y 81 still counts as inside, leaving the button's own
  // press to do the toggling.
  const bool inside = r.x < screenX && screenX < r.x + r.width && r.y - kPressMargin < screenY &&
                      screenY < r.y + r.height;
  return !inside && Hide();
}

void BatchGroupPicker::Reset() {
  m_pList.reset();
  m_bShown = false;
  m_names.clear();
}
