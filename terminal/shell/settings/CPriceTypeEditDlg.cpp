/*
 * Holds the editor's state without any window code and turns user actions into messages to the
 * owner. The page sets the cell, choices and texts first; Create or Refill then copies them into
 * the working list and value field. The handlers all report through Post, which sends the selected
 * index, a number and the cell.
 */
#include "CPriceTypeEditDlg.h"

#include <cstdlib>
#include <memory>

#include "PostWndMessage.h"
#include "PriceTypeEdit.h"
#include "WndMessageIds.h"

void CPriceTypeEditDlg::SetCell(int column, int productRow, int instrumentRow) {
  m_cell.column = column;
  m_cell.productRow = productRow;
  m_cell.instrumentRow = instrumentRow;
}

void CPriceTypeEditDlg::ClearChoices() {
  m_choices.clear();
  m_strCurrent.clear();
}

void CPriceTypeEditDlg::MoveTo(const Rect& cell) { m_rect = {cell.left, cell.top, kNarrowWidth, kHeight}; }

void CPriceTypeEditDlg::Create() {
  m_bCreated = true;
  Refill();
}

void CPriceTypeEditDlg::Refill() {
  if (m_choices.empty()) return;
  m_list = m_choices;
  if (!m_strCurrent.empty()) {
    m_nSelected = -1;
    // The first choice beginning with the text wins: "AB" selects "ABC", but "ABC" does not select
    // "AB". Without a match the selection stays -1.
    for (size_t i = 0; i < m_list.size(); ++i)
      if (m_list[i].compare(0, m_strCurrent.size(), m_strCurrent) == 0) {
        m_nSelected = static_cast<int>(i);
        break;
      }
  }
  m_strValueField = m_strValueText;
}

// Text that does not start with a number gives 0, and "12a" gives 12.
double CPriceTypeEditDlg::ValueFieldNumber() const { return std::atof(m_strValueField.c_str()); }

void CPriceTypeEditDlg::Post(double value, int lParam) {
  auto edit = std::make_unique<PriceTypeEdit>();
  edit->priceType = m_nSelected;
  edit->value = value;
  // The message carries its own copy of the cell, so a later SetCell cannot redirect an edit
  // already posted.
  edit->cell = std::make_unique<PriceTypeCell>(m_cell);
  PostWndMessage(m_hOwner, UM_PriceTypeEdited, edit, lParam);
}

void CPriceTypeEditDlg::OnSelectionChange(int index) {
  m_nSelected = index;
  const bool custom = index >= 0 && static_cast<size_t>(index) < m_list.size() &&
                      m_list[static_cast<size_t>(index)].find(kCustomText) != std::string::npos;
  Widen(custom);
  // A custom choice posts nothing yet, because its number still has to be typed in the widened
  // field.
  if (!custom) Post(0.0, 0);
}

void CPriceTypeEditDlg::OnEnter() { Post(ValueFieldNumber(), 0); }

void CPriceTypeEditDlg::OnValueFieldKillFocus(bool focusStaysInside) {
  if (focusStaysInside || m_bSuppress) return;
  Post(ValueFieldNumber(), 0);
}

void CPriceTypeEditDlg::OnListKillFocus(bool focusStaysInside) {
  if (!focusStaysInside) Hide();
}

void CPriceTypeEditDlg::Commit() { Post(ValueFieldNumber(), 1); }
