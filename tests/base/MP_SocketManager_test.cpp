#include "MP_SocketManager.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "Kelvo_String.h"
#include "SocketManagerRegistry.h"
#include "SocketTestSupport.h"

using namespace sockettest;

namespace {

using Kind = RecordingClient::Kind;

// As the library's shut-down does: every engine stopped before the process ends.
class SocketEngines : public ::testing::Environment {
 public:
  void TearDown() override { FreeSocketManagers(); }
};
::testing::Environment* const g_socketEngines = ::testing::AddGlobalTestEnvironment(new SocketEngines);

// Threads of this process whose name starts with prefix.
int ThreadsNamed(const std::string& prefix) {
  DIR* tasks = opendir("/proc/self/task");
  int n = 0;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    n += name.rfind(prefix, 0) == 0 ? 1 : 0;
  }
  closedir(tasks);
  return n;
}

// A thread that has signalled its end may still be listed for a moment
// while the system tears it down: waits up to a second for the count.
int ThreadsNamedSettled(const std::string& prefix, int expected) {
  int n = ThreadsNamed(prefix);
  for (int k = 0; k < 100 && n != expected; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = ThreadsNamed(prefix);
  }
  return n;
}

TEST(MP_SocketManager, IdsCarrySlotAndAGenerationThatIsNeverZero) {
  MP_SocketManager engine;
  engine.StopThreads();  // the table alone: nothing is connected
  RecordingClient handler;
  handler.GetPeerAddr()->Init("127.0.0.1", 9);

  // One slot reused 65,536 times: the generation runs 1..65535 and starts again at 1.
  for (uint32_t k = 0; k < 65536; ++k) {
    const uint32_t id = engine.Connect(&handler);
    ASSERT_EQ(id >> 16, 0u);
    ASSERT_EQ(id & 0xFFFFu, k % 65535 + 1) << "allocation " << k;
    engine.Close(id);
  }

  // A released id never reaches the item's next user.
  const uint32_t old = engine.Connect(&handler);
  engine.Close(old);
  const uint32_t current = engine.Connect(&handler);
  ASSERT_EQ(current >> 16, old >> 16);  // the same slot
  ASSERT_NE(current, old);
  engine.Close(old);  // ignored
  Kelvo_String* stale = new Kelvo_String("stale");
  EXPECT_EQ(engine.SendData(old, stale), 0);
  ASSERT_NE(stale, nullptr);  // refused: still ours
  delete stale;
  Kelvo_String* queued = new Kelvo_String("queued");
  EXPECT_EQ(engine.SendData(current, queued), 1);  // waits for a connection; the engine frees it
  EXPECT_EQ(queued, nullptr);
  Kelvo_String* none = nullptr;
  EXPECT_EQ(engine.SendData(current, none), 0);
  EXPECT_EQ(engine.SendData(0, queued), 0);

  // A second item takes the next slot.
  const uint32_t other = engine.Connect(&handler);
  EXPECT_EQ(other >> 16, 1u);
}

struct ScheduleCase {
  const char* name;
  bool closeTheEarlierOne;
};

// A waits 1,000 ms; B, failing just after, waits 600 ms and so goes before A
// in the reconnect queue. A stays due at 1,000 ms whether B stays or goes.
TEST(MP_SocketManager, ReconnectScheduleKeepsEveryDueTime) {
  const ScheduleCase cases[] = {{"B stays", false}, {"B is closed while waiting", true}};
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    RawListener refusing(false);
    RecordingClient a;
    RecordingClient b;
    a.m_connectFaildDelay = [](int count) { return count == 1 ? 1000 : -1; };
    b.m_connectFaildDelay = [](int count) { return count == 1 ? 600 : -1; };
    ASSERT_NE(a.Connect("127.0.0.1", refusing.Port()), 0u);
    const auto aFirst = a.WaitFor(Kind::ConnectFaild, 1);
    ASSERT_EQ(aFirst.size(), 1u);
    ASSERT_NE(b.Connect("127.0.0.1", refusing.Port()), 0u);
    const auto bFirst = b.WaitFor(Kind::ConnectFaild, 1);
    ASSERT_EQ(bFirst.size(), 1u);
    if (c.closeTheEarlierOne) b.Close();

    const auto aBoth = a.WaitFor(Kind::ConnectFaild, 2);
    ASSERT_EQ(aBoth.size(), 2u);
    const int64_t aWaited = aBoth[1].atMs - aBoth[0].atMs;
    EXPECT_GE(aWaited, 990);
    EXPECT_LT(aWaited, 1450);  // not pushed back by B's 600 ms
    if (!c.closeTheEarlierOne) {
      const auto bBoth = b.WaitFor(Kind::ConnectFaild, 2);
      ASSERT_EQ(bBoth.size(), 2u);
      EXPECT_GE(bBoth[1].atMs - bBoth[0].atMs, 590);
      EXPECT_LT(bBoth[1].atMs, aBoth[1].atMs);
    } else {
      EXPECT_EQ(b.OfKind(Kind::ConnectFaild).size(), 1u);
    }
  }
}

// Connections in their retry wait are closed while others are opened, from
// several threads: an item is never handed to two connections, so every
// handler keeps its own slot and goes on getting its own callbacks.
TEST(MP_SocketManager, ClosingInTheRetryWaitNeverHandsAnItemOutTwice) {
  constexpr int kThreads = 6;
  constexpr int kPerThread = 2;
  constexpr int kRounds = 20000;
  MP_SocketManager engine;
  RawListener refusing(false);
  std::vector<std::unique_ptr<RecordingClient>> handlers;
  std::vector<uint32_t> ids(kThreads * kPerThread);
  for (int k = 0; k < kThreads * kPerThread; ++k) {
    handlers.push_back(std::make_unique<RecordingClient>());
    handlers.back()->SetManager(&engine);
    handlers.back()->m_connectFaildDelay = [](int) { return 0; };  // tried again at the next step, for ever
    ids[static_cast<size_t>(k)] = handlers.back()->Connect("127.0.0.1", refusing.Port());
    ASSERT_NE(ids[static_cast<size_t>(k)], 0u);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const size_t k = static_cast<size_t>(t * kPerThread + round % kPerThread);
        handlers[k]->Close();
        ids[k] = handlers[k]->Connect("127.0.0.1", refusing.Port());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<uint32_t> slots;
  for (size_t k = 0; k < ids.size(); ++k) {
    ASSERT_NE(ids[k], 0u) << "handler " << k;
    EXPECT_TRUE(slots.insert(ids[k] >> 16).second) << "handler " << k << " shares slot " << (ids[k] >> 16);
  }
  for (size_t k = 0; k < handlers.size(); ++k) {
    const size_t seen = handlers[k]->OfKind(Kind::ConnectFaild).size();
    EXPECT_GT(handlers[k]->WaitFor(Kind::ConnectFaild, seen + 1).size(), seen) << "handler " << k << " went silent";
    EXPECT_EQ(handlers[k]->Overlaps(), 0);
  }
  for (auto& handler : handlers) handler->Close();
  engine.StopThreads();
}

TEST(MP_SocketManager, RegistryHandsOutOneClientEngineAndAServerEngineEach) {
  Kelvo_SocketManagerHelper* client = GetSocketManager(SocketManagerKind::Client);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetSocketManager(SocketManagerKind::Client), client);
  EXPECT_EQ(client->GetKind(), SocketManagerKind::Client);

  Kelvo_SocketManagerHelper* first = GetSocketManager(SocketManagerKind::Server);
  Kelvo_SocketManagerHelper* second = GetSocketManager(SocketManagerKind::Server);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(first, client);
  EXPECT_TRUE(first->IsReserved());
  EXPECT_TRUE(second->IsReserved());
  EXPECT_EQ(first->GetKind(), SocketManagerKind::Server);
  first->SetReserved(false);
  EXPECT_EQ(GetSocketManager(SocketManagerKind::Server), first);  // free again, so handed out again
  first->SetReserved(false);
  second->SetReserved(false);
}

TEST(MP_SocketManager, StoppingTheRegistryEndsEveryEngineThread) {
  GetSocketManager(SocketManagerKind::Client);
  EXPECT_GE(ThreadsNamed("SockTranferWork"), 1);
  EXPECT_GE(ThreadsNamed("SockConnectWork"), 1);
  StopSocketManagers();
  EXPECT_EQ(ThreadsNamedSettled("SockTranferWork", 0), 0);
  EXPECT_EQ(ThreadsNamedSettled("SockConnectWork", 0), 0);
  FreeSocketManagers();

  // A later request makes a new engine that works.
  InitSocketManagers();
  RawListener listener;
  RecordingClient client;
  ASSERT_NE(client.Connect("127.0.0.1", listener.Port()), 0u);
  const int peer = listener.Accept();
  EXPECT_GE(peer, 0);
  EXPECT_EQ(client.WaitFor(Kind::ConnectOk, 1).size(), 1u);
  EXPECT_EQ(ThreadsNamedSettled("SockTranferWork", 1), 1);
  client.Close();
  close(peer);
}

}  // namespace
