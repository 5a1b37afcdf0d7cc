/*
 * Checks LiesInside against a real folder tree with symbolic links: the verdict has to follow
 * where a path leads, not how it is spelled.
 */
#include "FileReplace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "OutsideFolderTestSupport.h"
#include "TempFolderTestSupport.h"

namespace {

class LiesInsideTest : public TempFolderTest {};

TEST_F(LiesInsideTest, TheDeepestExistingPartDecidesWithItsLinksResolved) {
  OutsideFolder outside;
  MakeFolder("d/bin");
  MakeFolder("d/shared");
  MakeFolder("dx");  // shares the text "d" with the root, not the folder
  ASSERT_EQ(symlink(outside.Path().c_str(), At("d/out").c_str()), 0);
  ASSERT_EQ(symlink(At("d/shared").c_str(), At("d/in").c_str()), 0);
  // d/gone is never created, so this link exists but leads nowhere; the table expects a path
  // through it to count as outside.
  ASSERT_EQ(symlink(At("d/gone").c_str(), At("d/dangling").c_str()), 0);
  ASSERT_EQ(symlink(At("d").c_str(), At("alias").c_str()), 0);
  const std::string root = ResolveDeepestExisting(At("d"));
  struct {
    const char* path;
    bool inside;
  } cases[] = {
      {"d", true},           {"d/bin/new/deeper", true}, {"d/in/x", true},      {"alias/bin", true},
      {"d/out", false},      {"d/out/new/deeper", false}, {"d/dangling", false}, {"d/new/../../x", false},
      {"d/../d/bin", false}, {"dx", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LiesInside(root, At(c.path)), c.inside);
  }
  // With an empty root nothing is inside, not even a folder that exists.
  EXPECT_FALSE(LiesInside("", At("d")));
}

}  // namespace
