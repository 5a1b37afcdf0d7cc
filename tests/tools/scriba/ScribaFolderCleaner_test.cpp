// What one clean-up pass over a main folder deletes, and what it leaves.
#include <set>
#include <string>

#include "ScribaFolderCleaner.h"
#include "ScribaTestSupport.h"

namespace {

// Cleaner() builds a fresh object for every pass, so consecutive passes share only what is on disk
// and the set of paths in open_. A path put into open_ must be spelled as the tests build it, from
// root_ down, since the lookup compares plain text.
class ScribaFolderCleanerTest : public ScribaTest {
 protected:
  ScribaFolderCleaner Cleaner() {
    return ScribaFolderCleaner([this](const char* path) { return open_.count(path) > 0; });
  }
  int64_t Today() const { return At(2024, 5, 1, 12, 0, 0); }
  std::set<std::string> open_;
};

TEST_F(ScribaFolderCleanerTest, OldestIsTheEarliestCreatedAndOfEqualTimesTheOneListedLater) {
  using C = ScribaFolderCleaner::Candidate;
  // The index of the chosen entry is expected, and -1 for an empty list. In the last case,
  // creation times 7, 3, 3 give index 2: an equal time replaces the earlier find.
  const struct {
    std::vector<C> candidates;
    int oldest;
  } cases[] = {
      {{}, -1},
      {{{"a", 5}}, 0},
      {{{"a", 5}, {"b", 3}, {"c", 4}}, 1},
      {{{"a", 3}, {"b", 3}, {"c", 4}}, 1},
      {{{"a", 7}, {"b", 3}, {"c", 3}}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(ScribaFolderCleaner::OldestOf(c.candidates), c.oldest);
}

TEST_F(ScribaFolderCleanerTest, OlderDayLosesTwoHundredAndOneFilesAPassThenGoesWithItsSubFolders) {
  const std::string day = At("logfiles-2024/04/2024-04-30");
  MakeFiles(day, 250);
  MakeFiles(day + "/sub/deeper", 3);
  // 201 of the 250 files go, which leaves 49. The entry "sub" makes it 50 if it is still there.
  // The files inside it don't show up, as CountEntries looks at one level only.
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  // The sub-folder was listed before the pass stopped or not: it goes only when met.
  const int left = CountEntries(day);
  EXPECT_TRUE(left == 49 || left == 50) << left;
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(day));
}

TEST_F(ScribaFolderCleanerTest, CurrentDayOfTheLogLosesTwentyOneAndKeepsOpenFiles) {
  const std::string day = At("logfiles-2024/05/2024-05-01");
  MakeFiles(day, 30);
  open_.insert(day + "/0003.txt");
  // With 21 taken from 30, 9 stay. 10 stay if the open file was among those met and was kept.
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  const int left = CountEntries(day);
  EXPECT_TRUE(left == 30 - 21 || left == 30 - 20) << left;
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  // The open file holds its day folder in place, however many passes run.
  EXPECT_EQ(CountEntries(day), 1);
  EXPECT_TRUE(Exists(day + "/0003.txt"));
  // The same folder is an older day for a log whose last line was the next day.
  MakeFiles(day, 250);
  // MakeFiles writes 0003.txt anew along with the rest, so the folder holds 250 entries again and
  // not 251. One second past midnight is enough to move it from the limit of 21 to that of 201.
  Cleaner().CleanMainFolder(root_.c_str(), At(2024, 5, 2, 0, 0, 1));
  const int older = CountEntries(day);
  EXPECT_TRUE(older == 250 - 201 || older == 250 - 200) << older;
}

TEST_F(ScribaFolderCleanerTest, YearFolderOfLooseFilesGoesInOnePass) {
  MakeFiles(At("logfiles-2023"), 5);
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(At("logfiles-2023")));
}

TEST_F(ScribaFolderCleanerTest, MonthFolderLosesLooseFilesWhileTheDayIsSought) {
  MakeFiles(At("logfiles-2023/12"), 5);
  MakeFiles(At("logfiles-2023/12/2023-12-31"), 2);
  // Each pass takes one level here: first the loose files and the day folder, then the emptied
  // month, then the emptied year. The count of 0 matters, because a missing folder would give -1.
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_EQ(CountEntries(At("logfiles-2023/12")), 0);
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(At("logfiles-2023/12")));
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(At("logfiles-2023")));
}

TEST_F(ScribaFolderCleanerTest, OnlyTheLogsOwnLayoutIsChosen) {
  MakeFiles(At("logfiles-notes"), 3);
  MakeFiles(At("logfiles-2024/misc"), 2);
  MakeFiles(At("logfiles-2024/05/old-days"), 2);
  std::ofstream(At("logfiles-2024.txt")) << "x";
  // Three passes would be enough to take a day, its month and its year one after another, as in
  // the test above.
  for (int i = 0; i < 3; ++i) Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_EQ(CountEntries(At("logfiles-notes")), 3);
  EXPECT_EQ(CountEntries(At("logfiles-2024/misc")), 2);
  EXPECT_EQ(CountEntries(At("logfiles-2024/05/old-days")), 2);
  EXPECT_TRUE(Exists(At("logfiles-2024.txt")));
}

TEST_F(ScribaFolderCleanerTest, LinksAreRemovedAsLinksAndNeverEntered) {
  const std::string outside = At("outside");
  MakeFiles(outside, 4);
  MakeFiles(At("logfiles-2024/04/2024-04-30"), 1);
  ASSERT_EQ(symlink(outside.c_str(), At("logfiles-2024/04/2024-04-30/link").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), At("logfiles-2024/04/link").c_str()), 0);
  // A link in the main folder named like a year folder is not one.
  ASSERT_EQ(symlink(outside.c_str(), At("logfiles-2000").c_str()), 0);
  // The links inside the day and month folders must go for the year folder to go, while the four
  // files they lead to stay. Exists looks at the link itself, so the check on logfiles-2000 is
  // about the link and not its target.
  for (int i = 0; i < 4; ++i) Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(At("logfiles-2024")));
  EXPECT_TRUE(Exists(At("logfiles-2000")));
  EXPECT_EQ(CountEntries(outside), 4);
}

TEST_F(ScribaFolderCleanerTest, ReadOnlyFoldersAreMadeWritableFirst) {
  const std::string day = At("logfiles-2024/04/2024-04-30");
  MakeFiles(day, 3);
  // Without write permission on the folder, a user other than root can't delete the entries in it.
  ASSERT_EQ(chmod(day.c_str(), 0500), 0);
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_FALSE(Exists(day));
}

TEST_F(ScribaFolderCleanerTest, MissingMainFolderOrNoYearFolderDeletesNothing) {
  Cleaner().CleanMainFolder(At("absent").c_str(), Today());
  std::ofstream(At("keep.log")) << "x";
  Cleaner().CleanMainFolder(root_.c_str(), Today());
  EXPECT_TRUE(Exists(At("keep.log")));
}

}  // namespace
