/*
 * Reads rows directly from a stepped SQLite statement: the getters look at the current row, Next
 * moves on, and IsEOF tells whether a row is there. At the end, on NULL or for a column out of
 * range, the getters fall back to 0, 0.0 or an empty text. Release unregisters from the owner
 * before deleting; after Detach there is no owner left to tell.
 */
#include "SqliteRecordSet.h"

#include "SqliteDB.h"

SqliteRecordSet::SqliteRecordSet(sqlite3_stmt* statement, bool atEnd, SqliteDB* owner)
    : m_statement(statement), m_owner(owner), m_atEnd(atEnd), m_columnCount(sqlite3_column_count(statement)) {
  // A finished statement would hold its read lock until reset.
  if (m_atEnd) sqlite3_reset(m_statement);
}

SqliteRecordSet::~SqliteRecordSet() { sqlite3_finalize(m_statement); }

void SqliteRecordSet::Detach() {
  sqlite3_finalize(m_statement);
  // Cleared because the destructor finalizes again, and sqlite3_finalize does nothing with null.
  m_statement = nullptr;
  m_owner = nullptr;
  m_atEnd = true;
}

bool SqliteRecordSet::IsEOF() { return m_atEnd; }

bool SqliteRecordSet::HasValue(int column) const {
  return !m_atEnd && column >= 0 && column < m_columnCount && sqlite3_column_type(m_statement, column) != SQLITE_NULL;
}

int SqliteRecordSet::GetInt(int column) {
  return HasValue(column) ? sqlite3_column_int(m_statement, column) : 0;
}

const char* SqliteRecordSet::GetText(int column) {
  if (!HasValue(column)) return "";
  const unsigned char* text = sqlite3_column_text(m_statement, column);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

double SqliteRecordSet::GetDouble(int column) {
  return HasValue(column) ? sqlite3_column_double(m_statement, column) : 0.0;
}

// Returns 0 both for a new row and for a normal end, so callers need IsEOF to tell them apart.
int SqliteRecordSet::Next() {
  if (m_atEnd) return 0;
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return 0;
  m_atEnd = true;
  sqlite3_reset(m_statement);
  // Keeps the primary result code: the extended SQLITE_IOERR_READ, 266, comes back as 10,
  // SQLITE_IOERR.
  return rc == SQLITE_DONE ? 0 : (rc & 0xff);
}

void SqliteRecordSet::Release() {
  if (m_owner != nullptr) m_owner->ForgetRecordSet(this);
  delete this;
}
