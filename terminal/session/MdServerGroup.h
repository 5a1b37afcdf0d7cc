#pragma once
// The market-data servers of one broker; the group owns its entries.
#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvo_String.h"
#include "ServerEntry.h"

class MdServerGroup {
 public:
  // Appends the entry, which the group then owns. -1 without an entry, else 0.
  int AddServer(ServerEntry* entry);
  // Removes the entry from the group and deletes it. -1 without an entry or
  // when it is not in the group, else 0.
  int RemoveServer(ServerEntry* entry);
  void ClearServers();
  int GetServerCount() const;
  // The entry at index (still the group's); null outside the list.
  ServerEntry* GetServer(int index) const;

  uint8_t m_bDefault = 0;  // 1: the group the market-data manager uses
  Kelvo_String m_strBrokerId;
  std::vector<std::unique_ptr<ServerEntry>> m_Servers;
};
