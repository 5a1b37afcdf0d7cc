// Deleting the matching files of a folder and deleting whole folder trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "Kelvo_FileItem.h"
#include "TempFolderTestSupport.h"

namespace {

// The tests compare the whole remaining tree with an expected set of paths, so a wrongly deleted
// entry and a wrongly kept one both fail.
class FileDeletionTest : public TempFolderTest {
 protected:
  // A tree "d" with links out of it to "outside", which must survive.
  void MakeTreeWithLinksOut() {
    Write("d/x.log", "x");
    Write("d/y.txt", "x");
    Write("d/sub/z.log", "x");
    Write("d/sub/keep.txt", "x");
    Write("d/sub/deeper/w.log", "x");
    MakeFolder("d/sub/empty");
    Write("outside/o.log", "x");
    Write("outside/inner/i.log", "x");
    Write("outside/alone.log", "x");
    // The three links cover a folder target, a file target and a target that does not exist. The
    // two log links match *.log by their own names.
    ASSERT_EQ(symlink(At("outside").c_str(), At("d/sub/to-outside").c_str()), 0);
    ASSERT_EQ(symlink(At("outside/alone.log").c_str(), At("d/sub/alone.log").c_str()), 0);
    ASSERT_EQ(symlink(At("gone").c_str(), At("d/dangling.log").c_str()), 0);
  }
  // Whatever is deleted under "d", these five entries must remain.
  const std::set<std::string> outside_ = {"outside", "outside/o.log", "outside/inner", "outside/inner/i.log",
                                          "outside/alone.log"};

  // Takes the set by value, so the caller's list can be extended and returned.
  std::set<std::string> WithOutside(std::set<std::string> paths) const {
    paths.insert(outside_.begin(), outside_.end());
    return paths;
  }
};

TEST_F(FileDeletionTest, DeleteFilesTakesOneLevelOrEveryLevel) {
  MakeTreeWithLinksOut();
  // With 0 only the folder's own entries count, so z.log, w.log and the alone.log link below it
  // stay.
  EXPECT_EQ(Kelvo_FileItem::DeleteFiles("d", "*.log", 0), 2);  // x.log and the dangling link
  EXPECT_EQ(Tree(), WithOutside({"d", "d/y.txt", "d/sub", "d/sub/z.log", "d/sub/keep.txt", "d/sub/deeper",
                                 "d/sub/deeper/w.log", "d/sub/empty", "d/sub/to-outside", "d/sub/alone.log"}));

  // The link to a file goes as a link; the link to a folder is neither deleted nor entered.
  EXPECT_EQ(Kelvo_FileItem::DeleteFiles(At("d/./sub/..").c_str(), "*.LOG", 1), 3);
  EXPECT_EQ(Tree(), WithOutside({"d", "d/y.txt", "d/sub", "d/sub/keep.txt", "d/sub/deeper", "d/sub/empty",
                                 "d/sub/to-outside"}));
  // Nothing matching is left under "d". Entering to-outside would find o.log and make this more
  // than 0.
  EXPECT_EQ(Kelvo_FileItem::DeleteFiles("d", "*.log", 1), 0);
}

TEST_F(FileDeletionTest, DeleteTreeRemovesEverythingBelowButNoLinkTarget) {
  MakeTreeWithLinksOut();
  EXPECT_EQ(Kelvo_FileItem::DeleteTree("d"), 1);
  // "d" itself is gone too, and the link targets are untouched.
  EXPECT_EQ(Tree(), outside_);
}

TEST_F(FileDeletionTest, DeleteTreeOnALinkRemovesOnlyTheLink) {
  Write("outside/o.log", "x");
  ASSERT_EQ(symlink(At("outside").c_str(), At("link").c_str()), 0);
  EXPECT_EQ(Kelvo_FileItem::DeleteTree("link"), 1);
  EXPECT_EQ(Tree(), (std::set<std::string>{"outside", "outside/o.log"}));
  // A trailing separator does not make it name the target.
  ASSERT_EQ(symlink(At("outside").c_str(), At("link").c_str()), 0);
  // To the system a path ending in a slash names the link's target, so the separator has to be
  // dropped before the link is looked at.
  EXPECT_EQ(Kelvo_FileItem::DeleteTree(At("link/").c_str()), 1);
  EXPECT_EQ(Tree(), (std::set<std::string>{"outside", "outside/o.log"}));
}

TEST_F(FileDeletionTest, DeleteTreeLeavesWhatIsNoFolder) {
  Write("file.txt", "x");
  // A plain file is refused with 0 and stays, as the tree check below confirms.
  EXPECT_EQ(Kelvo_FileItem::DeleteTree("file.txt"), 0);
  EXPECT_EQ(Kelvo_FileItem::DeleteTree("missing"), 0);
  EXPECT_EQ(Kelvo_FileItem::DeleteTree(""), 0);
  EXPECT_EQ(Kelvo_FileItem::DeleteTree(nullptr), 0);
  EXPECT_EQ(Kelvo_FileItem::DeleteFiles("", "*", 1), 0);
  EXPECT_EQ(Tree(), (std::set<std::string>{"file.txt"}));
  MakeFolder("flat");
  Write("flat/a", "x");
  // A name with a leading dot has to be deleted as well, since a folder that still holds an entry
  // cannot be removed.
  Write("flat/.b", "x");
  // On a real folder the trailing separator is accepted and the folder goes with its contents.
  EXPECT_EQ(Kelvo_FileItem::DeleteTree(At("flat/").c_str()), 1);
  EXPECT_FALSE(Exists("flat"));
}

}  // namespace
