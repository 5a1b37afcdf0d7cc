/*
 * Executes upgrade statements so that a failed one can be undone without losing those before it.
 * Run opens a savepoint, lets an optional preparation look at or change rows, runs the statement,
 * and then keeps or undoes both together. Insert is Run with PrepareInsert, which compares the
 * row's identity with the table and decides between inserting, replacing and leaving out.
 * BeginStep sets the step number and the stopping flag that ReportFailure reads; once a failure
 * has set the stopped flag, Run and QueryFirstInt turn calls away.
 */
#include "UpgradeStatementRunner.h"

#include "KelvoDB.h"

namespace {

// Issued through the plain execute: the engine counts only its transaction
// statements, and passes savepoints of other names through untouched.
const char* const SavepointBegin = "savepoint upgrade_statement";
const char* const SavepointRelease = "release upgrade_statement";
const char* const SavepointUndo = "rollback to upgrade_statement";

// The values as the engine binds them; the texts stay in values.
std::vector<KelvoDBParam> Params(const std::vector<UpgradeStatementRunner::Value>& values) {
  std::vector<KelvoDBParam> params;
  params.reserve(values.size());
  for (const UpgradeStatementRunner::Value& value : values) {
    if (const int64_t* number = std::get_if<int64_t>(&value)) {
      params.push_back(KelvoDBParam::MakeInt(*number));
    } else {
      const std::string& text = std::get<std::string>(value);
      // The parameter is built from a pointer into the caller's string, so the vector handed in
      // must outlive the parameters.
      params.push_back(KelvoDBParam::MakeText(text.c_str(), static_cast<int32_t>(text.size())));
    }
  }
  return params;
}

}  // namespace

UpgradeStatementRunner::UpgradeStatementRunner(KelvoDB* db, std::FILE* console, IdentityMode mode)
    : m_db(db), m_console(console), m_mode(mode), m_step(0), m_stopping(false), m_stopped(false) {}

void UpgradeStatementRunner::BeginStep(int number, bool stopping) {
  m_step = number;
  m_stopping = stopping;
}

bool UpgradeStatementRunner::Run(const std::string& sql, Report report, Entry entry,
                                 const std::function<Preparation()>& prepare) {
  if (m_stopped) return false;
  // Without a savepoint (no open file, or a transaction the engine has ended)
  // the statement still runs, and fails or succeeds alone.
  const bool saved = m_db->Execute(SavepointBegin) == 0;
  // Deletes made by a preparation fall under the savepoint too: if the statement then fails, the
  // rows removed for it come back with the undo below.
  const Preparation preparation = prepare ? prepare() : Proceed;
  const bool ok = preparation == Skip || (preparation == Proceed && RunEntry(sql, entry));
  if (saved) {
    // Rolling back to a savepoint leaves it open, so the release follows on success and failure
    // alike; otherwise savepoints would pile up.
    if (!ok) m_db->Execute(SavepointUndo);
    m_db->Execute(SavepointRelease);
  }
  if (!ok) ReportFailure(sql, report);
  return ok;
}

bool UpgradeStatementRunner::Insert(const std::string& sql, const RowIdentity& identity, Report report) {
  return Run(sql, report, SecondEntry, [&] { return PrepareInsert(identity); });
}

UpgradeStatementRunner::Preparation UpgradeStatementRunner::PrepareInsert(const RowIdentity& identity) {
  // For a one-row table, a row of whatever content makes the insert a skipped success.
  if (identity.condition.empty()) return AnyRow("select 1 from " + identity.table, {}) ? Skip : Proceed;
  // AnyRow also gives false when its query fails; the insert is then tried and reports its own
  // error.
  if (!AnyRow("select 1 from " + identity.table + " where " + identity.condition, identity.values)) return Proceed;
  if (m_mode == FileRowsKept) return Skip;
  // After a failed delete, Run reports the insert's text without having run it.
  return ExecuteBound("delete from " + identity.table + " where " + identity.condition, identity.values)
             ? Proceed
             : PreparationFailed;
}

UpgradeStatementRunner::QueryAnswer UpgradeStatementRunner::QueryFirstInt(const std::string& sql, int* value) {
  if (m_stopped) return QueryFailed;
  KelvoRecordSet* rows = nullptr;
  if (m_db->Query(sql.c_str(), &rows) != 0) {
    if (rows != nullptr) rows->Release();
    return QueryFailed;
  }
  if (rows == nullptr) return NoRecordSet;
  const bool found = !rows->IsEOF();
  // The caller's value keeps its old content unless a row is found, so a default can be preset.
  if (found && value != nullptr) *value = rows->GetInt(0);
  rows->Release();
  return found ? RowFound : NoRow;
}

bool UpgradeStatementRunner::AnyRow(const std::string& sql, const std::vector<Value>& values) {
  const std::vector<KelvoDBParam> params = Params(values);
  KelvoRecordSet* rows = nullptr;
  if (m_db->QueryBound(sql.c_str(), params.data(), static_cast<int>(params.size()), &rows) != 0 || rows == nullptr)
    return false;
  const bool found = !rows->IsEOF();
  rows->Release();
  return found;
}

bool UpgradeStatementRunner::ExecuteBound(const std::string& sql, const std::vector<Value>& values) {
  const std::vector<KelvoDBParam> params = Params(values);
  return m_db->ExecuteBound(sql.c_str(), params.data(), static_cast<int>(params.size())) == 0;
}

void UpgradeStatementRunner::Print(const char* text) {
  std::fputs(text, m_console);
  std::fflush(m_console);
}

void UpgradeStatementRunner::ReportFailure(const std::string& sql, Report report) {
  // A stopping step prints the dash form whatever the caller chose, even for ReportNothing.
  if (m_stopping) {
    m_stopped = true;
    report = ReportDash;
  }
  const char* statement = sql.c_str();
  switch (report) {
    case ReportPlain:
      std::fprintf(m_console, "Execute Sql fail [%s]", statement);
      break;
    case ReportLine:
      std::fprintf(m_console, "Execute Sql fail [%s]\n", statement);
      break;
    case ReportDot:
      std::fprintf(m_console, "Execute Sql fail. [%s]\n", statement);
      break;
    case ReportLowerCase:
      std::fprintf(m_console, "Execute sql fail [%s]", statement);
      break;
    case ReportDash:
      std::fprintf(m_console, "Execute Sql fail -[%s]. \n", statement);
      break;
    case ReportRowHeight:
      std::fprintf(m_console, "\n Execute Sql fail:[%s]", statement);
      break;
    case ReportNothing:
      return;
  }
  std::fflush(m_console);
}

bool UpgradeStatementRunner::RunEntry(const std::string& sql, Entry entry) {
  const char* statement = sql.c_str();
  return (entry == FirstEntry ? m_db->ExecuteDirect(statement) : m_db->Execute(statement)) == 0;
}
