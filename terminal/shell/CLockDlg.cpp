/*
 * Decides whether the text typed at the screen lock ends it, by comparing it with the
 * application's login password, wiping it and prompting on a mismatch.
 */
#include "CLockDlg.h"

#include "ApplicationObjects.h"
#include "KelvoPrompt.h"
#include "LoginSharedFields.h"

namespace {

// Takes as long for a wrong first byte as for a wrong last one.
bool SameBytes(const char* a, size_t aLength, const char* b, size_t bLength) {
  const size_t longest = aLength > bLength ? aLength : bLength;
  // A length mismatch sets a bit that the later ORs cannot clear, so "ab" and "ab" plus a zero
  // byte differ although the padding makes their bytes equal.
  unsigned char difference = aLength == bLength ? 0 : 1;
  for (size_t i = 0; i < longest; ++i) {
    const unsigned char x = i < aLength ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < bLength ? static_cast<unsigned char>(b[i]) : 0;
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

}  // namespace

bool CheckLoginPassword(const char* typed, size_t length) {
  const LoginSharedFields* fields = GetAppLoginSharedFields();
  if (fields == nullptr || typed == nullptr) return false;
  return SameBytes(typed, length, fields->m_strPassword.data(), fields->m_strPassword.size());
}

void WipeText(std::string& text) {
  // volatile keeps the compiler from dropping stores to text that is about to be emptied.
  volatile char* bytes = text.data();
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = 0;
  text.clear();
}

CLockDlg::CLockDlg(KelvoPrompt& prompt, PasswordCheck check) : m_prompt(prompt), m_check(std::move(check)) {}

bool CLockDlg::OnOK(std::string& typed) {
  const bool right = m_check && m_check(typed.data(), typed.size());
  // Wiped before the prompt opens, so typed is already empty while the message shows.
  WipeText(typed);
  if (!right) m_prompt.Information(kWrongText, "");
  return right;
}
