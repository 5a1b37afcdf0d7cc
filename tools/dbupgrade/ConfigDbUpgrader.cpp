/*
 * Runs the selected upgrade steps through one statement runner and turns their result into a
 * commit or a rollback. Both public runs share RunStepRange, which leaves the transaction to its
 * caller. Only UpgradeConfigDb stores the version and sets the outcome.
 */
#include "ConfigDbUpgrader.h"

#include <string>

#include "KelvoDB.h"
#include "UpgradeStatementRunner.h"
#include "UpgradeStepStatements.h"
#include "UpgradeSteps.h"

namespace {

const char* const BeginTransaction = "Begin Transaction;";
const char* const CommitTransaction = "Commit Transaction;";
const char* const RollbackTransaction = "Rollback Transaction;";

}  // namespace

ConfigDbUpgrader::ConfigDbUpgrader(KelvoDB* db, std::FILE* console)
    : m_db(db), m_console(console), m_outcome(Complete) {}

int ConfigDbUpgrader::ReadDbVersion() {
  std::fputs("请不要关闭!\n", m_console);
  std::fflush(m_console);
  KelvoRecordSet* rows = nullptr;
  // Any failure of the query counts as a missing version table. A record set may come back even
  // then and has to be released.
  if (m_db->Query("select dbversion from verinfo;", &rows) != 0) {
    if (rows != nullptr) rows->Release();
    return 1;
  }
  if (rows == nullptr) return 2;
  if (rows->IsEOF()) {
    rows->Release();
    return 2;
  }
  const int version = rows->GetInt(0);
  rows->Release();
  std::fprintf(m_console, "dbversion: %d ", version);
  std::fflush(m_console);
  return version;
}

int ConfigDbUpgrader::UpgradeConfigDb(int startVersion) {
  // Without a begin the statements still run, each on its own, and the store
  // below decides the outcome.
  const bool inTransaction = m_db->Execute(BeginTransaction) == 0;
  if (RunStepRange(startVersion, UpgradeSteps::FinalVersion) == 0) {
    if (inTransaction) m_db->Execute(RollbackTransaction);
    m_outcome = Stopped;
    return 0;
  }

  const std::string store = "update verinfo set dbversion=" + std::to_string(UpgradeSteps::FinalVersion) + ";";
  bool stored = m_db->Execute(store.c_str()) == 0;
  if (inTransaction) {
    if (stored) {
      // A failed commit also counts as a version that was not stored.
      stored = m_db->Execute(CommitTransaction) == 0;
    } else {
      m_db->Execute(RollbackTransaction);
    }
  }
  m_outcome = stored ? Complete : VersionNotStored;
  if (!stored) std::fputs("Save db version fail.\n", m_console);
  // Printed, and 1 returned, even if the store failed; LastOutcome tells the two cases apart.
  std::fputs(UpgradeSteps::ExecuteFinished, m_console);
  std::fflush(m_console);
  return 1;
}

int ConfigDbUpgrader::RunSteps(int startVersion, int endVersion) {
  // Unlike UpgradeConfigDb, this does not go on without a transaction, since a partial run could
  // not be undone.
  if (m_db->Execute(BeginTransaction) != 0) return 0;
  if (RunStepRange(startVersion, endVersion) == 0) {
    m_db->Execute(RollbackTransaction);
    return 0;
  }
  return m_db->Execute(CommitTransaction) == 0 ? 1 : 0;
}

int ConfigDbUpgrader::RunStepRange(int startVersion, int endVersion) {
  // A file without the version table was made by the terminal's own start-up
  // (or is empty): its rows are the base layout, which the steps' rows replace.
  KelvoRecordSet* probe = nullptr;
  // The probe must come before the steps run, as they may change the very table it looks for.
  const bool baseSchema = m_db->Query("select * from verinfo", &probe) != 0;
  if (probe != nullptr) probe->Release();

  UpgradeStatementRunner runner(
      m_db, m_console, baseSchema ? UpgradeStatementRunner::StepValuesWin : UpgradeStatementRunner::FileRowsKept);
  UpgradeStepStatements statements(runner);
  for (const UpgradeSteps::Step& step : UpgradeSteps::All()) {
    // The end is exclusive: start 3 and end 6 run steps 3, 4 and 5.
    if (step.number < startVersion || step.number >= endVersion) continue;
    runner.BeginStep(step.number, step.stopping);
    step.run(statements);
    if (runner.Stopped()) return 0;
  }
  return 1;
}
