/*
 * Checks the search for running processes by executable and by installation folder, and the
 * stopping of those found. The tests start real helper processes from files copied or linked into
 * the temp folder, compare the pids found with the pids started, and then look at which helpers
 * ended and by which signal. A wrong match would end another installation's terminal, so most
 * cases place near misses beside the right process.
 */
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
  // A name one letter shorter or longer must not match, so comparing prefixes would not do. 0
  // means that nothing was found, for an empty path too.
  EXPECT_EQ(ProcessControl::FindByExecutable(At("KelvoUpdat").c_str()), 0);
  EXPECT_EQ(ProcessControl::FindByExecutable((path + "2").c_str()), 0);
  EXPECT_EQ(ProcessControl::FindByExecutable(""), 0);

  // Deleted (as an update replaces it) it still runs under its name.
  std::filesystem::remove(path);
  // Linux appends " (deleted)" to the /proc exe link of a process whose file is gone, so a plain
  // comparison with the path would miss it.
  EXPECT_EQ(ProcessControl::FindByExecutable(path.c_str()), copy.Pid());
  copy.Stop();
  EXPECT_EQ(ProcessControl::FindByExecutable(path.c_str()), 0);
}

TEST_F(ProcessControlTest, FindsAndStopsOnlyTheClientOfTheGivenFolder) {
  // Near misses for D1/KVClient: the same name in another folder, a longer name in the same
  // folder, and the same name one folder deeper.
  for (const char* name : {"D1/KVClient", "D2/KVClient", "D1/KVClient.old", "D1/sub/KVClient"}) {
    std::filesystem::create_directories(std::filesystem::path(At(name)).parent_path());
    CopyHelperTo(At(name));
  }
  // Each runs in its installation folder, as a terminal does.
  HelperProcess client(At("D1/KVClient"), HelperProcess::InFolder(At("D1")));
  HelperProcess second(At("D1/KVClient"), HelperProcess::InFolder(At("D1")));
  HelperProcess otherFolder(At("D2/KVClient"), HelperProcess::InFolder(At("D2")));
  HelperProcess longerName(At("D1/KVClient.old"), HelperProcess::InFolder(At("D1")));
  // Its working folder is D1 but its program lies in D1/sub, so the working folder alone must not
  // make a match.
  HelperProcess subFolder(At("D1/sub/KVClient"), HelperProcess::InFolder(At("D1")));
  ASSERT_TRUE(client.Running() && second.Running() && otherFolder.Running() && longerName.Running() &&
              subFolder.Running());

  ProcessControl control;
  std::vector<pid_t> found = control.FindInFolder(At("D1"), "KVClient");
  // Both lists are sorted because the order in which processes are found is not part of the check.
  std::sort(found.begin(), found.end());
  std::vector<pid_t> expected = {client.Pid(), second.Pid()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // The folder named through a link finds the same processes.
  std::filesystem::create_directory_symlink(At("D1"), At("link"));
  EXPECT_EQ(control.FindInFolder(At("link"), "KVClient").size(), 2u);
  EXPECT_TRUE(control.FindInFolder(At("D1"), "KVClien").empty());
  EXPECT_TRUE(control.FindInFolder(At("D3"), "KVClient").empty());

  // The checks that follow do not wait, so Stop must not return before the processes have ended.
  EXPECT_EQ(control.Stop(found), 0);
  EXPECT_FALSE(client.Running());
  EXPECT_FALSE(second.Running());
  EXPECT_EQ(client.EndSignal(), SIGTERM);
  EXPECT_TRUE(otherFolder.Running());
  EXPECT_TRUE(longerName.Running());
  EXPECT_TRUE(subFolder.Running());
  // Ended but not yet reaped (second is still a zombie): no longer found.
  EXPECT_TRUE(control.FindInFolder(At("D1"), "KVClient").empty());
  // Stopping an empty list counts as success, so a caller can pass on a search that found nothing.
  EXPECT_EQ(control.Stop({}), 0);
}

// Installations A and B whose program is a link to one shared file: every
// terminal runs the same executable, and only its working folder tells them apart.
TEST_F(ProcessControlTest, OfOneProgramFileSharedByTwoFoldersOnlyTheTerminalWorkingInTheFolderIsFound) {
  ShareHelperThrough(At("bin/KVClient"), {At("A/KVClient"), At("B/KVClient")});
  std::filesystem::create_directory_symlink(At("A"), At("linkA"));
  HelperProcess a(At("A/KVClient"), HelperProcess::InFolder(At("A")));
  HelperProcess b(At("B/KVClient"), HelperProcess::InFolder(At("B")));
  // Started and working through the link to A, it is still a terminal of A, so a search by either
  // name must give both pids.
  HelperProcess throughLink(At("linkA/KVClient"), HelperProcess::InFolder(At("linkA")));
  // A's program working in another folder is no terminal of A.
  HelperProcess elsewhere(At("A/KVClient"), HelperProcess::InFolder(root_));
  ASSERT_TRUE(a.Running() && b.Running() && throughLink.Running() && elsewhere.Running());

  ProcessControl control;
  const auto sorted = [](std::vector<pid_t> pids) {
    std::sort(pids.begin(), pids.end());
    return pids;
  };
  const std::vector<pid_t> ofA = sorted({a.Pid(), throughLink.Pid()});
  struct Case {
    std::string folder;
    std::vector<pid_t> expected;
  };
  // The folder bin holds the shared program file, but no terminal works there. root_ is the
  // reverse: elsewhere works in it, but it has no KVClient of its own. Neither may find anything.
  for (const Case& c : {Case{At("A"), ofA}, Case{At("linkA"), ofA}, Case{At("B"), {b.Pid()}},
                        Case{At("bin"), {}}, Case{root_, {}}}) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(sorted(control.FindInFolder(c.folder, "KVClient")), c.expected);
  }

  // Stops by the result of the search, so a pid of B in that list would end B's terminal, which
  // runs the same executable.
  EXPECT_EQ(control.Stop(control.FindInFolder(At("A"), "KVClient")), 0);
  EXPECT_EQ(a.EndSignal(), SIGTERM);
  EXPECT_EQ(throughLink.EndSignal(), SIGTERM);
  EXPECT_TRUE(b.Running()) << "B's terminal";
  EXPECT_TRUE(elsewhere.Running());
}

TEST_F(ProcessControlTest, KillsAClientThatIgnoresTheRequestToEnd) {
  CopyHelperTo(At("KVClient"));
  HelperProcess::Options ignoring;
  ignoring.ignoreTerm = true;
  HelperProcess stubborn(At("KVClient"), ignoring);
  ASSERT_TRUE(stubborn.Running());
  ProcessControl control;
  // The helper ignores SIGTERM, so Stop has to wait in vain before it goes on to SIGKILL, which a
  // process cannot ignore. The waits must be set before Stop is called.
  control.SetWaits(100, 2000);
  EXPECT_EQ(control.Stop(control.FindInFolder(root_, "KVClient")), 0);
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
  // The test runs as root here, which may signal processes of other users, so the exclusion has to
  // come from the search itself and not from a refused kill.
  EXPECT_TRUE(control.FindInFolder(root_, "KVClient").empty());
  // Our own copy of the same file beside it is found alone.
  HelperProcess own(At("KVClient"));
  EXPECT_EQ(control.FindInFolder(root_, "KVClient"), std::vector<pid_t>{own.Pid()});
  EXPECT_TRUE(foreign.Running());
}

}  // namespace
