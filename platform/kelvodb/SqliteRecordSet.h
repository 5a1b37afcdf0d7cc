#pragma once
// A record set over one prepared SQLite statement, stepped on demand.
#include <sqlite3.h>

#include "KelvoRecordSet.h"

class SqliteRecordSet final : public KelvoRecordSet {
 public:
  // Takes the statement, already stepped once: atEnd tells whether that step
  // found no row. The statement keeps no pointer to the database object, so a
  // record set released after the database still frees cleanly.
  SqliteRecordSet(sqlite3_stmt* statement, bool atEnd);

  bool IsEOF() override;
  int GetInt(int column) override;
  const char* GetText(int column) override;
  double GetDouble(int column) override;
  int Next() override;
  void Release() override;

 private:
  ~SqliteRecordSet() override;
  bool HasValue(int column) const;

  sqlite3_stmt* m_statement;
  bool m_atEnd;
  int m_columnCount;
};
