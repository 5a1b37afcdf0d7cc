#pragma once
// The state machine's hashed lookups: 17 buckets, each a queue without lock
// or event, keyed by an event text (compared with case), an event id, a
// parameter and an any-parameter flag. The map points at values it does not own.
#include <cstdint>
#include <memory>

#include "Kelvo_Hash.h"
#include "Kelvo_Queue.h"
#include "Kelvo_QueueObject.h"
#include "Kelvo_String.h"

struct FSMKey {
  const char* text = nullptr;  // null: the key has no text
  uint32_t id = 0;
  int32_t param = 0;
  bool anyParam = false;
};

template <class Value>
class FSMHashMap {
 public:
  static constexpr uint32_t BucketCount = 17;

  FSMHashMap() = default;
  FSMHashMap(const FSMHashMap&) = delete;
  FSMHashMap& operator=(const FSMHashMap&) = delete;

  // A key already present gets the new value.
  void Put(const FSMKey& key, Value* value) {
    if (Entry* entry = FindEntry(key)) {
      entry->m_value = value;
      return;
    }
    std::unique_ptr<Kelvo_Queue>& bucket = m_buckets[BucketOf(key)];
    if (!bucket) bucket = std::make_unique<Kelvo_Queue>(0, 0);
    bucket->AddItemAtTail(new Entry(key, value));
  }

  Value* Find(const FSMKey& key) const {
    Entry* entry = FindEntry(key);
    return entry ? entry->m_value : nullptr;
  }

 private:
  class Entry : public Kelvo_QueueObject {
   public:
    Entry(const FSMKey& key, Value* value)
        : m_hasText(key.text != nullptr),
          m_text(key.text),
          m_id(key.id),
          m_param(key.param),
          m_anyParam(key.anyParam),
          m_value(value) {}

    bool Matches(const FSMKey& key) const {
      if (m_hasText != (key.text != nullptr)) return false;
      if (m_hasText && !(m_text == key.text)) return false;
      return m_id == key.id && m_anyParam == key.anyParam && (m_anyParam || m_param == key.param);
    }

    bool m_hasText;
    Kelvo_String m_text;
    uint32_t m_id;
    int32_t m_param;
    bool m_anyParam;
    Value* m_value;
  };

  static uint32_t BucketOf(const FSMKey& key) {
    uint32_t h = key.text ? Kelvo_HashKey(key.text) : 0;
    h = h * 33u + Kelvo_HashKey(key.id);
    if (!key.anyParam) h = h * 33u + Kelvo_HashKey(key.param);
    return h % BucketCount;
  }

  Entry* FindEntry(const FSMKey& key) const {
    const std::unique_ptr<Kelvo_Queue>& bucket = m_buckets[BucketOf(key)];
    if (!bucket) return nullptr;
    for (Kelvo_QueueObject* item = bucket->PeekHead(0); item != nullptr; item = item->Next()) {
      Entry* entry = static_cast<Entry*>(item);
      if (entry->Matches(key)) return entry;
    }
    return nullptr;
  }

  // Made on first use; a state has three maps and most buckets stay empty.
  std::unique_ptr<Kelvo_Queue> m_buckets[BucketCount];
};
