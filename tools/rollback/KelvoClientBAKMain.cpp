// The roll-back program: its one dialog in the current folder, then the end.
#include "KelvoApplication.h"
#include "Kelvo_Base.h"
#include "ProcessControl.h"
#include "QtPrompt.h"
#include "RollbackDialog.h"
#include "RollbackDialogWidget.h"

int main(int argc, char** argv) {
  kvbase_init();
  {
    KelvoApplication application(argc, argv);
    QtPrompt prompt;
    ProcessControl processes;
    RollbackDialog::Services services;
    services.prompt = &prompt;
    services.processes = &processes;
    RollbackDialog model(services);
    RollbackDialogWidget widget(model);
    if (model.OnInitDialog()) widget.exec();
  }
  kvbase_fini();
  return 0;
}
