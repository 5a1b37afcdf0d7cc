#pragma once
// The pages' writes of system settings: the item of the id takes the value
// and is stored, or a new item is made and inserted when the store has none.
// The store keeps the new value either way; true when it was stored.
#include <string>

class SystemConfigManager;

bool StoreSetting(SystemConfigManager& store, int id, int value);
// A new item gets the integer value 0.
bool StoreSettingText(SystemConfigManager& store, int id, const std::string& text);

// The notices that end an apply whose writes failed.
extern const char kSaveFailedText[];
