// Hand-over through a Kelvo_Queue from a producer thread to a consumer thread,
// the way the data manager and the cache centre take their messages.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "Kelvo_Queue.h"

namespace {

class Message : public Kelvo_QueueObject {
 public:
  explicit Message(int64_t v) : value(v) {}
  int64_t value;
};

void QueueHandOver(benchmark::State& state) {
  const int64_t batch = state.range(0);
  for (auto _ : state) {
    Kelvo_Queue queue;
    std::thread producer([&] {
      for (int64_t i = 0; i < batch; ++i) queue.AddItemAtTail(new Message(i));
    });
    int64_t sum = 0;
    for (int64_t taken = 0; taken < batch;) {
      Kelvo_QueueObject* item = queue.RemoveItemAtHead(10);
      if (item == nullptr) continue;
      sum += static_cast<Message*>(item)->value;
      delete item;
      ++taken;
    }
    producer.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(QueueHandOver)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread adding at the tail and taking at the head: the cost of the queue alone.
void QueueSingleThread(benchmark::State& state) {
  Kelvo_Queue queue;
  int64_t i = 0;
  for (auto _ : state) {
    queue.AddItemAtTail(new Message(i++));
    delete queue.RemoveItemAtHead(0);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(QueueSingleThread);

}  // namespace
