#include "StubShellWindows.h"

#include <cstdio>

int StubShellWindows::RunLoginDlg(LoginSharedFields&, std::string&) {
  std::fprintf(stderr,
               "KelvoServerRiskControl: start-up is complete up to the login, but the login dialog is not built "
               "yet; the terminal ends here.\n");
  return kIdCancel;
}
