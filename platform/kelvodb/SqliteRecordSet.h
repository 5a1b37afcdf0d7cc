#pragma once
// A record set over one prepared SQLite statement, stepped on demand.
#include <sqlite3.h>

#include "KelvoRecordSet.h"

class SqliteDB;

class SqliteRecordSet final : public KelvoRecordSet {
 public:
  // Takes the statement, already stepped once: atEnd tells whether that step
  // found no row. The owner is told of the release, unless it has closed since.
  SqliteRecordSet(sqlite3_stmt* statement, bool atEnd, SqliteDB* owner);

  // The database is closing: the statement goes now, so that it holds no lock
  // on the file, and the record set stays at its end until it is released.
  void Detach();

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
  SqliteDB* m_owner;
  bool m_atEnd;
  int m_columnCount;
};
