// contract.xml as the instrument store reads it from the installation
// folder, then the short names looked up.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "InstrumentManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::WriteFile(fuzzsupport::InInstallation("contract.xml"), data, size);
  InstrumentManager store(nullptr, nullptr, nullptr);
  store.LoadContractXml();
  static const char* const kExchanges[] = {"SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX", ""};
  for (const char* exchange : kExchanges) {
    const char* name = store.GetProductShortName(exchange, "cu");
    FUZZ_REQUIRE(name != nullptr);
    fuzzsupport::ReadAll(name, std::strlen(name));
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
