#pragma once
// The process's data manager, through which views, dialogs and the main frame
// call its producers. The application sets it right after making it; the
// data manager clears it first thing when it is destroyed. Not owned here.
class DataManager;

void SetAppDataManager(DataManager* dataManager);
// Clears the handle only while it still names this data manager.
void ClearAppDataManager(DataManager* dataManager);
// Null until set and once cleared.
DataManager* GetAppDataManager();
