// The built library as a program loads it: by file name with dlopen, its
// functions bound by name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Scriba.h"

namespace {

// Each test calls Load itself, so it decides when the library enters and leaves the process. The
// function pointers are valid only between Load and Unload.
class ScribaLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/scriba-library-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // Unloading writes out logs that are still open, so it comes before their folder is removed.
    if (library_ != nullptr) dlclose(library_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void Load() {
    // RTLD_NOW resolves every function at once, so an unresolved one makes the load fail here and
    // not at a later call.
    library_ = dlopen(SCRIBA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    create_ = reinterpret_cast<SL_CreateLogFunction>(dlsym(library_, "SL_CreateLog"));
    destroy_ = reinterpret_cast<SL_DestroyLogFunction>(dlsym(library_, "SL_DestroyLog"));
    scriba_ = reinterpret_cast<SL_ScribaFunction>(dlsym(library_, "SL_Scriba"));
    write_ = reinterpret_cast<SL_WriteFunction>(dlsym(library_, "SL_Write"));
    ASSERT_TRUE(create_ && destroy_ && scriba_ && write_);
  }
  void Unload() {
    ASSERT_EQ(dlclose(library_), 0);
    // Cleared so that TearDown doesn't close the same handle again.
    library_ = nullptr;
    // Really gone, not kept loaded.
    EXPECT_EQ(dlopen(SCRIBA_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }

  // The text of every log file below the root.
  std::vector<std::string> LogFiles() const {
    std::vector<std::string> texts;
    // The order of the walk is unspecified, so the tests look at files[0] only after checking that
    // there is exactly one file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file() && entry.path().extension() == ".log") {
        std::ifstream in(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
    }
    return texts;
  }

  std::string root_;
  void* library_ = nullptr;
  SL_CreateLogFunction create_ = nullptr;
  SL_DestroyLogFunction destroy_ = nullptr;
  SL_ScribaFunction scriba_ = nullptr;
  SL_WriteFunction write_ = nullptr;
};

// "[YYYY-MM-DD HH:MM:SS] " at the start of text.
bool StartsWithPrefix(const std::string& text) {
  // A 'd' stands for any digit, and other characters must match as they are. The array's size
  // includes the closing zero, so 22 characters are compared.
  static const char kForm[] = "[dddd-dd-dd dd:dd:dd] ";
  if (text.size() < sizeof(kForm) - 1) return false;
  for (size_t i = 0; i + 1 < sizeof(kForm); ++i) {
    if (kForm[i] == 'd' ? !isdigit(static_cast<unsigned char>(text[i])) : text[i] != kForm[i]) return false;
  }
  return true;
}

TEST_F(ScribaLibraryTest, ExportsExactlyTheSevenFunctionsAndLoadsNoBaseLibrary) {
  Load();
  for (const char* name : {"SL_CreateLog", "SL_DestroyLog", "SL_ChangeLevel", "SL_Scriba", "SL_Print", "SL_Write",
                           "SL_SetLogDiskLimit"}) {
    EXPECT_NE(dlsym(library_, name), nullptr) << name;
  }
  // The last two are mangled C++ names: the classes behind the exported functions must not be
  // reachable by name. dlsym also searches the libraries this one depends on.
  for (const char* name : {"SL_SetLogFilesLimit", "_ZN9LogEngine5FlushEv", "_ZN13ScribaService8InstanceEv"}) {
    EXPECT_EQ(dlsym(library_, name), nullptr) << name;
  }
  // SCRIBA_LIBRARY has to be a string literal, as it is joined to its neighbours at compile time.
  FILE* pipe = popen("readelf -d '" SCRIBA_LIBRARY "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::string dynamic;
  char buffer[512];
  while (fgets(buffer, sizeof(buffer), pipe) != nullptr) dynamic += buffer;
  ASSERT_EQ(pclose(pipe), 0);
  // Shows that the dynamic section was really read. Otherwise the search for a missing name below
  // would pass on empty output.
  EXPECT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  EXPECT_EQ(dynamic.find("KelvoBase"), std::string::npos) << dynamic;
}

TEST_F(ScribaLibraryTest, CreateWriteDestroyGivesTheFile) {
  Load();
  // This folder doesn't exist yet, so the log has to make it.
  const std::string main = root_ + "/logs";
  void* log = create_(main.c_str(), "app", 0, 3);
  ASSERT_NE(log, nullptr);
  scriba_(log, 3, "hello %s", "world");
  write_(log, "abc\n");
  scriba_(log, 4, "too detailed");
  ASSERT_NE(destroy_(log), nullptr);
  Unload();
  const std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(StartsWithPrefix(files[0])) << files[0];
  // The first 22 characters are the date and time, which follow the real clock here. The level 4
  // line must be absent, as the log was made with level 3.
  EXPECT_EQ(files[0].substr(22), "hello world\n                     abc\n");
}

TEST_F(ScribaLibraryTest, UnloadWithAnOpenLogWritesItOut) {
  Load();
  void* log = create_(root_.c_str(), "open", 0, 3);
  for (int i = 0; i < 3; ++i) scriba_(log, 1, "line %d", i);
  Unload();
  const std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size(), 3u * 29u);
  // Loaded again, a new service starts from nothing.
  Load();
  void* again = create_(root_.c_str(), "again", 0, 3);
  scriba_(again, 1, "x");
  Unload();
  EXPECT_EQ(LogFiles().size(), 2u);
}

TEST_F(ScribaLibraryTest, ExitWritesOutWhatIsBuffered) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through exit, which runs the exit handlers and static destructors that write
  // the buffer out. _exit skips them and serves only to report a failed load, as status 3. Either
  // way the child never returns into the test runner.
  if (child == 0) {
    void* library = dlopen(SCRIBA_LIBRARY, RTLD_NOW);
    if (library == nullptr) _exit(3);
    auto create = reinterpret_cast<SL_CreateLogFunction>(dlsym(library, "SL_CreateLog"));
    auto scriba = reinterpret_cast<SL_ScribaFunction>(dlsym(library, "SL_Scriba"));
    void* log = create(root_.c_str(), "exit", 0, 3);
    scriba(log, 1, "before exit");
    exit(0);
  }
  int status = 0;
  // The child must have ended before its file is read, since the text is written only during its
  // exit.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3);
  const std::vector<std::string> files = LogFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(StartsWithPrefix(files[0])) << files[0];
  EXPECT_EQ(files[0].substr(22), "before exit\n");
}

}  // namespace
