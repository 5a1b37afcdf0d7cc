// The service: buffered lines reaching the file, destroy and disk-limit
// commands, the clean-up walk over the registry, its own thread, and many
// threads writing into one log.
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "Kelvo_String.h"
#include "Scriba.h"
#include "ScribaLogEntry.h"
#include "ScribaTestSupport.h"

namespace {

// TodayFile holds only for a log whose first line of the day is written at the clock's starting
// time, 09:03, and while no rollover has happened.
class ScribaServiceTest : public ScribaTest {
 protected:
  const std::string today_ = "logfiles-2024/05/2024-05-01";
  std::string TodayFile(const char* name) const {
    return At(today_ + "/" + name + "_2024-05-01 09-1[001].log");
  }
};

TEST_F(ScribaServiceTest, LinesStayBufferedUntilTheTenSecondFlush) {
  Service();
  void* log = SL_CreateLog(root_.c_str(), "b", 0, 3);
  SL_Scriba(log, 1, "buffered");
  const std::string file = TodayFile("b");
  EXPECT_TRUE(Exists(file));
  // The first line creates the file, but its text is still in memory.
  EXPECT_EQ(Read(file), "");
  Advance(9);
  // ServeOnce gives 0 for a turn that carried out no command, and 1 after a queued one. Nine
  // seconds are too few for the flush, and the tenth makes it due.
  EXPECT_EQ(Service().ServeOnce(), 0);
  EXPECT_EQ(Read(file), "");
  Advance(1);
  EXPECT_EQ(Service().ServeOnce(), 0);
  EXPECT_EQ(Read(file), "[2024-05-01 09:03:07] buffered\n");
}

TEST_F(ScribaServiceTest, TenSecondCheckClosesTheFileAtANewDayAndTheNextLineOpensOne) {
  Service();
  void* log = SL_CreateLog(root_.c_str(), "d", 0, 3);
  SL_Scriba(log, 1, "first day");
  // The jump of almost fifteen hours makes the ten-second check due as well as changing the day.
  SetTime(At(2024, 5, 2, 0, 0, 1));
  EXPECT_EQ(Service().ServeOnce(), 0);
  EXPECT_EQ(Read(TodayFile("d")), "[2024-05-01 09:03:07] first day\n");
  Kelvo_String current;
  ScribaLogEntry::EngineOf(log).GetCurrentFile(&current);
  // An empty path means that no file is open. Text from SL_Write is dropped in that state, and
  // only a line from SL_Scriba opens the next file.
  EXPECT_STREQ(current.c_str(), "");
  // The day folder is made without a file.
  EXPECT_TRUE(std::filesystem::is_directory(At("logfiles-2024/05/2024-05-02")));
  EXPECT_EQ(CountEntries(At("logfiles-2024/05/2024-05-02")), 0);
  SL_Write(log, "dropped\n");
  SL_Scriba(log, 1, "second day");
  SL_DestroyLog(log);
  EXPECT_EQ(Service().ServeOnce(), 1);
  EXPECT_EQ(Read(At("logfiles-2024/05/2024-05-02/d_2024-05-02 00-1[001].log")), "[2024-05-02 00:00:01] second day\n");
}

TEST_F(ScribaServiceTest, DestroyIsCarriedOutByTheServiceAndWritesTheBufferOut) {
  Service();
  void* log = SL_CreateLog(root_.c_str(), "x", 0, 3);
  SL_Scriba(log, 1, "line");
  ASSERT_NE(SL_DestroyLog(log), nullptr);
  // SL_DestroyLog only queues the command, so nothing has reached the file until the service takes
  // its turn.
  EXPECT_EQ(Read(TodayFile("x")), "");
  EXPECT_EQ(Service().ServeOnce(), 1);
  EXPECT_EQ(Read(TodayFile("x")), "[2024-05-01 09:03:07] line\n");
}

TEST_F(ScribaServiceTest, ReleasingTheServiceWritesOutEveryLogAndDropsQueuedCommands) {
  Service();
  void* first = SL_CreateLog(root_.c_str(), "one", 0, 3);
  void* second = SL_CreateLog(root_.c_str(), "two", 0, 3);
  SL_Scriba(first, 1, "a");
  SL_Scriba(second, 1, "b");
  // Neither this command nor the next gets a turn of ServeOnce, yet the line in the first log must
  // still be written.
  SL_DestroyLog(first);
  SL_SetLogDiskLimit(50);
  // The service is taken away from the exported functions before it is destroyed, in the same
  // order as in TearDown.
  ScribaService::SetInstance(nullptr);
  service_.reset();
  EXPECT_EQ(Read(TodayFile("one")), "[2024-05-01 09:03:07] a\n");
  EXPECT_EQ(Read(TodayFile("two")), "[2024-05-01 09:03:07] b\n");
}

TEST_F(ScribaServiceTest, DiskLimitIsClampedAndAppliesOnceCarriedOut) {
  Service();
  // Values are held between 20 and 95, but a negative one gives 95 and not the nearer 20. The
  // lowest int is written as a subtraction because 2147483648 doesn't fit an int literal.
  const struct {
    int given;
    int limit;
  } cases[] = {{5, 20}, {20, 20}, {21, 21}, {95, 95}, {96, 95}, {-1, 95}, {-2147483647 - 1, 95}};
  for (const auto& c : cases) {
    ASSERT_NE(SL_SetLogDiskLimit(c.given), nullptr);
    EXPECT_EQ(Service().ServeOnce(), 1);
    EXPECT_EQ(Service().DiskLimit(), c.limit) << c.given;
  }
}

TEST_F(ScribaServiceTest, UsageIsTheShareNotAvailable) {
  // The arguments are the available and the total amount: 25 of 100 available means 75 percent
  // used. A total of 0 gives -1, which the cleaning takes as unknown.
  EXPECT_DOUBLE_EQ(ScribaService::UsagePercent(25, 100), 75);
  EXPECT_DOUBLE_EQ(ScribaService::UsagePercent(0, 4096), 100);
  EXPECT_DOUBLE_EQ(ScribaService::UsagePercent(0, 0), -1);
  const double real = ScribaService::CurrentFolderDiskUsage();
  // This asks the real disk, so only the range can be checked.
  EXPECT_GE(real, 0);
  EXPECT_LE(real, 100);
}

// An older day folder of 300 files under main: a cleaning takes 201 of them.
class ScribaCleaningTest : public ScribaServiceTest {
 protected:
  // The base class sets the folder and clock first. The service must then exist before LogIn,
  // because SL_CreateLog works through the installed instance.
  void SetUp() override {
    ScribaServiceTest::SetUp();
    Service();
  }
  std::string OldDay(const std::string& main) const { return main + "/logfiles-2024/04/2024-04-30"; }
  // No line is written here: creating the log is enough for its main folder to be visited by the
  // cleaning.
  void* LogIn(const std::string& main) {
    std::filesystem::create_directories(main);
    return SL_CreateLog(main.c_str(), "c", 0, 3);
  }
  int Pass(double usage) {
    // The service reads this value through its diskUsage option during the turn that follows.
    Usage() = usage;
    return Service().ServeOnce();
  }
};

TEST_F(ScribaCleaningTest, UsageAboveTheLimitCleansAndEqualOrUnknownDoesNot) {
  const std::string main = At("m");
  MakeFiles(OldDay(main), 300);
  LogIn(main);
  // No limit has been set, and usage must be above 90: exactly 90 deletes nothing, while 90.01
  // takes 201 of 300 files and leaves 99. The clock stands still between passes, so a cleaning
  // doesn't wait for time to go by.
  const struct {
    double usage;
    int left;
  } passes[] = {{90, 300}, {-1, 300}, {90.01, 99}};
  for (const auto& p : passes) {
    Pass(p.usage);
    EXPECT_EQ(CountEntries(OldDay(main)), p.left) << p.usage;
  }
  // The folder goes at the pass that empties it.
  Pass(100);
  EXPECT_FALSE(Exists(OldDay(main)));
  // 0 and not -1: the month folder is left empty and would need another pass.
  EXPECT_EQ(CountEntries(main + "/logfiles-2024/04"), 0);
}

TEST_F(ScribaCleaningTest, NewDiskLimitAppliesFromTheNextPeriodicStep) {
  const std::string main = At("m");
  MakeFiles(OldDay(main), 300);
  LogIn(main);
  SL_SetLogDiskLimit(50);
  Usage() = 60;
  // This turn is spent on the queued command and cleans nothing, although usage of 60 is already
  // above the new limit of 50. The next turn finds no command and cleans.
  EXPECT_EQ(Service().ServeOnce(), 1);
  EXPECT_EQ(CountEntries(OldDay(main)), 300);
  EXPECT_EQ(Service().ServeOnce(), 0);
  EXPECT_EQ(CountEntries(OldDay(main)), 99);
}

TEST_F(ScribaCleaningTest, LogsSharingAMainFolderInARowCauseOneCleaning) {
  const std::string shared = At("shared");
  const std::string other = At("other");
  MakeFiles(OldDay(shared), 1000);
  LogIn(shared);
  LogIn(shared);
  Pass(95);
  EXPECT_EQ(CountEntries(OldDay(shared)), 799);
  // A log in another main folder, placed between two logs of the shared one, ends the run. Only a
  // repeat directly after the same folder is skipped, so 799 loses 2 x 201 and 397 stay.
  LogIn(other);
  LogIn(shared);
  // shared, shared, other, shared: shared is cleaned twice in this pass.
  Pass(95);
  EXPECT_EQ(CountEntries(OldDay(shared)), 397);
}

TEST_F(ScribaCleaningTest, TodaysFolderLosesAtMostTwentyOneFilesAPassAndNeverTheOpenFile) {
  const std::string main = At("today");
  MakeFiles(main + "/" + today_, 50);
  void* log = LogIn(main);
  SL_Scriba(log, 1, "open");
  const std::string open = main + "/" + today_ + "/c_2024-05-01 09-1[001].log";
  ASSERT_TRUE(Exists(open));
  Pass(99);
  // There are 51 entries, the log's own file included. 30 stay if 21 were deleted, and 31 if the
  // open file was met among them and kept.
  const int left = CountEntries(main + "/" + today_);
  EXPECT_GE(left, 51 - 21);
  EXPECT_LE(left, 51 - 20);
  for (int i = 0; i < 3; ++i) Pass(99);
  EXPECT_EQ(CountEntries(main + "/" + today_), 1);
  SL_Scriba(log, 1, "still written");
  SL_DestroyLog(log);
  Service().ServeOnce();
  // Both lines in one file show that the log went on with the same file through all the passes.
  EXPECT_EQ(Read(open), "[2024-05-01 09:03:07] open\n[2024-05-01 09:03:07] still written\n");
}

TEST_F(ScribaCleaningTest, ZeroAvailableCountsAsFull) {
  const std::string main = At("m");
  MakeFiles(OldDay(main), 10);
  LogIn(main);
  SL_SetLogDiskLimit(95);
  // Carries out the limit command first. Otherwise Pass would spend its turn on it and clean
  // nothing.
  Service().ServeOnce();
  Pass(ScribaService::UsagePercent(0, 1e12));
  EXPECT_FALSE(Exists(OldDay(main)));
}

// The service's own thread: a destroy is carried out without the test
// turning the loop, and the thread stops when the service goes.
TEST_F(ScribaServiceTest, OwnThreadCarriesOutCommands) {
  // The service's thread counts up and the test's thread waits, so commands is touched only while
  // lock is held.
  struct Done {
    std::mutex lock;
    std::condition_variable changed;
    int commands = 0;
  } done;
  ScribaService::Options options;
  options.diskUsage = [] { return -1.0; };
  // The lambda captures nothing and gets the test's state through the context pointer set below.
  options.afterCommand = [](void* context) {
    Done* d = static_cast<Done*>(context);
    std::lock_guard<std::mutex> guard(d->lock);
    ++d->commands;
    d->changed.notify_all();
  };
  options.afterCommandContext = &done;
  service_ = std::make_unique<ScribaService>(options);
  ScribaService::SetInstance(service_.get());
  void* log = SL_CreateLog(root_.c_str(), "t", 0, 3);
  SL_Scriba(log, 1, "threaded");
  SL_DestroyLog(log);
  {
    std::unique_lock<std::mutex> guard(done.lock);
    // The condition is also checked before waiting, so a command that finished earlier isn't
    // missed. The 60 seconds only bound a failing run.
    ASSERT_TRUE(done.changed.wait_for(guard, std::chrono::seconds(60), [&] { return done.commands == 1; }));
  }
  EXPECT_EQ(Read(TodayFile("t")), "[2024-05-01 09:03:07] threaded\n");
}

TEST_F(ScribaServiceTest, FourThreadsIntoOneLogKeepEveryLineWhole) {
  Service();
  // The size limit of 536,870,912 bytes still fits an int. The lines take 54 bytes or less each,
  // about 21 MB for 400,000, so no rollover splits them over several files.
  void* log = SL_CreateLog(root_.c_str(), "many", 512 * 1048576, 3);
  constexpr int kThreads = 4;
  constexpr int kLines = 100000;
  std::vector<std::thread> writers;
  for (int w = 0; w < kThreads; ++w) {
    writers.emplace_back([log, w] {
      for (int i = 0; i < kLines; ++i) {
        // True for 999, 1999 and so on, which makes 100 continuation texts a thread.
        if (i % 1000 == 999) {
          SL_Write(log, "continued\n");
        } else {
          SL_Scriba(log, 1, "writer %d line %06d of the run", w, i);
        }
      }
    });
  }
  // All writers must be done with the handle before its destroy is queued.
  for (std::thread& t : writers) t.join();
  SL_DestroyLog(log);
  Service().ServeOnce();

  std::istringstream text(Read(TodayFile("many")));
  const std::string prefix = "[2024-05-01 09:03:07] writer ";
  // One flag for each writer and line number finds duplicates. Lost lines show in the totals at
  // the end.
  std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLines, false));
  int lines = 0, continued = 0;
  std::string line;
  while (std::getline(text, line)) {
    if (line == "                     continued") {
      ++continued;
      continue;
    }
    int w = -1, i = -1, end = 0;
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    // %n stores how many characters were read and isn't counted in the result, so a full match
    // gives 2. The length check below then rules out text from another thread at the end of the
    // line.
    ASSERT_EQ(sscanf(line.c_str() + prefix.size(), "%d line %d of the run%n", &w, &i, &end), 2) << line;
    ASSERT_EQ(prefix.size() + static_cast<size_t>(end), line.size()) << line;
    ASSERT_TRUE(w >= 0 && w < kThreads && i >= 0 && i < kLines) << line;
    ASSERT_FALSE(seen[w][i]) << line;
    seen[w][i] = true;
    ++lines;
  }
  // 4 x (100,000 - 100) = 399,600 full lines, and 400 continuation texts.
  EXPECT_EQ(lines, kThreads * (kLines - kLines / 1000));
  EXPECT_EQ(continued, kThreads * (kLines / 1000));
}

}  // namespace
