// The updater program: runs its dialog until it closes; exit status 0.
#include <string>
#include <vector>

#include "KelvoApplication.h"
#include "ProcessControl.h"
#include "QtWndTimers.h"
#include "ThreadSafePrompt.h"
#include "UpdateDialog.h"
#include "UpdateDialogWidget.h"
#include "Kelvo_Base.h"

// kvbase_init and kvbase_fini enclose the inner block, so its objects are destroyed before
// kvbase_fini runs. Declaration order matters: services points to prompt, processes and timers, so
// they are declared before model and outlive it, as model outlives widget. exec is skipped when
// OnInitDialog fails or the model is already closed.
int main(int argc, char** argv) {
  kvbase_init();
  {
    KelvoApplication application(argc, argv);
    std::vector<std::string> arguments(argv, argv + argc);
    ThreadSafePrompt prompt;
    ProcessControl processes;
    QtWndTimers timers;
    UpdateDialog::Services services;
    services.prompt = &prompt;
    services.processes = &processes;
    services.timers = &timers;
    services.releaseWorkerPrompts = [&prompt] { prompt.Cancel(); };
    UpdateDialog model(services);
    UpdateDialogWidget widget(model);
    if (model.OnInitDialog(arguments) && !model.Closed()) widget.exec();
  }
  kvbase_fini();
  return 0;
}
