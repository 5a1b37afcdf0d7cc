#pragma once
// Stand-in for the data manager until it lands: made at start-up (its thread
// starts later, in the main frame) and deleted first at exit.
class DataManager {
 public:
  DataManager() = default;
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;
};
