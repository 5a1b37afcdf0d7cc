#pragma once
// Brings an open config.dat from its schema version to the final one: reads
// the stored version, runs the upgrade steps that the start version selects
// and stores the final version, all in one transaction. A step that stops the
// upgrade, or a version that cannot be stored, rolls the whole run back, so the
// file is either upgraded or as it was. Everything it reports goes to the
// console, in GBK.
#include <cstdio>

class KelvoDB;

class ConfigDbUpgrader {
 public:
  enum Outcome {
    Complete = 0,
    // A stopping step failed; nothing was kept.
    Stopped = 1,
    // The steps ran, but the version (or the transaction holding it) could
    // not be stored; nothing was kept.
    VersionNotStored = 2,
  };

  // db is borrowed and open; console receives the texts.
  ConfigDbUpgrader(KelvoDB* db, std::FILE* console);
  ConfigDbUpgrader(const ConfigDbUpgrader&) = delete;
  ConfigDbUpgrader& operator=(const ConfigDbUpgrader&) = delete;

  // The stored version: 1 for a file without the version table, 2 when the
  // table holds no row.
  int ReadDbVersion();
  // Runs every step from startVersion on and stores the final version. 1 when
  // the run got to the end (the version store was attempted), 0 when a
  // stopping step failed.
  int UpgradeConfigDb(int startVersion);
  Outcome LastOutcome() const { return m_outcome; }

  // Runs the steps N with startVersion <= N < endVersion in a transaction of
  // their own and commits them, storing no version. 1 when it got to the end
  // and committed. Older files are built this way.
  int RunSteps(int startVersion, int endVersion);

 private:
  // 0 when a stopping step failed.
  int RunStepRange(int startVersion, int endVersion);

  KelvoDB* m_db;
  std::FILE* m_console;
  Outcome m_outcome;
};
