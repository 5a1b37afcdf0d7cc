/*
 * Reads the market-data settings, with fixed values for a null configuration, and turns server
 * entries into plain address lists through CopyServer. Both list builders keep the configured
 * order and skip null entries.
 */
#include "MdConfigAccess.h"

#include "ConfigObject.h"
#include "MdServerGroup.h"
#include "ServerEntry.h"

namespace {

MdServerAddress CopyServer(const ServerEntry& entry) {
  MdServerAddress server;
  server.protocol = entry.m_strProtocol.c_str();
  server.address = entry.m_strAddress.c_str();
  server.port = entry.m_nPort;
  return server;
}

}  // namespace

bool MdCtpSwitchOn(const ConfigObject* config) { return config == nullptr || config->m_nMarketCtp != 0; }

bool MdGlobalSwitchOn(const ConfigObject* config) { return config != nullptr && config->m_nMarketGl != 0; }

// A configured value passes as it stands; MarketCache::Start applies the range.
int MdMarketDelay(const ConfigObject* config) { return config != nullptr ? config->m_nMarketDelay : 15; }

MdServerList MdGlobalServers(const ConfigObject* config) {
  MdServerList servers;
  if (config == nullptr) return servers;
  for (const auto& entry : config->m_GLServers)
    if (entry) servers.push_back(CopyServer(*entry));
  return servers;
}

bool MdDefaultServerGroup(const ConfigObject* config, MdServerGroupCopy* group) {
  if (config == nullptr) return false;
  for (const auto& candidate : config->m_MdServerGroups) {
    if (!candidate || candidate->m_bDefault == 0 || candidate->GetServerCount() == 0) continue;
    // The group is written only once a candidate has matched, so it is unchanged on false. A null
    // server is dropped: three entries with one null give two addresses.
    group->brokerId = candidate->m_strBrokerId.c_str();
    group->servers.clear();
    for (int k = 0; k < candidate->GetServerCount(); ++k)
      if (const ServerEntry* entry = candidate->GetServer(k)) group->servers.push_back(CopyServer(*entry));
    return true;
  }
  return false;
}
