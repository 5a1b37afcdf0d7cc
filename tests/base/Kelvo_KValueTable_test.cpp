/*
 * Exercises a keyed table that keeps its pairs in order beside a hash index, through lookup,
 * walking, positional access, key changes, copying, comparison and typed getters. The helpers turn
 * a table into a short string so that its whole order can be checked in one expectation. Each
 * table carries one cursor that walks, positional reads and removals share, so the order of calls
 * within a test matters. Several tests start from Abc, whose values 1, 2 and 3 tell the pairs
 * apart after keys have moved.
 */
#include "Kelvo_KValueTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyValueTestSupport.h"

namespace {

// The keys in order, integer keys as "#n", empty keys as "-".
std::string Keys(Kelvo_KValueTable& t) {
  std::string out;
  for (int i = 0; i < static_cast<int>(t.GetCount()); ++i) {
    const Kelvo_Key* k = t.GetKeyAt(i);
    if (!out.empty()) out += ' ';
    // The type is tested before any text is appended: an unnamed integer key has an empty text,
    // and the text of an empty key is null, which must not be appended to a std::string.
    if (k->GetType() == Kelvo_Key::KEY_INTEGER) {
      out += '#';
      out += std::to_string(k->GetUKey());
    } else if (k->GetType() == Kelvo_Key::KEY_NONE) {
      out += "-";
    } else {
      out += k->GetSKey();
    }
  }
  return out;
}

// The keys met by a GetFirst / GetNext walk.
std::string Walk(Kelvo_KValueTable& t) {
  std::string out;
  Kelvo_Key* k = nullptr;
  // GetNext writes the next key into k, and sets it to null when the walk ends. Use this only on
  // tables without empty keys, since GetSKey returns null for those.
  for (Kelvo_Value* v = t.GetFirst(k); v != nullptr; v = t.GetNext(k)) out += k->GetSKey();
  EXPECT_EQ(k, nullptr);
  return out;
}

Kelvo_KValueTable Abc() {
  Kelvo_KValueTable t;
  t.Set("a", 1L);
  t.Set("b", 2L);
  t.Set("c", 3L);
  return t;
}

TEST(KelvoKValueTable, InsertKeepsOrderAndFindsByKey) {
  Kelvo_KValueTable t = Abc();
  EXPECT_EQ(t.GetCount(), 3u);
  EXPECT_EQ(Walk(t), "abc");
  Kelvo_Value* b = t.GetValue("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetInt(), 2);
  EXPECT_EQ(t.Insert("b"), b);  // there already, left unchanged
  EXPECT_EQ(b->GetInt(), 2);
  EXPECT_EQ(t.GetCount(), 3u);
  EXPECT_EQ(t.GetValue("d"), nullptr);
  // A new key is appended with a value that has no type yet, and the pointer returned is the one a
  // later GetValue finds.
  Kelvo_Value* d = t.Insert("d");
  EXPECT_EQ(d->GetValueType(), VALUE_NONE);
  EXPECT_EQ(t.GetValue("d"), d);

  t.Remove("b");
  // Removing an absent key changes nothing.
  t.Remove("nothing");
  EXPECT_EQ(Walk(t), "acd");
  EXPECT_EQ(t.GetValue("b"), nullptr);
  t.RemoveAll();
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(t.GetValue("a"), nullptr);
  // The index was released with the last entry and comes back.
  t.Set("a", 5L);
  EXPECT_EQ(t.GetValue("a")->GetInt(), 5);
  // Removing the only pair is the second way to empty the table besides RemoveAll, and a key set
  // afterwards must be found just the same.
  t.Remove("a");
  t.Set("b", 6L);
  EXPECT_EQ(t.GetValue("b")->GetInt(), 6);
}

TEST(KelvoKValueTable, RemovingTheCursorPairStepsToTheNext) {
  Kelvo_KValueTable t = Abc();
  t.Set("d", 4L);
  Kelvo_Key* k = nullptr;
  t.GetFirst(k);
  t.GetNext(k);
  EXPECT_STREQ(k->GetSKey(), "b");
  t.Remove("b");  // the cursor is on c now
  // The removal already stepped to c, so this GetNext goes on to d with value 4. A walk that
  // removes its current pair and then calls GetNext therefore passes over one pair.
  EXPECT_EQ(t.GetNext(k)->GetInt(), 4);
  EXPECT_STREQ(k->GetSKey(), "d");
  t.RemoveAt(-1);  // d, at the cursor: no pair follows
  EXPECT_EQ(t.GetNext(k), nullptr);
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(Walk(t), "ac");

  t.GetFirst(k);
  // The cursor stays on a. c was the last pair, so nothing follows a once it is gone.
  t.Remove("c");  // not the cursor
  EXPECT_EQ(t.GetNext(k), nullptr);
  t.GetFirst(k);
  t.RemoveAll();
  EXPECT_EQ(t.GetNext(k), nullptr);

  Kelvo_KValueTable empty;
  EXPECT_EQ(empty.GetFirst(k), nullptr);
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(empty.GetNext(k), nullptr);
}

TEST(KelvoKValueTable, CaseFlagOfTheTable) {
  Kelvo_KValueTable nocase;
  nocase.SetCaseFlag(0);
  nocase.Set("key", 1L);
  EXPECT_NE(nocase.GetValue("KEY"), nullptr);
  // With flag 0 the other spelling finds the existing pair, so no second one is added.
  EXPECT_EQ(nocase.Insert("Key"), nocase.GetValue("key"));
  EXPECT_EQ(nocase.GetCount(), 1u);
  nocase.Remove("KEY");
  EXPECT_EQ(nocase.GetCount(), 0u);

  Kelvo_KValueTable exact;
  exact.Set("key", 1L);
  EXPECT_EQ(exact.GetValue("KEY"), nullptr);
  exact.Set("KEY", 2L);
  EXPECT_EQ(exact.GetCount(), 2u);

  // The key object forms give the caller's key the table's flag.
  Kelvo_Key k;
  k.Set("Key");
  nocase.Insert(k);
  EXPECT_EQ(k.GetCaseFlag(), 0);
  // Set back to 1 before each call, so that the 0 read afterwards can only have been written by
  // that call.
  k.SetCaseFlag(1);
  EXPECT_NE(nocase.GetValue(&k), nullptr);
  EXPECT_EQ(k.GetCaseFlag(), 0);
  k.SetCaseFlag(1);
  nocase.Remove(k);
  EXPECT_EQ(k.GetCaseFlag(), 0);
  EXPECT_EQ(nocase.GetCount(), 0u);
  EXPECT_EQ(nocase.GetValue(static_cast<Kelvo_Key*>(nullptr)), nullptr);
}

TEST(KelvoKValueTable, IntegerKeysSharingBuckets) {
  Kelvo_KValueTable t;
  // 16 keys per hash value and 97 buckets: long chains, all keys distinct.
  for (unsigned long i = 0; i < 2000; ++i) t.Set(i, static_cast<long>(i * 2));
  EXPECT_EQ(t.GetCount(), 2000u);
  // Every second key leaves, so removals hit the chains again and again between keys that stay.
  // 2000 keys make 125 hash values for 97 buckets, so some chains also mix keys of different
  // hashes.
  for (unsigned long i = 0; i < 2000; i += 2) t.Remove(i);
  EXPECT_EQ(t.GetCount(), 1000u);
  for (unsigned long i = 0; i < 2000; ++i) {
    Kelvo_Value* v = t.GetValue(i);
    if (i % 2 == 0) {
      EXPECT_EQ(v, nullptr) << i;
    } else {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(v->GetInt(), static_cast<int>(i * 2));
    }
  }
  EXPECT_EQ(t.GetBaseValue(1999UL), 3998u);
  // An integer key and a string key are different keys.
  t.Set("1", 7L);
  // The string key did not overwrite integer key 1, which still holds 1 * 2 = 2.
  EXPECT_EQ(t.GetBaseValue(1UL), 2u);
  EXPECT_EQ(t.GetBaseValue("1"), 7u);
}

TEST(KelvoKValueTable, Positions) {
  Kelvo_KValueTable t = Abc();
  // A position past the end or below zero means the last pair, so both calls give c.
  EXPECT_EQ(t.GetAt(100)->GetInt(), 3);
  EXPECT_EQ(t.GetAt(-1)->GetInt(), 3);
  EXPECT_STREQ(t.GetKeyAt(0)->GetSKey(), "a");
  Kelvo_Key* k = nullptr;
  t.GetAt(1);  // moves the cursor
  EXPECT_EQ(t.GetNext(k)->GetInt(), 3);
  t.RemoveAt(-1);
  EXPECT_EQ(Keys(t), "a b");
  t.RemoveAt(0);
  EXPECT_EQ(Keys(t), "b");
  EXPECT_EQ(t.GetValue("a"), nullptr);

  Kelvo_KValueTable empty;
  EXPECT_EQ(empty.GetAt(0), nullptr);
  EXPECT_EQ(empty.GetKeyAt(0), nullptr);
  empty.RemoveAt(0);
  Kelvo_Key x;
  x.Set("x");
  // The table's flag is 0, so a 5 that survives shows that ModifyKey did not touch the caller's
  // key.
  x.SetCaseFlag(5);
  empty.SetCaseFlag(0);
  empty.ModifyKey(0, x);
  EXPECT_EQ(x.GetCaseFlag(), 5);  // nothing happens on an empty table
  EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(KelvoKValueTable, InsertAtAndModifyKey) {
  Kelvo_KValueTable t;
  t.Set("a", 1L);
  t.Set("b", 2L);
  // Position 0 goes before a, and 99 lies past the end and appends. Both new pairs have an empty
  // key.
  t.InsertAt(0)->Set(10L);
  t.InsertAt(99)->Set(30L);
  EXPECT_EQ(Keys(t), "- a b -");
  EXPECT_EQ(t.GetValue(static_cast<const char*>(nullptr)), nullptr);  // not indexed

  t.ModifyKey(0, "x");
  EXPECT_EQ(Keys(t), "x a b -");
  EXPECT_EQ(t.GetValue("x")->GetInt(), 10);
  t.ModifyKey(2, "x");  // b becomes the pair found for x
  EXPECT_EQ(Keys(t), "x a x -");
  // Two pairs now carry the key x, at positions 0 and 2. The index knows one pair per key, and the
  // latest change wins, so x gives 2 and no longer 10.
  EXPECT_EQ(t.GetValue("x")->GetInt(), 2);
  EXPECT_EQ(t.GetValue("b"), nullptr);
  t.RemoveAt(0);  // the pair no longer found by x goes without touching the index
  EXPECT_EQ(t.GetValue("x")->GetInt(), 2);
  // Position -1 is the unkeyed pair holding 30. Giving it a key also puts it into the index.
  t.ModifyKey(-1, 42UL);
  EXPECT_EQ(Keys(t), "a x #42");
  EXPECT_EQ(t.GetValue(42UL)->GetInt(), 30);
  // Position 1 is the x pair with value 2. It takes the key a over from the pair at position 0,
  // which keeps its place but is no longer found.
  t.ModifyKey(1, "a");
  EXPECT_EQ(t.GetValue("a")->GetInt(), 2);
  EXPECT_EQ(t.GetValue("x"), nullptr);
  t.RemoveAt(1);
  // The index entry went with the pair it pointed to. The older a pair is still in the order, but
  // it is not indexed again.
  EXPECT_EQ(t.GetValue("a"), nullptr);
  EXPECT_EQ(Keys(t), "a #42");
}

TEST(KelvoKValueTable, TheEmptyKeyIsAKeyLikeAnyOther) {
  Kelvo_KValueTable t;
  // Unlike the pairs made by InsertAt, a pair inserted under the empty key is indexed, so a second
  // Insert finds it.
  Kelvo_Value* v = t.Insert(static_cast<const char*>(nullptr));
  EXPECT_EQ(t.Insert(static_cast<const char*>(nullptr)), v);
  EXPECT_EQ(t.GetCount(), 1u);
  EXPECT_EQ(t.GetValue(static_cast<const char*>(nullptr)), v);
  t.RemoveAt(0);  // its index entry goes with it
  EXPECT_EQ(t.GetValue(static_cast<const char*>(nullptr)), nullptr);
  t.Insert(static_cast<const char*>(nullptr))->Set(1L);
  t.ModifyKey(0, "named");
  EXPECT_EQ(t.GetValue(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(t.GetValue("named")->GetInt(), 1);
  t.Remove(static_cast<const char*>(nullptr));
  EXPECT_EQ(t.GetCount(), 1u);
}

TEST(KelvoKValueTable, AssignmentAndAdd) {
  Kelvo_KValueTable source;
  source.SetCaseFlag(0);
  source.Set("Key", 1L);
  source.InsertTable("sub")->Set("k", "v");

  Kelvo_KValueTable copy;
  copy.Set("old", 1L);
  copy = source;
  EXPECT_EQ(copy.GetCaseFlag(), 0);
  EXPECT_EQ(Keys(copy), "Key sub");
  EXPECT_NE(copy.GetValue("KEY"), nullptr);
  EXPECT_EQ(copy, source);
  // The nested table was copied too, so a change in the source must not show in the copy.
  source.GetTable("sub")->Set("k", "changed");
  EXPECT_STREQ(copy.GetTable("sub")->GetValue("k")->GetString()->c_str(), "v");

  Kelvo_KValueTable added;
  added.Set("old", 1L);
  // Add replaces the pairs as assignment does, but the destination keeps its own case flag.
  EXPECT_EQ(added.Add(source), &added);
  EXPECT_EQ(added.GetCaseFlag(), 1);
  EXPECT_EQ(Keys(added), "Key sub");  // the old pairs are replaced
  EXPECT_NE(added.GetValue("Key"), nullptr);
  EXPECT_EQ(added.GetValue("KEY"), nullptr);  // the copied keys took flag 1
  EXPECT_EQ(source.GetKeyAt(0)->GetCaseFlag(), 0);  // the source is untouched

  // Keys equal under the destination's flag become one pair, the last value winning.
  Kelvo_KValueTable twoCases;
  twoCases.Set("a", 1L);
  twoCases.Set("A", 2L);
  Kelvo_KValueTable folded;
  folded.SetCaseFlag(0);
  folded.Add(twoCases);
  EXPECT_EQ(folded.GetCount(), 1u);
  // Pairs are added in order, so the 2 of A overwrites the 1 of a.
  EXPECT_EQ(folded.GetValue("a")->GetInt(), 2);
  // So do the unkeyed pairs of InsertAt.
  Kelvo_KValueTable lines;
  lines.InsertAt(-1)->Set("one", -1);
  lines.InsertAt(-1)->Set("two", -1);
  Kelvo_KValueTable linesCopy(lines);
  EXPECT_EQ(linesCopy.GetCount(), 1u);

  Kelvo_KValueTable& alias = copy;
  // Here the pairs to be replaced are also the source, so they must not be released before they
  // are read.
  copy = alias;
  copy.Add(alias);
  EXPECT_EQ(Keys(copy), "Key sub");
  EXPECT_EQ(copy.GetCaseFlag(), 0);

  // From a table nested inside the destination.
  copy = *copy.GetTable("sub");
  // The source was itself one of the old pairs, so its content had to outlive their release.
  EXPECT_EQ(Keys(copy), "k");
  EXPECT_STREQ(copy.GetValue("k")->GetString()->c_str(), "v");
}

TEST(KelvoKValueTable, Equality) {
  Kelvo_KValueTable a = Abc();
  Kelvo_KValueTable b = Abc();
  EXPECT_TRUE(a == b);
  b.GetValue("c")->Set(4L);
  EXPECT_TRUE(a != b);
  Kelvo_KValueTable reordered;
  reordered.Set("b", 2L);
  reordered.Set("a", 1L);
  reordered.Set("c", 3L);
  // The same pairs in another order are not equal: order is part of the value.
  EXPECT_FALSE(a == reordered);
  b = a;
  b.Remove("c");
  EXPECT_FALSE(a == b);
  // A pair with an empty value is never equal, not even to its copy.
  a.Insert("none");
  Kelvo_KValueTable copy(a);
  EXPECT_FALSE(a == copy);

  Kelvo_Key* k = nullptr;
  Kelvo_KValueTable c = Abc();
  Kelvo_KValueTable d = Abc();
  c.GetFirst(k);
  d.GetFirst(k);
  EXPECT_TRUE(c == d);
  // Had the comparison moved the cursor, this would not give b's value 2.
  EXPECT_EQ(c.GetNext(k)->GetInt(), 2);  // comparison left the cursors alone
  EXPECT_EQ(d.GetNext(k)->GetInt(), 2);
  EXPECT_TRUE(Kelvo_KValueTable() == Kelvo_KValueTable());
}

TEST(KelvoKValueTable, TypedShortcuts) {
  Kelvo_KValueTable t;
  EXPECT_EQ(Show(*t.Set("s", "text")), "13 'text'");
  EXPECT_EQ(Show(*t.Set(1UL, "one")), "13 'one'");
  // -2 is 0xFFFFFFFE, shown as four bytes from the lowest up.
  EXPECT_EQ(Show(*t.Set("n", -2L)), "6 -2 FE FF FF FF");
  EXPECT_EQ(Show(*t.Set(2UL, 5L)), "6 5 05 00 00 00");
  int x = 0;
  EXPECT_EQ(t.SetPtr("p", &x)->GetValueType(), VALUE_POINTER);
  t.SetPtr(3UL, &x);
  EXPECT_EQ(t.GetPtr("p"), &x);
  EXPECT_EQ(t.GetPtr(3UL), &x);
  EXPECT_EQ(t.GetPtr("absent"), nullptr);

  Kelvo_KValueTable* sub = t.InsertTable("sub");
  sub->Set("k", 1L);
  EXPECT_EQ(t.GetTable("sub"), sub);
  sub = t.InsertTable("sub");  // the previous content is released
  EXPECT_EQ(sub->GetCount(), 0u);
  Kelvo_KValueTable* four = t.InsertTable(4UL);
  EXPECT_EQ(t.GetTable(4UL), four);
  // The pair exists but holds text, so the typed getter gives null, just as for an absent key.
  EXPECT_EQ(t.GetTable("s"), nullptr);
  EXPECT_EQ(t.GetTable("absent"), nullptr);
  Kelvo_Key key;
  key.Set("sub");
  sub = t.InsertTable(key);
  EXPECT_EQ(t.GetTable(key), sub);

  unsigned long n = 99;
  EXPECT_EQ(std::string(t.GetByteArray("s", &n), 4), "text");
  EXPECT_EQ(n, 4u);
  n = 99;
  EXPECT_EQ(t.GetByteArray("absent", &n), nullptr);
  EXPECT_EQ(t.GetByteArray(key, &n), nullptr);  // a table has no bytes
  // The count is written only on success, so the 99 is still there after both failed calls.
  EXPECT_EQ(n, 99u);
  EXPECT_EQ(t.GetBaseValue("n"), 0xFFFFFFFEu);
  // An absent key reads as 0, so GetBaseValue alone cannot tell it from a stored zero.
  EXPECT_EQ(t.GetBaseValue("absent"), 0u);
  Kelvo_Key two;
  two.Set(2UL);
  EXPECT_EQ(t.GetBaseValue(two), 5u);
}

}  // namespace
