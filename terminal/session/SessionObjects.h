#pragma once
// The session objects that dialogs, views and the risk engine reach without
// holding a pointer of their own. Each is set once by the application at
// start-up and cleared at shutdown.

// Set once by the main frame when every view has reported ready; never cleared.
void SetAllWindowsReady();
bool IsAllWindowsReady();
