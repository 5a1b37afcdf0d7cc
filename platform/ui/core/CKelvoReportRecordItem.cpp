/*
 * Gives items their default behaviour: the click and cancel hooks do nothing, edits are accepted,
 * and the final text becomes the caption. GetItemMetrics turns the stored settings into drawing
 * metrics.
 */
#include "CKelvoReportRecordItem.h"

#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"

int CKelvoReportRecordItem::GetIndex() const { return m_pRecord != nullptr ? m_pRecord->IndexOf(this) : -1; }

void CKelvoReportRecordItem::OnLButtonDown(KELVO_REPORTRECORDITEM_CLICKARGS*) {}

void CKelvoReportRecordItem::OnCancelEdit(CKelvoReportControl*, bool) {}

bool CKelvoReportRecordItem::OnEditChanging(KELVO_REPORTRECORDITEM_ARGS*, std::string&) { return true; }

void CKelvoReportRecordItem::OnEditChanged(KELVO_REPORTRECORDITEM_ARGS*, const char* text) { SetCaption(text); }

void CKelvoReportRecordItem::GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args,
                                            KELVO_REPORTRECORDITEM_METRICS* metrics) {
  metrics->strText = m_strCaption;
  // For these four settings -1 means unset, and the value the caller put in metrics stands.
  if (m_nTextColor != -1) metrics->clrForeground = m_nTextColor;
  if (m_nBackColor != -1) metrics->clrBackground = m_nBackColor;
  if (m_nIcon != -1) metrics->nItemIcon = m_nIcon;
  if (m_nAlignment != -1) metrics->nColumnAlignment = m_nAlignment;
  // Hands out a pointer to the paint manager's font, not a copy.
  if (m_bBold && args->pControl != nullptr) metrics->pFont = &args->pControl->GetPaintManager()->GetBoldTextFont();
}
