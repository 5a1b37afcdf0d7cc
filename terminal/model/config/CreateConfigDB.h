#pragma once
// The base tables and seed rows that start-up writes into a configuration
// database it has just created. This is the oldest layout of config.dat: the
// version table and every later table and column come from the schema upgrader
// (ConfigDbUpgrade), which brings such a file to the current version.
#include <cstddef>

class ConfigDB;
class KelvoDB;

// Runs the 9 creations and then the 68 seed inserts one by one through the
// database's Execute, without a transaction. 1 when every statement succeeded;
// 0 at the first failure, which ends the run and leaves the statements before
// it in the file. 0 for a null database.
int CreateConfigDB(KelvoDB* db);
// The same statements between "Begin Transaction;" and "Commit Transaction;":
// all of them or, when one or the commit fails, none (rolled back). 1 when
// stored, 0 otherwise or for a null database.
int CreateConfigDB(ConfigDB* db);
// A bare null is no database of either kind: 0.
inline int CreateConfigDB(std::nullptr_t) { return 0; }
