// config.ini and update.ini as the profile reader sees them: the keys the
// terminal reads (and a few odd names), then one key written and read back:
// the first byte picks the key, the second the value.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "PrivateProfile.h"

namespace {

struct Name {
  const char* section;
  const char* key;
};
const Name kNames[] = {{"url", "addr"}, {"url", "id"},        {"LOG", "Level"},   {"LOG", "PASSWORD"},
                       {"LOG", "addr"}, {"MARKET", "CTP"},    {"Check", "Key"},   {"url", ""},
                       {"", "addr"},    {"a b", "k"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string file = fuzzsupport::InInstallation("config.ini");
  fuzzsupport::WriteFile(file, data + 2, size - 2);
  char value[200];
  // The bytes of a value are kept as they are, NUL bytes included: only the
  // count and the terminating NUL are checked.
  for (const Name& name : kNames) {
    const int n = PrivateProfile::GetString(name.section, name.key, "dflt", value, sizeof value, file.c_str());
    FUZZ_REQUIRE(n >= 0 && n < static_cast<int>(sizeof value) && value[n] == '\0');
  }

  const Name& name = kNames[data[0] % 7];  // names that can be written
  const char* written = (data[1] & 1) != 0 ? "12 34" : "v";
  if (PrivateProfile::WriteString(name.section, name.key, written, file.c_str())) {
    const int n = PrivateProfile::GetString(name.section, name.key, "dflt", value, sizeof value, file.c_str());
    FUZZ_REQUIRE(n == static_cast<int>(std::strlen(written)) && std::strcmp(value, written) == 0);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
