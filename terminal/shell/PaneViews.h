#pragma once
// The one list of the panes' views: each view that exists registers here.
class PaneViewRegistry;

void RegisterPaneViews(PaneViewRegistry& registry);
