#pragma once
// One server of the server lists: a trading server of the login dialog, a
// market-data server of a broker's group or a global market-data server.
// Texts are GBK.
#include <cstdint>

#include "Kelvo_String.h"

class ServerEntry {
 public:
  // Name, address, protocol and port; the default flag stays as it is.
  void CopyFrom(const ServerEntry& other);

  Kelvo_String m_strName;  // empty for market-data servers
  Kelvo_String m_strAddress;
  Kelvo_String m_strProtocol;  // the front address is protocol "://" address ":" port
  int32_t m_nPort = 0;
  uint8_t m_bDefault = 0;  // 1: the default trading or global server
};
