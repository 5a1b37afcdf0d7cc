// Config.cfg, the server lists, as the configuration reads them at start-up.
// Without config.dat an unreadable file leaves the lists empty.
#include <cstdint>

#include "ConfigObject.h"
#include "FuzzSupport.h"

namespace {

// Reads length() + 1 bytes of each text, so a stored length that disagrees with the buffer, or a
// lacking terminator, shows up.
void ReadEntry(const ServerEntry& entry) {
  // Pointers keep the loop on the entry's own strings; a list of values would read copies.
  for (const Kelvo_String* text : {&entry.m_strName, &entry.m_strAddress, &entry.m_strProtocol}) {
    fuzzsupport::ReadAll(text->c_str(), text->length() + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzsupport::InInstallation("Config.cfg");
  fuzzsupport::WriteFile(file, data, size);
  ConfigObject config(nullptr, nullptr);
  // Must be set before the load, which takes its path from here.
  config.m_strCfgFile = file.c_str();
  // Any bytes at all, even an empty file, must give 0.
  FUZZ_REQUIRE(config.LoadServerLists() == 0);
  for (const auto& entry : config.m_Servers) ReadEntry(*entry);
  for (const auto& entry : config.m_GLServers) ReadEntry(*entry);
  for (const auto& group : config.m_MdServerGroups) {
    fuzzsupport::ReadAll(group->m_strBrokerId.c_str(), group->m_strBrokerId.length() + 1);
    for (const auto& entry : group->m_Servers) ReadEntry(*entry);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
