#pragma once
// The configuration database as the terminal and its tools reach it. The object
// comes from CreateKelvoDB in libkelvodb.so, loaded at run time (KelvoDBLoader),
// and is freed with Release. Every operation returns 0 on success, else the
// engine's error code; nothing throws.
//
// Transactions are the plain statements "Begin Transaction;" (or "Begin
// TransAction;"), "Commit Transaction;" and "Rollback Transaction;", and they
// nest: an inner rollback undoes only the inner work and the outer transaction
// goes on. A failing statement inside a transaction fails alone. When the engine
// itself ends a transaction after an error (full disk, I/O error), every later
// statement is refused until the outermost commit or rollback, and that commit
// fails.
#include <initializer_list>

#include "KelvoDBParam.h"
#include "KelvoRecordSet.h"

class KelvoDB {
 public:
  // The engine argument of Open.
  static constexpr int FileEngine = 1;
  // Open modes.
  static constexpr int OpenReadOnly = 1;
  // An existing file; fails when it is missing.
  static constexpr int OpenReadWrite = 2;
  // Also creates a missing file, readable and writable by its owner only.
  static constexpr int OpenCreate = 6;

  // A file that is there but holds no database fails here, whatever the mode.
  // Opening an open object closes its file first. The last two arguments are
  // not used.
  virtual int Open(const char* fileName, int engine, int mode, int reserved1 = 0, int reserved2 = 0) = 0;
  // Two entries with one contract. The text may hold several statements
  // separated by ";", run in order; the first that fails ends the run.
  virtual int ExecuteDirect(const char* sql) = 0;
  virtual int Execute(const char* sql) = 0;
  // One statement. On success *recordSet is a record set, never null (one whose
  // IsEOF is true when no row matched); on failure it is null. The caller
  // releases it.
  virtual int Query(const char* sql, KelvoRecordSet** recordSet) = 0;

  // One statement with count values for its "?" placeholders, in order; a count
  // that differs from the placeholders fails. Use these for every text that
  // comes from a user, a file or a server.
  virtual int ExecuteBound(const char* sql, const KelvoDBParam* params, int count) = 0;
  virtual int QueryBound(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet) = 0;

  // The result of the last operation (0 after a success) and its text.
  virtual int GetLastError() = 0;
  virtual const char* GetLastErrorText() = 0;

  // Closes the file, rolling back a transaction left open, and frees the object.
  virtual void Release() = 0;

  // db->ExecuteBound("insert into t values(?,?)", {KelvoDBParam::MakeText(name), KelvoDBParam::MakeInt(5)});
  int ExecuteBound(const char* sql, std::initializer_list<KelvoDBParam> params) {
    return ExecuteBound(sql, params.begin(), static_cast<int>(params.size()));
  }
  int QueryBound(const char* sql, std::initializer_list<KelvoDBParam> params, KelvoRecordSet** recordSet) {
    return QueryBound(sql, params.begin(), static_cast<int>(params.size()), recordSet);
  }

 protected:
  KelvoDB() = default;
  virtual ~KelvoDB() = default;
  KelvoDB(const KelvoDB&) = delete;
  KelvoDB& operator=(const KelvoDB&) = delete;
};

// The factory exported by libkelvodb.so: a new, closed database object, or null
// when memory runs out.
extern "C" KelvoDB* CreateKelvoDB();
typedef KelvoDB* (*CreateKelvoDBFunction)();
