#pragma once
// The terminal's configuration database, config.dat: one object, made by the
// application at start-up over an engine object of libkelvodb.so and used from
// the user-interface thread only. Every operation returns 0 on success, else the
// engine's error code. Transactions are the statements "Begin Transaction;" (or
// "Begin TransAction;"), "Commit Transaction;" and "Rollback Transaction;"; they
// nest, an inner rollback undoing only the inner work.
#include <initializer_list>

#include "KelvoDB.h"

class ConfigDB {
 public:
  // Takes the engine object (from KelvoDBLoader::Create) and releases it at the end.
  explicit ConfigDB(KelvoDB* engine);
  virtual ~ConfigDB();
  ConfigDB(const ConfigDB&) = delete;
  ConfigDB& operator=(const ConfigDB&) = delete;

  // Opens an existing file for reading and writing; when that fails, opens it
  // again creating it, readable and writable by its owner only. created is true
  // when the second open succeeded: the file is new and needs its base schema.
  // The result is that of the last open tried.
  int Open(const char* fileName, bool& created);

  virtual int Execute(const char* sql);
  // On success *recordSet is the rows found (IsEOF at once when none), which the
  // caller releases; a null record set is handled like a failure.
  virtual int Query(const char* sql, KelvoRecordSet** recordSet);
  // One statement with a value for each "?", in order. Every text from a user, a
  // file or a server reaches SQL this way.
  virtual int ExecuteBound(const char* sql, const KelvoDBParam* params, int count);
  virtual int QueryBound(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet);

  int ExecuteBound(const char* sql, std::initializer_list<KelvoDBParam> params) {
    return ExecuteBound(sql, params.begin(), static_cast<int>(params.size()));
  }
  int QueryBound(const char* sql, std::initializer_list<KelvoDBParam> params, KelvoRecordSet** recordSet) {
    return QueryBound(sql, params.begin(), static_cast<int>(params.size()), recordSet);
  }

 private:
  KelvoDB* m_engine;  // owned; released by the destructor
};
