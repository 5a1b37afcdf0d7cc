#pragma once
// One key with one value: an element of a key/value table's order list. The
// table that holds a pair owns it.
#include "Kelvo_Key.h"
#include "Kelvo_QueueObject.h"
#include "Kelvo_Value.h"

struct KValueIndexEntry;

class Kelvo_KVPair : public Kelvo_QueueObject {
 public:
  Kelvo_KVPair();
  ~Kelvo_KVPair() override;

  Kelvo_Key m_key;
  Kelvo_Value m_value;

 private:
  friend class Kelvo_KValueTable;
  KValueIndexEntry* m_indexEntry = nullptr;  // the table's index entry that finds this pair, if any
};

// Equal keys and equal values.
bool operator==(const Kelvo_KVPair& a, const Kelvo_KVPair& b);
bool operator!=(const Kelvo_KVPair& a, const Kelvo_KVPair& b);
