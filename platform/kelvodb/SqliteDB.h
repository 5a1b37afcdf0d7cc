#pragma once
// The database object over one SQLite connection: open modes, the nesting of
// the callers' transaction statements onto savepoints, bound statements and
// the last error.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "KelvoDB.h"
#include "TransactionStatement.h"

class SqliteRecordSet;

class SqliteDB final : public KelvoDB {
 public:
  SqliteDB();

  int Open(const char* fileName, int engine, int mode, int reserved1, int reserved2) override;
  int ExecuteDirect(const char* sql) override;
  int Execute(const char* sql) override;
  int Query(const char* sql, KelvoRecordSet** recordSet) override;
  int ExecuteBound(const char* sql, const KelvoDBParam* params, int count) override;
  int QueryBound(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet) override;
  using KelvoDB::ExecuteBound;
  using KelvoDB::QueryBound;
  int GetLastError() override;
  const char* GetLastErrorText() override;
  void Release() override;

  // Called by a record set of this database when it is released.
  void ForgetRecordSet(SqliteRecordSet* recordSet);

 private:
  ~SqliteDB() override;

  // Runs body, turning an exception (out of memory) into SQLITE_NOMEM.
  template <typename Body>
  int Guarded(Body body);
  int RunText(const char* sql);
  int RunTransactionStatement(TransactionStatement::Kind kind, const char* sql);
  int RunBegin(const char* sql);
  int RunCommit(const char* sql);
  int RunRollback(const char* sql);
  // Prepares one statement and binds its values; *statement stays null for a
  // text that holds no statement.
  int Prepare(const char* sql, const KelvoDBParam* params, int count, sqlite3_stmt** statement);
  int RunPrepared(const char* sql, const KelvoDBParam* params, int count);
  int RunQuery(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet);
  // 0 when there is a statement text and an open file.
  int CheckOpen(const char* sql);
  // 0 unless the transaction has failed, in which case the statement is refused.
  int CheckNotFailed();
  // sqlite3_exec of a text as it is; the error text goes to *error when given.
  // Leaves the last error alone.
  int ExecRaw(const char* sql, std::string* error);
  int PassThrough(const char* sql);
  // Inside a transaction, a connection back in autocommit means SQLite ended the
  // transaction (after a full disk or an I/O error): from here every statement is
  // refused until the outermost commit or rollback.
  void NoteTransactionEnded(int rc);
  // Rolls back the whole transaction after a fault that leaves the nesting
  // unreliable, and enters the failed state.
  void AbandonTransaction(int rc);
  int RefuseInFailedTransaction();
  int Succeed();
  int Fail(int rc, const std::string& text);
  int FailFromConnection(int rc);
  void Close();

  sqlite3* m_connection;
  std::string m_fileName;
  // Transaction statements counted so far: 0 outside a transaction, 1 for the
  // outermost, each deeper level a savepoint.
  int m_depth;
  bool m_transactionFailed;
  int m_failedCode;
  std::string m_failedText;
  int m_lastError;
  std::string m_lastErrorText;
  // Record sets made and not yet released; closing detaches them.
  std::vector<SqliteRecordSet*> m_recordSets;
};
