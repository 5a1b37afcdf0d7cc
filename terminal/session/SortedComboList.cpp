/*
 * Keeps combo box texts in a vector, sorted as long as they enter through AddString; InsertString
 * can break that order.
 */
#include "SortedComboList.h"

#include <algorithm>
#include <strings.h>

namespace {

bool SortsBefore(const std::string& a, const std::string& b) {
  const int blind = strcasecmp(a.c_str(), b.c_str());
  // The byte comparison settles ties, so "AB" comes before "ab".
  return blind != 0 ? blind < 0 : a < b;
}

}  // namespace

int SortedComboList::AddString(const std::string& text) {
  // upper_bound places a duplicate after its equals.
  const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), text, SortsBefore);
  return static_cast<int>(m_entries.insert(at, text) - m_entries.begin());
}

int SortedComboList::InsertString(int index, const std::string& text) {
  if (index < 0 || index > GetCount()) index = GetCount();
  m_entries.insert(m_entries.begin() + index, text);
  return index;
}

void SortedComboList::DeleteString(int index) {
  if (index >= 0 && index < GetCount()) m_entries.erase(m_entries.begin() + index);
}

int SortedComboList::FindStringExact(const std::string& text) const {
  // A linear search, since InsertString may have left the list unsorted.
  const auto found = std::find(m_entries.begin(), m_entries.end(), text);
  return found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
}

const std::string& SortedComboList::GetText(int index) const {
  // Static, because the caller receives a reference that must outlive the call.
  static const std::string none;
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)] : none;
}
