#include "ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolderTestSupport.h"

namespace {

class ChildProcessTest : public TempFolderTest {};

TEST_F(ChildProcessTest, RunAndWaitGivesTheExitCodeAndRunsInTheFolder) {
  MakeFolder("work");
  EXPECT_EQ(ChildProcess::RunAndWait("/bin/sh", {"-c", "pwd > here; exit 3"}, At("work")), 3);
  EXPECT_EQ(Read("work/here"), At("work") + "\n");
  EXPECT_EQ(ChildProcess::RunAndWait("/bin/sh", {"-c", "exit 0"}, root_), 0);
  EXPECT_EQ(ChildProcess::RunAndWait("/bin/sh", {"-c", "kill -9 $$"}, root_), 128 + 9);
}

TEST_F(ChildProcessTest, NoPathSearchNoShellAndNoMissingProgram) {
  // "sh" alone is looked up in the folder, not along PATH.
  EXPECT_EQ(ChildProcess::RunAndWait("sh", {"-c", "exit 0"}, root_), -1);
  EXPECT_EQ(ChildProcess::RunAndWait(At("absent"), {}, root_), -1);
  // Arguments reach the program as they are, shell characters included.
  EXPECT_EQ(ChildProcess::RunAndWait("/bin/sh", {"-c", "[ \"$1\" = 'a b;$x' ]", "sh", "a b;$x"}, root_), 0);
}

TEST_F(ChildProcessTest, DescriptorsOfOursAreNotInherited) {
  int fd = open(At("held").c_str(), O_CREAT | O_WRONLY, 0644);  // no close-on-exec on purpose
  ASSERT_GE(fd, 3);
  std::string probe = "[ -e /proc/self/fd/" + std::to_string(fd) + " ] && exit 1; exit 0";
  EXPECT_EQ(ChildProcess::RunAndWait("/bin/sh", {"-c", probe}, root_), 0);
  close(fd);
}

TEST_F(ChildProcessTest, StartDetachedRunsInItsOwnSessionAndFolder) {
  MakeFolder("work");
  ASSERT_EQ(mkfifo(At("report").c_str(), 0600), 0);
  // The child writes its own pid, its session id and its folder into the fifo;
  // opening the fifo for reading waits for it.
  ASSERT_TRUE(ChildProcess::StartDetached(
      "/bin/sh", {"-c", "read p c s pp g sid rest < /proc/$$/stat; echo $$ $sid $(pwd) > ../report", "3"}, At("work")));
  std::ifstream in(At("report"));
  std::string pid, session, folder;
  in >> pid >> session >> folder;
  EXPECT_EQ(pid, session);
  EXPECT_EQ(folder, At("work"));
  EXPECT_FALSE(ChildProcess::StartDetached(At("absent"), {}, root_));
}

}  // namespace
