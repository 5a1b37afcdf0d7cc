#pragma once
// The base tables and seed rows that start-up writes into a configuration
// database it has just created. This is the oldest layout of config.dat: the
// version table and every later table and column come from the schema upgrader
// (ConfigDbUpgrade), which brings such a file to the current version.
class KelvoDB;

// Runs the 9 creations and then the 68 seed inserts one by one through the
// database's Execute, without a transaction. 1 when every statement succeeded;
// 0 at the first failure, which ends the run and leaves the statements before
// it in the file. 0 for a null database.
int CreateConfigDB(KelvoDB* db);
