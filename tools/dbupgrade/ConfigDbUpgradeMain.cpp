// ConfigDbUpgrade [start version]
// Upgrades config.dat of the installation folder (KELVO_HOME, else the
// program's folder) to the final schema version. Without a start version the
// stored one is used.
#include <cstdio>

#include "ConfigDbUpgrader.h"
#include "InstallationDatabase.h"
#include "Kelvo_Base.h"
#include "StartVersion.h"

namespace {

// Exit codes; 0 only after a complete run.
enum ExitCode {
  ExitComplete = 0,
  ExitEngineMissing = 1,
  ExitCannotOpen = 2,
  ExitStopped = 3,
  ExitVersionNotStored = 4,
};

int Run(int argc, char** argv) {
  InstallationDatabase database;
  const int opened = database.Open(true);
  if (opened == InstallationDatabase::EngineMissing) {
    std::fprintf(stderr, "无法加载数据库引擎: %s\n", database.ErrorText().c_str());
    return ExitEngineMissing;
  }
  // The run goes on: its statements fail and are reported one by one.
  if (opened == InstallationDatabase::CannotOpen)
    std::fprintf(stderr, "无法打开 %s: %s\n", database.Path().c_str(), database.ErrorText().c_str());

  ConfigDbUpgrader upgrader(database.Database(), stdout);
  int startVersion = 0;
  if (!StartVersion::FromCommandLine(argc, argv, &startVersion)) startVersion = upgrader.ReadDbVersion();
  upgrader.UpgradeConfigDb(startVersion);

  if (opened == InstallationDatabase::CannotOpen) return ExitCannotOpen;
  switch (upgrader.LastOutcome()) {
    case ConfigDbUpgrader::Stopped:
      return ExitStopped;
    case ConfigDbUpgrader::VersionNotStored:
      return ExitVersionNotStored;
    default:
      return ExitComplete;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kvbase_init();
  const int code = Run(argc, argv);
  kvbase_fini();
  return code;
}
