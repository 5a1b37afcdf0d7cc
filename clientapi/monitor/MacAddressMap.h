#pragma once
// The hardware addresses of the machine's network adapters ("XX-XX-XX-XX-XX-XX",
// upper-case) with the IPv4 address texts of each adapter, ordered by the
// address text. Only adapters with a 6-byte hardware address count: loopback
// and tunnels have none.
#include <map>
#include <string>
#include <vector>

class MacAddressMap {
 public:
  using Map = std::map<std::string, std::vector<std::string>>;

  // The adapters of this machine (getifaddrs).
  static Map FromSystem();

  MacAddressMap() = default;
  explicit MacAddressMap(Map map) : m_map(std::move(map)) {}

  // The first hardware address whose adapter carries localAddress; else the
  // smallest one of the machine; "" without adapters.
  std::string Lookup(const std::string& localAddress) const;
  bool Empty() const { return m_map.empty(); }

 private:
  Map m_map;
};
