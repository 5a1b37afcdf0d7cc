#include "ProcessControl.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
