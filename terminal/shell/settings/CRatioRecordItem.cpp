/*
 * Checks the text typed into a product grid cell while the edit runs and decides at its end
 * whether to keep it, with m_bAccept carrying the verdict from one handler to the other.
 */
#include "CRatioRecordItem.h"

#include <cctype>

#include "CKelvoReportColumn.h"
#include "KelvoPrompt.h"
#include "PostWndMessage.h"
#include "WndMessageIds.h"

CRatioRecordItem::CRatioRecordItem(const char* caption, KelvoPrompt* prompt, WndHandle parent)
    : CKelvoReportRecordItem(caption), m_pPrompt(prompt), m_hParent(parent) {}

void CRatioRecordItem::OnLButtonDown(KELVO_REPORTRECORDITEM_CLICKARGS* args) {
  m_bAccept = true;
  CKelvoReportRecordItem::OnLButtonDown(args);
}

void CRatioRecordItem::OnCancelEdit(CKelvoReportControl* control, bool apply) {
  CKelvoReportRecordItem::OnCancelEdit(control, apply);
}

// An empty or too long text is refused without a message and leaves m_bAccept alone; other columns
// get no further check. In the ratio column "12.5" passes, while ".5" and "1.2.3" fail at a point.
bool CRatioRecordItem::OnEditChanging(KELVO_REPORTRECORDITEM_ARGS* args, std::string& newText) {
  if (newText.empty() || newText.size() >= kTextLimit) return false;
  if (args == nullptr || args->pColumn == nullptr || args->pColumn->GetCaption() != kRatioCaption) return true;
  int points = 0;
  for (const char c : newText) {
    bool good = std::isdigit(static_cast<unsigned char>(c)) != 0;
    if (c == '.') good = newText[0] != '.' && ++points <= 1;
    if (!good) {
      m_bAccept = false;
      if (m_pPrompt != nullptr) m_pPrompt->Information("非数字字符", "");
      return false;
    }
  }
  return true;
}

void CRatioRecordItem::OnEditChanged(KELVO_REPORTRECORDITEM_ARGS*, const char* text) {
  if (m_bAccept) SetCaption(text);
  PostWndMessage(m_hParent, UM_FindAccount, 0, 0);
}
