#include "StubShellWindows.h"

#include <cstdio>

#include "CUpdateInfoDlg.h"

int StubShellWindows::RunLoginDlg(LoginSharedFields&, std::string&) {
  std::fprintf(stderr,
               "KelvoServerRiskControl: start-up is complete up to the login, but the login dialog is not built "
               "yet; the terminal ends here.\n");
  return kIdCancel;
}

int StubShellWindows::RunUpdateInfoDlg(UpdateInfoDlgModel& model) {
  CUpdateInfoDlg dialog(model);
  return dialog.exec() == QDialog::Accepted ? kIdOk : kIdCancel;
}
