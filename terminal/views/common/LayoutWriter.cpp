/*
 * Runs statements within nested transaction levels kept as a stack, and tracks failures across
 * them. Begin pushes a level and Commit pops it; a failed Execute goes to ReportFailure, which
 * probes the database to tell one refused statement from a transaction the engine has ended. From
 * then until the outermost level is committed, m_bEnded silences further reports.
 */
#include "LayoutWriter.h"

#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"

LayoutWriter::LayoutWriter(ConfigDB* db, Kelvo_Log* log) : m_pDB(db), m_pLog(log) {}

// Popping from the back destroys the innermost level first; the vector's own destructor promises
// no such order.
LayoutWriter::~LayoutWriter() {
  while (!m_levels.empty()) m_levels.pop_back();
}

void LayoutWriter::Begin() {
  // Only the outermost Begin resets the count, so failures of nested levels add up.
  if (m_levels.empty()) {
    m_nFailures = 0;
    m_bEnded = false;
  }
  // Kept even when refused, so that the matching Commit pairs with it.
  m_levels.push_back(std::make_unique<ConfigTransaction>(m_pDB));
  const int rc = m_levels.back()->GetBeginResult();
  if (rc != 0 && !m_bEnded) ReportFailure(ConfigTransaction::kBegin, rc);
}

bool LayoutWriter::Commit() {
  if (m_levels.empty()) return false;
  std::unique_ptr<ConfigTransaction> level = std::move(m_levels.back());
  m_levels.pop_back();
  const int rc = level->Commit();
  bool kept = rc == 0;
  if (rc != 0 && !m_bEnded) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> Save layout commit fail(%d)", rc);
    ++m_nFailures;
  }
  if (m_levels.empty()) {
    // An inner level returns just its own result, but the outermost also returns false if the
    // transaction had ended, even when its commit gave 0.
    kept = kept && !m_bEnded;
    m_bEnded = false;
  }
  return kept;
}

bool LayoutWriter::Execute(const char* sql, const KelvoDBParam* params, int count) {
  const int rc = m_pDB->ExecuteBound(sql, params, count);
  if (rc == 0) return true;
  // Once the transaction is gone every statement is refused; that was said once.
  if (!m_bEnded) ReportFailure(sql, rc);
  return false;
}

void LayoutWriter::WriteSystemSetting(int id, int value) {
  Execute("insert into systemconfig(id,value) select ?,? where not exists (select 1 from systemconfig where id=?)",
          {KelvoDBParam::MakeInt(id), KelvoDBParam::MakeInt(value), KelvoDBParam::MakeInt(id)});
  // Runs in either case: it changes an existing row, and after an insert it merely writes the same
  // value again.
  Execute("update systemconfig set value=? where id=?", {KelvoDBParam::MakeInt(value), KelvoDBParam::MakeInt(id)});
}

void LayoutWriter::ReportFailure(const char* sql, int rc) {
  ++m_nFailures;
  // With no level open there is no transaction to lose, so the probe is skipped.
  if (!m_levels.empty() && !TransactionAlive()) {
    m_bEnded = true;
    if (m_pLog != nullptr)
      m_pLog->Trace(1, "<Error> Save layout fail(%d), the transaction was ended: nothing more is stored. [%s]", rc,
                    sql);
    return;
  }
  if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> Save layout statement fail(%d). [%s]", rc, sql);
}

bool LayoutWriter::TransactionAlive() {
  // The engine refuses every statement of a transaction it has ended.
  KelvoRecordSet* rows = nullptr;
  const int rc = m_pDB->Query("select 1", &rows);
  if (rows != nullptr) rows->Release();
  return rc == 0;
}
