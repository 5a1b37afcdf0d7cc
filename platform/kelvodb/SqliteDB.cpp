/*
 * Runs SQL over one SQLite connection and maps the callers' nested transaction statements onto one
 * real transaction with savepoints inside it. A statement passes CheckOpen and is classified;
 * ordinary ones then pass CheckNotFailed and go to sqlite3_exec or to Prepare and sqlite3_step.
 * The depth counter and the failed flag tie these paths together: once SQLite has ended a
 * transaction by itself, statements are refused until the outermost commit or rollback, or Close,
 * clears the flag. Results are primary codes, recorded as the last error.
 */
#include "SqliteDB.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "OsFiles.h"
#include "SqliteRecordSet.h"

namespace {

// Another process (the upgrader, the re-query tool) may hold the file's lock
// for a moment; wait this long for it before failing.
constexpr int BusyTimeoutMs = 2000;

// Extended result codes are off; the mask keeps every result a primary code.
int PrimaryCode(int rc) { return rc & 0xff; }

// Nested levels become savepoints of these names; a caller's own savepoints
// have other names and pass through untouched.
std::string SavepointName(int level) { return "kelvodb_nest_" + std::to_string(level); }

// A missing file is made here, owner-only, before SQLite opens it: SQLite would
// create it world-readable, and gives its journals the database file's mode.
// systemName is the file's name in the disk's form; fileName is for the message.
int CreateOwnerOnlyFile(const char* systemName, const char* fileName, std::string* error) {
  // O_EXCL makes creation atomic: of two processes that try at once, one makes the file and the
  // other gets EEXIST. That counts as success, and an existing file keeps its mode.
  const int fd = ::open(systemName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return SQLITE_OK;
    *error = std::string(fileName) + ": " + std::strerror(errno);
    return SQLITE_CANTOPEN;
  }
  // Exactly 0600 whatever the umask.
  const int rc = ::fchmod(fd, S_IRUSR | S_IWUSR);
  // Saved at once, since close and unlink may overwrite errno before the message is built.
  const int savedErrno = errno;
  ::close(fd);
  // The new file is removed again; left behind, it would pass as an existing one at the next try,
  // with the wrong mode.
  if (rc != 0) {
    ::unlink(systemName);
    *error = std::string(fileName) + ": " + std::strerror(savedErrno);
    return SQLITE_CANTOPEN;
  }
  return SQLITE_OK;
}

// The index counts from 1, as SQLite numbers placeholders. A type outside the enum gives
// SQLITE_MISUSE, and the caller finalizes the statement.
int BindParam(sqlite3_stmt* statement, int index, const KelvoDBParam& param) {
  switch (param.m_type) {
    case KelvoDBParam::Null:
      return sqlite3_bind_null(statement, index);
    case KelvoDBParam::Text:
      // Given a null pointer, sqlite3_bind_text would bind NULL, so a zero-length literal is bound
      // instead. It lives as long as the program and needs no copy.
      if (param.m_text == nullptr) return sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
      // Copied: a query's statement outlives the caller's buffer.
      return sqlite3_bind_text(statement, index, param.m_text, param.m_textLength < 0 ? -1 : param.m_textLength,
                               SQLITE_TRANSIENT);
    case KelvoDBParam::Integer:
      return sqlite3_bind_int64(statement, index, param.m_integer);
    case KelvoDBParam::Double:
      return sqlite3_bind_double(statement, index, param.m_double);
    default:
      return SQLITE_MISUSE;
  }
}

}  // namespace

SqliteDB::SqliteDB()
    : m_connection(nullptr), m_depth(0), m_transactionFailed(false), m_failedCode(0), m_lastError(0) {}

SqliteDB::~SqliteDB() { Close(); }

// Strings and vectors may throw when they grow, and no exception may leave the public interface.
// The error text is cleared, not set, because setting it could throw again; GetLastErrorText then
// takes SQLite's own text for the code.
template <typename Body>
int SqliteDB::Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    m_lastError = SQLITE_NOMEM;
    m_lastErrorText.clear();
    return SQLITE_NOMEM;
  }
}

int SqliteDB::Open(const char* fileName, int engine, int mode, int, int) {
  return Guarded([&] {
    // Closing comes before the arguments are checked, so after a failed Open the object is closed
    // and not still on its former file.
    Close();
    if (fileName == nullptr || fileName[0] == '\0') return Fail(SQLITE_MISUSE, "no file name");
    if (engine != FileEngine) return Fail(SQLITE_MISUSE, "unknown engine " + std::to_string(engine));
    // SQLite takes UTF-8 names; its journals are named after the one it is given.
    const OsLayer::SystemPath systemName = OsLayer::ExistingSystemPath(fileName);
    int flags = 0;
    switch (mode) {
      case OpenReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
      case OpenReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
      case OpenCreate: {
        std::string error;
        const int rc = CreateOwnerOnlyFile(systemName.c_str(), fileName, &error);
        if (rc != SQLITE_OK) return Fail(rc, error);
        // The file exists by now, so no create flag is needed. SQLite takes a file of zero length
        // as an empty database, so a new one passes the check below.
        flags = SQLITE_OPEN_READWRITE;
        break;
      }
      default:
        return Fail(SQLITE_MISUSE, "unknown open mode " + std::to_string(mode));
    }

    sqlite3* connection = nullptr;
    int rc = PrimaryCode(sqlite3_open_v2(systemName.c_str(), &connection, flags, nullptr));
    std::string error;
    if (rc == SQLITE_OK) {
      // Set before the check query, so that this too waits for a lock held elsewhere.
      sqlite3_busy_timeout(connection, BusyTimeoutMs);
      // SQLite reads the file at the first statement only: a file that holds no
      // database is found here, before a caller takes it for a good one.
      char* message = nullptr;
      rc = PrimaryCode(sqlite3_exec(connection, "select count(*) from sqlite_master", nullptr, nullptr, &message));
      if (rc != SQLITE_OK) error = message != nullptr ? message : sqlite3_errmsg(connection);
      sqlite3_free(message);
    } else {
      error = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(rc);
    }
    if (rc != SQLITE_OK) {
      // A failed open usually still yields a connection that must be closed; a null one is
      // ignored. The message was copied into error beforehand, because its text belongs to the
      // connection.
      sqlite3_close_v2(connection);
      return Fail(rc, std::string(fileName) + ": " + error);
    }
    // Assigned only after the check query has passed: CheckOpen takes a non-null connection to
    // mean an open database.
    m_connection = connection;
    m_fileName = fileName;
    return Succeed();
  });
}

int SqliteDB::ExecuteDirect(const char* sql) {
  return Guarded([&] { return RunText(sql); });
}

int SqliteDB::Execute(const char* sql) {
  return Guarded([&] { return RunText(sql); });
}

int SqliteDB::Query(const char* sql, KelvoRecordSet** recordSet) {
  return Guarded([&] { return RunQuery(sql, nullptr, 0, recordSet); });
}

int SqliteDB::ExecuteBound(const char* sql, const KelvoDBParam* params, int count) {
  return Guarded([&] { return RunPrepared(sql, params, count); });
}

int SqliteDB::QueryBound(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet) {
  return Guarded([&] { return RunQuery(sql, params, count, recordSet); });
}

int SqliteDB::GetLastError() { return m_lastError; }

// A failure recorded without a text gets SQLite's fixed text for its code. Otherwise the pointer
// is into m_lastErrorText and holds only until the next operation changes that string.
const char* SqliteDB::GetLastErrorText() {
  if (m_lastError != SQLITE_OK && m_lastErrorText.empty()) return sqlite3_errstr(m_lastError);
  return m_lastErrorText.c_str();
}

// The destructor closes the file; the object must not be touched after this call.
void SqliteDB::Release() { delete this; }

// Without this, Close would call Detach on a record set that is already freed. One that is not in
// the list is ignored.
void SqliteDB::ForgetRecordSet(SqliteRecordSet* recordSet) { std::erase(m_recordSets, recordSet); }

int SqliteDB::RunText(const char* sql) {
  int rc = CheckOpen(sql);
  if (rc != SQLITE_OK) return rc;
  const TransactionStatement::Kind kind = TransactionStatement::Classify(sql);
  if (kind != TransactionStatement::NotTransaction) return RunTransactionStatement(kind, sql);
  rc = CheckNotFailed();
  if (rc != SQLITE_OK) return rc;
  std::string error;
  rc = ExecRaw(sql, &error);
  // Recorded before NoteTransactionEnded, which copies this text as the reason for the failed
  // state.
  if (rc != SQLITE_OK) Fail(rc, error);
  // Needed after a success too: if the text itself ended the transaction, this call still returns
  // 0, but the next statement is refused with SQLITE_ABORT.
  NoteTransactionEnded(rc);
  return rc == SQLITE_OK ? Succeed() : rc;
}

int SqliteDB::RunTransactionStatement(TransactionStatement::Kind kind, const char* sql) {
  // A record set stepped since the last statement may have met the error.
  NoteTransactionEnded(SQLITE_ABORT);
  switch (kind) {
    case TransactionStatement::Begin:
      return RunBegin(sql);
    case TransactionStatement::Commit:
      return RunCommit(sql);
    case TransactionStatement::Rollback:
      return RunRollback(sql);
    default:
      return Fail(SQLITE_MISUSE, "not a transaction statement");
  }
}

// The first begin runs the caller's text and sets the depth to 1. A second one runs "savepoint
// kelvodb_nest_1" and makes it 2, a third uses kelvodb_nest_2. Commit and rollback lower the depth
// first and so arrive at the same name.
int SqliteDB::RunBegin(const char* sql) {
  if (m_depth == 0) {
    std::string error;
    const int rc = ExecRaw(sql, &error);
    if (rc != SQLITE_OK) return Fail(rc, error);
    // Counted only on success: after a failed outermost begin the depth stays 0, and a commit that
    // follows goes to SQLite as it is.
    m_depth = 1;
    m_transactionFailed = false;
    return Succeed();
  }
  // Counted even when refused or failed, so that the caller's matching commit
  // or rollback pairs with this level and not with an outer one.
  const int level = m_depth++;
  if (m_transactionFailed) return RefuseInFailedTransaction();
  std::string error;
  const int rc = ExecRaw(("savepoint " + SavepointName(level)).c_str(), &error);
  if (rc != SQLITE_OK) {
    // Fail has to come before AbandonTransaction, which keeps the last error's text as the reason
    // for later refusals.
    Fail(rc, error);
    AbandonTransaction(rc);
    return rc;
  }
  return Succeed();
}

// Only the commit at depth 1 ends the real transaction. A deeper one releases its savepoint, which
// merges the work into the level around it, where an outer rollback can still undo it.
int SqliteDB::RunCommit(const char* sql) {
  if (m_depth == 0) return PassThrough(sql);
  if (m_depth == 1) {
    // The nesting ends here whether the commit works or not, so the next begin starts a new
    // outermost transaction.
    m_depth = 0;
    if (m_transactionFailed) {
      m_transactionFailed = false;
      return Fail(m_failedCode, "commit failed: the transaction was ended by an earlier error: " + m_failedText);
    }
    std::string error;
    const int rc = ExecRaw(sql, &error);
    if (rc == SQLITE_OK) return Succeed();
    Fail(rc, error);
    // A commit that fails with the transaction still open (a lock held by
    // another process) is rolled back: the callers do not retry it, and all
    // that follows would otherwise nest inside it.
    if (!sqlite3_get_autocommit(m_connection)) ExecRaw("rollback", nullptr);
    return rc;
  }
  const int level = --m_depth;
  // The level has been counted off before the refusal, so the outermost commit still arrives at
  // depth 1 and can end the failed state.
  if (m_transactionFailed) return RefuseInFailedTransaction();
  std::string error;
  const int rc = ExecRaw(("release savepoint " + SavepointName(level)).c_str(), &error);
  if (rc != SQLITE_OK) {
    Fail(rc, error);
    AbandonTransaction(rc);
    return rc;
  }
  return Succeed();
}

int SqliteDB::RunRollback(const char* sql) {
  if (m_depth == 0) return PassThrough(sql);
  if (m_depth == 1) {
    m_depth = 0;
    if (m_transactionFailed) {
      // SQLite has already undone the work; the rollback ends the failed state.
      m_transactionFailed = false;
      return Succeed();
    }
    return PassThrough(sql);
  }
  const int level = --m_depth;
  if (m_transactionFailed) return RefuseInFailedTransaction();
  const std::string name = SavepointName(level);
  std::string error;
  // "rollback to" undoes the work but leaves the savepoint open; the release then removes it, and
  // the outer transaction goes on.
  const int rc = ExecRaw(("rollback to savepoint " + name + "; release savepoint " + name + ";").c_str(), &error);
  if (rc != SQLITE_OK) {
    Fail(rc, error);
    AbandonTransaction(rc);
    return rc;
  }
  return Succeed();
}

// On success the caller owns *statement and must finalize it; a failure after preparing finalizes
// it here.
int SqliteDB::Prepare(const char* sql, const KelvoDBParam* params, int count, sqlite3_stmt** statement) {
  *statement = nullptr;
  if (count < 0 || (count > 0 && params == nullptr)) return Fail(SQLITE_MISUSE, "no values for the statement");
  sqlite3_stmt* prepared = nullptr;
  const char* tail = nullptr;
  int rc = PrimaryCode(sqlite3_prepare_v2(m_connection, sql, -1, &prepared, &tail));
  if (rc != SQLITE_OK) return FailFromConnection(rc);
  if (prepared != nullptr && tail != nullptr && *tail != '\0') {
    // Values are bound to one statement; a second one after it would be dropped.
    sqlite3_stmt* second = nullptr;
    // The rest is compiled to tell blanks and comments from a real statement: "select 1; " leaves
    // nothing, "select 1; select 2" leaves a second one. A rest that does not compile counts as
    // another statement as well.
    rc = sqlite3_prepare_v2(m_connection, tail, -1, &second, nullptr);
    const bool another = rc != SQLITE_OK || second != nullptr;
    sqlite3_finalize(second);
    if (another) {
      sqlite3_finalize(prepared);
      return Fail(SQLITE_MISUSE, "the text holds more than one statement");
    }
  }
  const int expected = prepared != nullptr ? sqlite3_bind_parameter_count(prepared) : 0;
  // SQLite would run an unbound placeholder as NULL without complaint, so the counts must agree.
  // Two "?" with one value fail with "the statement takes 2 values, 1 given". A text without a
  // statement expects 0.
  if (expected != count) {
    sqlite3_finalize(prepared);
    return Fail(SQLITE_RANGE,
                "the statement takes " + std::to_string(expected) + " values, " + std::to_string(count) + " given");
  }
  for (int i = 0; i < count; ++i) {
    rc = PrimaryCode(BindParam(prepared, i + 1, params[i]));
    if (rc != SQLITE_OK) {
      sqlite3_finalize(prepared);
      return Fail(rc, "value " + std::to_string(i + 1) + " cannot be bound: " + sqlite3_errstr(rc));
    }
  }
  *statement = prepared;
  return SQLITE_OK;
}

// Steps a single statement to its end and drops any rows it gives. A transaction statement is
// accepted with a count of 0 and moves the same depth counter as one sent through Execute.
int SqliteDB::RunPrepared(const char* sql, const KelvoDBParam* params, int count) {
  int rc = CheckOpen(sql);
  if (rc != SQLITE_OK) return rc;
  const TransactionStatement::Kind kind = TransactionStatement::Classify(sql);
  if (kind != TransactionStatement::NotTransaction) {
    if (count != 0) return Fail(SQLITE_RANGE, "a transaction statement takes no values");
    return RunTransactionStatement(kind, sql);
  }
  rc = CheckNotFailed();
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* statement = nullptr;
  rc = Prepare(sql, params, count, &statement);
  // A text of blanks or comments prepares to no statement and succeeds without doing anything.
  if (rc != SQLITE_OK || statement == nullptr) return rc == SQLITE_OK ? Succeed() : rc;
  do {
    rc = sqlite3_step(statement);
  } while (rc == SQLITE_ROW);
  if (rc == SQLITE_DONE) {
    sqlite3_finalize(statement);
    NoteTransactionEnded(SQLITE_OK);
    return Succeed();
  }
  rc = PrimaryCode(rc);
  // The message is read before the finalize and rollback checks, since later calls on the
  // connection may replace it.
  Fail(rc, sqlite3_errmsg(m_connection));
  sqlite3_finalize(statement);
  NoteTransactionEnded(rc);
  return rc;
}

// The first step is taken here, so an error in running the query is returned at once and the
// record set knows from the start whether it has a row: SQLITE_ROW gives one on its first row,
// SQLITE_DONE one already at its end.
int SqliteDB::RunQuery(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet) {
  if (recordSet == nullptr) return Fail(SQLITE_MISUSE, "no place for the record set");
  *recordSet = nullptr;
  int rc = CheckOpen(sql);
  if (rc != SQLITE_OK) return rc;
  if (TransactionStatement::Classify(sql) != TransactionStatement::NotTransaction)
    return Fail(SQLITE_MISUSE, "transaction statements go through Execute");
  rc = CheckNotFailed();
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* statement = nullptr;
  rc = Prepare(sql, params, count, &statement);
  if (rc != SQLITE_OK) return rc;
  if (statement == nullptr) return Fail(SQLITE_MISUSE, "the query text holds no statement");
  rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    rc = PrimaryCode(rc);
    Fail(rc, sqlite3_errmsg(m_connection));
    sqlite3_finalize(statement);
    NoteTransactionEnded(rc);
    return rc;
  }
  SqliteRecordSet* rows = new (std::nothrow) SqliteRecordSet(statement, rc == SQLITE_DONE, this);
  if (rows == nullptr) {
    sqlite3_finalize(statement);
    return Fail(SQLITE_NOMEM, "out of memory");
  }
  // The record set must be listed before it is handed out, because Close detaches only listed
  // ones. If the list cannot grow, the set is released, *recordSet stays null and Guarded turns
  // the exception into SQLITE_NOMEM.
  try {
    m_recordSets.push_back(rows);
  } catch (...) {
    rows->Detach();
    rows->Release();
    throw;
  }
  *recordSet = rows;
  NoteTransactionEnded(SQLITE_OK);
  return Succeed();
}

int SqliteDB::CheckOpen(const char* sql) {
  if (sql == nullptr) return Fail(SQLITE_MISUSE, "no statement");
  if (m_connection == nullptr) return Fail(SQLITE_MISUSE, "the database is not open");
  return SQLITE_OK;
}

int SqliteDB::CheckNotFailed() {
  NoteTransactionEnded(SQLITE_ABORT);
  return m_transactionFailed ? RefuseInFailedTransaction() : SQLITE_OK;
}

int SqliteDB::ExecRaw(const char* sql, std::string* error) {
  char* message = nullptr;
  const int rc = PrimaryCode(sqlite3_exec(m_connection, sql, nullptr, nullptr, &message));
  // sqlite3_exec can fail without giving a message, for example when memory runs out; the
  // connection's own text is used then.
  if (rc != SQLITE_OK && error != nullptr) *error = message != nullptr ? message : sqlite3_errmsg(m_connection);
  sqlite3_free(message);
  return rc;
}

// Leaves the depth alone: it is 0 already, or RunRollback has just set it so.
int SqliteDB::PassThrough(const char* sql) {
  std::string error;
  const int rc = ExecRaw(sql, &error);
  return rc == SQLITE_OK ? Succeed() : Fail(rc, error);
}

void SqliteDB::NoteTransactionEnded(int rc) {
  // Outside a transaction autocommit is the normal state and means nothing. In a failed one the
  // first reason is kept.
  if (m_connection == nullptr || m_depth == 0 || m_transactionFailed) return;
  if (!sqlite3_get_autocommit(m_connection)) return;
  m_transactionFailed = true;
  // Never 0, because refusals return this code and 0 would read as success.
  m_failedCode = rc != SQLITE_OK ? rc : SQLITE_ABORT;
  m_failedText = rc != SQLITE_OK ? m_lastErrorText : "the transaction ended outside its commit or rollback";
}

// The depth is kept, since the callers still owe one commit or rollback for each level. With 3
// left, the next two are refused and lower it to 1; the third ends the failed state.
void SqliteDB::AbandonTransaction(int rc) {
  if (!sqlite3_get_autocommit(m_connection)) ExecRaw("rollback", nullptr);
  m_transactionFailed = true;
  m_failedCode = rc;
  m_failedText = m_lastErrorText;
}

int SqliteDB::RefuseInFailedTransaction() {
  return Fail(m_failedCode, "refused: the transaction was ended by an earlier error: " + m_failedText);
}

int SqliteDB::Succeed() {
  m_lastError = SQLITE_OK;
  m_lastErrorText.clear();
  return SQLITE_OK;
}

int SqliteDB::Fail(int rc, const std::string& text) {
  m_lastError = rc;
  m_lastErrorText = text;
  return rc;
}

int SqliteDB::FailFromConnection(int rc) { return Fail(rc, sqlite3_errmsg(m_connection)); }

// Does nothing when no file is open, so Open and the destructor call it without asking. The last
// error is left as it was.
void SqliteDB::Close() {
  if (m_connection == nullptr) return;
  // Their statements would keep the connection, its transaction and its lock.
  for (SqliteRecordSet* recordSet : m_recordSets) recordSet->Detach();
  m_recordSets.clear();
  const bool inTransaction = !sqlite3_get_autocommit(m_connection);
  // The two can differ: in the failed state the depth may be above 0 although SQLite has ended the
  // transaction, and then there is nothing to roll back.
  if (m_depth > 0 || inTransaction) {
    if (inTransaction) ExecRaw("rollback", nullptr);
    std::fprintf(stderr, "kelvodb: %s closed with a transaction open; its work was rolled back\n", m_fileName.c_str());
  }
  // Unlike sqlite3_close, this accepts statements not yet finalized and frees the connection with
  // the last of them.
  sqlite3_close_v2(m_connection);
  m_connection = nullptr;
  m_fileName.clear();
  m_depth = 0;
  m_transactionFailed = false;
}
