/*
 * Exercises Kelvo_Mutex as a recursive lock owned by a thread, both unnamed and named, where a
 * named one leaves a lock file in the folder that KELVO_LOCK_DIR gives. The MutexTest cases run
 * once for each kind; the NamedMutex cases cover what only a name brings: sharing between objects
 * and processes, the lock file, and the fate of ownership when a handle or an owner goes. Whoever
 * already owns the mutex would just recurse, so exclusion is checked from another thread or a
 * forked child. The folder has to exist before a named Init, which is why a LockFolder comes first
 * in each named test.
 */
#include "Kelvo_Mutex.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_Event.h"
#include "ThreadTestSupport.h"

namespace {

// Every test gets a lock folder of its own, so tests running side by side never share a name.
class LockFolder {
 public:
  // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
  // array. The result points into that local array and is therefore copied into path_.
  LockFolder() {
    char pattern[] = "/tmp/kelvo-mutex-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made != nullptr) path_ = made;
    setenv("KELVO_LOCK_DIR", path_.c_str(), 1);
  }
  // rmdir removes only an empty folder, so whatever the mutexes left behind is unlinked first.
  // Entries() has finished reading the folder before the first unlink, so the listing is not
  // disturbed.
  ~LockFolder() {
    unsetenv("KELVO_LOCK_DIR");
    for (const std::string& name : Entries()) unlink((path_ + "/" + name).c_str());
    rmdir(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  // An unreadable folder gives an empty list, just like an empty one; callers that expect a file
  // check the count.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path_.c_str())) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }

 private:
  std::string path_;
};

// The same behaviour holds for a mutex of this process and for a named one.
class MutexTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The fixture outlives the test body, so the mutexes local to a test are gone before their
  // folder is deleted.
  LockFolder folder_;
};

// The null parameter makes the unnamed mutex. The named one has both kinds of slash in its name,
// so these cases also show that such a name can be opened.
INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, MutexTest, ::testing::Values(nullptr, "Global\\kelvo/test"),
                         [](const auto& info) { return std::string(info.param ? "Named" : "Unnamed"); });

TEST(Mutex, NeverInitialisedFails) {
  Kelvo_Mutex mutex;
  EXPECT_EQ(mutex.IsValid(), 0);
  EXPECT_EQ(mutex.Lock(0), 0);
  // -1 means no time limit, so this call must fail at once instead of blocking the test forever.
  EXPECT_EQ(mutex.Lock(-1), 0);
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_EQ(mutex.IsLocked(), 0);
}

TEST_P(MutexTest, UnownedIsNotLockedAndAnotherThreadTakesIt) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(0, GetParam()), 1);
  EXPECT_EQ(mutex.IsValid(), 1);
  EXPECT_EQ(mutex.IsLocked(), 0);
  // The result packs three answers into one number: Lock gives 1 (10), IsLocked gives 0 to the
  // owner, Unlock gives 1 (100), together 110. All three run on one thread because ownership
  // belongs to the thread.
  EXPECT_EQ(OnOtherThread([&] {
              const int locked = mutex.Lock(0);
              const int busyForOwner = mutex.IsLocked();
              return locked * 10 + busyForOwner + mutex.Unlock() * 100;
            }),
            110);
  EXPECT_EQ(mutex.IsLocked(), 0);
}

TEST_P(MutexTest, OwnerRecursesAndOnlyItsLastUnlockFreesTheMutex) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(0, GetParam()), 1);
  // Tries the lock from another thread and undoes a success, so the probe leaves the mutex as it
  // found it.
  auto otherCanLock = [&] {
    return OnOtherThread([&] {
      const int locked = mutex.Lock(0);
      if (locked) mutex.Unlock();
      return locked;
    });
  };
  // Two locks by the owner make a depth of 2, so the first Unlock below still shuts others out and
  // the second frees the mutex. A third has nothing left to release and returns 0.
  EXPECT_EQ(mutex.Lock(-1), 1);
  EXPECT_EQ(mutex.Lock(1000), 1);
  // IsLocked answers for the calling thread: 0 for the owner, 1 for anyone else while the mutex is
  // held.
  EXPECT_EQ(mutex.IsLocked(), 0);
  EXPECT_EQ(OnOtherThread([&] { return mutex.IsLocked(); }), 1);
  EXPECT_EQ(OnOtherThread([&] { return mutex.Unlock(); }), 0);
  EXPECT_EQ(otherCanLock(), 0);
  EXPECT_EQ(mutex.Unlock(), 1);
  EXPECT_EQ(otherCanLock(), 0);
  EXPECT_EQ(mutex.Unlock(), 1);
  EXPECT_EQ(mutex.Unlock(), 0);
  EXPECT_EQ(otherCanLock(), 1);
}

TEST_P(MutexTest, InitiallyOwnedByTheCaller) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(1, GetParam()), 1);
  EXPECT_EQ(OnOtherThread([&] { return mutex.Lock(0); }), 0);
  EXPECT_EQ(mutex.Unlock(), 1);
  EXPECT_EQ(OnOtherThread([&] { return mutex.Lock(0) + mutex.Unlock(); }), 2);
}

TEST_P(MutexTest, TimedLockGivesUpAfterItsTime) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(1, GetParam()), 1);
  int64_t waited = 0;
  EXPECT_EQ(OnOtherThread([&] {
              const Stopwatch stopwatch;
              const int locked = mutex.Lock(80);
              waited = stopwatch.Milliseconds();
              return locked;
            }),
            0);
  EXPECT_GE(waited, 80);
  mutex.Unlock();
}

TEST_P(MutexTest, BlockedLocksGetTheMutexInTurn) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(1, GetParam()), 1);
  // -1 is neither result of Lock, so a waiter that never got an answer shows up in the checks.
  int results[2] = {-1, -1};
  const int waits[2] = {-1, 10000};
  std::vector<std::unique_ptr<TestThread>> waiters;
  for (int i = 0; i < 2; ++i) {
    waiters.push_back(std::make_unique<TestThread>([&, i] {
      results[i] = mutex.Lock(waits[i]);
      // Each waiter has to pass the mutex on; otherwise the other one would stay blocked, or run
      // into its 10000 ms limit.
      if (results[i]) mutex.Unlock();
    }));
  }
  // Unlocking before both threads are blocked would let a late one find the mutex free and skip
  // the wake-up being tested.
  for (auto& waiter : waiters) ASSERT_TRUE(waiter->WaitUntilBlocked());
  EXPECT_EQ(mutex.Unlock(), 1);
  for (auto& waiter : waiters) waiter->Join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
}

TEST_P(MutexTest, KeepsAPlainCountExactAcrossThreads) {
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(0, GetParam()), 1);
  // Deliberately not atomic: only the mutex protects it. Four threads adding 2000 each make 8000,
  // and a lost update or a failed Lock leaves the count short.
  int64_t count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (mutex.Lock(-1) != 1) return;
        ++count;
        mutex.Unlock();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 8000);
}

TEST(NamedMutex, ObjectsOfOneNameAreOneMutex) {
  LockFolder folder;
  Kelvo_Mutex first;
  Kelvo_Mutex second;
  ASSERT_EQ(first.Init(0, "shared"), 1);
  ASSERT_EQ(second.Init(0, "shared"), 1);
  ASSERT_EQ(first.Lock(0), 1);
  EXPECT_EQ(OnOtherThread([&] { return second.Lock(0); }), 0);
  EXPECT_EQ(OnOtherThread([&] { return second.IsLocked(); }), 1);
  // The owner reaches the same mutex through either object.
  EXPECT_EQ(second.Lock(0), 1);
  // Depth is counted for the mutex, not for the object: one lock through each object is undone by
  // two unlocks through the second, which leaves nothing for the first to release.
  EXPECT_EQ(second.Unlock(), 1);
  EXPECT_EQ(second.Unlock(), 1);
  EXPECT_EQ(first.Unlock(), 0);
  EXPECT_EQ(OnOtherThread([&] { return second.Lock(0) + second.Unlock(); }), 2);

  // Opening a name that exists does not take ownership, even when asked to.
  Kelvo_Mutex third;
  ASSERT_EQ(third.Init(1, "shared"), 1);
  EXPECT_EQ(OnOtherThread([&] { return first.Lock(0) + first.Unlock(); }), 2);
}

TEST(NamedMutex, ExcludesAnotherProcess) {
  LockFolder folder;
  Kelvo_Mutex mutex;
  ASSERT_EQ(mutex.Init(0, "across"), 1);
  ASSERT_EQ(mutex.Lock(0), 1);

  // A child opens the name for itself and finds it held.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Kelvo_Mutex own;
    const bool held = own.Init(0, "across") == 1 && own.IsLocked() == 1 && own.Lock(30) == 0;
    // _exit skips destructors, so the child's copy of the LockFolder does not delete the folder
    // the parent still uses.
    _exit(held ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mutex.Unlock(), 1);

  // A child takes it and holds it until told to go; it ends without unlocking.
  int taken[2];
  int release[2];
  ASSERT_EQ(pipe(taken), 0);
  ASSERT_EQ(pipe(release), 0);
  child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Kelvo_Mutex own;
    const char ok = own.Init(0, "across") == 1 && own.Lock(5000) == 1 ? 'y' : 'n';
    char go = 0;
    if (write(taken[1], &ok, 1) != 1 || read(release[0], &go, 1) != 1) _exit(2);
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried its lock, so the checks below cannot run too early.
  ASSERT_EQ(read(taken[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(mutex.IsLocked(), 1);
  const Stopwatch stopwatch;
  EXPECT_EQ(mutex.Lock(60), 0);
  EXPECT_GE(stopwatch.Milliseconds(), 60);
  ASSERT_EQ(write(release[1], "g", 1), 1);
  // The child must have ended before the last Lock, since its ownership goes only with the
  // process.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (int fd : {taken[0], taken[1], release[0], release[1]}) close(fd);
  // An owner that ended cannot be told from a free mutex.
  EXPECT_EQ(mutex.Lock(0), 1);
  EXPECT_EQ(mutex.Unlock(), 1);
}

TEST(NamedMutex, DestroyingAHandleNeverReleasesAnotherThreadsOwnership) {
  LockFolder folder;
  Kelvo_Event owned(1, 0);
  Kelvo_Event handleGone(1, 0);
  int reopenedUnlock = -1;
  auto handle = std::make_unique<Kelvo_Mutex>();
  ASSERT_EQ(handle->Init(0, "kept"), 1);
  std::thread owner([&] {
    if (handle->Lock(0) == 1) owned.Set();
    handleGone.Wait(10000);
    // The name still reaches the mutex this thread owns.
    Kelvo_Mutex reopened;
    reopened.Init(0, "kept");
    reopenedUnlock = reopened.Unlock();
  });
  // The owner has to be done with the handle before the reset below destroys it.
  ASSERT_EQ(owned.Wait(10000), 0);
  handle.reset();  // the last handle of this process
  Kelvo_Mutex probe;
  ASSERT_EQ(probe.Init(0, "kept"), 1);
  // Ownership stays with the thread although its handle is gone, so a newly opened object still
  // finds the mutex held.
  EXPECT_EQ(probe.IsLocked(), 1);
  EXPECT_EQ(probe.Lock(0), 0);
  handleGone.Set();
  owner.join();
  EXPECT_EQ(reopenedUnlock, 1);
  EXPECT_EQ(probe.Lock(0), 1);
  EXPECT_EQ(probe.Unlock(), 1);
}

TEST(NamedMutex, TheOwnersLastHandleTakesItsOwnershipAlong) {
  LockFolder folder;
  auto handle = std::make_unique<Kelvo_Mutex>();
  ASSERT_EQ(handle->Init(1, "dropped"), 1);
  ASSERT_EQ(handle->Lock(0), 1);
  // Unlike the case above, the destroying thread is itself the owner. Init and Lock made a depth
  // of 2, and both levels go at once.
  handle.reset();
  Kelvo_Mutex other;
  ASSERT_EQ(other.Init(0, "dropped"), 1);
  EXPECT_EQ(OnOtherThread([&] { return other.Lock(0) + other.Unlock(); }), 2);
}

TEST(NamedMutex, TheLockFileStaysInTheLockFolder) {
  LockFolder folder;
  {
    Kelvo_Mutex mutex;
    ASSERT_EQ(mutex.Init(0, "../escape/x\\y"), 1);
  }
  // The mutex is already destroyed here, so the single entry also shows that the lock file
  // outlives it.
  const std::vector<std::string> entries = folder.Entries();
  ASSERT_EQ(entries.size(), 1u);
  struct stat info;
  EXPECT_NE(stat((folder.Path() + "/../escape").c_str(), &info), 0);
  ASSERT_EQ(stat((folder.Path() + "/" + entries[0]).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A link planted where the lock file goes is not followed.
  const std::string lockFile = folder.Path() + "/" + entries[0];
  const std::string target = folder.Path() + "/target";
  ASSERT_EQ(unlink(lockFile.c_str()), 0);
  // The link points to a file that does not exist. An open that followed it would create the
  // target, which the lstat below would then find.
  ASSERT_EQ(symlink(target.c_str(), lockFile.c_str()), 0);
  Kelvo_Mutex planted;
  EXPECT_EQ(planted.Init(0, "../escape/x\\y"), 0);
  EXPECT_EQ(planted.IsValid(), 0);
  EXPECT_NE(lstat(target.c_str(), &info), 0);
}

TEST(NamedMutex, AChineseNameGivesALockFileUnderItsUtf8NameInTheFolderAsGiven) {
  LockFolder folder;  // the folder's name reaches the lock file as it is
  {
    Kelvo_Mutex mutex;
    // The backslash between the words becomes an underscore, while the equal byte inside the last
    // character must stay. Replacing byte by byte would cut that character in half.
    ASSERT_EQ(mutex.Init(0, "风控终端\\誠"), 1);  // 誠 ends in byte 0x5C
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{reinterpret_cast<const char*>(u8"风控终端_誠.lock")});
}

TEST(NamedMutex, InitFailsWhenTheLockFolderIsMissing) {
  LockFolder folder;
  // Points to a folder that was never created; Init has to report this and not make the folder
  // itself.
  setenv("KELVO_LOCK_DIR", (folder.Path() + "/missing").c_str(), 1);
  Kelvo_Mutex mutex;
  EXPECT_EQ(mutex.Init(0, "nowhere"), 0);
  EXPECT_EQ(mutex.Lock(0), 0);
}

}  // namespace
