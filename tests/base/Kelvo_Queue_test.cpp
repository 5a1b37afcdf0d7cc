/*
 * Exercises Kelvo_Queue together with Kelvo_QueueObject, whose elements know their neighbours and
 * their queue. Elements move either through the queue, by position, or through themselves, by
 * placing, shifting or removing, and both ways must keep links, count and wait event in step. A
 * queue deletes what it still holds, while a removed element belongs to the caller, so the tests
 * delete those. Named gives each element a text, which lets a whole order be compared as one
 * string.
 */
#include "Kelvo_Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Kelvo_String.h"

namespace {

// Shared by all tests of this file, so a test that counts deletions sets it to 0 first.
std::atomic<int> g_deleted{0};

class Named : public Kelvo_QueueObject {
 public:
  explicit Named(std::string n) : name(std::move(n)) {}
  ~Named() override { ++g_deleted; }
  int GetType() override { return 7; }
  std::string name;
};

// Passing 0 peeks without waiting. The walk goes from element to element, so no other thread may
// change the queue meanwhile, and the cast requires that every element is a Named.
std::string Names(Kelvo_Queue& queue) {
  std::string out;
  for (Kelvo_QueueObject* item = queue.PeekHead(0); item != nullptr; item = item->Next()) {
    out += static_cast<Named*>(item)->name;
  }
  return out;
}

// Follows the backward links, which a walk from the head would never notice to be broken.
std::string NamesBackwards(Kelvo_Queue& queue) {
  std::string out;
  for (Kelvo_QueueObject* item = queue.PeekTail(0); item != nullptr; item = item->Pre()) {
    out += static_cast<Named*>(item)->name;
  }
  return out;
}

void Fill(Kelvo_Queue& queue, const std::string& names) {
  for (char c : names) queue.AddItemAtTail(new Named(std::string(1, c)));
}

// The reference is valid only as long as the element lives; the text for null is static so that it
// outlives the call.
const std::string& NameOf(Kelvo_QueueObject* item) {
  static const std::string none = "(null)";
  return item ? static_cast<Named*>(item)->name : none;
}

TEST(KelvoQueue, PositionsForInsertPeekAndRemove) {
  Kelvo_Queue queue;
  EXPECT_EQ(queue.PeekItemAt(5, 0), nullptr);
  EXPECT_EQ(queue.RemoveItemAt(-1, 0), nullptr);
  Fill(queue, "abc");
  // Any position outside the queue, negative ones included, means the last element; only an empty
  // queue gives null.
  EXPECT_EQ(NameOf(queue.PeekItemAt(5, 0)), "c");
  EXPECT_EQ(NameOf(queue.PeekItemAt(-7, 0)), "c");
  EXPECT_EQ(NameOf(queue.PeekItemAt(1, 0)), "b");
  queue.InsertItemAt(new Named("x"), 1);
  EXPECT_EQ(Names(queue), "axbc");
  queue.InsertItemAt(new Named("y"), 9);
  queue.AddItemAtHead(new Named("z"));
  EXPECT_EQ(Names(queue), "zaxbcy");
  EXPECT_EQ(NamesBackwards(queue), "ycbxaz");
  EXPECT_EQ(NameOf(queue.PeekItemAt(4, 0)), "c");  // walked from the tail
  // In "zaxbcy" position 2 is "x". Once removed it must have no owner and no neighbour left, and
  // the count falls from 6 to 5.
  Kelvo_QueueObject* removed = queue.RemoveItemAt(2, 0);
  EXPECT_EQ(NameOf(removed), "x");
  EXPECT_EQ(removed->GetOwner(), nullptr);
  EXPECT_EQ(removed->Next(), nullptr);
  delete removed;
  EXPECT_EQ(queue.GetItemCount(), 5u);
  EXPECT_EQ(queue.PeekHead(0)->Pre(), nullptr);
  EXPECT_EQ(queue.PeekTail(0)->Next(), nullptr);
  EXPECT_EQ(queue.InsertItemAt(nullptr, 0), nullptr);
  EXPECT_EQ(queue.PeekHead(0)->GetType(), 7);
}

TEST(KelvoQueue, ElementsMoveBetweenQueuesAndUnlinkWhenDeleted) {
  Kelvo_Queue a, b;
  Fill(a, "p");
  Kelvo_QueueObject* p = a.PeekHead(0);
  EXPECT_EQ(a.WaitData(0), 0);
  // The element is still in a. Adding it to b has to unlink it there first, or both queues would
  // hold it.
  b.AddItemAtTail(p);
  EXPECT_EQ(a.GetItemCount(), 0u);
  EXPECT_EQ(b.GetItemCount(), 1u);
  EXPECT_EQ(p->GetOwner(), &b);
  EXPECT_NE(a.WaitData(0), 0);  // a's event was reset when it became empty
  EXPECT_EQ(b.WaitData(0), 0);
  // Deleting a queued element takes it out of its queue, so b's count and event follow without a
  // call to b.
  delete p;
  EXPECT_EQ(b.GetItemCount(), 0u);
  EXPECT_NE(b.WaitData(0), 0);

  Fill(a, "ac");
  Named* bItem = new Named("b");
  b.AddItemAtTail(bItem);
  EXPECT_EQ(a.PeekHead(0)->AddItemAfter(bItem), bItem);
  EXPECT_EQ(Names(a), "abc");
  EXPECT_EQ(b.GetItemCount(), 0u);
  Named* zero = new Named("0");
  EXPECT_EQ(a.PeekHead(0)->AddItemBefore(zero), zero);
  EXPECT_EQ(Names(a), "0abc");
  // This one lives on the stack and must not enter a queue, which would delete it.
  Named loose("l");
  EXPECT_EQ(loose.AddItemAfter(zero), nullptr);  // not queued itself
  EXPECT_EQ(zero->AddItemAfter(zero), nullptr);
  a.PeekTail(0)->ToHead();
  EXPECT_EQ(Names(a), "c0ab");
  a.PeekHead(0)->ToTail();
  EXPECT_EQ(Names(a), "0abc");
  Kelvo_QueueObject* taken = a.PeekItemAt(1, 0);
  taken->Remove();  // "a" lives on outside the queue
  EXPECT_EQ(Names(a), "0bc");
  EXPECT_EQ(a.GetItemCount(), 3u);
  EXPECT_EQ(taken->GetOwner(), nullptr);
  delete taken;
}

TEST(KelvoQueue, RemoveAllAndDestructionDeleteEveryElement) {
  g_deleted = 0;
  {
    Kelvo_Queue queue;
    Fill(queue, "abcd");
    queue.RemoveAll();
    EXPECT_EQ(g_deleted, 4);
    EXPECT_EQ(queue.GetItemCount(), 0u);
    Fill(queue, "ef");
  }
  // Four from RemoveAll, and two more from the destructor at the end of the block.
  EXPECT_EQ(g_deleted, 6);
}

TEST(KelvoQueue, WaitsForDataOutsideTheLock) {
  Kelvo_Queue withEvent;
  EXPECT_EQ(withEvent.RemoveItemAtHead(30), nullptr);  // times out
  withEvent.Signal();
  EXPECT_EQ(withEvent.RemoveItemAtHead(1000), nullptr);  // signalled: returns at once with nothing
  EXPECT_EQ(withEvent.WaitData(0), 0);  // stays set until the count next drops to 0

  Kelvo_Queue withoutEvent(1, 0);
  // Without an event the answer is 0 although the queue is empty, so 0 does not promise an
  // element; the removal below still returns null.
  EXPECT_EQ(withoutEvent.WaitData(1000), 0);
  EXPECT_EQ(withoutEvent.RemoveItemAtHead(1000), nullptr);

  Kelvo_Queue handOver;
  std::thread producer([&] { handOver.AddItemAtTail(new Named("late")); });
  // Works whether the producer runs before or after this call. If the wait held the queue's lock,
  // the producer could never add its element.
  Kelvo_QueueObject* item = handOver.RemoveItemAtHead();  // waits without limit
  producer.join();
  EXPECT_EQ(NameOf(item), "late");
  delete item;
}

TEST(KelvoQueue, ProducersAndAConsumerLoseNothing) {
  g_deleted = 0;
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 20000;
  Kelvo_Queue queue;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&queue, p] {
      for (int i = 0; i < kPerProducer; ++i) queue.AddItemAtTail(new Named(std::to_string(p)));
    });
  }
  int taken[kProducers] = {};
  int total = 0;
  while (total < kProducers * kPerProducer) {
    Kelvo_QueueObject* item = queue.RemoveItemAtHead(10);
    // Null only means that 10 ms passed without an element, so the loop tries again until all
    // 80000 have arrived.
    if (item == nullptr) continue;
    ++taken[std::stoi(static_cast<Named*>(item)->name)];
    ++total;
    delete item;
  }
  for (std::thread& t : producers) t.join();
  // Counting per producer reveals a lost element even if another one was delivered twice.
  for (int p = 0; p < kProducers; ++p) EXPECT_EQ(taken[p], kPerProducer);
  EXPECT_EQ(g_deleted, kProducers * kPerProducer);
  EXPECT_EQ(queue.GetItemCount(), 0u);
}

int ByName(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  return static_cast<Named*>(a)->name.compare(static_cast<Named*>(b)->name);
}

// Looks at the first letter alone, so "a1" and "a2" count as equal and their order can be checked.
int ByFirstLetter(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void*) {
  return static_cast<Named*>(a)->name[0] - static_cast<Named*>(b)->name[0];
}

// The last argument is the pointer given to QSort, which here leads to the call counter.
int AlwaysOne(Kelvo_QueueObject*, Kelvo_QueueObject*, void* calls) {
  ++*static_cast<int*>(calls);
  return 1;
}

TEST(KelvoQueue, QSort) {
  Kelvo_Queue queue;
  Fill(queue, "dbeacfhg");
  queue.QSort(ByName, nullptr);
  EXPECT_EQ(Names(queue), "abcdefgh");
  EXPECT_EQ(NamesBackwards(queue), "hgfedcba");
  EXPECT_EQ(queue.GetItemCount(), 8u);

  // Not an order: both (first, last) and (last, first) answer 1.
  Kelvo_Queue odd;
  Fill(odd, "cab");
  int calls = 0;
  // After two answers that contradict each other the elements stay where they were.
  odd.QSort(AlwaysOne, &calls);
  EXPECT_EQ(Names(odd), "cab");
  EXPECT_EQ(calls, 2);

  // Two equal elements keep their order; two unequal ones swap.
  Kelvo_Queue pair;
  pair.AddItemAtTail(new Named("a1"));
  pair.AddItemAtTail(new Named("a2"));
  pair.QSort(ByFirstLetter, nullptr);
  EXPECT_EQ(Names(pair), "a1a2");
  Kelvo_Queue swap;
  Fill(swap, "ba");
  swap.QSort(ByName, nullptr);
  EXPECT_EQ(Names(swap), "ab");

  // A larger shuffled queue comes out sorted, nothing lost.
  Kelvo_Queue many;
  std::vector<int> values;
  // 7919 shares no factor with 1000, so the values are 0 to 999, each exactly once, in mixed
  // order: 0, 919, 838 and so on.
  for (int i = 0; i < 1000; ++i) values.push_back((i * 7919) % 1000);
  // Padding to four digits makes text order equal number order; without it "10" would sort before
  // "9".
  for (int v : values) many.AddItemAtTail(new Named(std::string(4 - std::to_string(v).size(), '0') + std::to_string(v)));
  many.QSort(ByName, nullptr);
  EXPECT_EQ(many.GetItemCount(), 1000u);
  int expected = 0;
  for (Kelvo_QueueObject* item = many.PeekHead(0); item != nullptr; item = item->Next(), ++expected) {
    EXPECT_EQ(std::stoi(static_cast<Named*>(item)->name), expected);
  }
}

TEST(KelvoQueueObject, TypeNameIsUnknown) {
  Named item("x");
  EXPECT_STREQ(item.Kelvo_QueueObject::GetTypename(nullptr), "unknown");
  // The earlier text shows that the name replaces the content and is not appended.
  Kelvo_String out("before");
  EXPECT_STREQ(item.GetTypename(&out), "unknown");
  EXPECT_EQ(out == "unknown", 1);
  Kelvo_QueueObject plain;
  EXPECT_EQ(plain.GetType(), 0);
}

}  // namespace
