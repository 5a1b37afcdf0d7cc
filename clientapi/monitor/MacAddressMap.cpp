/*
 * Builds the adapter map in two passes over one getifaddrs list: link-layer entries give each
 * interface name its hardware address, then IPv4 entries are joined to that address by the same
 * name. Lookup scans the finished map in key order, which is why its fallback is the smallest
 * address text. When getifaddrs fails the map stays empty, and Lookup then returns an empty
 * string.
 */
#include "MacAddressMap.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>

MacAddressMap::Map MacAddressMap::FromSystem() {
  Map map;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return map;
  std::map<std::string, std::string> macByName;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    if (link->sll_halen != 6) continue;
    // Six pairs of hex digits, five dashes and the terminating zero need 18 bytes.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", link->sll_addr[0], link->sll_addr[1],
                  link->sll_addr[2], link->sll_addr[3], link->sll_addr[4], link->sll_addr[5]);
    macByName[entry->ifa_name] = text;
    map[text];  // an adapter without an IPv4 address still counts
  }
  // A separate pass, so that an IPv4 entry listed before its interface's link-layer entry still
  // finds the name.
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    auto mac = macByName.find(entry->ifa_name);
    if (mac == macByName.end()) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
    map[mac->second].push_back(text);
  }
  freeifaddrs(list);
  return map;
}

std::string MacAddressMap::Lookup(const std::string& localAddress) const {
  for (const auto& [mac, addresses] : m_map) {
    for (const std::string& address : addresses) {
      if (address == localAddress) return mac;
    }
  }
  return m_map.empty() ? std::string() : m_map.begin()->first;
}
