/*
 * Upserts one system setting by id, as an integer or as a text, changing the store's own item in
 * place when it has one.
 */
#include "SettingsStore.h"

#include "SystemConfigManager.h"

const char kSaveFailedText[] = "保存失败";

bool StoreSetting(SystemConfigManager& store, int id, int value) {
  if (SystemConfigItem* item = store.GetConfig(id)) {
    item->value = value;
    return store.UpdateConfig(item);
  }
  auto* item = new SystemConfigItem;  // the store takes it
  item->id = id;
  item->value = value;
  return store.InsertConfig(item);
}

bool StoreSettingText(SystemConfigManager& store, int id, const std::string& text) {
  if (SystemConfigItem* item = store.GetConfig(id)) {
    item->valuestr = text;
    return store.UpdateConfig(item);
  }
  auto* item = new SystemConfigItem;  // the store takes it
  item->id = id;
  // A setting that exists keeps its integer value when its text is stored; this zero is for new
  // items.
  item->value = 0;
  item->valuestr = text;
  return store.InsertConfig(item);
}
