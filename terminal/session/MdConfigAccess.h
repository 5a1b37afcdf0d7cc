#pragma once
// What the market-data code reads of the configuration object, with the
// values it takes when there is none.
#include "MdServerList.h"

class ConfigObject;

// Market / ctp: 1 without a configuration.
bool MdCtpSwitchOn(const ConfigObject* config);
// Market / gl: 0 without a configuration.
bool MdGlobalSwitchOn(const ConfigObject* config);
// Market / MarketDelay: 15 without a configuration.
int MdMarketDelay(const ConfigObject* config);
// A copy of the global server list; empty without a configuration.
MdServerList MdGlobalServers(const ConfigObject* config);
// A copy of the first group marked default that has a server; false when none.
bool MdDefaultServerGroup(const ConfigObject* config, MdServerGroupCopy* group);
