/*
 * Forwards style questions and changes to one of three borrowed layouts. Main-grid calls go
 * straight to m_pMain, so it must not be null. The batch and second layouts are tested first,
 * because a pane may lack either; a getter then falls back on the base class, zero or null, and a
 * change does nothing.
 */
#include "LayoutPaneStyle.h"

#include "ReportPaneLayout.h"

// Only the pointers are stored, so the layouts must outlive this object.
LayoutPaneStyle::LayoutPaneStyle(ReportPaneLayout* main, ReportPaneLayout* batch, ReportPaneLayout* second)
    : m_pMain(main), m_pBatch(batch), m_pSecond(second) {}

void LayoutPaneStyle::GetTextFont(LogFont& font) const { m_pMain->GetTextFont(font); }
int32_t LayoutPaneStyle::GetForeColor() const { return m_pMain->GetForeColor(); }
int32_t LayoutPaneStyle::GetBackColor() const { return m_pMain->GetBackColor(); }
int LayoutPaneStyle::GetColumnCount() const { return m_pMain->GetColumnCount(); }
CKelvoReportColumn* LayoutPaneStyle::GetColumnAt(int i) const { return m_pMain->GetColumnAt(i); }
int LayoutPaneStyle::GetRowHeight() const { return m_pMain->GetRowHeight(); }
void LayoutPaneStyle::ApplyStyle(const ListStyle& style) { m_pMain->ApplyStyle(style); }

int32_t LayoutPaneStyle::GetRiskColor() const { return m_pMain->GetRiskColor(); }
int32_t LayoutPaneStyle::GetFlickColor() const { return m_pMain->GetFlickColor(); }
bool LayoutPaneStyle::IsFlick() const { return m_pMain->IsFlick(); }

CKelvoReportColumn* LayoutPaneStyle::FindBatchColumn(const char* caption) const {
  // Null also stands for a pane without a batch grid, so callers must be ready for it.
  return m_pBatch != nullptr ? m_pBatch->FindColumn(caption) : nullptr;
}

void LayoutPaneStyle::ApplyBatchStyle(const ListStyle& style) {
  if (m_pBatch != nullptr) m_pBatch->ApplyStyle(style);
}

void LayoutPaneStyle::GetCancelTextFont(LogFont& font) const {
  // The fallback names the base class explicitly; a plain call would enter this override again
  // without end.
  if (m_pSecond != nullptr)
    m_pSecond->GetTextFont(font);
  else
    ReportPaneStyle::GetCancelTextFont(font);
}

int32_t LayoutPaneStyle::GetCancelForeColor() const {
  return m_pSecond != nullptr ? m_pSecond->GetForeColor() : ReportPaneStyle::GetCancelForeColor();
}

int32_t LayoutPaneStyle::GetCancelBackColor() const {
  return m_pSecond != nullptr ? m_pSecond->GetBackColor() : ReportPaneStyle::GetCancelBackColor();
}

// Zero columns goes with the null from GetCancelColumnAt, so a loop over the count never asks for
// a column.
int LayoutPaneStyle::GetCancelColumnCount() const { return m_pSecond != nullptr ? m_pSecond->GetColumnCount() : 0; }

CKelvoReportColumn* LayoutPaneStyle::GetCancelColumnAt(int i) const {
  return m_pSecond != nullptr ? m_pSecond->GetColumnAt(i) : nullptr;
}

void LayoutPaneStyle::ApplyCancelStyle(const ListStyle& style) {
  if (m_pSecond != nullptr) m_pSecond->ApplyStyle(style);
}
