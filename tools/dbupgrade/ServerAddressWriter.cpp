/*
 * Checks a server address and stores it in the first row of one or two configuration tables. Both
 * public writers test host and port before the database is touched, then hand a lambda to
 * InTransaction, which commits when the lambda gives true and rolls back when it gives false.
 * StoreFirstRow builds the statement from the column list and binds the values in that same order.
 * A null database counts as a failed write.
 */
#include "ServerAddressWriter.h"

#include <cstring>
#include <string>
#include <vector>

#include "KelvoDB.h"

namespace {

// The number of rows of the table, or -1 when it cannot be read.
int RowCount(KelvoDB* db, const std::string& table) {
  KelvoRecordSet* rows = nullptr;
  std::string sql = "select count(*) from ";
  sql.append(table);
  if (db->Query(sql.c_str(), &rows) != 0 || rows == nullptr) return -1;
  // A count without a row gives -1, so StoreFirstRow fails instead of taking the table for empty
  // and inserting.
  const int count = rows->IsEOF() ? -1 : rows->GetInt(0);
  rows->Release();
  return count;
}

struct ColumnValue {
  const char* column;
  KelvoDBParam value;
};

// Sets the columns of the table's first row, or inserts a row with them when
// the table is empty. Table and column names are this file's own.
bool StoreFirstRow(KelvoDB* db, const std::string& table, const std::vector<ColumnValue>& values) {
  const int rows = RowCount(db, table);
  if (rows < 0) return false;
  std::string sql;
  if (rows == 0) {
    std::string columns;
    std::string marks;
    // Two columns give "serveraddress,port" and "?,?", one mark per column.
    for (const auto& value : values) {
      if (!columns.empty()) columns.append(",");
      columns.append(value.column);
      marks.append(marks.empty() ? "?" : ",?");
    }
    sql.append("insert into ").append(table).append("(").append(columns).append(") values(").append(marks).append(")");
  } else {
    std::string assignments;
    for (const auto& value : values) {
      if (!assignments.empty()) assignments.append(",");
      assignments.append(value.column).append("=?");
    }
    sql.append("update ").append(table).append(" set ").append(assignments);
    // The lowest rowid picks one row; without it the update would overwrite the address in every
    // row of the table.
    sql.append(" where rowid=(select min(rowid) from ").append(table).append(")");
  }
  std::vector<KelvoDBParam> params;
  // Same order as the marks above, since the values are bound by position.
  for (const auto& value : values) params.push_back(value.value);
  return db->ExecuteBound(sql.c_str(), params.data(), static_cast<int>(params.size())) == 0;
}

int Check(const char* host, int port) {
  // strlen counts bytes, so a host of 300 bytes passes and one of 301 gives BadHost.
  if (host == nullptr || host[0] == '\0' || std::strlen(host) > ServerAddressWriter::MaxHostLength)
    return ServerAddressWriter::BadHost;
  if (port < 1 || port > 65535) return ServerAddressWriter::BadPort;
  return ServerAddressWriter::Written;
}

// Runs store in one transaction.
template <class Store>
int InTransaction(KelvoDB* db, Store store) {
  if (db == nullptr || db->Execute("Begin Transaction;") != 0) return ServerAddressWriter::WriteFailed;
  if (!store()) {
    db->Execute("Rollback Transaction;");
    return ServerAddressWriter::WriteFailed;
  }
  return db->Execute("Commit Transaction;") == 0 ? ServerAddressWriter::Written : ServerAddressWriter::WriteFailed;
}

}  // namespace

int ServerAddressWriter::Write(KelvoDB* db, const char* host, int port) {
  const int checked = Check(host, port);
  if (checked != Written) return checked;
  return InTransaction(db, [&] {
    return StoreFirstRow(db, "address",
                         {{"serveraddress", KelvoDBParam::MakeText(host)}, {"port", KelvoDBParam::MakeInt(port)}});
  });
}

int ServerAddressWriter::WriteMarket(KelvoDB* db, const char* host, int port) {
  const int checked = Check(host, port);
  if (checked != Written) return checked;
  // One lambda for both tables: when Stockaddress fails, the false result rolls the mdinfo change
  // back too, and when mdinfo fails, && leaves Stockaddress untouched.
  return InTransaction(db, [&] {
    return StoreFirstRow(db, "mdinfo",
                         {{"protocol", KelvoDBParam::MakeText("tcp")},
                          {"brokerID", KelvoDBParam::MakeText("1002")},
                          {"address", KelvoDBParam::MakeText(host)},
                          {"port", KelvoDBParam::MakeInt(port)}}) &&
           StoreFirstRow(db, "Stockaddress",
                         {{"protocol", KelvoDBParam::MakeText("tcp")},
                          {"serveraddress", KelvoDBParam::MakeText(host)},
                          {"port", KelvoDBParam::MakeInt(port)}});
  });
}
