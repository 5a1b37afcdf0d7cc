#pragma once
// One cell of a ReportTable row: what a virtual-mode grid shows in one item,
// and the keys the table sorts by. -1 in a colour, the draw style, the icon,
// the alignment or a sort key means unset.
#include <cstdint>
#include <string>

class ReportCell {
 public:
  ReportCell() = default;
  virtual ~ReportCell() = default;
  ReportCell(const ReportCell&) = delete;
  ReportCell& operator=(const ReportCell&) = delete;

  // GBK text.
  void SetText(const char* text) { m_strText = text != nullptr ? text : ""; }
  void SetText(const std::string& text) { m_strText = text; }
  const std::string& GetText() const { return m_strText; }
  void SetForeColor(int32_t color) { m_nForeColor = color; }
  int32_t GetForeColor() const { return m_nForeColor; }
  void SetBackColor(int32_t color) { m_nBackColor = color; }
  int32_t GetBackColor() const { return m_nBackColor; }
  // Handed to the grid's item metrics unchanged.
  void SetDrawStyle(int32_t style) { m_nDrawStyle = style; }
  int32_t GetDrawStyle() const { return m_nDrawStyle; }
  void SetIntKey(int32_t key) { m_nIntKey = key; }
  int32_t GetIntKey() const { return m_nIntKey; }
  void SetDoubleKey(double key) { m_dDoubleKey = key; }
  double GetDoubleKey() const { return m_dDoubleKey; }
  void SetBold(bool bold) { m_bBold = bold; }
  bool IsBold() const { return m_bBold; }
  // Index into the grid's image list.
  void SetIcon(int32_t icon) { m_nIcon = icon; }
  int32_t GetIcon() const { return m_nIcon; }
  // Flags of ReportAlignment.h; -1 takes the column's.
  void SetAlignment(int32_t alignment) { m_nAlignment = alignment; }
  int32_t GetAlignment() const { return m_nAlignment; }
  // GBK text shown while the pointer rests on the cell; empty for none.
  void SetTooltip(const char* tooltip) { m_strTooltip = tooltip != nullptr ? tooltip : ""; }
  const std::string& GetTooltip() const { return m_strTooltip; }

 private:
  std::string m_strText;
  int32_t m_nForeColor = -1;
  int32_t m_nBackColor = -1;
  int32_t m_nDrawStyle = -1;
  int32_t m_nIntKey = -1;
  double m_dDoubleKey = -1.0;
  bool m_bBold = false;
  int32_t m_nIcon = -1;
  int32_t m_nAlignment = -1;
  std::string m_strTooltip;
};
