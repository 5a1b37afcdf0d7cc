/*
 * Ties a transaction to a scope: the constructor begins it, and the destructor rolls it back
 * unless Commit or Rollback has already ended it.
 */
#include "ConfigTransaction.h"

#include "ConfigDB.h"

const char ConfigTransaction::kBegin[] = "Begin TransAction;";
const char ConfigTransaction::kCommit[] = "Commit Transaction;";
const char ConfigTransaction::kRollback[] = "Rollback Transaction;";

ConfigTransaction::ConfigTransaction(ConfigDB* db)
    : m_db(db), m_beginResult(db != nullptr ? db->Execute(kBegin) : -1), m_open(db != nullptr) {}

ConfigTransaction::~ConfigTransaction() { Rollback(); }

int ConfigTransaction::Commit() {
  if (!m_open) return -1;
  if (m_beginResult != 0) {
    Rollback();
    return m_beginResult;
  }
  m_open = false;
  return m_db->Execute(kCommit);
}

int ConfigTransaction::Rollback() {
  if (!m_open) return -1;
  // Cleared first, so that a later call or the destructor sends no second rollback.
  m_open = false;
  return m_db->Execute(kRollback);
}
