#pragma once
// One account's answers of its instrument store, kept from one evaluation to
// the next while the store's generation holds. Each question has a place, a
// small number that the caller gives the same question every time (the
// summary: the place of an instrument among the account's positions): the
// store (a lock and a hashed look-up) is asked again only for an id that was
// not asked at that place before. Data manager thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class InstrumentInfo;
class InstrumentManager;

class StoredInstrumentMemo {
 public:
  // What store.FindInstrument(id) answers.
  const InstrumentInfo* Find(const InstrumentManager& store, size_t place, const char* id);
  // Asks the processor to fetch the answers ahead of an evaluation.
  void Prefetch() const;

 private:
  struct Answer {
    char id[32] = {};  // an instrument id as positions hold it
    const InstrumentInfo* found = nullptr;
  };
  const InstrumentManager* m_store = nullptr;
  uint64_t m_generation = 0;
  std::vector<Answer> m_answers;  // by place
};
