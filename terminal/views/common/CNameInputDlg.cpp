/*
 * Trims the typed name with Trim and accepts it in OnOK only if something is left; a refusal
 * prompts and leaves the result unset.
 */
#include "CNameInputDlg.h"

#include "KelvoPrompt.h"

namespace {

// GBK trail bytes start at 0x40, so none of these characters can be half of a Chinese one and
// trimming byte by byte is possible.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

std::string CNameInputDlg::Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsWhiteSpace(text[end - 1])) --end;
  // For text of white space only, begin meets end and the result is empty.
  return text.substr(begin, end - begin);
}

bool CNameInputDlg::OnOK() {
  m_strName = Trim(m_strEdit);
  if (m_strName.empty()) {
    m_prompt.Information(kEmptyNameText, "");
    return false;
  }
  m_nResult = kIdOk;
  return true;
}
