/*
 * Joins protocol, address and port as given; empty parts aren't checked.
 */
#include "MdServerList.h"

std::string MdFrontAddress(const MdServerAddress& server) {
  return server.protocol + "://" + server.address + ":" + std::to_string(server.port);
}
