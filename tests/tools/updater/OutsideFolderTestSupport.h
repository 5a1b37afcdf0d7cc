#pragma once
// A folder beside the installation, not inside it: what a link may lead to.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class OutsideFolder {
 public:
  OutsideFolder() {
    char pattern[] = "/tmp/kelvo_outside_XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~OutsideFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(path_ + "/" + relative, std::ios::binary | std::ios::trunc) << content;
  }
  // Every path below it with the content of each file: what an update must leave alone.
  std::set<std::string> Contents() const {
    std::set<std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
      std::string bytes = "(folder)";
      if (!entry.is_directory()) {
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      contents.insert(entry.path().lexically_relative(path_).string() + "=" + bytes);
    }
    return contents;
  }

 private:
  std::string path_;
};
