// Dump and import of keys, values and tables: exact bytes, round trips and
// truncated input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvo_KValueTable.h"
#include "Kelvo_Key.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "Kelvo_Value.h"
#include "KeyValueTestSupport.h"

namespace {

// "02 01 00 01 61" to bytes.
std::string Bytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // Takes two hex digits at a time, so a byte must be written with both: "C8" becomes the byte
    // 200. Spaces are skipped only between pairs.
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

// Imports from a heap copy of exactly n bytes, so the sanitizer sees any read
// past the end.
template <typename T>
unsigned long ImportExactly(T& object, const std::string& bytes, size_t n) {
  // n may be smaller than bytes.size(), which cuts the input short, but never larger, or the
  // memcpy would read past the source. With n of 0 the pointer is still non-null, so Import sees
  // an empty buffer rather than a null one.
  std::unique_ptr<char[]> copy(new char[n]);
  std::memcpy(copy.get(), bytes.data(), n);
  return object.Import(copy.get(), static_cast<int>(n));
}

template <typename T>
std::string DumpOf(const T& object) {
  Kelvo_String out;
  object.Dump(&out);
  return Text(out);
}

Kelvo_Key StringKey(const char* text, int caseFlag) {
  Kelvo_Key k;
  k.Set(text);
  k.SetCaseFlag(caseFlag);
  return k;
}

// A dumped key is a type byte, a case flag byte, a two-byte text length with the high byte first,
// and the text. An integer key adds its number in four bytes. So "01 00 00 01 6E 00 00 00 07"
// reads as type 1, flag 0, length 1, "n", 7.
TEST(KeyValueDump, Keys) {
  Kelvo_Key named;
  named.Set(7UL, "n");
  named.SetCaseFlag(0);
  struct Case {
    const char* name;
    Kelvo_Key key;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {"string key", StringKey("a", 1), "02 01 00 01 61"},
      {"integer key", [] { Kelvo_Key k; k.Set(7UL); return k; }(), "01 01 00 00 00 00 00 07"},
      {"named integer key", named, "01 00 00 01 6E 00 00 00 07"},
      {"empty key", Kelvo_Key(), "00 01 00 00"},
      {"case flag's low byte", StringKey("ab", 0x101), "02 01 00 02 61 62"},
  };
  for (const Case& c : cases) {
    // Existing text in the target shows two things at once: Dump appends, and its result counts
    // only the bytes it added.
    Kelvo_String out("xy");
    EXPECT_EQ(c.key.Dump(&out), Bytes(c.hex).size()) << c.name;
    EXPECT_EQ(Text(out), "xy" + Bytes(c.hex)) << c.name;  // appended after what was there
    Kelvo_Key back;
    // The key starts filled so that the checks below also prove that Import replaces the old
    // contents, even for the empty key.
    back.Set("stale");
    EXPECT_EQ(ImportExactly(back, Bytes(c.hex), Bytes(c.hex).size()), Bytes(c.hex).size()) << c.name;
    EXPECT_EQ(back.GetType(), c.key.GetType()) << c.name;
    EXPECT_EQ(Text(back.GetText()), Text(c.key.GetText())) << c.name;
    EXPECT_EQ(back.GetUKey(), c.key.GetUKey()) << c.name;
    // Only the low byte of the flag is dumped, and it is read back as a signed char. A flag of
    // 0x101 therefore returns as 1, and the cast brings the expected side to the same form.
    EXPECT_EQ(back.GetCaseFlag(), static_cast<signed char>(c.key.GetCaseFlag())) << c.name;
    EXPECT_TRUE(back == c.key) << c.name;
  }

  // The bytes end inside the text: the type and flag stay, the text is empty.
  Kelvo_Key k;
  // The length says 5 but one byte of text is left. The result is still 5, the four header bytes
  // and that one byte, because a cut-off import reports all its input as used.
  EXPECT_EQ(ImportExactly(k, Bytes("02 01 00 05 61"), 5), 5u);
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_STRING);
  EXPECT_EQ(k.GetText().length(), 0u);
  // Inside the integer: it stays 0.
  EXPECT_EQ(ImportExactly(k, Bytes("01 01 00 00 00 00 07"), 7), 7u);
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_INTEGER);
  EXPECT_EQ(k.GetUKey(), 0u);
  // Fewer than 4 bytes: a cleared key.
  EXPECT_EQ(ImportExactly(k, Bytes("02 00 00"), 3), 3u);
  EXPECT_EQ(k.GetType(), Kelvo_Key::KEY_NONE);
  // A cleared key has case flag 1, not the 0 that a zeroed object would suggest.
  EXPECT_EQ(k.GetCaseFlag(), 1);
  // A string key is followed by nothing else.
  EXPECT_EQ(ImportExactly(k, Bytes("02 FF 00 01 61 00 00 00 07"), 9), 5u);
  // The flag byte FF is read as signed, which gives -1. Of the nine bytes only five were used:
  // four of header and one of text.
  EXPECT_EQ(k.GetCaseFlag(), -1);
}

// One value and its exact dump. Three other places share this list: the byte test, the table built
// by EveryKind and the truncation test, so a new entry is covered by them all.
struct ValueCase {
  const char* name;
  // Called on a newly made value, either a local one or one just inserted into a table.
  std::function<void(Kelvo_Value&)> make;
  std::string hex;
  bool comesBackEqual;  // else it comes back empty
};

// Each dump starts with a tag byte, and numbers follow with the high byte first. A long takes four
// bytes whatever its size on the host. Text and arrays carry a four-byte count, of bytes for text
// but of elements for arrays: the short array {1, -1} has count 2 and then four bytes. Tables use
// a two-byte pair count. Empty values, pointers and references are a tag alone. EveryKind numbers
// its keys by position here, and NestedRoundTrip expects the char at position 1, so add new
// entries after it.
std::vector<ValueCase> ValueCases() {
  return {
      {"empty", [](Kelvo_Value&) {}, "FF", false},
      {"char", [](Kelvo_Value& v) { v.Set('a'); }, "00 61", true},
      {"unsigned char", [](Kelvo_Value& v) { v.Set(static_cast<unsigned char>(200)); }, "01 C8", true},
      {"short", [](Kelvo_Value& v) { v.Set(static_cast<short>(-2)); }, "02 FF FE", true},
      {"unsigned short", [](Kelvo_Value& v) { v.Set(static_cast<unsigned short>(0x1234)); }, "03 12 34", true},
      {"int", [](Kelvo_Value& v) { v.Set(5); }, "04 00 00 00 05", true},
      {"unsigned int", [](Kelvo_Value& v) { v.Set(0x80000001u); }, "05 80 00 00 01", true},
      {"long", [](Kelvo_Value& v) { v.Set(-2L); }, "06 FF FF FF FE", true},
      {"unsigned long", [](Kelvo_Value& v) { v.Set(0x01020304UL); }, "07 01 02 03 04", true},
      {"float", [](Kelvo_Value& v) { v.Set(1.5f); }, "08 3F C0 00 00", true},
      {"double", [](Kelvo_Value& v) { v.Set(1.0); }, "09 3F F0 00 00 00 00 00 00", true},
      {"text", [](Kelvo_Value& v) { v.Init(VALUE_TEXT); v.Append("hi", 2); }, "0C 00 00 00 02 68 69", true},
      {"string with a NUL", [](Kelvo_Value& v) { v.Set("a\0b", 3); }, "0D 00 00 00 03 61 00 62", true},
      {"empty string", [](Kelvo_Value& v) { v.Set("", -1); }, "0D 00 00 00 00", true},
      {"unsigned bytes", [](Kelvo_Value& v) { v.Set(reinterpret_cast<const unsigned char*>("\xFF"), 1); },
       "0E 00 00 00 01 FF", true},
      {"short array", [](Kelvo_Value& v) { const short a[] = {1, -1}; v.Set(a, 2); }, "0F 00 00 00 02 00 01 FF FF",
       true},
      {"unsigned short array", [](Kelvo_Value& v) { const unsigned short a[] = {0x0102}; v.Set(a, 1); },
       "10 00 00 00 01 01 02", true},
      {"int array", [](Kelvo_Value& v) { const int a[] = {1, 2}; v.Set(a, 2); },
       "11 00 00 00 02 00 00 00 01 00 00 00 02", true},
      {"empty int array", [](Kelvo_Value& v) { v.Set(static_cast<const int*>(nullptr), 0); }, "11 00 00 00 00", true},
      {"unsigned int array", [](Kelvo_Value& v) { const unsigned a[] = {0xA0B0C0D0u}; v.Set(a, 1); },
       "12 00 00 00 01 A0 B0 C0 D0", true},
      {"long array", [](Kelvo_Value& v) { const long a[] = {1, -2}; v.Set(a, 2); },
       "13 00 00 00 02 00 00 00 01 FF FF FF FE", true},
      {"unsigned long array", [](Kelvo_Value& v) { const unsigned long a[] = {7}; v.Set(a, 1); },
       "14 00 00 00 01 00 00 00 07", true},
      {"float array", [](Kelvo_Value& v) { const float a[] = {1.5f}; v.Set(a, 1); }, "15 00 00 00 01 3F C0 00 00",
       true},
      {"double array", [](Kelvo_Value& v) { const double a[] = {-2.0}; v.Set(a, 1); },
       "16 00 00 00 01 C0 00 00 00 00 00 00 00", true},
      {"string array",
       [](Kelvo_Value& v) {
         // The count is the number of strings, and each string then has its own length: 2, then 2
         // "ab", then 1 "c".
         Kelvo_StringArray a;
         a.Add("ab");
         a.Add("c");
         v.Set(a);
       },
       "18 00 00 00 02 00 00 00 02 61 62 00 00 00 01 63", true},
      {"empty table", [](Kelvo_Value& v) { v.Init(VALUE_TABLE); }, "19 00 00", true},
      {"table", [](Kelvo_Value& v) { v.Init(VALUE_TABLE); v.GetValueTable()->Set("a", 5L); },
       "19 00 01 02 01 00 01 61 06 00 00 00 05", true},
      {"pointer", [](Kelvo_Value& v) { v.SetPtr(&v); }, "1A", false},
      {"value reference", [](Kelvo_Value& v) { v.SetRef(&v, -1); }, "1B", false},
  };
}

TEST(KeyValueDump, Values) {
  for (const ValueCase& c : ValueCases()) {
    Kelvo_Value v;
    c.make(v);
    const std::string bytes = Bytes(c.hex);
    Kelvo_String out("pre");
    EXPECT_EQ(v.Dump(&out), bytes.size()) << c.name;
    EXPECT_EQ(Text(out), "pre" + bytes) << c.name;
    Kelvo_Value back;
    // Starts as a string so that a leftover type or text would show up in the comparisons below.
    back.Set("stale", -1);
    EXPECT_EQ(ImportExactly(back, bytes, bytes.size()), bytes.size()) << c.name;
    if (c.comesBackEqual) {
      EXPECT_EQ(back, v) << c.name;
      // Dumping again checks the bytes too, in case operator== overlooks a difference.
      EXPECT_EQ(DumpOf(back), bytes) << c.name;
    } else {
      EXPECT_EQ(back.GetValueType(), VALUE_NONE) << c.name;
    }
  }

  Kelvo_Value text;
  text.Set("ab", -1);
  Kelvo_Value charRef;
  // Index 0 makes a reference to one character, tag 0A, while the -1 in the list above makes a
  // reference to the whole value, tag 1B. Neither dumps what it refers to.
  charRef.SetRef(&text, 0);
  EXPECT_EQ(DumpOf(charRef), Bytes("0A"));

  // Arrays write whole elements; a partial one at the end is left out.
  Kelvo_Value odd;
  odd.Init(VALUE_INT_ARRAY);
  // Append adds raw bytes in host order. Five bytes hold one int and one spare byte; on a
  // little-endian host 01 02 03 04 is 0x04030201, which is dumped high byte first as 04 03 02 01.
  odd.Append("\x01\x02\x03\x04\x05", 5);
  EXPECT_EQ(DumpOf(odd), Bytes("11 00 00 00 01 04 03 02 01"));

  // A target whose order flag is off gets host order.
  Kelvo_Value five;
  five.Set(5);
  Kelvo_String host;
  host.SetOrderFlag(0);
  five.Dump(&host);
  // The tag is one byte and unaffected by the order. The expected number assumes a little-endian
  // host.
  EXPECT_EQ(Hex(host), "04 05 00 00 00");
}

// Import keeps the type once it has read a known tag, even if the rest is missing. A cut-off
// number becomes 0, a cut-off text or number array becomes empty, and a string array keeps the
// strings it had reached. An unknown tag uses one byte and leaves an empty value. For the huge
// count, the first string has length 0 and the second finds no bytes for its length, so reading
// stops there with "[,]" instead of running through the whole count.
TEST(KeyValueDump, ValueImportsThatStopEarly) {
  struct Case {
    const char* name;
    std::string hex;
    unsigned long consumed;
    // The text that Show() gives for the imported value, starting with its type number.
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"int without its last byte", "04 00 00", 3, "4 0 00 00 00 00"},
      {"char without its byte", "00", 1, "0 0 00"},
      {"double cut short", "09 3F F0", 3, "9 0 /8"},
      {"text shorter than its count", "0D 00 00 00 03 61 62", 7, "13 ''"},
      {"negative text count", "0D FF FF FF FF 61", 6, "13 ''"},
      {"count cut short", "0D 00 00", 3, "13 ''"},
      {"array shorter than its count", "11 00 00 00 02 00 00 00 01", 9, "17 "},
      {"negative array count", "11 80 00 00 00", 5, "17 "},
      {"string array cut in a string", "18 00 00 00 02 00 00 00 01 61 00 00 00 02 62", 15, "24 [a,]"},
      {"string array with a negative length", "18 00 00 00 01 FF FF FF FF", 9, "24 []"},
      {"string array with a huge count", "18 7F FF FF FF 00 00 00 00", 9, "24 [,]"},
      {"empty string array", "18 00 00 00 00 61", 5, "24 []"},
      {"table without its count", "19 00", 2, "25 {0}"},
      {"a reserved tag", "0B 01 02", 1, "-1"},
      {"an unknown tag", "7F 01 02", 1, "-1"},
      {"the pointer tag", "1A 00 00 00 00", 1, "-1"},
      {"a scalar followed by more", "00 61 62", 2, "0 97 61"},
  };
  for (const Case& c : cases) {
    const std::string bytes = Bytes(c.hex);
    Kelvo_Value v;
    // Starts as a table, so each case must also get rid of the old contents.
    v.Init(VALUE_TABLE);
    EXPECT_EQ(ImportExactly(v, bytes, bytes.size()), c.consumed) << c.name;
    EXPECT_EQ(Show(v), c.shown) << c.name;
  }
  Kelvo_Value v;
  v.Set(1);
  // A null buffer uses nothing, but the old value 1 is still cleared.
  EXPECT_EQ(v.Import(nullptr, 5), 0u);
  EXPECT_EQ(v.GetValueType(), VALUE_NONE);
  EXPECT_EQ(v.Import("\x04", 0), 0u);
  EXPECT_EQ(v.Import("\x04", -3), 0u);
}

TEST(KeyValueDump, Tables) {
  Kelvo_KValueTable t;
  // The first Set returns the stored value and the second changes it from long to int, which is
  // why the dump has tag 04 and not 06. Its size is 2 for the count, 5 for the key and 5 for the
  // value.
  t.Set("a", 5L)->Set(5);
  Kelvo_String out;
  EXPECT_EQ(t.Dump(&out), 12u);
  EXPECT_EQ(Hex(out), "00 01 02 01 00 01 61 04 00 00 00 05");
  Kelvo_KValueTable back;
  back.Set("stale", 1L);
  EXPECT_EQ(ImportExactly(back, Text(out), out.length()), 12u);
  EXPECT_EQ(back, t);
  EXPECT_EQ(back.GetValue("a")->GetInt(), 5);

  // The count says 3, one pair is there.
  const std::string three = Bytes("00 03 02 01 00 01 61 04 00 00 00 05");
  // Import stops when the bytes run out and keeps the complete pair; the count in the input is not
  // taken as the table's size.
  EXPECT_EQ(ImportExactly(back, three, three.size()), three.size());
  EXPECT_EQ(back.GetCount(), 1u);
  EXPECT_EQ(back.GetValue("a")->GetInt(), 5);

  // A count of 0 ends the table; one byte is not a table.
  EXPECT_EQ(ImportExactly(back, Bytes("00 00 02"), 3), 2u);
  EXPECT_EQ(back.GetCount(), 0u);
  EXPECT_EQ(ImportExactly(back, Bytes("00"), 1), 1u);

  // The same key twice: both pairs stay, lookups find the later one.
  const std::string twice = Bytes("00 02 02 01 00 01 61 04 00 00 00 01 02 01 00 01 61 04 00 00 00 02");
  EXPECT_EQ(ImportExactly(back, twice, twice.size()), twice.size());
  EXPECT_EQ(back.GetCount(), 2u);
  EXPECT_EQ(back.GetValue("a")->GetInt(), 2);
  // Removing the later pair does not bring the earlier one back to lookups: GetValue finds nothing
  // although one pair is left.
  back.RemoveAt(1);
  EXPECT_EQ(back.GetValue("a"), nullptr);
  EXPECT_EQ(back.GetCount(), 1u);

  // Imported keys keep their own case flag; the table's is not in the bytes.
  Kelvo_KValueTable nocase;
  // The key stored by Set takes over the table's flag, which is the 00 after the key's type byte
  // 02 in the dump.
  nocase.SetCaseFlag(0);
  nocase.Set("Key", 1L);
  Kelvo_String nocaseDump;
  nocase.Dump(&nocaseDump);
  EXPECT_EQ(Hex(nocaseDump), "00 01 02 00 00 03 4B 65 79 06 00 00 00 01");
  Kelvo_KValueTable imported;
  imported.Import(nocaseDump.data(), static_cast<int>(nocaseDump.length()));
  EXPECT_EQ(imported.GetCaseFlag(), 1);
  EXPECT_EQ(imported.GetKeyAt(0)->GetCaseFlag(), 0);
}

// A table holding every kind of value, a nested table among them.
Kelvo_KValueTable EveryKind() {
  Kelvo_KValueTable t;
  unsigned long key = 0;
  for (const ValueCase& c : ValueCases()) {
    Kelvo_Key k;
    // The number makes each key distinct and equals the case's position in ValueCases(); the name
    // gives the dump integer keys with text as well.
    k.Set(key++, c.name);
    c.make(*t.Insert(k));
  }
  Kelvo_KValueTable* sub = t.InsertTable("nested");
  sub->Set("x", "text");
  sub->InsertTable(1UL)->Set("deep", 3L);
  // The address is not dumped, only the tag, so any pointer would do here.
  t.SetPtr("pointer", &t);
  return t;
}

TEST(KeyValueDump, NestedRoundTrip) {
  const Kelvo_KValueTable t = EveryKind();
  const std::string dump = DumpOf(t);
  Kelvo_KValueTable back;
  EXPECT_EQ(ImportExactly(back, dump, dump.size()), dump.size());
  EXPECT_EQ(back.GetCount(), t.GetCount());
  EXPECT_EQ(back.GetTable("nested")->GetTable(1UL)->GetBaseValue("deep"), 3u);
  EXPECT_EQ(back.GetValue("pointer")->GetValueType(), VALUE_NONE);
  EXPECT_EQ(back.GetValue(1UL)->GetChar(), 'a');
  // The pointer and the reference came back empty; everything else is the same.
  Kelvo_KValueTable again;
  const std::string second = DumpOf(back);
  // The sizes match although the bytes differ: a pointer's or reference's one-byte tag is replaced
  // by the one-byte tag of an empty value. From then on a round trip changes nothing, so the last
  // check can compare whole dumps.
  EXPECT_EQ(second.size(), dump.size());
  EXPECT_EQ(ImportExactly(again, second, second.size()), second.size());
  EXPECT_EQ(DumpOf(again), second);
}

// Every prefix of a dump imports without reading past its end and reports the
// whole prefix as used.
TEST(KeyValueDump, TruncatedInputAtEveryLength) {
  const std::string table = DumpOf(EveryKind());
  // Starts at 0, an empty buffer, and stops one byte short of the full dump, which NestedRoundTrip
  // covers.
  for (size_t n = 0; n < table.size(); ++n) {
    Kelvo_KValueTable t;
    ASSERT_EQ(ImportExactly(t, table, n), n) << n;
    DumpOf(t);  // what was kept is a sound table
  }
  for (const ValueCase& c : ValueCases()) {
    Kelvo_Value v;
    c.make(v);
    const std::string dump = DumpOf(v);
    for (size_t n = 0; n < dump.size(); ++n) {
      Kelvo_Value back;
      ASSERT_EQ(ImportExactly(back, dump, n), n) << c.name << " " << n;
    }
  }
  Kelvo_Key k;
  // A named integer key has all the parts of a key, so the cuts fall in the header, the text and
  // the number.
  k.Set(7UL, "name");
  const std::string key = DumpOf(k);
  for (size_t n = 0; n < key.size(); ++n) {
    Kelvo_Key back;
    ASSERT_EQ(ImportExactly(back, key, n), n) << n;
  }
}

// All 70,000 pairs are written, but the two-byte count holds 70,000 - 65,536 = 4,464, or 0x1170.
// Import goes by that count, so it stops after 2 + 4,464 * 13 = 58,034 bytes with keys 0 to 4463.
TEST(KeyValueDump, PairCountIsTheLow16Bits) {
  Kelvo_KValueTable t;
  for (unsigned long i = 0; i < 70000; ++i) t.Set(i, static_cast<long>(i));
  const std::string dump = DumpOf(t);
  const size_t pairSize = 8 + 5;  // integer key, VALUE_LONG
  ASSERT_EQ(dump.size(), 2 + 70000 * pairSize);
  EXPECT_EQ(Hex(dump.data(), 2), "11 70");  // 4,464
  Kelvo_KValueTable back;
  EXPECT_EQ(ImportExactly(back, dump, dump.size()), 2 + 4464 * pairSize);
  EXPECT_EQ(back.GetCount(), 4464u);
  EXPECT_EQ(back.GetBaseValue(4463UL), 4463u);
  EXPECT_EQ(back.GetValue(4464UL), nullptr);
}

}  // namespace
