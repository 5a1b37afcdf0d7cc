#pragma once
// The rows of the account-detail view's position grid by a text key. The rows
// belong to the grid. User-interface thread.
#include <map>
#include <string>

class ReportRow;

class RowIndex {
 public:
  // Null when the key is absent.
  ReportRow* FindFirst(const char* key) const;
  // An existing key keeps its row.
  void InsertFirst(const char* key, ReportRow* row);
  void Remove(const char* key);
  void Clear();

 private:
  std::map<std::string, ReportRow*, std::less<>> m_rows;
};
