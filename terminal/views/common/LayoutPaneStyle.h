#pragma once
// A pane's style family over its stored layouts: the main grid, and where the
// pane has them the batch-group grid (account panes) or the second grid (the
// account detail pane). Views take it as it is or override what is their own
// (redrawing rows, storing at once, the account shown).
#include "ReportPaneStyle.h"

class ReportPaneLayout;

class LayoutPaneStyle : public ReportPaneStyle {
 public:
  // All borrowed; batch and second may be null.
  explicit LayoutPaneStyle(ReportPaneLayout* main, ReportPaneLayout* batch = nullptr,
                           ReportPaneLayout* second = nullptr);

  void GetTextFont(LogFont& font) const override;
  int32_t GetForeColor() const override;
  int32_t GetBackColor() const override;
  int GetColumnCount() const override;
  CKelvoReportColumn* GetColumnAt(int i) const override;
  int GetRowHeight() const override;
  void ApplyStyle(const ListStyle& style) override;

  int32_t GetRiskColor() const override;
  int32_t GetFlickColor() const override;
  bool IsFlick() const override;
  CKelvoReportColumn* FindBatchColumn(const char* caption) const override;
  void ApplyBatchStyle(const ListStyle& style) override;

  void GetCancelTextFont(LogFont& font) const override;
  int32_t GetCancelForeColor() const override;
  int32_t GetCancelBackColor() const override;
  int GetCancelColumnCount() const override;
  CKelvoReportColumn* GetCancelColumnAt(int i) const override;
  void ApplyCancelStyle(const ListStyle& style) override;

 private:
  ReportPaneLayout* m_pMain;
  ReportPaneLayout* m_pBatch;
  ReportPaneLayout* m_pSecond;
};
