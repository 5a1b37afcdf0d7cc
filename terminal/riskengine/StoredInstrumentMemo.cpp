/*
 * Answers an instrument look-up from a slot kept per place and goes to the store only when the
 * slot holds another id. A different store or generation empties all slots first, so a kept
 * pointer is handed out only under the generation it was read in.
 */
#include "StoredInstrumentMemo.h"

#include <cstring>

#include "InstrumentManager.h"

const InstrumentInfo* StoredInstrumentMemo::Find(const InstrumentManager& store, size_t place, const char* id) {
  // Read before the look-up: a change after it makes the next call ask again.
  const uint64_t generation = store.GetGeneration();
  if (m_store != &store || m_generation != generation) {
    m_store = &store;
    m_generation = generation;
    m_answers.clear();
  }
  // A place reused for another id fails the comparison, and the new answer then overwrites its
  // slot.
  if (place < m_answers.size() && std::strcmp(m_answers[place].id, id) == 0) return m_answers[place].found;
  const InstrumentInfo* found = store.FindInstrument(id);
  const size_t length = std::strlen(id);
  // An id of 32 or more characters has no room for its terminator, so it is answered but not kept.
  if (length >= sizeof Answer::id) return found;
  if (place >= m_answers.size()) m_answers.resize(place + 1);
  Answer& answer = m_answers[place];
  std::memcpy(answer.id, id, length + 1);
  answer.found = found;
  return found;
}

void StoredInstrumentMemo::Prefetch() const {
  const char* begin = reinterpret_cast<const char*>(m_answers.data());
  for (size_t offset = 0; offset < m_answers.size() * sizeof(Answer); offset += 64) __builtin_prefetch(begin + offset);
}
