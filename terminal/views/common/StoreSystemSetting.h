#pragma once
// A switch setting the user changed in a dialog: the stored item updated, or
// a new one with the id inserted when there is none. The store logs failures.
class SystemConfigManager;

void StoreSystemSetting(SystemConfigManager& settings, int id, int value);
