// The built KelvoUpdate, offscreen, in a temporary installation: its log
// through the real trace-log library, its start-up without settings, a check
// with nothing to update, and a hand-over to a new copy of itself.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Md5File.h"
#include "ScriptedUpdateServer.h"
#include "TempFolderTestSupport.h"
#include "ZipTestSupport.h"

namespace {

using updatepeer::Route;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class KelvoUpdateProgramTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    D = At("install");
    std::filesystem::create_directories(D);
    std::filesystem::copy_file(KELVOUPDATE_PROGRAM, D + "/KelvoUpdate");
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    server_.Stop();
    TempFolderTest::TearDown();
  }
  void WithScriba() { std::filesystem::copy_file(SCRIBA_LIBRARY, D + "/libscriba.so"); }
  void Settings() {
    Write("install/update.ini", "[url]\naddr=" + server_.BaseUrl() + "/UPD\nid=ABC\n");
    Write("install/product.ini", updatepeer::BuildDescription("1", {}));
  }
  // Runs the program in D, offscreen and without KELVO_HOME; its exit status.
  int Run(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(D.c_str()) != 0) _exit(126);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      unsetenv("KELVO_HOME");
      std::vector<std::string> words = {D + "/KelvoUpdate"};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Every line the trace-log library wrote under D/UpdateLog.
  std::string Log() const {
    std::string text;
    if (!std::filesystem::exists(D + "/UpdateLog")) return text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(D + "/UpdateLog"))
      if (entry.is_regular_file()) text += FileBytes(entry.path());
    return text;
  }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  std::string D;
  updatepeer::ScriptedUpdateServer server_;
};

TEST_F(KelvoUpdateProgramTest, WithoutSettingsItEndsAndLogsWhy) {
  WithScriba();
  EXPECT_EQ(Run({"2", "0"}), 0);
  EXPECT_TRUE(Logged("<error> no find update info from trader.cfg")) << Log();
  EXPECT_TRUE(Logged("<error>Load config file fail."));
  EXPECT_TRUE(Logged("command:[" + D + "/KelvoUpdate 2 0]"));
}

TEST_F(KelvoUpdateProgramTest, ACheckWithNothingToUpdateClosesByItselfWithOrWithoutTheLogLibrary) {
  Settings();
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=0", Route{updatepeer::BuildDescription("1", {})});
  EXPECT_EQ(Run({"2", "0"}), 0);
  EXPECT_FALSE(std::filesystem::exists(D + "/UpdateLog"));
  EXPECT_EQ(server_.Requests().size(), 1u);

  WithScriba();
  EXPECT_EQ(Run({"2", "0"}), 0);
  EXPECT_TRUE(Logged("update version: [1.0.3.32]")) << Log();
  EXPECT_TRUE(Logged("KelvoUpdate init UpdateType[2] ForceUpdate[0]"));
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(KelvoUpdateProgramTest, AHandOverToTheNewCopyReplacesTheUpdaterAndEndsByItself) {
  Settings();
  WithScriba();
  // The new updater is the built program itself, as install method 2 ships it.
  const std::string archive = At("KelvoUpdate.zip");
  MakeZip(archive, {{"KelvoUpdate", FileBytes(KELVOUPDATE_PROGRAM), 0100755}});
  const std::string zipBytes = FileBytes(archive);
  server_.SetRoute("/pkg/kelvoupdate.zip", Route{zipBytes});
  server_.SetRoute("/upd/default.aspx?brokenid=abc&&type=1",
                   Route{updatepeer::BuildDescription(
                       "5", {{"KelvoUpdate", server_.BaseUrl() + "/pkg/KelvoUpdate.zip", Md5File(archive.c_str()),
                              std::to_string(zipBytes.size()), ".", "2", "5"}})});
  // The product's description answers once; the new copy's check then gets 404.
  std::atomic<int> productAsks = 0;
  server_.SetFolderLookup([&](const std::string& target, std::string& body) {
    if (target != "/upd/default.aspx?brokenid=abc&&type=0" || productAsks++ > 0) return false;
    body = updatepeer::BuildDescription("2", {});
    return true;
  });
  struct stat before {};
  ASSERT_EQ(stat((D + "/KelvoUpdate").c_str(), &before), 0);

  // The copy the first updater starts is detached: it comes back to this process when its parent ends.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  EXPECT_EQ(Run({"2", "1"}), 0);
  // The copy has ended once this loop is over: it either ended while the
  // first updater lived (whose own reaper collected it) or came to this
  // process when that one ended (its orphans are ours before its exit status
  // is), and is waited for here. A copy that never ended hangs the test.
  int ended = 0;
  while (waitpid(-1, nullptr, 0) > 0) ++ended;
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_LE(ended, 1) << "only the new copy is started";

  struct stat after {};
  ASSERT_EQ(stat((D + "/KelvoUpdate").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by the copy";
  EXPECT_EQ(FileBytes(D + "/KelvoUpdate"), FileBytes(KELVOUPDATE_PROGRAM));
  EXPECT_TRUE(after.st_mode & S_IXUSR);
  EXPECT_EQ(productAsks, 2);
  EXPECT_TRUE(Logged("KelvoUpdate init UpdateType[3] ForceUpdate[0]")) << Log();
  EXPECT_TRUE(Logged("<dbg>Copy " + D + "/KelvoUpdate.copy to " + D + "/KelvoUpdate success."));
  EXPECT_TRUE(Logged("<error>Fail to get the server info."));
}

}  // namespace
