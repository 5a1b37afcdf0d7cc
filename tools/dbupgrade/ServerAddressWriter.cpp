#include "ServerAddressWriter.h"

#include <cstring>

#include "KelvoDB.h"

namespace {

// The number of rows of table address, or -1 when it cannot be read.
int AddressRows(KelvoDB* db) {
  KelvoRecordSet* rows = nullptr;
  if (db->Query("select count(*) from address", &rows) != 0 || rows == nullptr) return -1;
  const int count = rows->IsEOF() ? -1 : rows->GetInt(0);
  rows->Release();
  return count;
}

bool Store(KelvoDB* db, const char* host, int port) {
  const int rows = AddressRows(db);
  if (rows < 0) return false;
  const KelvoDBParam values[] = {KelvoDBParam::MakeText(host), KelvoDBParam::MakeInt(port)};
  const char* sql = rows == 0
                        ? "insert into address(serveraddress,port) values(?,?)"
                        : "update address set serveraddress=?,port=? where rowid=(select min(rowid) from address)";
  return db->ExecuteBound(sql, values, 2) == 0;
}

}  // namespace

int ServerAddressWriter::Write(KelvoDB* db, const char* host, int port) {
  if (host == nullptr || host[0] == '\0' || std::strlen(host) > MaxHostLength) return BadHost;
  if (port < 1 || port > 65535) return BadPort;
  if (db == nullptr || db->Execute("Begin Transaction;") != 0) return WriteFailed;
  if (!Store(db, host, port)) {
    db->Execute("Rollback Transaction;");
    return WriteFailed;
  }
  return db->Execute("Commit Transaction;") == 0 ? Written : WriteFailed;
}
