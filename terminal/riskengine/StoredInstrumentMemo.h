#pragma once
// One account's answers of its instrument store, by the place of each
// instrument among the account's positions, kept from one evaluation to the
// next while the store's generation holds: the store (a lock and a hashed
// look-up) is asked again only for an instrument the account did not hold at
// that place before. Data manager thread.
#include <cstddef>
#include <cstdint>
#include <vector>

class InstrumentInfo;
class InstrumentManager;

class StoredInstrumentMemo {
 public:
  // What store.FindInstrument(id) answers, for the instrument at place.
  const InstrumentInfo* Find(const InstrumentManager& store, size_t place, const char* id);

 private:
  struct Answer {
    char id[32] = {};  // an instrument id as positions hold it
    const InstrumentInfo* found = nullptr;
  };
  const InstrumentManager* m_store = nullptr;
  uint64_t m_generation = 0;
  std::vector<Answer> m_answers;  // by place
};
