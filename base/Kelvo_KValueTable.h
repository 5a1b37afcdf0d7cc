#pragma once
// A table of key/value pairs that keeps the order in which pairs were added and
// finds a pair by its key through a hashed index of 97 chained buckets (bucket
// = key hash modulo 97; it never grows). A table is itself a value
// (VALUE_TABLE), so tables nest. No locking: one thread at a time.
//
// Operations that take a key come with an integer key (its low 32 bits), a
// string key (built with the table's case flag; NULL is the empty key, a key
// like any other) and a Kelvo_Key, whose case flag is set to the table's first.
//
// Pairs made by InsertAt are not indexed until ModifyKey gives them a key. When
// two pairs carry equal keys (ModifyKey, Import), lookups find the later one;
// the other stays in the order and is no longer found by key.
//
// The cursor is the one iteration state: GetFirst, GetNext, GetKeyAt and GetAt
// move it; removing the pair at the cursor steps it to the next pair (so the
// following GetNext returns the pair after that one).
#include <cstdint>

#include "Kelvo_KVPair.h"

class Kelvo_Queue;
class Kelvo_String;
struct KValueIndexEntry;
struct KValueEntryBlock;

class Kelvo_KValueTable {
 public:
  Kelvo_KValueTable();
  // A copy made as assignment makes it.
  Kelvo_KValueTable(const Kelvo_KValueTable& other);
  virtual ~Kelvo_KValueTable();

  // Replaces the pairs by copies of the other's, in its order (Insert of each
  // key, then assignment of its value), and takes its case flag; every copied
  // key gets that flag. The cursor becomes none. Pairs with equal keys (the
  // unkeyed pairs of InsertAt among them) end up as one pair.
  Kelvo_KValueTable& operator=(const Kelvo_KValueTable& other);
  // The same, keeping this table's case flag, which the copied keys take.
  Kelvo_KValueTable* Add(const Kelvo_KValueTable& other);

  // The value of the pair with this key, or of a new pair (copy of the key,
  // empty value) appended and indexed.
  Kelvo_Value* Insert(unsigned long key);
  Kelvo_Value* Insert(const char* key);
  Kelvo_Value* Insert(Kelvo_Key& key);
  // The pair's value, or NULL.
  Kelvo_Value* GetValue(unsigned long key);
  Kelvo_Value* GetValue(const char* key);
  Kelvo_Value* GetValue(Kelvo_Key* key);
  // Deletes the pair with this key; no pair, no effect.
  void Remove(unsigned long key);
  void Remove(const char* key);
  void Remove(Kelvo_Key& key);
  void RemoveAll();

  // For keys given later; keys already in the table keep theirs.
  void SetCaseFlag(int flag) { m_caseFlag = flag; }
  int GetCaseFlag() const { return m_caseFlag; }
  unsigned long GetCount() const;

  // Cursor walk: the key pointer is set to the pair's key, the pair's value is
  // returned; NULL and NULL at the end, on an empty table or with no cursor.
  Kelvo_Value* GetFirst(Kelvo_Key*& key);
  Kelvo_Value* GetNext(Kelvo_Key*& key);
  // The pair at position i (negative or too large: the last); the cursor
  // moves there. NULL on an empty table.
  Kelvo_Key* GetKeyAt(int i);
  Kelvo_Value* GetAt(int i);

  // A new unindexed pair with an empty key, put before position i (negative or
  // too large: appended); returns its value.
  Kelvo_Value* InsertAt(int i);
  // Deletes the pair picked as GetAt picks it.
  void RemoveAt(int i);
  // Gives the pair picked as GetAt picks it (the cursor stays) a new key with
  // the table's case flag and indexes it; a pair already found by that key is
  // no longer found by it.
  void ModifyKey(int i, unsigned long key);
  void ModifyKey(int i, const char* key);
  void ModifyKey(int i, Kelvo_Key& key);

  // Insert, then the value becomes the text (VALUE_STRING), the long
  // (VALUE_LONG) or the pointer (VALUE_POINTER).
  Kelvo_Value* Set(unsigned long key, const char* text);
  Kelvo_Value* Set(const char* key, const char* text);
  Kelvo_Value* Set(unsigned long key, long value);
  Kelvo_Value* Set(const char* key, long value);
  Kelvo_Value* SetPtr(unsigned long key, void* pointer);
  Kelvo_Value* SetPtr(const char* key, void* pointer);

  // Insert, then the value becomes a new empty table (its content released),
  // which is returned.
  Kelvo_KValueTable* InsertTable(unsigned long key);
  Kelvo_KValueTable* InsertTable(const char* key);
  Kelvo_KValueTable* InsertTable(Kelvo_Key& key);
  // The table held by the key's value; NULL when absent or not a table.
  Kelvo_KValueTable* GetTable(unsigned long key);
  Kelvo_KValueTable* GetTable(const char* key);
  Kelvo_KValueTable* GetTable(Kelvo_Key& key);
  // GetPtr of the value, or NULL when the key is absent.
  void* GetPtr(unsigned long key);
  void* GetPtr(const char* key);
  void* GetPtr(Kelvo_Key& key);
  // GetByteArray of the value, or NULL (n untouched) when the key is absent.
  char* GetByteArray(unsigned long key, unsigned long* n);
  char* GetByteArray(const char* key, unsigned long* n);
  char* GetByteArray(Kelvo_Key& key, unsigned long* n);
  // GetULong of the value, or 0 when the key is absent.
  uint32_t GetBaseValue(unsigned long key);
  uint32_t GetBaseValue(const char* key);
  uint32_t GetBaseValue(Kelvo_Key& key);

  // Appends the 2-byte pair count (its low 16 bits, most significant byte
  // first), then each key and its value in order; returns the bytes appended.
  // The table's own case flag is not written.
  unsigned long Dump(Kelvo_String* target) const;
  // Replaces the pairs by those in the bytes (each indexed by its key) and
  // returns the bytes used, or the whole length when the bytes end first.
  unsigned long Import(const char* bytes, int length);

 private:
  friend class Kelvo_Value;
  friend bool operator==(const Kelvo_KValueTable& a, const Kelvo_KValueTable& b);

  Kelvo_KVPair* PairAt(int i) const;
  Kelvo_Value* ValueAt(int i) const;
  Kelvo_KVPair* Next(Kelvo_KVPair* pair) const;
  KValueIndexEntry* Find(const Kelvo_Key& key) const;
  KValueIndexEntry* NewEntry(const Kelvo_Key& key, uint32_t bucket, Kelvo_KVPair* pair);
  void DropEntry(KValueIndexEntry* entry);
  void ReleaseIndex();
  void Index(Kelvo_KVPair* pair);
  Kelvo_KVPair* Append(const Kelvo_Key& key);
  void DeletePair(Kelvo_KVPair* pair);
  void CopyPairs(const Kelvo_KValueTable& other);
  void Swap(Kelvo_KValueTable& other);
  void ReplaceKey(int i, Kelvo_Key& key);

  Kelvo_Queue* m_pairs;                      // the order list, owns the pairs
  KValueIndexEntry** m_buckets = nullptr;    // 97 chains; released with the last entry
  KValueEntryBlock* m_blocks = nullptr;      // entries come ten to a block
  KValueIndexEntry* m_freeEntries = nullptr;
  uint32_t m_entryCount = 0;
  Kelvo_KVPair* m_cursor = nullptr;
  int m_caseFlag = 1;
};

// Same number of pairs, and pair by pair in order equal keys and equal values.
// Neither cursor moves.
bool operator==(const Kelvo_KValueTable& a, const Kelvo_KValueTable& b);
bool operator!=(const Kelvo_KValueTable& a, const Kelvo_KValueTable& b);
