#pragma once
// A fresh folder per test that is also the working folder while the test runs,
// with small helpers to lay out files in it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvo_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
    oldUmask_ = umask(022);
  }
  void TearDown() override {
    umask(oldUmask_);
    std::filesystem::current_path(oldCwd_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  std::string At(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes content to the file at relative, making its folders first.
  void Write(const std::string& relative, const std::string& content) const {
    std::filesystem::path path(At(relative));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(At(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& relative) const {
    struct stat st;
    return lstat(At(relative).c_str(), &st) == 0;
  }
  void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(At(relative)); }
  // Access and modification times in seconds since 1970.
  void SetTimes(const std::string& relative, time_t accessTime, time_t modifyTime) const {
    const timespec times[2] = {{accessTime, 0}, {modifyTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, At(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << relative;
  }
  // Every path below the root, relative to it, links not followed.
  std::set<std::string> Tree() const {
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
      paths.insert(entry.path().lexically_relative(root_).string());
    return paths;
  }

  std::string root_;

 private:
  std::filesystem::path oldCwd_;
  mode_t oldUmask_ = 022;
};
