#pragma once
// One transaction level of config.dat: begun when made, rolled back when it
// goes without a commit. Levels nest (the engine makes an inner one a
// savepoint), so a save that runs inside a caller's transaction undoes only
// its own work.
//
// A commit closes the level whether it succeeds or not: the engine ends a
// level at its commit even when that commit fails, so a rollback sent after
// it would end the caller's level instead and let the caller's later
// statements commit one by one. A begin the engine refused inside an open
// transaction still counts as a level, and is rolled back like any other.
class ConfigDB;

class ConfigTransaction {
 public:
  // Borrowed; with a null database nothing is sent and every result is -1.
  explicit ConfigTransaction(ConfigDB* db);
  ~ConfigTransaction();
  ConfigTransaction(const ConfigTransaction&) = delete;
  ConfigTransaction& operator=(const ConfigTransaction&) = delete;

  // 0 when the begin succeeded, else its error code.
  int GetBeginResult() const { return m_beginResult; }
  // Commits the level, or, when the begin failed, rolls it back and gives the
  // begin's error. 0 when committed. Only the first commit or rollback acts.
  int Commit();
  int Rollback();
  bool IsOpen() const { return m_open; }

  static const char kBegin[];
  static const char kCommit[];
  static const char kRollback[];

 private:
  ConfigDB* m_db;
  int m_beginResult;
  bool m_open;
};
