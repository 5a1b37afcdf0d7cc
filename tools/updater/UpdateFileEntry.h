#pragma once
// One file of an update description.
#include <cstdint>
#include <string>

struct UpdateFileEntry {
  std::string version;
  std::string name;
  std::string url;
  std::string MD5;
  int32_t size = 0;
  std::string installpath;
  int32_t installmethod = 0;
};
