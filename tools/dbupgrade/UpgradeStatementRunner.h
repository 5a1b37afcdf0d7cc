#pragma once
// Runs the upgrade's statements one at a time inside the run's transaction:
// each under a savepoint of its own, so that a failing statement is reported
// on the console, undone alone, and the run goes on. In a stopping step the
// first failure ends the run instead.
//
// A row that a statement inserts may already be in the file (a base-schema
// file, or a rerun from an older version). Its identity says which rows count
// as the same row: on a file without a version table the step's values replace
// that row; on any other file the row already there is kept.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <variant>
#include <vector>

class KelvoDB;

class UpgradeStatementRunner {
 public:
  // How a failed statement is reported; each prints the statement.
  enum Report {
    ReportPlain,      // "Execute Sql fail [%s]", no line break
    ReportLine,       // "Execute Sql fail [%s]" and a line break
    ReportDot,        // "Execute Sql fail. [%s]" and a line break
    ReportLowerCase,  // "Execute sql fail [%s]"
    ReportDash,       // "Execute Sql fail -[%s]. " and a line break, as a stopping step reports
    ReportRowHeight,  // a line break, then " Execute Sql fail:[%s]"
    ReportNothing,    // the result is not examined
  };
  // Which of the engine's two execute entries runs the statement.
  enum Entry { FirstEntry, SecondEntry };
  // Whose values win when a row with the same identity is already there.
  enum IdentityMode { StepValuesWin, FileRowsKept };
  enum QueryAnswer { QueryFailed, NoRecordSet, NoRow, RowFound };

  using Value = std::variant<int64_t, std::string>;

  // The rows of a table that count as the row an insert would add.
  struct RowIdentity {
    std::string table;
    // A condition with a "?" per value; empty for a one-row table, which takes
    // its row only while it is empty, whatever the mode.
    std::string condition;
    std::vector<Value> values;
  };

  // What a statement's preparation decided.
  enum Preparation { Proceed, Skip, PreparationFailed };

  UpgradeStatementRunner(KelvoDB* db, std::FILE* console, IdentityMode mode);
  UpgradeStatementRunner(const UpgradeStatementRunner&) = delete;
  UpgradeStatementRunner& operator=(const UpgradeStatementRunner&) = delete;

  // Called before each step's statements.
  void BeginStep(int number, bool stopping);
  int Step() const { return m_step; }
  IdentityMode Mode() const { return m_mode; }
  // A stopping step has failed: every later call runs nothing and fails.
  bool Stopped() const { return m_stopped; }

  // One statement under its own savepoint. prepare, when given, runs first
  // under the same savepoint (bound helper statements); Skip leaves the
  // statement out as a success. True when the statement ran without error or
  // was left out.
  bool Run(const std::string& sql, Report report = ReportPlain, Entry entry = SecondEntry,
           const std::function<Preparation()>& prepare = nullptr);
  // An insert of the row with that identity, as the mode says.
  bool Insert(const std::string& sql, const RowIdentity& identity, Report report = ReportPlain);

  // One query for the steps whose statements depend on it; *value is column 0
  // of the first row when a row is found.
  QueryAnswer QueryFirstInt(const std::string& sql, int* value = nullptr);

  // Helpers for a preparation: true when a row matches (false also when the
  // query fails), and a bound statement's success.
  bool AnyRow(const std::string& sql, const std::vector<Value>& values);
  bool ExecuteBound(const std::string& sql, const std::vector<Value>& values);

  void Print(const char* text);
  void ReportFailure(const std::string& sql, Report report);

 private:
  bool RunEntry(const std::string& sql, Entry entry);
  Preparation PrepareInsert(const RowIdentity& identity);

  KelvoDB* m_db;
  std::FILE* m_console;
  IdentityMode m_mode;
  int m_step;
  bool m_stopping;
  bool m_stopped;
};
