#pragma once
// The market-data servers a feed connects to, copied out of the configuration
// object, which the server settings dialog edits and deletes from while feeds run.
#include <string>
#include <vector>

struct MdServerAddress {
  std::string protocol;
  std::string address;
  int port = 0;
};

using MdServerList = std::vector<MdServerAddress>;

// The market-data server group the main feed uses.
struct MdServerGroupCopy {
  std::string brokerId;
  MdServerList servers;
};

// "%s://%s:%d": the front address the interfaces take.
std::string MdFrontAddress(const MdServerAddress& server);
