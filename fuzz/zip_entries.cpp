// An update archive as the updater extracts it: any bytes as the zip, entry
// names included. Whatever the archive holds, nothing may be written outside
// the target folder and nothing but plain files and folders inside it.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "CKelvoZipper.h"
#include "FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

// The names directly in the installation folder, which extraction must not change.
std::string TopNames() {
  std::string names;
  for (const auto& entry : fs::directory_iterator(fuzzsupport::Installation())) {
    names += entry.path().filename().string() + '\n';
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = fuzzsupport::InInstallation("update.zip");
  const std::string target = fuzzsupport::InInstallation("work");
  fuzzsupport::WriteFile(archive, data, size);
  fs::create_directories(target);
  const std::string before = TopNames();

  CKelvoZipper zipper;
  const int result = zipper.UnCompressZipFile(archive.c_str(), target.c_str());
  FUZZ_REQUIRE(result == 0 || result == -1);
  FUZZ_REQUIRE(TopNames() == before);
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    const fs::file_status status = fs::symlink_status(entry.path());
    FUZZ_REQUIRE(fs::is_regular_file(status) || fs::is_directory(status));
    if (fs::is_regular_file(status)) FUZZ_REQUIRE((fs::status(entry.path()).permissions() & fs::perms::others_write) == fs::perms::none);
  }
  fs::remove_all(target);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
