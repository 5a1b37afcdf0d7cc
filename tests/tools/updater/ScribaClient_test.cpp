#include "ScribaClient.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolderTestSupport.h"

namespace {

class ScribaClientTest : public TempFolderTest {};

TEST_F(ScribaClientTest, APathSplitsIntoTheLibrarysFolderAndName) {
  // logs exists on disk and is expected whole as the folder, whereas log.txt, which does not
  // exist, is taken as a name.
  std::filesystem::create_directories(At("logs"));
  struct Case {
    std::string path, folder, name;
  };
  for (const Case& c : std::vector<Case>{{"UpdateLog/log.txt", "UpdateLog/", "log.txt"},
                                         {"UpdateLog\\log.txt", "UpdateLog\\", "log.txt"},
                                         {"a/b\\c.txt", "a/b\\", "c.txt"},
                                         {"log.txt", "", "log.txt"},
                                         {"UpdateLog/", "UpdateLog/", ""},
                                         {"logs", "logs", ""},
                                         {"", "", ""}}) {
    // The ? values show that both outputs are written, even when the result is empty.
    std::string folder = "?", name = "?";
    ScribaClient::SplitPath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

}  // namespace
