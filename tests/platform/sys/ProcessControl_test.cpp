#include "ProcessControl.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "HelperProcessTestSupport.h"
#include "RunningCopyTestSupport.h"
#include "TempFolderTestSupport.h"

namespace {

class ProcessControlTest : public TempFolderTest {};

TEST_F(ProcessControlTest, FindsTheExactExecutableWhileItRuns) {
  const std::string path = At("KelvoUpdate");
  RunningCopy copy(path);
  ASSERT_GT(copy.Pid(), 0);
  EXPECT_EQ(ProcessControl::FindByExecutable(path.c_str()), copy.Pid());
  EXPECT_EQ(ProcessControl::FindByExecutable(At("KelvoUpdat").c_str()), 0);
  EXPECT_EQ(ProcessControl::FindByExecutable((path + "2").c_str()), 0);
  EXPECT_EQ(ProcessControl::FindByExecutable(""), 0);

  // Deleted (as an update replaces it) it still runs under its name.
  std::filesystem::remove(path);
  EXPECT_EQ(ProcessControl::FindByExecutable(path.c_str()), copy.Pid());
  copy.Stop();
  EXPECT_EQ(ProcessControl::FindByExecutable(path.c_str()), 0);
}

TEST_F(ProcessControlTest, FindsAndStopsOnlyTheClientOfTheGivenFolder) {
  for (const char* name : {"D1/KVClient", "D2/KVClient", "D1/KVClient.old", "D1/sub/KVClient"}) {
    std::filesystem::create_directories(std::filesystem::path(At(name)).parent_path());
    CopyHelperTo(At(name));
  }
  HelperProcess client(At("D1/KVClient"));
  HelperProcess second(At("D1/KVClient"));
  HelperProcess otherFolder(At("D2/KVClient"));
  HelperProcess longerName(At("D1/KVClient.old"));
  HelperProcess subFolder(At("D1/sub/KVClient"));
  ASSERT_TRUE(client.Running() && second.Running() && otherFolder.Running() && longerName.Running() &&
              subFolder.Running());

  ProcessControl control;
  std::vector<pid_t> found = control.FindByExecutable(At("D1"), "KVClient");
  std::sort(found.begin(), found.end());
  std::vector<pid_t> expected = {client.Pid(), second.Pid()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // The folder named through a link finds the same processes.
  std::filesystem::create_directory_symlink(At("D1"), At("link"));
  EXPECT_EQ(control.FindByExecutable(At("link"), "KVClient").size(), 2u);
  EXPECT_TRUE(control.FindByExecutable(At("D1"), "KVClien").empty());
  EXPECT_TRUE(control.FindByExecutable(At("D3"), "KVClient").empty());

  EXPECT_EQ(control.Stop(found), 0);
  EXPECT_FALSE(client.Running());
  EXPECT_FALSE(second.Running());
  EXPECT_EQ(client.EndSignal(), SIGTERM);
  EXPECT_TRUE(otherFolder.Running());
  EXPECT_TRUE(longerName.Running());
  EXPECT_TRUE(subFolder.Running());
  // Ended but not yet reaped (second is still a zombie): no longer found.
  EXPECT_TRUE(control.FindByExecutable(At("D1"), "KVClient").empty());
  EXPECT_EQ(control.Stop({}), 0);
}

TEST_F(ProcessControlTest, KillsAClientThatIgnoresTheRequestToEnd) {
  CopyHelperTo(At("KVClient"));
  HelperProcess::Options ignoring;
  ignoring.ignoreTerm = true;
  HelperProcess stubborn(At("KVClient"), ignoring);
  ASSERT_TRUE(stubborn.Running());
  ProcessControl control;
  control.SetWaits(100, 2000);
  EXPECT_EQ(control.Stop(control.FindByExecutable(root_, "KVClient")), 0);
  EXPECT_EQ(stubborn.EndSignal(), SIGKILL);
}

TEST_F(ProcessControlTest, LeavesAnotherUsersClientAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process of another user";
  CopyHelperTo(At("KVClient"));
  HelperProcess::Options nobody;
  nobody.user = 65534;
  HelperProcess foreign(At("KVClient"), nobody);
  ASSERT_TRUE(foreign.Running());
  ProcessControl control;
  EXPECT_TRUE(control.FindByExecutable(root_, "KVClient").empty());
  // Our own copy of the same file beside it is found alone.
  HelperProcess own(At("KVClient"));
  EXPECT_EQ(control.FindByExecutable(root_, "KVClient"), std::vector<pid_t>{own.Pid()});
  EXPECT_TRUE(foreign.Running());
}

}  // namespace
