#pragma once
// The instrument pools the risk server sends, by pool id. Each risk-plan store
// owns one, fills it from the server's pool answers and pushes and queries it
// on its own thread while it evaluates rules.
#include <map>
#include <memory>

#include "PoolInfo.h"

class Kelvo_Log;
struct PoolInfoField;

class PoolManager {
 public:
  PoolManager();
  virtual ~PoolManager();
  PoolManager(const PoolManager&) = delete;
  PoolManager& operator=(const PoolManager&) = delete;

  // Not owned; none at creation.
  void SetLog(Kelvo_Log* log) { m_log = log; }
  // Null when absent.
  PoolInfo* GetPool(int poolId) const;
  // The first pool in id order whose name equals the text exactly; null when none.
  PoolInfo* FindPoolByName(const char* name) const;
  // Removes and frees the pool; an unknown id is logged.
  void DeletePool(int poolId);
  // A new id makes a pool with the record's name; a known one keeps its name
  // and items. The record's non-empty members are appended: a pool of more
  // than six members arrives as several records with one id.
  void AddPool(const PoolInfoField& record);
  void Clear();

 private:
  Kelvo_Log* m_log;
  std::map<int, std::unique_ptr<PoolInfo>> m_pools;
};
