#pragma once
// The one list of the panes' views: each view that exists registers here,
// made over the application's objects.
#include <functional>
#include <memory>

class CFloatInstrumentSelDlg;
class CProfitRatioAlertDlg;
class CKelvoServerRiskControlApp;
class PaneViewRegistry;
class WndTimers;

// What the frame's shell lends the views: the account search pop-up, whose
// text the account panes read, and how to hide it; the maker of the positions
// pane's per-trade ratio alert dialog with its widget. Any may be empty.
struct PaneViewShell {
  CFloatInstrumentSelDlg* findPopup = nullptr;
  std::function<void()> hideFindPopup;
  std::function<std::unique_ptr<CProfitRatioAlertDlg>()> makeProfitRatioAlertDlg;
};

// app, timers and what shell points at are borrowed and outlive the registry's views.
void RegisterPaneViews(PaneViewRegistry& registry, CKelvoServerRiskControlApp& app, WndTimers& timers,
                       const PaneViewShell& shell = PaneViewShell());
