#pragma once
// The style family of one report pane as the list-style page reads and sets
// it: font, colours, row height and the columns of its grid; the account
// panes' risk colour, flashing and batch-group twin grid; the second grid of
// the account detail pane. The operations a pane lacks keep their defaults.
// User-interface thread only.
#include <cstdint>

#include "ListStyle.h"

class CKelvoReportColumn;

class ReportPaneStyle {
 public:
  virtual ~ReportPaneStyle() = default;

  // --- Every pane. ---
  virtual void GetTextFont(LogFont& font) const = 0;
  virtual int32_t GetForeColor() const = 0;
  virtual int32_t GetBackColor() const = 0;
  virtual int GetColumnCount() const = 0;
  // By display position; null past the end.
  virtual CKelvoReportColumn* GetColumnAt(int i) const = 0;
  // 0 = the height follows the font.
  virtual int GetRowHeight() const = 0;
  virtual void ApplyStyle(const ListStyle& style) = 0;

  // --- The account panes (operation and fund accounts). ---
  virtual int32_t GetRiskColor() const { return ListStyle().riskColor; }
  virtual int32_t GetFlickColor() const { return ListStyle().flickColor; }
  virtual bool IsFlick() const { return false; }
  // The batch-group grid's column with this caption, or null.
  virtual CKelvoReportColumn* FindBatchColumn(const char* /*caption*/) const { return nullptr; }
  // Styles the batch-group grid too and stores the pane's layout at once.
  virtual void ApplyBatchStyle(const ListStyle& /*style*/) {}
  // Redraws every row so new colours show at once.
  virtual void UpdateAllRows() {}

  // --- The account detail pane's second grid (positions). ---
  virtual void GetCancelTextFont(LogFont& font) const { font = LogFont(); }
  virtual int32_t GetCancelForeColor() const { return ListStyle().foreColor; }
  virtual int32_t GetCancelBackColor() const { return ListStyle().backColor; }
  virtual int GetCancelColumnCount() const { return 0; }
  virtual CKelvoReportColumn* GetCancelColumnAt(int /*i*/) const { return nullptr; }
  virtual void ApplyCancelStyle(const ListStyle& /*style*/) {}
  // Whether the pane shows a fund account now (not an operation account or group).
  virtual bool ShowsFundAccount() const { return false; }
};
