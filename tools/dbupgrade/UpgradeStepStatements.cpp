/*
 * Turns the short calls of the upgrade steps into SQL for the layout tables listscolumns, lists
 * and panes and passes it to the runner. Inserts carry a row identity, so rows already in the file
 * are kept or replaced by the runner's mode; updates and deletes go through Run. The runner's
 * current step number picks the table layout, so BeginStep must have been called with the right
 * number first. Texts stand in the main statements as quoted literals, while identities travel as
 * bound values.
 */
#include "UpgradeStepStatements.h"

namespace {

// The first step whose column rows carry the ExtenName key.
constexpr int FirstKeyedStep = 55;
// The first step whose list styles carry RowHeight.
constexpr int FirstRowHeightStep = 88;

using Runner = UpgradeStatementRunner;

// A text literal of a statement; the steps' own texts hold no quote, but a
// doubled quote keeps any text a literal.
std::string Quoted(const char* text) {
  std::string quoted = "'";
  for (const char* c = text; *c != '\0'; ++c) {
    quoted += *c;
    if (*c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

std::string Number(int value) { return std::to_string(value); }

const char* CaptionText(const UpgradeStepStatements::Column& column) {
  switch (column.caption) {
    case UpgradeStepStatements::Dash:
      return "-";
    case UpgradeStepStatements::Empty:
      return "";
    default:
      return column.name;
  }
}

}  // namespace

UpgradeStepStatements::UpgradeStepStatements(UpgradeStatementRunner& runner) : m_runner(runner) {}

bool UpgradeStepStatements::Exec(const std::string& sql, Report report, Entry entry) {
  return m_runner.Run(sql, report, entry);
}

bool UpgradeStepStatements::Create(const std::string& sql, Entry entry) {
  return m_runner.Run(sql, Runner::ReportLine, entry);
}

bool UpgradeStepStatements::Alter(const std::string& sql, Report report) { return m_runner.Run(sql, report); }

bool UpgradeStepStatements::InsertRow(const std::string& sql, const std::string& table, const std::string& condition,
                                      std::initializer_list<Runner::Value> values) {
  return m_runner.Insert(sql, {table, condition, values});
}

bool UpgradeStepStatements::InsertOnlyRow(const std::string& sql, const std::string& table, Report report) {
  // The empty condition tells PrepareInsert to skip the insert as soon as the table holds a row.
  return m_runner.Insert(sql, {table, "", {}}, report);
}

bool UpgradeStepStatements::KeyedColumns() const { return m_runner.Step() >= FirstKeyedStep; }

void UpgradeStepStatements::InsertColumn(int list, const Column& column, PositionText positionText) {
  // Position 3 becomes "2+1" and 18 becomes "17+1", which the engine adds up; 0 to 2 stay plain
  // numbers.
  const std::string position = positionText == PositionAsSum && column.position >= 3
                                   ? Number(column.position - 1) + "+1"
                                   : Number(column.position);
  const std::string values = Number(list) + "," + Quoted(CaptionText(column)) + "," + position + "," +
                             Number(column.width) + "," + Number(column.visibility);
  if (KeyedColumns()) {
    // The key is the full name even when the caption is "-" or empty, so several such columns of
    // one list stay distinct rows.
    const char* key = column.key != nullptr ? column.key : column.name;
    m_runner.Insert("insert into listscolumns(listid,columnname,columnindex,width,isvisible,ExtenName) values(" +
                        values + "," + Quoted(key) + ")",
                    {"listscolumns", "listid=? and ExtenName=?", {int64_t{list}, std::string(key)}});
  } else {
    // Below step 55 the stored caption is the identity, and two columns of one list with equal
    // captions would count as one row.
    m_runner.Insert("insert into listscolumns(listid,columnname,columnindex,width,isvisible) values(" + values + ")",
                    {"listscolumns", "listid=? and columnname=?", {int64_t{list}, std::string(CaptionText(column))}});
  }
}

void UpgradeStepStatements::Columns(int list, std::initializer_list<Column> columns) {
  for (const Column& column : columns) InsertColumn(list, column, PositionAsNumber);
}

void UpgradeStepStatements::ColumnsWithSummedPositions(int list, std::initializer_list<Column> columns) {
  for (const Column& column : columns) InsertColumn(list, column, PositionAsSum);
}

void UpgradeStepStatements::Replace(int list, std::initializer_list<Column> columns) {
  for (const Column& column : columns) {
    // The delete goes by columnname, the insert's identity by ExtenName from step 55 on. A row
    // with the same name is thus replaced even when file rows are kept, but one with the same key
    // under another caption remains, and the mode then decides about the insert.
    DeleteColumn(list, column.name);
    InsertColumn(list, column, PositionAsNumber);
  }
}

void UpgradeStepStatements::Clear(int list, Entry entry) {
  m_runner.Run("delete from listscolumns where listid=" + Number(list), Runner::ReportPlain, entry);
}

void UpgradeStepStatements::DeleteColumn(int list, const char* name) {
  m_runner.Run("delete from listscolumns where listid=" + Number(list) + " and columnname=" + Quoted(name));
}

void UpgradeStepStatements::Rename(int list, const char* from, const char* to) {
  RenameRows(list, "columnname", from, to, false);
}

void UpgradeStepStatements::RenameWithKey(int list, const char* from, const char* to) {
  RenameRows(list, "columnname", from, to, true);
}

void UpgradeStepStatements::RenameKey(int list, const char* fromKey, const char* to) {
  RenameRows(list, "ExtenName", fromKey, to, true);
}

// A list must not end with two rows of one identity. When the new name is
// already a row of that list, a file's own row stays and the row to be renamed
// goes; on a base-schema file the renamed row takes the place of the other.
void UpgradeStepStatements::RenameRows(int list, const char* matchColumn, const char* from, const char* to,
                                       bool setKey) {
  const std::string match = matchColumn;
  const std::string identity = setKey ? "ExtenName" : "columnname";
  // List 0 drops the list condition, so the statements reach the rows of every list.
  const std::string inList = list != 0 ? " and listid=" + Number(list) : "";
  std::string sql = "update listscolumns set columnname=" + Quoted(to);
  if (setKey) sql += ",ExtenName=" + Quoted(to);
  sql += " where " + (list != 0 ? "listid=" + Number(list) + " and " : std::string()) + match + "=" + Quoted(from);

  const std::string fromText = from;
  const std::string toText = to;
  // The clashing row is deleted in the preparation, under the update's savepoint: if the update
  // fails, the deleted row returns.
  m_runner.Run(sql, Runner::ReportPlain, Runner::SecondEntry, [&] {
    // A row to be renamed may already carry the new identity: in list 20, columnname 帐号 with
    // ExtenName 账号, renamed to 账号. The first delete spares it unless a second row, told apart by
    // rowid, has key 账号. The second spares rows whose columnname is 帐号; its "is not" also matches
    // a null, which "<>" would pass over. Its subquery limits it to lists that hold a row to
    // rename, so elsewhere a row with the new name stays.
    const bool ok =
        m_runner.Mode() == Runner::FileRowsKept
            ? m_runner.ExecuteBound("delete from listscolumns where " + match + "=?" + inList +
                                        " and exists (select 1 from listscolumns as other where "
                                        "other.listid=listscolumns.listid and other." +
                                        identity + "=? and other.rowid<>listscolumns.rowid)",
                                    {fromText, toText})
            : m_runner.ExecuteBound("delete from listscolumns where " + identity + "=?" + inList + " and " + match +
                                        " is not ? and listid in (select listid from listscolumns where " + match +
                                        "=?)",
                                    {toText, fromText, fromText});
    return ok ? Runner::Proceed : Runner::PreparationFailed;
  });
}

void UpgradeStepStatements::SetPositions(int list, std::initializer_list<std::pair<const char*, int>> positions) {
  for (const auto& [name, position] : positions) SetPosition(list, name, position);
}

void UpgradeStepStatements::SetPosition(int list, const char* name, int position) {
  // A name that the list does not hold matches no row, which counts as success.
  m_runner.Run("update listscolumns set columnindex=" + Number(position) + " where listid=" + Number(list) +
               " and columnname=" + Quoted(name));
}

void UpgradeStepStatements::Shift(int list) {
  m_runner.Run("update listscolumns set columnindex=columnindex+1 where listid=" + Number(list));
}

void UpgradeStepStatements::ListRow(int list, const ListStyle& style) {
  // Below step 88 the column is left out, and where it already exists its default of 0 from Step57
  // applies.
  const bool rowHeight = m_runner.Step() >= FirstRowHeightStep;
  const std::string sql =
      std::string("insert into lists(listid,faceName,fontsize,weight,riskcolor,forecolor,backgroundcolor,"
                  "flickcolor,isflick") +
      (rowHeight ? ",RowHeight" : "") + ") values(" + Number(list) + "," + Quoted(style.faceName) + "," +
      Number(style.fontSize) + "," + Number(style.weight) + "," + Number(style.riskColor) + "," +
      Number(style.foreColor) + "," + Number(style.backgroundColor) + "," + Number(style.flickColor) + "," +
      Number(style.isFlick) + (rowHeight ? ",0" : "") + ")";
  m_runner.Insert(sql, {"lists", "listid=?", {int64_t{list}}});
}

void UpgradeStepStatements::DeleteListRow(int list) { m_runner.Run("delete from lists where listid=" + Number(list)); }

void UpgradeStepStatements::Pane(int paneId, const char* name, Visibility visibility) {
  // Identity is id or name: when the step's values win, a pane with this id and another with this
  // name both go before the insert. The values follow the column order paneid, name, isvisible.
  m_runner.Insert("insert into panes values(" + Number(paneId) + "," + Quoted(name) + "," + Number(visibility) + ")",
                  {"panes", "paneid=? or name=?", {int64_t{paneId}, std::string(name)}});
}

void UpgradeStepStatements::RenamePane(int paneId, const char* name) {
  m_runner.Run("update panes set name=" + Quoted(name) + " where paneid=" + Number(paneId));
}

void UpgradeStepStatements::RenamePaneNamed(const char* from, const char* to) {
  m_runner.Run("update panes set name=" + Quoted(to) + " where name=" + Quoted(from));
}

void UpgradeStepStatements::MovePaneNamed(const char* name, int paneId) {
  // paneid is the table's primary key, so the move fails and is undone when another pane holds the
  // new id.
  m_runner.Run("update panes set paneid=" + Number(paneId) + " where name=" + Quoted(name));
}
