/*
 * Keeps one broker's server entries in the order they were added and owns them through unique_ptr.
 * Pointers handed out by GetServer stay valid only until the entry is removed or the group is
 * cleared or destroyed.
 */
#include "MdServerGroup.h"

#include <algorithm>

int MdServerGroup::AddServer(ServerEntry* entry) {
  if (entry == nullptr) return -1;
  // Ownership passes here, so the same entry must not be added twice.
  m_Servers.emplace_back(entry);
  return 0;
}

int MdServerGroup::RemoveServer(ServerEntry* entry) {
  if (entry == nullptr) return -1;
  // Compares addresses, not contents: an equal entry held elsewhere is not found and stays
  // untouched.
  const auto found = std::find_if(m_Servers.begin(), m_Servers.end(),
                                  [entry](const std::unique_ptr<ServerEntry>& held) { return held.get() == entry; });
  if (found == m_Servers.end()) return -1;
  m_Servers.erase(found);
  return 0;
}

void MdServerGroup::ClearServers() { m_Servers.clear(); }

int MdServerGroup::GetServerCount() const { return static_cast<int>(m_Servers.size()); }

ServerEntry* MdServerGroup::GetServer(int index) const {
  if (index < 0 || index >= GetServerCount()) return nullptr;
  return m_Servers[static_cast<size_t>(index)].get();
}
