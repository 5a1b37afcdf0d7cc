#pragma once
// The session objects that dialogs, views and the risk engine reach without
// holding a pointer of their own. Each is set once by the application at
// start-up and cleared at shutdown.
class ConfigObject;

// Set once by the main frame when every view has reported ready; never cleared.
void SetAllWindowsReady();
bool IsAllWindowsReady();

// The configuration object, set right after it has been loaded and cleared
// before it is deleted (not owned here). Null until set.
void SetAppConfigObject(ConfigObject* config);
ConfigObject* GetAppConfigObject();
