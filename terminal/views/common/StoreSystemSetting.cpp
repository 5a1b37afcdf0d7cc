/*
 * Changes the item found by GetConfig in place before UpdateConfig, or hands a newly allocated one
 * to InsertConfig.
 */
#include "StoreSystemSetting.h"

#include "SystemConfigItem.h"
#include "SystemConfigManager.h"

void StoreSystemSetting(SystemConfigManager& settings, int id, int value) {
  if (SystemConfigItem* setting = settings.GetConfig(id)) {
    setting->value = value;
    settings.UpdateConfig(setting);
    return;
  }
  auto* item = new SystemConfigItem();
  item->id = id;
  item->value = value;
  settings.InsertConfig(item);
}
