#pragma once
// The entries of a sorted combo box or list box: AddString puts a text at its
// place (letters compared without case, then the bytes), InsertString at a
// given position, as the controls do. Texts are GBK.
#include <string>
#include <vector>

class SortedComboList {
 public:
  // The index the text was put at.
  int AddString(const std::string& text);
  // At index, or at the end when index is outside the list.
  int InsertString(int index, const std::string& text);
  void DeleteString(int index);
  void ResetContent() { m_entries.clear(); }
  // The first entry equal to text, or -1.
  int FindStringExact(const std::string& text) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // "" outside the list.
  const std::string& GetText(int index) const;
  const std::vector<std::string>& Entries() const { return m_entries; }

 private:
  std::vector<std::string> m_entries;
};
