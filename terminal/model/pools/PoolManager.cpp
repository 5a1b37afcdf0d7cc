/*
 * Keeps the pools in a map ordered by id and builds them up from server records. The look-ups
 * return borrowed pointers, which end when DeletePool or Clear frees the pool.
 */
#include "PoolManager.h"

#include <cstring>

#include "KVMonitorRiskRecords.h"
#include "Kelvo_Log.h"

PoolManager::PoolManager() : m_log(nullptr) {}

PoolManager::~PoolManager() = default;

PoolInfo* PoolManager::GetPool(int poolId) const {
  auto it = m_pools.find(poolId);
  return it != m_pools.end() ? it->second.get() : nullptr;
}

PoolInfo* PoolManager::FindPoolByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& [id, pool] : m_pools) {
    if (pool->PoolName == name) return pool.get();
  }
  return nullptr;
}

void PoolManager::DeletePool(int poolId) {
  if (m_pools.erase(poolId) == 0 && m_log != nullptr) {
    m_log->Trace(1, "<Error> DeletePool warn, [nPoolId:%d] is not exist!", poolId);
  }
}

void PoolManager::AddPool(const PoolInfoField& record) {
  // Indexing the map makes an empty slot for a new id, which is filled at once; a known id goes
  // straight to its members.
  std::unique_ptr<PoolInfo>& slot = m_pools[record.PoolId];
  if (!slot) {
    slot = std::make_unique<PoolInfo>();
    slot->PoolID = record.PoolId;
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    slot->PoolName = Kelvo_String(record.PoolName,
                                  static_cast<int>(strnlen(record.PoolName, sizeof record.PoolName)));
  }
  // The first member travels in the record's own fields, the other five after it.
  auto addMember = [&slot](const char (&name)[32], int kind) {
    // An empty name marks an unused member place.
    if (name[0] != '\0') slot->AddItem(name, kind);
  };
  addMember(record.Instrument, record.IsProduct);
  for (const PoolMemberField& member : record.Members) addMember(member.Name, member.Kind);
}

void PoolManager::Clear() { m_pools.clear(); }
