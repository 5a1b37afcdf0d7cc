/*
 * Checks Kelvo_FindFiles on real folders: which names a pattern selects, how the results are
 * walked, and how they are sorted. A test creates files, calls Find, which replaces the earlier
 * results, and then steps through the items with FindFirst, FindTail, FindNext and FindPrev. The
 * finder keeps a cursor and the last sort key between calls, so several tests depend on the exact
 * order of their steps. Sub-folders are returned whatever the pattern is.
 */
#include "Kelvo_FindFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_FileItem.h"
#include "TempFolderTestSupport.h"

namespace {

class FindFilesTest : public TempFolderTest {
 protected:
  // The path check holds only for searches of the root folder itself. A set hides duplicates and
  // order, so callers compare the result count as well.
  std::set<std::string> Names(Kelvo_FindFiles& finder) {
    std::set<std::string> names;
    for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext()) {
      EXPECT_EQ(std::string(item->GetPath()), root_) << item->GetName();
      names.insert(item->GetName());
    }
    return names;
  }
  // Names in walking order, forwards.
  std::vector<std::string> Order(Kelvo_FindFiles& finder) {
    std::vector<std::string> names;
    for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext())
      names.push_back(item->GetName());
    return names;
  }
};

// GBK characters whose second byte is a capital and a small letter.
const char kGbkCapitalTrail[] = "\x81\x41";
// The two constants differ only in the second byte, 0x41 against 0x61, which is exactly what ASCII
// case folding changes. A fold that worked byte by byte would make them match.
const char kGbkSmallTrail[] = "\x81\x61";

TEST_F(FindFilesTest, PatternsMatchNamesAndSubFoldersAlwaysCome) {
  const std::string gbkName = std::string(kGbkCapitalTrail) + ".txt";
  const std::vector<std::string> files = {"a.log", "A.LOG", "b.txt",       "README",  "ab",      "abc",  "abcd",
                                          "ac",    "xbyc",  "data.tar.gz", "[x].txt", ".hidden", gbkName};
  for (const std::string& name : files) Write(name, "x");
  MakeFolder("old");
  std::set<std::string> everything(files.begin(), files.end());
  // The folder belongs to each expected set below, even for patterns that its name does not fit.
  everything.insert("old");

  // An empty pattern acts like *.* and needs a dot in the name, so README, ab and abc are missing
  // from the first three sets, while a lone * finds them.
  struct Case {
    std::string pattern;  // after the folder; "" searches the folder itself
    std::set<std::string> found;
  } cases[] = {
      {"", {"a.log", "A.LOG", "b.txt", "data.tar.gz", "[x].txt", ".hidden", gbkName, "old"}},
      {"/", {"a.log", "A.LOG", "b.txt", "data.tar.gz", "[x].txt", ".hidden", gbkName, "old"}},
      {"/*.*", {"a.log", "A.LOG", "b.txt", "data.tar.gz", "[x].txt", ".hidden", gbkName, "old"}},
      {"/*", everything},
      {"/*.log", {"a.log", "A.LOG", "old"}},
      {"/*.LOG", {"a.log", "A.LOG", "old"}},
      {"/readme", {"README", "old"}},
      {"/ab?", {"abc", "old"}},
      {"/a?c*", {"abc", "abcd", "old"}},
      {"/a*c", {"abc", "ac", "old"}},
      {"/*b*c", {"abc", "xbyc", "old"}},
      {"/*.t*t", {"b.txt", "[x].txt", gbkName, "old"}},
      {"/?", {"old"}},
      {"/ab", {"ab", "old"}},
      {"/ab*", {"ab", "abc", "abcd", "old"}},
      {"/**", everything},
      // Brackets are plain characters here, not a class.
      {"/[x]*", {"[x].txt", "old"}},
      {"/x*", {"xbyc", "old"}},
      // The trailing byte of a GBK character is not folded.
      {"/" + std::string(kGbkCapitalTrail) + "*", {gbkName, "old"}},
      {"/" + std::string(kGbkSmallTrail) + "*", {"old"}},
      {"/nothing-like-it", {"old"}},
  };
  // One finder serves all the cases, so results left over from an earlier search would show up as
  // a wrong count.
  Kelvo_FindFiles finder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // An equal count together with an equal set proves that no entry is returned twice.
    EXPECT_EQ(finder.Find((root_ + c.pattern).c_str()), c.found.size());
    EXPECT_EQ(finder.GetResultCount(), c.found.size());
    EXPECT_EQ(Names(finder), c.found);
    // Without a folder part the current folder (the root here) is searched.
    if (c.pattern.size() > 1) {
      // Skips the leading slash, so "/ab?" is searched again as "ab?". The size test keeps out ""
      // and "/", which have no pattern left after it.
      EXPECT_EQ(finder.Find(c.pattern.c_str() + 1), c.found.size());
      EXPECT_EQ(Names(finder), c.found);
    }
  }
}

TEST_F(FindFilesTest, SearchesRelativeFoldersAndGivesNothingForMissingOnes) {
  Write("logs/2024/a.log", "x");
  Write("logs/2024/b.txt", "x");
  MakeFolder("logs/2024/m01");
  Kelvo_FindFiles finder;
  // The two results are a.log and the folder m01; b.txt is filtered out. The full paths below must
  // come back with the . and .. steps resolved.
  EXPECT_EQ(finder.Find("logs/./2024/../2024/*.log"), 2u);
  std::set<std::string> full;
  for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext())
    full.insert(item->GetFullPathName2());
  EXPECT_EQ(full, (std::set<std::string>{At("logs/2024/a.log"), At("logs/2024/m01")}));

  // A missing folder counts as an empty result, and the two items of the search before must be
  // gone.
  EXPECT_EQ(finder.Find("missing/*"), 0u);
  EXPECT_EQ(finder.FindFirst(), nullptr);
  EXPECT_EQ(finder.FindNext(), nullptr);
  EXPECT_EQ(finder.Find((At("logs/2024/a.log") + "/*").c_str()), 0u) << "a file is no folder to list";
  // The root holds only the folder logs at this point, hence 1.
  EXPECT_EQ(finder.Find(nullptr), 1u) << "only the sub-folders of the current folder";
}

TEST_F(FindFilesTest, WalksBothWaysFromEitherEnd) {
  for (const char* name : {"a", "b", "c"}) Write(name, "x");
  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find("*"), 3u);
  // A folder listing has no fixed order, so the walk is made predictable by sorting first.
  finder.QSortByName();
  // Without a cursor both steps start at the first entry.
  Kelvo_FileItem* first = finder.FindPrev();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "a");
  // Stepping back from the first entry drops the cursor, so the FindNext after it starts at "a"
  // again and does not go on to "b".
  EXPECT_EQ(finder.FindPrev(), nullptr) << "nothing before the first";
  EXPECT_STREQ(finder.FindNext()->GetName(), "a");
  EXPECT_STREQ(finder.FindNext()->GetName(), "b");
  EXPECT_STREQ(finder.FindPrev()->GetName(), "a");

  std::vector<std::string> backwards;
  for (Kelvo_FileItem* item = finder.FindTail(); item != nullptr; item = finder.FindPrev())
    backwards.push_back(item->GetName());
  EXPECT_EQ(backwards, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_STREQ(finder.FindNext()->GetName(), "a") << "past the start the walk begins again";

  finder.FindFree();
  EXPECT_EQ(finder.GetResultCount(), 0u);
  EXPECT_EQ(finder.FindFirst(), nullptr);
  EXPECT_EQ(finder.FindTail(), nullptr);
}

TEST_F(FindFilesTest, SortsByEachKeyAndRemembersTheKey) {
  // Name, size and modification order all differ.
  Write("a", std::string(20, 'x'));
  Write("b", std::string(30, 'x'));
  Write("c", std::string(10, 'x'));
  // Sizes give the order c, a, b, modification times give b, c, a and names give a, b, c. A sort
  // that used the wrong key would therefore be noticed.
  SetTimes("a", 1, 3000);
  SetTimes("b", 1, 1000);
  SetTimes("c", 1, 2000);
  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find("*"), 3u);
  finder.QSortBysize();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"c", "a", "b"}));
  finder.QSortByModifyTime();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"b", "c", "a"}));
  finder.QSortByName();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"a", "b", "c"}));

  // A second sort by the same key does nothing, even when an item has changed.
  finder.QSortByModifyTime();
  Kelvo_FileItem* a = finder.FindTail();
  ASSERT_STREQ(a->GetName(), "a");
  SetTimes("a", 1, 500);
  // The item now holds time 500 and would belong first, yet the order stays b, c, a because the
  // key is the one already in force.
  a->RenewFileInfo();
  finder.QSortByModifyTime();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"b", "c", "a"}));
  // Sorting by name replaces the remembered key, so the next sort by time really runs and puts a
  // (500) before b (1000) and c (2000).
  finder.QSortByName();
  finder.QSortByModifyTime();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"a", "b", "c"}));

  // A new search forgets the key.
  ASSERT_EQ(finder.Find("*"), 3u);
  finder.QSortByModifyTime();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FindFilesTest, SortsNamesAsUnsignedBytesAndSizesBeyond32Bits) {
  // As a signed char 0xb0 is negative and would sort before "B"; as an unsigned byte it is 176 and
  // comes after "b", which is 98.
  for (const char* name : {"b", "B", "a", "\xb0\xa1"}) Write(name, "x");
  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find("*"), 4u);
  finder.QSortByName();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"B", "a", "b", "\xb0\xa1"}));

  // Sparse files; GetFileSize reports each as INT32_MAX.
  MakeFolder("big");
  for (const auto& [name, gigabytes] : {std::pair{"five", 5}, std::pair{"three", 3}, std::pair{"four", 4}}) {
    const int fd = open(At(std::string("big/") + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate sets the length without writing data. The value is widened before the shift
    // because 5 << 30 is 5368709120, too large for an int. Sorting by sizes capped at INT32_MAX
    // would see three equal files.
    ASSERT_EQ(ftruncate(fd, int64_t{gigabytes} << 30), 0);
    close(fd);
  }
  ASSERT_EQ(finder.Find(At("big/*").c_str()), 3u);
  finder.QSortBysize();
  EXPECT_EQ(Order(finder), (std::vector<std::string>{"three", "four", "five"}));
}

TEST_F(FindFilesTest, SortsByCreationTime) {
  // Birth times cannot be set, so the two files are made in different seconds.
  Write("b-older", "x");
  const time_t first = time(nullptr);
  while (time(nullptr) == first) std::this_thread::yield();
  Write("a-newer", "x");
  // Modification times in the other order, so a sort by them would differ.
  SetTimes("b-older", 1, 2000);
  SetTimes("a-newer", 1, 1000);
  struct statx sx;
  // Not every file system records birth times; stx_mask tells whether this one filled the field
  // in.
  ASSERT_EQ(statx(AT_FDCWD, At("a-newer").c_str(), 0, STATX_BTIME, &sx), 0);
  const bool hasBirthTime = (sx.stx_mask & STATX_BTIME) != 0;

  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find("*"), 2u);
  finder.QSortByCreateTime();
  // Without birth times the expected order is that of the modification times, 1000 before 2000, so
  // a-newer comes first.
  const std::vector<std::string> expected =
      hasBirthTime ? std::vector<std::string>{"b-older", "a-newer"} : std::vector<std::string>{"a-newer", "b-older"};
  EXPECT_EQ(Order(finder), expected);
  finder.QSortByCreateTime();
  EXPECT_EQ(Order(finder), expected);
  EXPECT_EQ(std::string(finder.FindFirst()->GetName()), expected[0]) << "the oldest comes first";
}

}  // namespace
