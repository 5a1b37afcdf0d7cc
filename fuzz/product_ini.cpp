// An update description (product.ini, or the downloaded product.ini.tmp) as
// the update check reads it: any bytes, UTF-8 with or without a byte-order
// mark, taken in as GBK; then its version, notes and skip flag.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ProductDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzzsupport::InInstallation("product.ini.tmp");
  fuzzsupport::WriteFile(file, data, size);
  std::string text;
  FUZZ_REQUIRE(ProductDescription::ReadText(file.c_str(), text));
  const std::string version = ProductDescription::VersionOf(text);
  FUZZ_REQUIRE(version.size() <= 255);
  FUZZ_REQUIRE(ProductDescription::ReadVersion(file.c_str()) == version);
  const std::string notes = ProductDescription::UpdateInfoOf(text, "none");
  fuzzsupport::ReadAll(notes.data(), notes.size());
  if (ProductDescription::HasCouldIgnore(text)) {
    const std::string flag = ProductDescription::CouldIgnoreOf(text);
    fuzzsupport::ReadAll(flag.data(), flag.size());
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
