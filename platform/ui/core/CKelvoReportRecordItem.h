#pragma once
// One item of a record: what one column shows for it. Texts are GBK; colours
// are 0x00BBGGRR with -1 for the grid's own. The edit and click hooks are
// virtual so that a record's item can check or refuse what a user types.
#include <cstdint>
#include <string>

#include "ReportItemArgs.h"

class CKelvoReportRecord;

class CKelvoReportRecordItem {
 public:
  CKelvoReportRecordItem() = default;
  explicit CKelvoReportRecordItem(const char* caption) : m_strCaption(caption != nullptr ? caption : "") {}
  virtual ~CKelvoReportRecordItem() = default;
  CKelvoReportRecordItem(const CKelvoReportRecordItem&) = delete;
  CKelvoReportRecordItem& operator=(const CKelvoReportRecordItem&) = delete;

  void SetCaption(const char* caption) { m_strCaption = caption != nullptr ? caption : ""; }
  void SetCaption(const std::string& caption) { m_strCaption = caption; }
  const std::string& GetCaption() const { return m_strCaption; }
  void SetTextColor(int32_t color) { m_nTextColor = color; }
  int32_t GetTextColor() const { return m_nTextColor; }
  void SetBackgroundColor(int32_t color) { m_nBackColor = color; }
  int32_t GetBackgroundColor() const { return m_nBackColor; }
  // -1 takes the column's alignment.
  void SetAlignment(int alignment) { m_nAlignment = alignment; }
  int GetAlignment() const { return m_nAlignment; }
  void SetBold(bool bold) { m_bBold = bold; }
  bool IsBold() const { return m_bBold; }
  void SetTooltip(const char* tooltip) { m_strTooltip = tooltip != nullptr ? tooltip : ""; }
  const std::string& GetTooltip() const { return m_strTooltip; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  bool IsEditable() const { return m_bEditable; }
  // Orders the column's sort before the caption does: a lower priority sorts first.
  void SetSortPriority(int priority) { m_nSortPriority = priority; }
  int GetSortPriority() const { return m_nSortPriority; }
  void HasCheckbox(bool has) { m_bHasCheckbox = has; }
  bool GetHasCheckbox() const { return m_bHasCheckbox; }
  void SetChecked(bool checked) { m_bChecked = checked; }
  bool IsChecked() const { return m_bChecked; }
  void SetIconIndex(int icon) { m_nIcon = icon; }
  int GetIconIndex() const { return m_nIcon; }

  CKelvoReportRecord* GetRecord() const { return m_pRecord; }
  // Position in its record, -1 outside one.
  int GetIndex() const;

  // Before the grid handles a left click on the item.
  virtual void OnLButtonDown(KELVO_REPORTRECORDITEM_CLICKARGS* args);
  // The user left the editor without taking the text (Escape).
  virtual void OnCancelEdit(CKelvoReportControl* control, bool apply);
  // On each change of the editor's text; false refuses the change, and the
  // editor goes back to the text it had. The hook may rewrite newText.
  virtual bool OnEditChanging(KELVO_REPORTRECORDITEM_ARGS* args, std::string& newText);
  // The final text when editing ends; the item takes it as its caption.
  virtual void OnEditChanged(KELVO_REPORTRECORDITEM_ARGS* args, const char* text);
  // Before the record's own metrics: sets caption, colours, icon, bold font.
  virtual void GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args, KELVO_REPORTRECORDITEM_METRICS* metrics);

 private:
  friend class CKelvoReportRecord;
  std::string m_strCaption;
  std::string m_strTooltip;
  int32_t m_nTextColor = -1;
  int32_t m_nBackColor = -1;
  int m_nAlignment = -1;
  bool m_bBold = false;
  bool m_bEditable = true;
  int m_nSortPriority = -1;
  bool m_bHasCheckbox = false;
  bool m_bChecked = false;
  int m_nIcon = -1;
  CKelvoReportRecord* m_pRecord = nullptr;
};
