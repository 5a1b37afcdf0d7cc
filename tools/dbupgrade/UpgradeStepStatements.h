#pragma once
// The statements the upgrade steps are written in: column rows of a report
// list, list styles, panes, renames and plain statements, each run through the
// statement runner. The table layout of a statement follows the step: column
// rows carry their ExtenName key from step 55 on, list styles their RowHeight
// from step 88 on.
#include <initializer_list>
#include <string>
#include <utility>

#include "UpgradeStatementRunner.h"

class UpgradeStepStatements {
 public:
  enum Visibility { Shown = 1, Hidden = 0 };
  // The columnname a column row is stored with: its name, "-" or empty; the
  // row's ExtenName is its name (or its key) in every case.
  enum Caption { Name, Dash, Empty };

  struct Column {
    const char* name;
    int position;
    int width;
    Visibility visibility = Shown;
    Caption caption = Name;
    // An ExtenName other than the name.
    const char* key = nullptr;
  };

  // Font and colours of a report list (colours 0x00BBGGRR).
  struct ListStyle {
    const char* faceName;
    int fontSize;
    int weight;
    int riskColor;
    int foreColor;
    int backgroundColor;
    int flickColor;
    int isFlick;
  };

  using Report = UpgradeStatementRunner::Report;
  using Entry = UpgradeStatementRunner::Entry;

  explicit UpgradeStepStatements(UpgradeStatementRunner& runner);
  UpgradeStepStatements(const UpgradeStepStatements&) = delete;
  UpgradeStepStatements& operator=(const UpgradeStepStatements&) = delete;

  UpgradeStatementRunner& Runner() { return m_runner; }

  // A statement as it stands.
  bool Exec(const std::string& sql, Report report = UpgradeStatementRunner::ReportPlain,
            Entry entry = UpgradeStatementRunner::SecondEntry);
  bool Create(const std::string& sql, Entry entry = UpgradeStatementRunner::SecondEntry);
  bool Alter(const std::string& sql, Report report = UpgradeStatementRunner::ReportDot);
  // An insert of a row identified by condition and its values.
  bool InsertRow(const std::string& sql, const std::string& table, const std::string& condition,
                 std::initializer_list<UpgradeStatementRunner::Value> values);
  // An insert into a one-row table, made only while the table is empty.
  bool InsertOnlyRow(const std::string& sql, const std::string& table,
                     Report report = UpgradeStatementRunner::ReportPlain);

  // Column rows of list, inserted in the order given.
  void Columns(int list, std::initializer_list<Column> columns);
  // The same, with positions from 3 on written as sums ("2+1" for 3).
  void ColumnsWithSummedPositions(int list, std::initializer_list<Column> columns);
  // For each column in turn: a delete of the rows of list with its name, then its insert.
  void Replace(int list, std::initializer_list<Column> columns);
  // Deletes every column row of list.
  void Clear(int list, Entry entry = UpgradeStatementRunner::SecondEntry);
  void DeleteColumn(int list, const char* name);
  // columnname of the rows named from; list 0 means every list.
  void Rename(int list, const char* from, const char* to);
  // columnname and ExtenName of the rows of list named from.
  void RenameWithKey(int list, const char* from, const char* to);
  // columnname and ExtenName of the rows of list keyed from.
  void RenameKey(int list, const char* fromKey, const char* to);
  void SetPositions(int list, std::initializer_list<std::pair<const char*, int>> positions);
  void SetPosition(int list, const char* name, int position);
  // Adds 1 to the position of every column of list.
  void Shift(int list);

  void ListRow(int list, const ListStyle& style);
  void DeleteListRow(int list);

  void Pane(int paneId, const char* name, Visibility visibility);
  void RenamePane(int paneId, const char* name);
  void RenamePaneNamed(const char* from, const char* to);
  void MovePaneNamed(const char* name, int paneId);

 private:
  enum PositionText { PositionAsNumber, PositionAsSum };

  void InsertColumn(int list, const Column& column, PositionText positionText);
  // Identity of column rows: ExtenName from step 55 on, columnname before.
  bool KeyedColumns() const;
  void RenameRows(int list, const char* matchColumn, const char* from, const char* to, bool setKey);

  UpgradeStatementRunner& m_runner;
};
