/*
 * Copies the line and mode into the edit and radio on opening and back on OK; a refused OK changes
 * neither.
 */
#include "CStopProfitDlg.h"

#include <cstdio>
#include <cstdlib>

#include "KelvoPrompt.h"

void CStopProfitDlg::OnInitDialog() {
  m_bAutoChecked = m_bAutomatic;
  m_strEdit.clear();
  if (m_dLine > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0lf", m_dLine);
    m_strEdit = text;
  }
}

bool CStopProfitDlg::OnOK() {
  if (m_strEdit.empty()) {
    m_dLine = 0;
  } else {
    // The leading number only, as the edit's text is read.
    const double line = std::strtod(m_strEdit.c_str(), nullptr);
    // Text without a leading number reads as 0 and is refused too; an empty edit removes the line.
    if (line >= -0.000001 && line < 0.000001) {
      m_prompt.Information(kZeroLineText, "");
      return false;
    }
    m_dLine = line;
  }
  m_bAutomatic = m_bAutoChecked;
  return true;
}
