// The terminal program. Options: --home DIR (the installation folder, in the
// disk's form; else KELVO_HOME, else the program's folder), -1 (started by
// the updater). The installation folder becomes the working folder, so every
// relative name (config.dat, style/, log_dump, product.ini, back, Config.cfg)
// lands there.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "CKelvoServerRiskControlApp.h"
#include "CrashReport.h"
#include "KVMonitorClientLibrary.h"
#include "KelvoApplication.h"
#include "KelvoDBLoader.h"
#include "Kelvo_Base.h"
#include "OsFiles.h"
#include "PeriodTimer.h"
#include "QtPrompt.h"
#include "StubShellWindows.h"

namespace {

// With --home the installation folder may hold no engine library; the one
// built beside the program is then the one to load. Empty: the loader's search.
std::string EngineBesideTheProgram() {
  const std::string installed = std::string(OsLayer::ProgramFolder()) + "/" + KelvoDBLoader::LibraryFileName;
  if (OsLayer::PathKind(installed.c_str()) == OsLayer::PathFile) return std::string();
  std::string beside = OsLayer::ProgramPath();
  const ptrdiff_t separator = OsLayer::LastSeparator(beside.c_str(), beside.size());
  if (separator < 0) return std::string();
  beside.resize(static_cast<size_t>(separator) + 1);
  beside += KelvoDBLoader::LibraryFileName;
  return OsLayer::PathKind(beside.c_str()) == OsLayer::PathFile ? beside : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  const char* home = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--home") == 0) home = argv[i + 1];
  // Converted once here: the folder is kept in GBK from now on, and a folder
  // GBK cannot hold stops the start with a message naming it.
  OsLayer::SetProgramFolder(home);
  OsLayer::CheckProgramLocation();
  const OsLayer::SystemPath folder = OsLayer::ToSystemPath(OsLayer::ProgramFolder());
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "KelvoServerRiskControl: cannot enter the installation folder %s\n", folder.c_str());
    return 1;
  }
  InstallUnhandledExceptionHandler("log_dump");
  kvbase_init();
  int exitCode = 0;
  {
    KelvoApplication application(argc, argv);
    QtPrompt prompt;
    StubShellWindows windows;
    CKelvoServerRiskControlApp app(windows, prompt);
    windows.SetApplication(&app);
    app.ParseCommandLine(argc - 1, argv + 1);
    app.SetClientLibraryStartup([] { KVMonitorClientStartup(); });
    app.SetDBLibraryPath(EngineBesideTheProgram());
    app.SetLoopExit([] { QCoreApplication::exit(); });
    // Runs in the event loop of whatever window is open then, the login dialog's too.
    app.SetUiThreadCall([&application](std::function<void()> call) {
      QMetaObject::invokeMethod(&application, std::move(call), Qt::QueuedConnection);
    });
    if (app.InitInstance()) application.exec();
    exitCode = app.ExitInstance();
  }
  KVMonitorClientCleanup();
  PeriodTimer::Shutdown();
  kvbase_fini();
  return exitCode;
}
