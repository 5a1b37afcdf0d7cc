// The instrument re-query program: its one dialog in the installation folder.
#include "KelvoApplication.h"
#include "Kelvo_Base.h"
#include "QtPrompt.h"
#include "RequeryDialog.h"
#include "RequeryDialogWidget.h"

int main(int argc, char** argv) {
  kvbase_init();
  {
    KelvoApplication application(argc, argv);
    QtPrompt prompt;
    RequeryDialog model(&prompt);
    RequeryDialogWidget widget(model);
    model.OnInitDialog();
    widget.exec();
  }
  kvbase_fini();
  return 0;
}
