#pragma once
// The small editor the price-type page places over a clicked cell: a list of
// price types and, for "自定义", a value field. What it decides goes to its
// owner window as UM_PriceTypeEdited; the page sets the cell from there.
#include <string>
#include <vector>

#include "PriceTypeCell.h"
#include "WndHandle.h"

class CPriceTypeEditDlg {
 public:
  static constexpr int kNarrowWidth = 82;
  static constexpr int kWideWidth = 182;
  static constexpr int kHeight = 20;
  static constexpr const char kCustomText[] = "自定义";

  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };

  void SetOwner(WndHandle owner) { m_hOwner = owner; }
  void SetCell(int column, int productRow, int instrumentRow);
  const PriceTypeCell& GetCell() const { return m_cell; }
  // Also empties the text to select.
  void ClearChoices();
  void AddChoice(const char* text) { m_choices.emplace_back(text); }
  const std::vector<std::string>& GetChoices() const { return m_choices; }
  void SetCurrentText(const std::string& text) { m_strCurrent = text; }
  void SetValueText(const std::string& text) { m_strValueText = text; }
  // Places the editor at the rectangle's top-left corner, narrow.
  void MoveTo(const Rect& cell);
  // The list again from the choices; selects the one that begins with the text to select.
  void Refill();
  // Posts the value field's number with lParam 1: set the cell, then save.
  void Commit();

  // --- The editor's window. ---
  bool IsCreated() const { return m_bCreated; }
  void Create();
  bool IsVisible() const { return m_bVisible; }
  void Show() { m_bVisible = true; }
  void Hide() { m_bVisible = false; }
  void Widen(bool wide) { m_rect.width = wide ? kWideWidth : kNarrowWidth; }
  const Rect& GetRect() const { return m_rect; }
  int GetSelected() const { return m_nSelected; }
  const std::string& GetValueFieldText() const { return m_strValueField; }
  void SetValueFieldText(const std::string& text) { m_strValueField = text; }
  // Set while the page shows a refusal, so the value field's losing the focus posts nothing.
  void SetSuppress(bool suppress) { m_bSuppress = suppress; }

  // --- What the user does in it. ---
  void OnSelectionChange(int index);
  void OnEnter();
  // focusStaysInside: the focus went to the list, the value field or the editor.
  void OnValueFieldKillFocus(bool focusStaysInside);
  void OnListKillFocus(bool focusStaysInside);

 private:
  void Post(double value, int lParam);
  double ValueFieldNumber() const;

  WndHandle m_hOwner = 0;
  PriceTypeCell m_cell;
  std::vector<std::string> m_choices;
  std::string m_strCurrent;
  std::string m_strValueText;
  bool m_bSuppress = false;

  bool m_bCreated = false;
  bool m_bVisible = false;
  Rect m_rect;
  std::vector<std::string> m_list;  // what the drop-down list holds
  int m_nSelected = -1;
  std::string m_strValueField;
};
