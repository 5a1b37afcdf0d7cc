/*
 * Keeps each pair in a queue that fixes the order and owns it, while a chained hash index leads
 * from a key to its pair. An indexed pair and its entry point at each other, so a deletion can
 * undo both links. Integer and string keys are wrapped in temporary keys that meet in the
 * Kelvo_Key overloads or ReplaceKey, and the typed shortcuts build on Insert and GetValue. Copying
 * fills a second table aside and swaps it in. The index is freed when its last entry is dropped
 * and built again for the next one.
 */
#include "Kelvo_KValueTable.h"

#include <utility>

#include "Kelvo_NetByteOrder.h"
#include "Kelvo_Queue.h"
#include "Kelvo_String.h"

namespace {
// A hash of 200 goes to bucket 200 % 97 = 6.
constexpr uint32_t kBucketCount = 97;
// The eleventh entry in use at once needs a second block.
constexpr int kEntriesPerBlock = 10;
}  // namespace

// One key of the index: a copy of the key (so a caller changing a pair's key
// through GetKeyAt cannot break a chain) and the pair it finds.
struct KValueIndexEntry {
  // Links the bucket's chain while the entry is in use and the free list otherwise, so it must be
  // read before the entry changes lists.
  KValueIndexEntry* next = nullptr;
  // Remembered so that DropEntry can unlink the entry without hashing its key again.
  uint32_t bucket = 0;
  Kelvo_Key key;
  Kelvo_KVPair* pair = nullptr;
};

// Entries stay at a fixed address inside their block, which the chains and the pairs' m_indexEntry
// pointers rely on.
struct KValueEntryBlock {
  KValueEntryBlock* next = nullptr;
  KValueIndexEntry entries[kEntriesPerBlock];
};

Kelvo_KValueTable::Kelvo_KValueTable()
    : m_pairs(new Kelvo_Queue(0, 0)), m_buckets(new KValueIndexEntry*[kBucketCount]()) {}

Kelvo_KValueTable::Kelvo_KValueTable(const Kelvo_KValueTable& other) : Kelvo_KValueTable() { *this = other; }

Kelvo_KValueTable::~Kelvo_KValueTable() {
  RemoveAll();
  delete m_pairs;
}

// ---- index ----

KValueIndexEntry* Kelvo_KValueTable::Find(const Kelvo_Key& key) const {
  // After ReleaseIndex there is no bucket array, which means that no key is indexed.
  if (m_buckets == nullptr) return nullptr;
  for (KValueIndexEntry* entry = m_buckets[key.Hash() % kBucketCount]; entry != nullptr; entry = entry->next) {
    if (entry->key == key) return entry;
  }
  return nullptr;
}

// Does not look for an equal key, so callers must know there is none; a duplicate would hide the
// older entry further down the chain.
KValueIndexEntry* Kelvo_KValueTable::NewEntry(const Kelvo_Key& key, uint32_t bucket, Kelvo_KVPair* pair) {
  if (m_buckets == nullptr) m_buckets = new KValueIndexEntry*[kBucketCount]();
  if (m_freeEntries == nullptr) {
    KValueEntryBlock* block = new KValueEntryBlock;
    block->next = m_blocks;
    m_blocks = block;
    // Each entry is pushed at the front, so entries[9] is handed out first.
    for (KValueIndexEntry& entry : block->entries) {
      entry.next = m_freeEntries;
      m_freeEntries = &entry;
    }
  }
  KValueIndexEntry* entry = m_freeEntries;
  m_freeEntries = entry->next;
  entry->key = key;
  entry->bucket = bucket;
  entry->pair = pair;
  pair->m_indexEntry = entry;
  entry->next = m_buckets[bucket];
  m_buckets[bucket] = entry;
  ++m_entryCount;
  return entry;
}

// Returns the entry to the free list. The caller must not touch it afterwards, because dropping
// the last entry in use frees all blocks.
void Kelvo_KValueTable::DropEntry(KValueIndexEntry* entry) {
  // Walking the links instead of the entries lets the head of the chain be unlinked like any
  // other.
  for (KValueIndexEntry** link = &m_buckets[entry->bucket]; *link != nullptr; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      break;
    }
  }
  if (entry->pair != nullptr) entry->pair->m_indexEntry = nullptr;
  entry->key.Clear();
  entry->pair = nullptr;
  entry->next = m_freeEntries;
  m_freeEntries = entry;
  if (--m_entryCount == 0) ReleaseIndex();
}

// The pairs are gone or no longer point at entries.
void Kelvo_KValueTable::ReleaseIndex() {
  delete[] m_buckets;
  m_buckets = nullptr;
  while (m_blocks != nullptr) {
    KValueEntryBlock* next = m_blocks->next;
    delete m_blocks;
    m_blocks = next;
  }
  m_freeEntries = nullptr;
  m_entryCount = 0;
}

// An entry that finds an equal key is pointed at this pair; else a new entry.
void Kelvo_KValueTable::Index(Kelvo_KVPair* pair) {
  KValueIndexEntry* entry = Find(pair->m_key);
  if (entry == nullptr) {
    NewEntry(pair->m_key, pair->m_key.Hash() % kBucketCount, pair);
    return;
  }
  // If pair B is given key 5 while pair A has it, the entry moves to B and A loses its link.
  // Deleting A then leaves B findable; deleting B instead removes key 5 from the index although A
  // stays in the order.
  if (entry->pair != nullptr) entry->pair->m_indexEntry = nullptr;
  entry->pair = pair;
  pair->m_indexEntry = entry;
}

// ---- pairs ----

Kelvo_KVPair* Kelvo_KValueTable::PairAt(int i) const { return static_cast<Kelvo_KVPair*>(m_pairs->PeekItemAt(i, 0)); }

Kelvo_Value* Kelvo_KValueTable::ValueAt(int i) const {
  Kelvo_KVPair* pair = PairAt(i);
  return pair ? &pair->m_value : nullptr;
}

Kelvo_KVPair* Kelvo_KValueTable::Next(Kelvo_KVPair* pair) const { return static_cast<Kelvo_KVPair*>(pair->Next()); }

// A new indexed pair with a copy of key; the key is not in the index yet.
Kelvo_KVPair* Kelvo_KValueTable::Append(const Kelvo_Key& key) {
  Kelvo_KVPair* pair = new Kelvo_KVPair;
  pair->m_key = key;
  m_pairs->AddItemAtTail(pair);
  NewEntry(key, key.Hash() % kBucketCount, pair);
  return pair;
}

// Its own index entry goes with the pair, so no entry is left pointing at it.
void Kelvo_KValueTable::DeletePair(Kelvo_KVPair* pair) {
  // Must come before the delete, since the successor is read from the pair itself. With the cursor
  // on the first of three pairs, deleting that pair moves it to the second, and GetNext then
  // returns the third.
  if (pair == m_cursor) m_cursor = Next(pair);
  if (pair->m_indexEntry != nullptr) DropEntry(pair->m_indexEntry);
  delete pair;
}

// Writes the flag into the caller's own key before the lookup. An existing pair keeps its value
// and position. The result is never null, so the Set and InsertTable shortcuts use it unchecked.
Kelvo_Value* Kelvo_KValueTable::Insert(Kelvo_Key& key) {
  key.SetCaseFlag(m_caseFlag);
  KValueIndexEntry* entry = Find(key);
  if (entry != nullptr) return &entry->pair->m_value;
  return &Append(key)->m_value;
}

// The temporary key may die on return because Append stores copies of it.
Kelvo_Value* Kelvo_KValueTable::Insert(unsigned long key) {
  Kelvo_Key k;
  k.Set(key, nullptr);
  return Insert(k);
}

Kelvo_Value* Kelvo_KValueTable::Insert(const char* key) {
  Kelvo_Key k;
  k.Set(key, 0);
  return Insert(k);
}

Kelvo_Value* Kelvo_KValueTable::GetValue(Kelvo_Key* key) {
  if (key == nullptr) return nullptr;
  key->SetCaseFlag(m_caseFlag);
  KValueIndexEntry* entry = Find(*key);
  return entry ? &entry->pair->m_value : nullptr;
}

Kelvo_Value* Kelvo_KValueTable::GetValue(unsigned long key) {
  Kelvo_Key k;
  k.Set(key, nullptr);
  return GetValue(&k);
}

Kelvo_Value* Kelvo_KValueTable::GetValue(const char* key) {
  Kelvo_Key k;
  k.Set(key, 0);
  return GetValue(&k);
}

// Works through the index entry, so a pair without one is out of reach here and needs RemoveAt or
// RemoveAll.
void Kelvo_KValueTable::Remove(Kelvo_Key& key) {
  key.SetCaseFlag(m_caseFlag);
  KValueIndexEntry* entry = Find(key);
  if (entry != nullptr) DeletePair(entry->pair);
}

void Kelvo_KValueTable::Remove(unsigned long key) {
  Kelvo_Key k;
  k.Set(key, nullptr);
  Remove(k);
}

void Kelvo_KValueTable::Remove(const char* key) {
  Kelvo_Key k;
  k.Set(key, 0);
  Remove(k);
}

void Kelvo_KValueTable::RemoveAll() {
  m_cursor = nullptr;
  m_pairs->RemoveAll();
  // The entries still point at the deleted pairs here; ReleaseIndex frees them without following
  // those pointers.
  ReleaseIndex();
}

unsigned long Kelvo_KValueTable::GetCount() const { return m_pairs->GetItemCount(); }

// ---- walking and positions ----

Kelvo_Value* Kelvo_KValueTable::GetFirst(Kelvo_Key*& key) {
  m_cursor = PairAt(0);
  key = m_cursor ? &m_cursor->m_key : nullptr;
  return m_cursor ? &m_cursor->m_value : nullptr;
}

// Past the end the cursor is none, and further calls keep returning NULL until the cursor is set
// again.
Kelvo_Value* Kelvo_KValueTable::GetNext(Kelvo_Key*& key) {
  m_cursor = m_cursor ? Next(m_cursor) : nullptr;
  key = m_cursor ? &m_cursor->m_key : nullptr;
  return m_cursor ? &m_cursor->m_value : nullptr;
}

Kelvo_Key* Kelvo_KValueTable::GetKeyAt(int i) {
  m_cursor = PairAt(i);
  return m_cursor ? &m_cursor->m_key : nullptr;
}

Kelvo_Value* Kelvo_KValueTable::GetAt(int i) {
  m_cursor = PairAt(i);
  return m_cursor ? &m_cursor->m_value : nullptr;
}

// Without an index entry, several unkeyed pairs can stand side by side.
Kelvo_Value* Kelvo_KValueTable::InsertAt(int i) {
  Kelvo_KVPair* pair = new Kelvo_KVPair;
  pair->m_key.SetCaseFlag(m_caseFlag);
  m_pairs->InsertItemAt(pair, i);
  return &pair->m_value;
}

// With three pairs, RemoveAt(10) deletes the third. The cursor moves only if it was on the deleted
// pair.
void Kelvo_KValueTable::RemoveAt(int i) {
  Kelvo_KVPair* pair = PairAt(i);
  if (pair != nullptr) DeletePair(pair);
}

// The old entry is dropped so that the old key stops finding this pair. If it was the only entry,
// the whole index is freed and Index builds it anew.
void Kelvo_KValueTable::ReplaceKey(int i, Kelvo_Key& key) {
  Kelvo_KVPair* pair = PairAt(i);
  if (pair == nullptr) return;
  if (pair->m_indexEntry != nullptr) DropEntry(pair->m_indexEntry);
  key.SetCaseFlag(m_caseFlag);
  pair->m_key = key;
  Index(pair);
}

void Kelvo_KValueTable::ModifyKey(int i, Kelvo_Key& key) { ReplaceKey(i, key); }

void Kelvo_KValueTable::ModifyKey(int i, unsigned long key) {
  Kelvo_Key k;
  k.Set(key, nullptr);
  ReplaceKey(i, k);
}

void Kelvo_KValueTable::ModifyKey(int i, const char* key) {
  Kelvo_Key k;
  k.Set(key, 0);
  ReplaceKey(i, k);
}

// ---- typed shortcuts ----

Kelvo_Value* Kelvo_KValueTable::Set(unsigned long key, const char* text) {
  Kelvo_Value* value = Insert(key);
  value->Set(text, -1);
  return value;
}

Kelvo_Value* Kelvo_KValueTable::Set(const char* key, const char* text) {
  Kelvo_Value* value = Insert(key);
  value->Set(text, -1);
  return value;
}

// A literal zero must be passed as 0L, since a plain 0 converts equally well to the text
// overload's pointer.
Kelvo_Value* Kelvo_KValueTable::Set(unsigned long key, long v) {
  Kelvo_Value* value = Insert(key);
  value->Set(v);
  return value;
}

Kelvo_Value* Kelvo_KValueTable::Set(const char* key, long v) {
  Kelvo_Value* value = Insert(key);
  value->Set(v);
  return value;
}

Kelvo_Value* Kelvo_KValueTable::SetPtr(unsigned long key, void* pointer) {
  Kelvo_Value* value = Insert(key);
  value->SetPtr(pointer);
  return value;
}

Kelvo_Value* Kelvo_KValueTable::SetPtr(const char* key, void* pointer) {
  Kelvo_Value* value = Insert(key);
  value->SetPtr(pointer);
  return value;
}

// For a key that already holds a table this discards its pairs; GetTable fetches the existing
// table instead.
Kelvo_KValueTable* Kelvo_KValueTable::InsertTable(unsigned long key) {
  Kelvo_Value* value = Insert(key);
  value->Init(VALUE_TABLE);
  return value->GetValueTable();
}

Kelvo_KValueTable* Kelvo_KValueTable::InsertTable(const char* key) {
  Kelvo_Value* value = Insert(key);
  value->Init(VALUE_TABLE);
  return value->GetValueTable();
}

Kelvo_KValueTable* Kelvo_KValueTable::InsertTable(Kelvo_Key& key) {
  Kelvo_Value* value = Insert(key);
  value->Init(VALUE_TABLE);
  return value->GetValueTable();
}

Kelvo_KValueTable* Kelvo_KValueTable::GetTable(unsigned long key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetValueTable() : nullptr;
}

Kelvo_KValueTable* Kelvo_KValueTable::GetTable(const char* key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetValueTable() : nullptr;
}

Kelvo_KValueTable* Kelvo_KValueTable::GetTable(Kelvo_Key& key) {
  Kelvo_Value* value = GetValue(&key);
  return value ? value->GetValueTable() : nullptr;
}

// NULL can also be the stored pointer itself, so it does not prove that the key is absent.
void* Kelvo_KValueTable::GetPtr(unsigned long key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetPtr() : nullptr;
}

void* Kelvo_KValueTable::GetPtr(const char* key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetPtr() : nullptr;
}

void* Kelvo_KValueTable::GetPtr(Kelvo_Key& key) {
  Kelvo_Value* value = GetValue(&key);
  return value ? value->GetPtr() : nullptr;
}

char* Kelvo_KValueTable::GetByteArray(unsigned long key, unsigned long* n) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetByteArray(n) : nullptr;
}

char* Kelvo_KValueTable::GetByteArray(const char* key, unsigned long* n) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetByteArray(n) : nullptr;
}

char* Kelvo_KValueTable::GetByteArray(Kelvo_Key& key, unsigned long* n) {
  Kelvo_Value* value = GetValue(&key);
  return value ? value->GetByteArray(n) : nullptr;
}

// A result of 0 does not tell an absent key from a stored zero; GetValue does.
uint32_t Kelvo_KValueTable::GetBaseValue(unsigned long key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetULong() : 0;
}

uint32_t Kelvo_KValueTable::GetBaseValue(const char* key) {
  Kelvo_Value* value = GetValue(key);
  return value ? value->GetULong() : 0;
}

uint32_t Kelvo_KValueTable::GetBaseValue(Kelvo_Key& key) {
  Kelvo_Value* value = GetValue(&key);
  return value ? value->GetULong() : 0;
}

// ---- copies and comparison ----

// Into this fresh table, whose case flag the copied keys take.
void Kelvo_KValueTable::CopyPairs(const Kelvo_KValueTable& other) {
  for (Kelvo_KVPair* pair = other.PairAt(0); pair != nullptr; pair = other.Next(pair)) {
    // Insert changes the flag of the key it is given, so it gets a copy and the source stays as it
    // was. Equal keys merge: 5=a, 7=b, 5=c becomes 5=c, 7=b.
    Kelvo_Key key(pair->m_key);
    *Insert(key) = pair->m_value;
  }
}

// Exchanges the pairs and the index; both cursors become none.
void Kelvo_KValueTable::Swap(Kelvo_KValueTable& other) {
  // The case flags are not exchanged; callers settle them beforehand.
  std::swap(m_pairs, other.m_pairs);
  std::swap(m_buckets, other.m_buckets);
  std::swap(m_blocks, other.m_blocks);
  std::swap(m_freeEntries, other.m_freeEntries);
  std::swap(m_entryCount, other.m_entryCount);
  m_cursor = nullptr;
  other.m_cursor = nullptr;
}

Kelvo_KValueTable& Kelvo_KValueTable::operator=(const Kelvo_KValueTable& other) {
  if (&other == this) return *this;
  // Built aside first: the other may be a table nested in this one.
  Kelvo_KValueTable copy;
  copy.m_caseFlag = other.m_caseFlag;
  copy.CopyPairs(other);
  m_caseFlag = other.m_caseFlag;
  // The old pairs now belong to copy and are freed with it at return, along with the other table
  // if it was nested in them.
  Swap(copy);
  return *this;
}

Kelvo_KValueTable* Kelvo_KValueTable::Add(const Kelvo_KValueTable& other) {
  if (&other == this) return this;
  // The pairs held so far are replaced, not extended.
  Kelvo_KValueTable copy;
  copy.m_caseFlag = m_caseFlag;
  copy.CopyPairs(other);
  Swap(copy);
  return this;
}

bool operator==(const Kelvo_KValueTable& a, const Kelvo_KValueTable& b) {
  if (a.GetCount() != b.GetCount()) return false;
  // Equal counts ensure that y is a pair whenever x is, so it needs no null check. Keys 1, 2 and
  // keys 2, 1 compare unequal.
  Kelvo_KVPair* y = b.PairAt(0);
  for (Kelvo_KVPair* x = a.PairAt(0); x != nullptr; x = a.Next(x), y = b.Next(y)) {
    if (*x != *y) return false;
  }
  return true;
}

bool operator!=(const Kelvo_KValueTable& a, const Kelvo_KValueTable& b) { return !(a == b); }

// ---- dump and import ----

unsigned long Kelvo_KValueTable::Dump(Kelvo_String* target) const {
  if (target == nullptr) return 0;
  // The target may already hold bytes: an empty table appended to 10 bytes gives length 12 and a
  // result of 2.
  const unsigned long before = target->length();
  target->Write(static_cast<unsigned short>(GetCount() & 0xFFFFu));
  for (Kelvo_KVPair* pair = PairAt(0); pair != nullptr; pair = Next(pair)) {
    pair->m_key.Dump(target);
    pair->m_value.Dump(target);
  }
  return target->length() - before;
}

unsigned long Kelvo_KValueTable::Import(const char* bytes, int length) {
  // The old pairs go even when the input turns out to be null, empty or too short.
  RemoveAll();
  if (bytes == nullptr || length <= 0) return 0;
  if (length < 2) return static_cast<unsigned long>(length);
  unsigned short count = 0;
  NB_ToValue(bytes, count);
  if (count == 0) return 2;
  int consumed = 2;
  // Key and value imports never return more than they are given, so consumed
  // stays within length.
  for (unsigned int n = 0; n < count && consumed < length; ++n) {
    Kelvo_KVPair* pair = new Kelvo_KVPair;
    m_pairs->AddItemAtTail(pair);
    consumed += static_cast<int>(pair->m_key.Import(bytes + consumed, length - consumed));
    consumed += static_cast<int>(pair->m_value.Import(bytes + consumed, length - consumed));
    // Indexing waits until the key has been read, because the entry stores a copy of it.
    Index(pair);
  }
  return static_cast<unsigned long>(consumed);
}
