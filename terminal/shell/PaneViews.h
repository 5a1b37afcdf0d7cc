#pragma once
// The one list of the panes' views: each view that exists registers here,
// made over the application's objects.
class CKelvoServerRiskControlApp;
class PaneViewRegistry;
class WndTimers;

// app and timers are borrowed and outlive the registry's views.
void RegisterPaneViews(PaneViewRegistry& registry, CKelvoServerRiskControlApp& app, WndTimers& timers);
