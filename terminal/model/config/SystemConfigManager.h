#pragma once
// The system settings by id, every row of table systemconfig kept in memory.
// Readers GetConfig and take their default when the id is absent; writers
// change the item and UpdateConfig it, or make a new one and InsertConfig it.
// User-interface thread only.
#include <map>
#include <memory>

#include "SystemConfigItem.h"

class ConfigDB;
class Kelvo_Log;

class SystemConfigManager {
 public:
  SystemConfigManager() = default;
  virtual ~SystemConfigManager() = default;
  SystemConfigManager(const SystemConfigManager&) = delete;
  SystemConfigManager& operator=(const SystemConfigManager&) = delete;

  // Keeps both (not owned) and reads every row; the first row of a repeated id
  // wins. A failed query leaves the store empty and is logged.
  void Load(ConfigDB* db, Kelvo_Log* log);
  // The item of the id, or null. Change it in place, then UpdateConfig.
  SystemConfigItem* GetConfig(int id) const;
  // Stores the row and takes the item into the store, also when the write
  // failed (the store keeps the new value either way). True when stored.
  bool InsertConfig(SystemConfigItem* item);
  // Writes value and valuestr of the item's id. True when stored.
  bool UpdateConfig(SystemConfigItem* item);
  int BeginTransaction();
  int CommitTransaction();

 private:
  // Both writes are one upsert: update the id's row, insert when there is none,
  // so a failed insert is mended by the next write.
  bool WriteItem(const SystemConfigItem& item);
  void LogError(const char* format, const char* sql);

  std::map<int, std::unique_ptr<SystemConfigItem>> m_items;
  ConfigDB* m_pDB = nullptr;
  Kelvo_Log* m_pLog = nullptr;
};

// Money and counts with a comma after every third digit of the integer part:
// 7654321.5 -> "7,654,321.50", -4321.5 -> "-4,321.50" (two decimals), and the
// same grouping of "%d". Both write into text and return it.
std::string& FormatAmount(double amount, std::string& text);
std::string& FormatInteger(int value, std::string& text);
