#include "PaneViews.h"

#include "PaneViewRegistry.h"

void RegisterPaneViews(PaneViewRegistry& registry) {
  // One line per view that is built, e.g. the market view for pane 7:
  //   registry.Register(7, MakeMarketInfoView);
  // Every other pane shows a placeholder until its view lands.
  (void)registry;
}
