/*
 * Finds a rule value by its key through a hash table kept beside the caller's list. Store goes
 * through FindOrAppend, which rebuilds the table when the list, its length or the account differs
 * from what was last indexed, then probes the slots, and walks the list before it appends. Slots
 * hold a hash and a list position, m_known holds a copy of the key for each position, and the
 * serial shows whether that position still holds the same object. The list stays the owner of the
 * entries.
 */
#include "VirtualRuleValueIndex.h"

#include <cstring>

namespace {

constexpr size_t kFewestSlots = 16;

uint32_t Mix(uint32_t hash, uint32_t byte) { return (hash ^ byte) * 16777619u; }

// Feeds the four bytes lowest first; the unsigned copy makes negative ids shift in zeros.
uint32_t MixWord(uint32_t hash, int32_t word) {
  const auto bits = static_cast<uint32_t>(word);
  for (int shift = 0; shift < 32; shift += 8) hash = Mix(hash, (bits >> shift) & 0xffu);
  return hash;
}

void PrefetchBytes(const void* begin, size_t size) {
  const char* at = static_cast<const char*>(begin);
  for (size_t offset = 0; offset < size; offset += 64) __builtin_prefetch(at + offset);
}

}  // namespace

// The account id is left out of the hash, so equal keys of two accounts share one and are told
// apart in IsEntryOf.
uint32_t VirtualRuleValueIndex::HashOf(int32_t planId, int32_t ruleType, int32_t objectId, const char* code) {
  uint32_t hash = 2166136261u;
  hash = MixWord(hash, planId);
  hash = MixWord(hash, ruleType);
  hash = MixWord(hash, objectId);
  if (code != nullptr) {
    for (const char* at = code; *at != '\0'; ++at) hash = Mix(hash, static_cast<unsigned char>(*at));
  }
  return hash;
}

bool VirtualRuleValueIndex::IsEntryOf(const Values& values, size_t index, bool ownAccount, const char* accountId,
                                      int32_t planId, int32_t ruleType, int32_t objectId, const char* code) const {
  // The entry is read only for its serial, beside the fields a store writes.
  const Known& known = m_known[index];
  // Decided from the index's own copy, so a mismatch never touches the entry.
  if (known.planId != planId || known.ruleType != ruleType || known.objectId != objectId) return false;
  const VirtualRuleValue& value = *values[index];
  // A list cleared and refilled to the same length has other objects at these positions, whose
  // serials differ from the known ones.
  if (value.serial != known.serial) return false;
  // Here the entry's account id is known to equal the caller's, so the code alone decides and no
  // text of the entry is read.
  if (known.exact && ownAccount) return std::strcmp(known.code, code) == 0;
  return value.Matches(accountId, planId, ruleType, objectId, code);
}

VirtualRuleValueIndex::Slot& VirtualRuleValueIndex::Find(const Values& values, uint32_t hash, bool ownAccount,
                                                         const char* accountId, int32_t planId, int32_t ruleType,
                                                         int32_t objectId, const char* code) {
  // The size is a power of two, so the mask wraps the probe: with 16 slots, hash 35 starts at slot
  // 3, and slot 15 is followed by slot 0. The loop ends because the table is at most half full and
  // so has an empty slot.
  const size_t mask = m_slots.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = m_slots[at];
    if (slot.entry == 0) return slot;
    if (slot.hash == hash &&
        IsEntryOf(values, slot.entry - 1, ownAccount, accountId, planId, ruleType, objectId, code)) {
      return slot;
    }
  }
}

void VirtualRuleValueIndex::Know(const VirtualRuleValue& value, size_t index) {
  if (m_known.size() <= index) m_known.resize(index + 1);
  Known& known = m_known[index];
  known.serial = value.serial;
  known.planId = value.planId;
  known.ruleType = value.ruleType;
  known.objectId = value.objectId;
  const char* code = value.code.c_str();
  const size_t length = std::strlen(code);
  // The terminator must fit too: a code of 31 characters is kept, one of 32 is not exact and is
  // compared through Matches.
  known.exact = length < sizeof known.code && std::strcmp(value.accountId.c_str(), m_accountId.c_str()) == 0;
  if (known.exact) std::memcpy(known.code, code, length + 1);
}

void VirtualRuleValueIndex::Rebuild(const Values& values, const char* accountId) {
  m_accountId.assign(accountId);
  // Doubling stops once the table has room for twice the entries plus one more: 7 entries fit 16
  // slots, 8 need 18 and get 32.
  size_t size = kFewestSlots;
  while (size < 2 * (values.size() + 1)) size *= 2;
  m_slots.assign(size, Slot());
  m_known.assign(values.size(), Known());
  // Know compares with m_accountId, set above, and Find below reads m_known, so this pass must
  // come between them.
  for (size_t i = 0; i < values.size(); ++i) Know(*values[i], i);
  for (size_t i = 0; i < values.size(); ++i) {
    const VirtualRuleValue& value = *values[i];
    const char* code = value.code.c_str();
    const char* account = value.accountId.c_str();
    const uint32_t hash = HashOf(value.planId, value.ruleType, value.objectId, code);
    // A later entry of a key already indexed is never the one found.
    Slot& slot = Find(values, hash, std::strcmp(account, m_accountId.c_str()) == 0, account, value.planId,
                      value.ruleType, value.objectId, code);
    if (slot.entry == 0) slot = Slot{hash, static_cast<uint32_t>(i + 1)};
  }
  m_values = &values;
}

void VirtualRuleValueIndex::Prefetch(const Values& values) const {
  // The slots describe the list last indexed, so for another list there is nothing useful to
  // fetch.
  if (m_values != &values) return;
  PrefetchBytes(m_slots.data(), m_slots.size() * sizeof(Slot));
  PrefetchBytes(m_known.data(), m_known.size() * sizeof(Known));
  PrefetchBytes(values.data(), values.size() * sizeof values[0]);
  for (const auto& value : values) {
    __builtin_prefetch(&value->value);
    __builtin_prefetch(&value->serial);
  }
}

VirtualRuleValue* VirtualRuleValueIndex::Store(Values& values, const char* accountId, int32_t planId,
                                               int32_t ruleType, int32_t objectId, const char* code,
                                               double newValue, int32_t newLevel, int32_t newRuleFlag) {
  VirtualRuleValue* entry = FindOrAppend(values, accountId, planId, ruleType, objectId, code);
  entry->value = newValue;
  entry->level = newLevel;
  entry->ruleFlag = newRuleFlag;
  return entry;
}

VirtualRuleValue* VirtualRuleValueIndex::FindOrAppend(Values& values, const char* accountId, int32_t planId,
                                                      int32_t ruleType, int32_t objectId, const char* code) {
  auto append = [&] {
    values.push_back(std::make_unique<VirtualRuleValue>(accountId, planId, ruleType, objectId, code));
    return values.back().get();
  };
  // Null texts match no entry, as in the walk.
  if (accountId == nullptr || code == nullptr) {
    VirtualRuleValue* entry = append();
    // A copy is taken because Rebuild assigns m_accountId from the text it is given.
    const std::string account = m_accountId;
    Rebuild(values, account.c_str());
    return entry;
  }
  // Each append through the index keeps m_known as long as the list, so a differing length means
  // the list was changed elsewhere. This check also keeps the positions in the slots within the
  // list.
  if (m_values != &values || m_known.size() != values.size() || m_accountId != accountId) {
    Rebuild(values, accountId);
  }
  const uint32_t hash = HashOf(planId, ruleType, objectId, code);
  // The reference points into m_slots: it outlives the append below, which grows only the list,
  // but not a Rebuild.
  Slot& slot = Find(values, hash, true, accountId, planId, ruleType, objectId, code);
  if (slot.entry != 0) return values[slot.entry - 1].get();
  // A list cleared and extended to its former length without the index may
  // hold the key where no slot says so: the walk decides.
  for (const auto& candidate : values) {
    if (candidate->Matches(accountId, planId, ruleType, objectId, code)) {
      Rebuild(values, accountId);
      return candidate.get();
    }
  }
  VirtualRuleValue* entry = append();
  // Same bound as in Rebuild: the eighth entry makes 18 > 16, and the rebuild doubles the table
  // and indexes the new entry as well.
  if (2 * (values.size() + 1) > m_slots.size()) {
    Rebuild(values, accountId);
  } else {
    // The size after the append is the new position plus one, which is what a slot stores: the
    // third entry, at position 2, is stored as 3.
    slot = Slot{hash, static_cast<uint32_t>(values.size())};
    Know(*entry, values.size() - 1);
  }
  return entry;
}
