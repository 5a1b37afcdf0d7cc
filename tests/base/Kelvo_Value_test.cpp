/*
 * Checks the tagged value type through tables of small cases: setting, converting, appending,
 * referencing, copying, comparing, arithmetic, shifts and text form. A Maker builds a value, with
 * a second value at hand for references to point into; Made holds the pair for one case, and Show
 * turns the result into a text that starts with the numeric tag, so one string comparison covers
 * tag, number and stored bytes. The expected bytes are in little-endian order. Many cases fix
 * corner behaviour, such as 4-byte longs, sign extension of unsigned types and wrap-around, that a
 * change to the class must keep.
 */
#include "Kelvo_Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Kelvo_KValueTable.h"
#include "Kelvo_String.h"
#include "Kelvo_StringArray.h"
#include "KeyValueTestSupport.h"

namespace {

// Makes a value; target is a text that a char reference may point into.
using Maker = std::function<void(Kelvo_Value& v, Kelvo_Value& target)>;

// Captures x by value, so a Maker can sit in a case table and run later. The type of x selects the
// Set overload and with it the tag.
Maker Char(char x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker UChar(unsigned char x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker Short(short x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker UShort(unsigned short x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker Int(int x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker UInt(unsigned int x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker Long(long x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker ULong(unsigned long x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker Float(float x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
Maker Double(double x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x); }; }
// The length -1 means up to the NUL. Elsewhere Text is also called with a Kelvo_String; that is
// another overload, which gives the bytes back for comparison rather than a Maker.
Maker Text(const char* x) { return [x](Kelvo_Value& v, Kelvo_Value&) { v.Set(x, -1); }; }
Maker Empty() { return [](Kelvo_Value&, Kelvo_Value&) {}; }
Maker CharRef(char byte) {
  return [byte](Kelvo_Value& v, Kelvo_Value& target) {
    // The one byte lives in target and v refers to index 0 of it, so target has to outlive v.
    target.Set(&byte, 1);
    v.SetRef(&target, 0);
  };
}
Maker ValueRef() {
  return [](Kelvo_Value& v, Kelvo_Value& target) {
    target.Set(5);
    // Index -1 refers to the target as a whole instead of one of its elements.
    v.SetRef(&target, -1);
  };
}
Maker IntArray(std::vector<int> xs) {
  // xs is held by the lambda, so the pointer is valid for the call. An empty vector gives a count
  // of 0, the case of an empty array.
  return [xs](Kelvo_Value& v, Kelvo_Value&) { v.Set(xs.data(), static_cast<int>(xs.size())); };
}
Maker Strings(std::vector<const char*> xs) {
  return [xs](Kelvo_Value& v, Kelvo_Value&) {
    Kelvo_StringArray a;
    for (const char* x : xs) a.Add(x);
    v.Set(a);
  };
}
// A table of n pairs with integer keys 0 .. n-1.
Maker TableOf(int n) {
  return [n](Kelvo_Value& v, Kelvo_Value&) {
    Kelvo_KValueTable t;
    for (int i = 0; i < n; ++i) t.Set(static_cast<unsigned long>(i), static_cast<long>(i));
    v.Set(t);
  };
}
Maker Pointer(const void* p) { return [p](Kelvo_Value& v, Kelvo_Value&) { v.SetPtr(p); }; }
// A scalar tag that holds exactly these bytes, fewer or more than its width.
Maker Stored(Kelvo_VALUE_TYPE type, std::string bytes) {
  return [type, bytes](Kelvo_Value& v, Kelvo_Value&) {
    // Init sets the tag with an empty payload, and Append adds raw bytes without changing a scalar
    // tag. So VALUE_INT with the single byte 05 is an int of one byte instead of four, a state
    // that Set does not produce.
    v.Init(type);
    v.Append(bytes.data(), static_cast<int>(bytes.size()));
  };
}

struct Made {
  // Declared before value so that it is destroyed after it; a reference in value must not outlive
  // what it points to.
  Kelvo_Value target;
  Kelvo_Value value;
  explicit Made(const Maker& make) { make(value, target); }
};

TEST(KelvoValue, InitGivesAnEmptyPayloadOfTheTagsKind) {
  // Runs past both ends of the tags. Tags 0-9 are scalars, 12-22 texts and arrays, 24 a string
  // array and 25 a table. The other numbers, among them 10 and 27 for the references and 26 for
  // the pointer, must end as VALUE_NONE.
  for (int type = -3; type <= 30; ++type) {
    Kelvo_Value v;
    v.Set("previous", -1);
    v.Init(static_cast<Kelvo_VALUE_TYPE>(type));
    const bool bytes = (type >= 0 && type <= 9) || (type >= 12 && type <= 22);
    const bool kept = bytes || type == VALUE_STRING_ARRAY || type == VALUE_TABLE;
    EXPECT_EQ(v.GetValueType(), kept ? type : VALUE_NONE) << type;
    if (bytes) {
      ASSERT_NE(v.GetString(), nullptr) << type;
      EXPECT_EQ(v.GetString()->length(), 0u) << type;
    }
    if (type == VALUE_STRING_ARRAY) {
      EXPECT_EQ(v.GetStringArray()->GetSize(), 0);
    }
    if (type == VALUE_TABLE) {
      EXPECT_EQ(v.GetValueTable()->GetCount(), 0u);
    }
  }
  Kelvo_Value fresh;
  EXPECT_EQ(fresh.GetValueType(), VALUE_NONE);
  EXPECT_EQ(fresh.GetString(), nullptr);
}

TEST(KelvoValue, SettersStoreTheirBytesAndTag) {
  const short shorts[] = {1, -1};
  const long longs[] = {1, -2, 0x100000003L};
  const unsigned long ulongs[] = {0xFFFFFFFFFFUL};
  const double doubles[] = {1.0};
  const unsigned int uints[] = {7};
  struct Case {
    const char* name;
    Maker make;
    std::string shown;
  };
  // The expected text is the tag, the number and the payload bytes in hex: Int(300) is tag 4 and
  // 2C 01 00 00, since 300 is 0x012C. Floating-point scalars show the payload size after a slash
  // instead, and texts are shown in quotes. A text with a NUL inside needs the std::string
  // constructor with a length, or the expected string would end at the NUL.
  const std::vector<Case> cases = {
      {"char", Char('a'), "0 97 61"},
      {"unsigned char", UChar(200), "1 200 C8"},
      {"short", Short(-2), "2 -2 FE FF"},
      {"unsigned short", UShort(65535), "3 65535 FF FF"},
      {"int", Int(300), "4 300 2C 01 00 00"},
      {"unsigned int", UInt(5), "5 5 05 00 00 00"},
      {"long", Long(-7), "6 -7 F9 FF FF FF"},
      {"long keeps its low 4 bytes", Long(0x100000005L), "6 5 05 00 00 00"},
      {"unsigned long", ULong(0xFFFFFFFFFFUL), "7 4294967295 FF FF FF FF"},
      {"float", Float(1.5f), "8 1.5 /4"},
      {"double", Double(2.75), "9 2.75 /8"},
      {"text to its NUL", Text("abc"), "13 'abc'"},
      {"text with a length", [](Kelvo_Value& v, Kelvo_Value&) { v.Set("a\0b", 3); }, std::string("13 'a\0b'", 8)},
      {"NULL text", [](Kelvo_Value& v, Kelvo_Value&) { v.Set(static_cast<const char*>(nullptr), 5); }, "13 ''"},
      {"unsigned bytes",
       [](Kelvo_Value& v, Kelvo_Value&) { v.Set(reinterpret_cast<const unsigned char*>("xyz"), 2); }, "14 'xy'"},
      {"Kelvo_String", [](Kelvo_Value& v, Kelvo_Value&) { v.Set(Kelvo_String("s")); }, "13 's'"},
      {"short array", [&](Kelvo_Value& v, Kelvo_Value&) { v.Set(shorts, 2); }, "15 01 00 FF FF"},
      {"int array", IntArray({1, 2}), "17 01 00 00 00 02 00 00 00"},
      {"empty int array", IntArray({}), "17 "},
      {"negative count", [&](Kelvo_Value& v, Kelvo_Value&) { v.Set(uints, -1); }, "18 "},
      {"long array, 4 bytes each", [&](Kelvo_Value& v, Kelvo_Value&) { v.Set(longs, 3); },
       "19 01 00 00 00 FE FF FF FF 03 00 00 00"},
      {"unsigned long array", [&](Kelvo_Value& v, Kelvo_Value&) { v.Set(ulongs, 1); }, "20 FF FF FF FF"},
      {"double array", [&](Kelvo_Value& v, Kelvo_Value&) { v.Set(doubles, 1); }, "22 00 00 00 00 00 00 F0 3F"},
      {"string array", Strings({"a", "b"}), "24 [a,b]"},
      {"table", TableOf(2), "25 {2}"},
      {"over a table", [](Kelvo_Value& v, Kelvo_Value& t) { TableOf(1)(v, t); v.Set(9); }, "4 9 09 00 00 00"},
      {"over a string array", [](Kelvo_Value& v, Kelvo_Value& t) { Strings({"a"})(v, t); v.Set("t", -1); }, "13 't'"},
  };
  for (const Case& c : cases) {
    Made m(c.make);
    EXPECT_EQ(Show(m.value), c.shown) << c.name;
  }

  int x = 0;
  Kelvo_Value p;
  p.SetPtr(&x);
  EXPECT_EQ(p.GetValueType(), VALUE_POINTER);
  EXPECT_EQ(p.GetPtr(), &x);  // the whole pointer, not its low 4 bytes
  EXPECT_EQ(p.GetString()->length(), sizeof(void*));
  EXPECT_EQ(p.GetULong(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&x)));
}

TEST(KelvoValue, SettersOnReferences) {
  Kelvo_Value text;
  text.Set("ab", -1);
  Kelvo_Value r;
  r.SetRef(&text, 1);
  // r points at index 1 of ab, so the text becomes az and r keeps its tag.
  r.Set('z');  // written through
  EXPECT_EQ(Text(*text.GetString()), "az");
  EXPECT_EQ(r.GetValueType(), VALUE_CHAR_REF);
  r.Set(static_cast<unsigned char>('y'));
  EXPECT_EQ(Text(*text.GetString()), "ay");
  r.Set(static_cast<short>(5));
  r.Set(7);
  r.Set(1.5);
  r.SetPtr(&r);
  EXPECT_EQ(r.GetValueType(), VALUE_CHAR_REF);  // other scalar setters leave it alone
  EXPECT_EQ(Text(*text.GetString()), "ay");
  r.Set("new", -1);  // drops the reference
  EXPECT_EQ(Show(r), "13 'new'");
  EXPECT_EQ(Text(*text.GetString()), "ay");

  Kelvo_Value ref;
  ref.SetRef(&text, -1);
  ref.Set('q');  // a value reference is dropped by every setter
  EXPECT_EQ(Show(ref), "0 113 71");
  EXPECT_EQ(Text(*text.GetString()), "ay");
}

// The argument of a setter, appender or assignment may live inside the value.
TEST(KelvoValue, ArgumentsFromInsideTheValueItself) {
  Kelvo_Value v;
  v.Set("hello", -1);
  v.Set(*v.GetString());
  EXPECT_EQ(Show(v), "13 'hello'");
  // Starts at the e of hello and takes 3 bytes. The source lies in the payload being replaced, so
  // it must be read before that storage is released or overwritten.
  v.Set(v.GetString()->data() + 1, 3);
  EXPECT_EQ(Show(v), "13 'ell'");
  v.Append(*v.GetString());
  EXPECT_EQ(Show(v), "13 'ellell'");

  // v serves as both arguments; Strings does not use the target.
  Strings({"first", "second"})(v, v);
  v.Set(*v.GetString());  // the first element
  EXPECT_EQ(Show(v), "13 'first'");

  Kelvo_KValueTable t;
  t.Set("x", "inner");
  t.InsertTable("sub")->Set("k", 1L);
  v.Set(t);
  // The string belongs to the table that this Set throws away, so the copy has to come first. The
  // assignment and the nested table below need the same order.
  v.Set(*v.GetValueTable()->GetValue("x")->GetString());
  EXPECT_EQ(Show(v), "13 'inner'");

  v.Set(t);
  v = *v.GetValueTable()->GetValue("x");
  EXPECT_EQ(Show(v), "13 'inner'");

  v.Set(t);
  v.Set(*v.GetValueTable()->GetTable("sub"));
  ASSERT_EQ(v.GetValueType(), VALUE_TABLE);
  EXPECT_EQ(v.GetValueTable()->GetBaseValue("k"), 1u);

  v.Set(t);
  // Appending a string to a table replaces the table, so here too the argument would vanish before
  // its use if the old payload went first.
  v.Append(*v.GetValueTable()->GetValue("x")->GetString());
  EXPECT_EQ(Show(v), "13 'inner'");

  Kelvo_StringArray strings;
  strings.Add("a");
  v.Set(strings);
  // The source grows while it is being appended. The element count has to be taken beforehand, or
  // the loop would go on finding the elements it had just added.
  v.Append(*v.GetStringArray());
  EXPECT_EQ(Show(v), "24 [a,a]");
}

TEST(KelvoValue, ScalarGettersConvertByTag) {
  int x = 0;
  // The address is not known in advance, so the pointer row is computed from the low 32 bits of
  // the real one.
  const uint32_t pointerLow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&x));
  struct Case {
    const char* name;
    Maker make;
    // Held as int so that a row can state -56, 200 or 65480; the checks narrow them to the
    // getter's type.
    int c, uc, s, us;
    int32_t i;
    uint32_t u;
    double f;  // GetFloat and GetDouble
  };
  // Integers are sign-extended from their stored width even under an unsigned tag: the byte 0xC8
  // gives -56 as an int for char and unsigned char alike, and 0xFFC8 = 65480 as an unsigned short.
  // Narrow getters take the low bytes, so 300 = 0x012C reads as 0x2C = 44. A double is cut toward
  // zero first: 3e9 is 0xB2D05E00, whose low byte is 0 and low half 0x5E00, while 1e30 fits no
  // 64-bit integer and reads as 0. Texts, arrays, tables and value references read as 0.
  const std::vector<Case> cases = {
      {"char -56", Char(-56), -56, 200, -56, 65480, -56, 0xFFFFFFC8u, -56},
      {"unsigned char widens with its sign", UChar(200), -56, 200, -56, 65480, -56, 0xFFFFFFC8u, -56},
      {"short -2", Short(-2), -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2},
      {"unsigned short widens with its sign", UShort(65535), -1, 255, -1, 65535, -1, 0xFFFFFFFFu, -1},
      {"int 300: low byte", Int(300), 44, 44, 300, 300, 300, 300u, 300},
      {"unsigned int as signed", UInt(0xFFFFFFFFu), -1, 255, -1, 65535, -1, 0xFFFFFFFFu, -1},
      {"long", Long(0x12345678L), 0x78, 0x78, 0x5678, 0x5678, 0x12345678, 0x12345678u, 0x12345678},
      {"double toward zero", Double(2.75), 2, 2, 2, 2, 2, 2u, 2.75},
      {"negative double", Double(-2.75), -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2.75},
      {"float", Float(1.5f), 1, 1, 1, 1, 1, 1u, 1.5},
      {"double above 2^31 wraps", Double(3e9), 0, 0, 0x5E00, 0x5E00, static_cast<int32_t>(3000000000u), 3000000000u,
       3e9},
      {"double beyond 64 bits", Double(1e30), 0, 0, 0, 0, 0, 0u, 1e30},
      {"char reference", CharRef(static_cast<char>(0xFE)), -2, 254, -2, 65534, -2, 0xFFFFFFFEu, -2},
      {"pointer", Pointer(&x), static_cast<signed char>(pointerLow), static_cast<uint8_t>(pointerLow),
       static_cast<int16_t>(pointerLow), static_cast<uint16_t>(pointerLow), static_cast<int32_t>(pointerLow),
       pointerLow, 0.0},
      {"text", Text("12"), 0, 0, 0, 0, 0, 0u, 0},
      {"empty", Empty(), 0, 0, 0, 0, 0, 0u, 0},
      {"int array", IntArray({5}), 0, 0, 0, 0, 0, 0u, 0},
      {"table", TableOf(1), 0, 0, 0, 0, 0, 0u, 0},
      {"value reference", ValueRef(), 0, 0, 0, 0, 0, 0u, 0},
  };
  for (const Case& k : cases) {
    Made m(k.make);
    const Kelvo_Value& v = m.value;
    // Whether plain char is signed depends on the platform, so both sides go through signed char.
    EXPECT_EQ(static_cast<signed char>(v.GetChar()), static_cast<signed char>(k.c)) << k.name;
    EXPECT_EQ(v.GetUChar(), static_cast<unsigned char>(k.uc)) << k.name;
    EXPECT_EQ(v.GetShort(), static_cast<short>(k.s)) << k.name;
    EXPECT_EQ(v.GetUShort(), static_cast<unsigned short>(k.us)) << k.name;
    EXPECT_EQ(v.GetInt(), k.i) << k.name;
    EXPECT_EQ(v.GetLong(), k.i) << k.name;
    EXPECT_EQ(v.GetUInt(), k.u) << k.name;
    EXPECT_EQ(v.GetULong(), k.u) << k.name;
    EXPECT_DOUBLE_EQ(v.GetDouble(), k.f) << k.name;
    EXPECT_FLOAT_EQ(v.GetFloat(), static_cast<float>(k.f)) << k.name;
  }

  Kelvo_Value nan;
  nan.Set(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.GetInt(), 0);
  EXPECT_EQ(nan.GetUInt(), 0u);
  EXPECT_TRUE(std::isnan(nan.GetFloat()));
  Kelvo_Value i;
  i.Set(5);
  EXPECT_EQ(i.GetPtr(), reinterpret_cast<void*>(5));  // GetULong as a pointer
}

// Init of a scalar tag leaves no bytes; missing bytes read as zero and bytes
// past the width are never taken for the number.
TEST(KelvoValue, ScalarsWithShortPayloads) {
  Kelvo_Value v;
  v.Init(VALUE_INT);
  EXPECT_EQ(v.GetInt(), 0);
  EXPECT_EQ(v.GetDouble(), 0.0);
  // With no stored bytes there is not even one int to point to, so the array getter gives null
  // where the scalar getter gives 0.
  EXPECT_EQ(v.GetIntArray(), nullptr);
  Kelvo_String dump;
  v.Dump(&dump);
  EXPECT_EQ(Hex(dump), "04 00 00 00 00");

  // Two bytes are there, two more sit in the storage behind the length.
  v.Append("\x05\x01\x7F\x7F", 4);
  // Cuts the length to 2 but leaves the two 7F bytes in the buffer. Reading a full int from there
  // would give 0x7F7F0105 instead of 0x0105.
  v.GetString()->truncate(2);
  EXPECT_EQ(v.GetInt(), 0x0105);
  EXPECT_EQ(v.GetShort(), 0x0105);
  dump.Reset();
  v.Dump(&dump);
  // Dump writes the tag byte and then the number at full width, most significant byte first, so
  // the stored 05 01 comes out as 00 00 01 05.
  EXPECT_EQ(Hex(dump), "04 00 00 01 05");
  Kelvo_Value copy(v);
  EXPECT_EQ(copy, v);
  EXPECT_EQ(Hex(*copy.GetString()), "05 01");

  Kelvo_Value d;
  d.Init(VALUE_DOUBLE);
  d.Append("\x01\x7F", 2);
  d.GetString()->truncate(1);
  double expected = 0;
  std::memcpy(&expected, "\x01\0\0\0\0\0\0\0", 8);
  EXPECT_EQ(d.GetDouble(), expected);
  dump.Reset();
  d.Dump(&dump);
  EXPECT_EQ(Hex(dump), "09 00 00 00 00 00 00 00 01");

  Kelvo_Value c;
  c.Init(VALUE_CHAR);
  EXPECT_EQ(c.GetChar(), 0);
  dump.Reset();
  c.Dump(&dump);
  EXPECT_EQ(Hex(dump), "00 00");
  // The empty char reads as 0, shifting leaves 0, and the increment stores 1 in one byte.
  c.ShiftL(1)->PlusPlus();
  EXPECT_EQ(Show(c), "0 1 01");
}

TEST(KelvoValue, ArrayGettersExposeTheStoredBytes) {
  Kelvo_Value v;
  // Twelve bytes in total. The getters divide them by their own element size and drop a remainder:
  // 6 shorts, or 1 double with 4 bytes left over.
  const int ints[] = {1, 2, 3};
  v.Set(ints, 3);
  unsigned long n = 0;
  const int32_t* a = v.GetIntArray(&n);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(a[2], 3);
  EXPECT_NE(v.GetShortArray(&n), nullptr);
  EXPECT_EQ(n, 6u);
  EXPECT_NE(v.GetDoubleArray(&n), nullptr);
  EXPECT_EQ(n, 1u);  // 12 bytes hold one double
  EXPECT_NE(v.GetByteArray(&n), nullptr);
  EXPECT_EQ(n, 12u);
  EXPECT_NE(v.GetUCharArray(nullptr), nullptr);

  // No tag check: an int is an array of one; a long with an int appended of two.
  Kelvo_Value one;
  one.Set(7);
  EXPECT_NE(one.GetIntArray(&n), nullptr);
  EXPECT_EQ(n, 1u);
  Kelvo_Value two;
  two.Set(5L);
  two.Append(9);
  const int32_t* b = two.GetIntArray(&n);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(two.GetLongArray(&n)[0], 5);

  int x = 0;
  Kelvo_Value p;
  p.SetPtr(&x);
  EXPECT_NE(p.GetByteArray(&n), nullptr);
  EXPECT_EQ(n, sizeof(void*));

  struct Case {
    const char* name;
    Maker make;
  };
  // None of these offers plain bytes of its own, so the getter returns null and must leave the
  // caller's count as it was, here 99. The string array has 8 characters in its element, and even
  // those are not handed out.
  const std::vector<Case> none = {
      {"empty", Empty()},
      {"string array", Strings({"abcdefgh"})},
      {"table", TableOf(1)},
      {"char reference", CharRef('a')},
      {"value reference", ValueRef()},
  };
  for (const Case& c : none) {
    Made m(c.make);
    unsigned long count = 99;
    EXPECT_EQ(m.value.GetByteArray(&count), nullptr) << c.name;
    EXPECT_EQ(m.value.GetIntArray(&count), nullptr) << c.name;
    EXPECT_EQ(count, 99u) << c.name;
  }
  Kelvo_Value three;
  // Three bytes make one short with a byte left over, but not one int; a result of zero elements
  // is reported as null with the count untouched.
  three.Set("abc", -1);
  unsigned long count = 99;
  EXPECT_NE(three.GetShortArray(&count), nullptr);
  EXPECT_EQ(count, 1u);
  count = 99;
  EXPECT_EQ(three.GetIntArray(&count), nullptr);
  EXPECT_EQ(count, 99u);
  Kelvo_Value blank;
  blank.Set("", -1);
  EXPECT_EQ(blank.GetByteArray(&count), nullptr);
}

TEST(KelvoValue, AppendersByTag) {
  // Builds the starting value with first and then runs append on it, so that a row reads as start
  // + argument.
  const auto to = [](Maker first, std::function<void(Kelvo_Value&)> append) {
    return [first, append](Kelvo_Value& v, Kelvo_Value& target) {
      first(v, target);
      append(v);
    };
  };
  Kelvo_StringArray xy;
  xy.Add("x");
  xy.Add("y");
  struct Case {
    const char* name;
    Maker make;
    std::string shown;
  };
  // An empty value takes the tag of what is appended. A number joins a scalar only when kind and
  // width match: short + unsigned short gives 4 bytes under the first tag, int + short changes
  // nothing. Show still prints the first number, as in 1 for 01 00 02 00. Raw text keeps a
  // scalar's tag and adds its bytes, while a Kelvo_String turns the int into a text made of its
  // four bytes plus the new ones. Strings appended to a text keep that text as the first element.
  const std::vector<Case> cases = {
      {"empty + short", to(Empty(), [](Kelvo_Value& v) { v.Append(static_cast<short>(5)); }), "2 5 05 00"},
      {"empty + long", to(Empty(), [](Kelvo_Value& v) { v.Append(-1L); }), "6 -1 FF FF FF FF"},
      {"empty + double", to(Empty(), [](Kelvo_Value& v) { v.Append(0.5); }), "9 0.5 /8"},
      {"empty + text", to(Empty(), [](Kelvo_Value& v) { v.Append("ab", 2); }), "13 'ab'"},
      {"empty + bytes",
       to(Empty(), [](Kelvo_Value& v) { v.Append(reinterpret_cast<const unsigned char*>("ab"), -1); }), "14 'ab'"},
      {"empty + strings", to(Empty(), [&](Kelvo_Value& v) { v.Append(xy); }), "24 [x,y]"},
      {"short + unsigned short", to(Short(1), [](Kelvo_Value& v) { v.Append(static_cast<unsigned short>(2)); }),
       "2 1 01 00 02 00"},
      {"int + unsigned long", to(Int(1), [](Kelvo_Value& v) { v.Append(7UL); }), "4 1 01 00 00 00 07 00 00 00"},
      {"int + short: nothing", to(Int(1), [](Kelvo_Value& v) { v.Append(static_cast<short>(2)); }),
       "4 1 01 00 00 00"},
      {"short + int: nothing", to(Short(1), [](Kelvo_Value& v) { v.Append(2); }), "2 1 01 00"},
      {"float + float", to(Float(1), [](Kelvo_Value& v) { v.Append(2.0f); }), "8 1 /8"},
      {"float + double: nothing", to(Float(1), [](Kelvo_Value& v) { v.Append(2.0); }), "8 1 /4"},
      {"double + double", to(Double(1), [](Kelvo_Value& v) { v.Append(2.0); }), "9 1 /16"},
      {"int array + int: nothing", to(IntArray({1}), [](Kelvo_Value& v) { v.Append(2); }), "17 01 00 00 00"},
      {"text + int: nothing", to(Text("a"), [](Kelvo_Value& v) { v.Append(2); }), "13 'a'"},
      {"char reference + int: nothing", to(CharRef('a'), [](Kelvo_Value& v) { v.Append(2); }), "10 -> 97"},
      {"text + text", to(Text("a"), [](Kelvo_Value& v) { v.Append("bc", -1); }), "13 'abc'"},
      {"int + text keeps the tag", to(Int(1), [](Kelvo_Value& v) { v.Append("xy", 2); }), "4 1 01 00 00 00 78 79"},
      {"table + text: nothing", to(TableOf(1), [](Kelvo_Value& v) { v.Append("s", 1); }), "25 {1}"},
      {"strings + text", to(Strings({"a"}), [](Kelvo_Value& v) { v.Append("b", 1); }), "24 [a,b]"},
      {"char reference + text", to(CharRef('a'), [](Kelvo_Value& v) { v.Append("zz", 2); }), "13 'zz'"},
      {"int + string becomes a string", to(Int(1), [](Kelvo_Value& v) { v.Append(Kelvo_String("s")); }),
       std::string("13 '\x01\0\0\0s'", 10)},
      {"table + string", to(TableOf(2), [](Kelvo_Value& v) { v.Append(Kelvo_String("s")); }), "13 's'"},
      {"strings + string", to(Strings({"a"}), [](Kelvo_Value& v) { v.Append(Kelvo_String("c")); }), "24 [a,c]"},
      {"value reference + string", to(ValueRef(), [](Kelvo_Value& v) { v.Append(Kelvo_String("c")); }), "13 'c'"},
      {"strings + strings", to(Strings({"a"}), [&](Kelvo_Value& v) { v.Append(xy); }), "24 [a,x,y]"},
      {"text + strings", to(Text("t"), [&](Kelvo_Value& v) { v.Append(xy); }), "24 [t,x,y]"},
      {"int + strings: nothing", to(Int(1), [&](Kelvo_Value& v) { v.Append(xy); }), "4 1 01 00 00 00"},
      {"value reference + strings: nothing", to(ValueRef(), [&](Kelvo_Value& v) { v.Append(xy); }), "27"},
  };
  for (const Case& c : cases) {
    Made m(c.make);
    EXPECT_EQ(Show(m.value), c.shown) << c.name;
  }
}

// The INI engine keeps a value's quote character on the string-array element.
TEST(KelvoValue, StringArrayElementsKeepTheirQuoteMark) {
  Kelvo_StringArray strings;
  // Add returns the stored element, so the mark is set on the array's own copy.
  strings.Add("v")->SetQuote('"');
  strings.Add("// c");
  Kelvo_Value v;
  v.Set(strings);
  EXPECT_EQ(v.GetStringArray()->GetAt(0)->GetQuote(), '"');
  Kelvo_Value copy;
  copy = v;
  EXPECT_EQ(copy.GetStringArray()->GetAt(0)->GetQuote(), '"');
  EXPECT_EQ(copy.GetStringArray()->GetAt(1)->GetQuote(), 0);
  Kelvo_String quoted("w");
  quoted.SetQuote('"');
  copy.Append(quoted);
  EXPECT_EQ(copy.GetStringArray()->GetAt(2)->GetQuote(), '"');
}

TEST(KelvoValue, PayloadAndReferenceGetters) {
  Kelvo_Value v;
  Strings({"first", "second"})(v, v);
  EXPECT_EQ(Text(*v.GetString()), "first");
  EXPECT_NE(v.GetStringArray(), nullptr);
  EXPECT_EQ(v.GetValueTable(), nullptr);
  v.Init(VALUE_STRING_ARRAY);
  EXPECT_EQ(v.GetString(), nullptr);
  v.Init(VALUE_TABLE);
  EXPECT_EQ(v.GetString(), nullptr);
  EXPECT_NE(v.GetValueTable(), nullptr);
  EXPECT_EQ(v.GetStringArray(), nullptr);
  EXPECT_EQ(v.GetRef(), nullptr);

  Kelvo_Value text;
  text.Set("abc", -1);
  v.SetRef(&text, 2);
  // A char reference is the address of the byte itself inside the text's storage, so GetRef points
  // at the c of abc.
  EXPECT_EQ(v.GetRef(), text.GetString()->data() + 2);
  EXPECT_EQ(v.GetString(), nullptr);
  v.SetRef(&text, -1);
  EXPECT_EQ(v.GetRef(), &text);
  EXPECT_EQ(v.GetString(), nullptr);
  EXPECT_EQ(v.GetInt(), 0);  // a value reference is not followed
}

TEST(KelvoValue, SetRefByTheTargetsTag) {
  Kelvo_Value text;
  text.Set("ab", -1);
  Kelvo_Value r;
  // Index 4 needs 5 bytes, so the two-byte text is extended with NULs before the reference is
  // made.
  r.SetRef(&text, 4);
  EXPECT_EQ(r.GetValueType(), VALUE_CHAR_REF);
  EXPECT_EQ(Text(*text.GetString()), std::string("ab\0\0\0", 5));
  r.Set('z');
  EXPECT_EQ(Text(*text.GetString()), std::string("ab\0\0z", 5));
  r.SetRef(&text, 0);  // not longer than needed: the text stays
  EXPECT_EQ(text.GetString()->length(), 5u);
  EXPECT_EQ(r.GetChar(), 'a');

  Kelvo_Value table;
  table.Init(VALUE_TABLE);
  Kelvo_KValueTable* t = table.GetValueTable();
  t->Set("a", 1L);
  t->Set("b", 2L);
  Kelvo_Key* key = nullptr;
  // Starts a walk at key a; SetRef below has to find its entry without disturbing the walk, so the
  // next step must still reach b.
  t->GetFirst(key);
  // Index 3 needs 4 entries; the table has 2, so two entries without a key are added and r refers
  // to the last.
  r.SetRef(&table, 3);
  EXPECT_EQ(t->GetCount(), 4u);
  EXPECT_EQ(r.GetValueType(), VALUE_REF);
  EXPECT_EQ(t->GetNext(key)->GetInt(), 2);  // the cursor did not move
  EXPECT_EQ(r.GetRef(), t->GetAt(3));
  EXPECT_EQ(t->GetKeyAt(3)->GetType(), Kelvo_Key::KEY_NONE);

  Kelvo_Value onward;
  onward.SetRef(&r, 7);  // a value reference is followed to its target
  EXPECT_EQ(onward.GetRef(), t->GetAt(3));
  onward.SetRef(&r, -1);
  EXPECT_EQ(onward.GetRef(), &r);

  struct Case {
    const char* name;
    Maker make;
  };
  // With these targets an element reference cannot be made, and the value ends empty instead of
  // keeping its old table.
  const std::vector<Case> others = {
      {"int", Int(5)}, {"empty", Empty()}, {"string array", Strings({"a"})}, {"char reference", CharRef('a')}};
  for (const Case& c : others) {
    Made target(c.make);
    Kelvo_Value v;
    TableOf(2)(v, v);  // released first
    v.SetRef(&target.value, 0);
    EXPECT_EQ(v.GetValueType(), VALUE_NONE) << c.name;
  }

  Kelvo_Value self;
  self.Set("abc", -1);
  // Index 0 asks for a byte of the very text that the value gives up to become a reference, so the
  // result is empty. Index -1 only needs the object's address, which stays valid.
  self.SetRef(&self, 0);
  EXPECT_EQ(self.GetValueType(), VALUE_NONE);
  self.SetRef(&self, -1);
  EXPECT_EQ(self.GetRef(), &self);
}

// A char reference survives c_str on its text, even when the text fills its
// storage exactly.
TEST(KelvoValue, CharReferenceSurvivesTextAccess) {
  Kelvo_Value text;
  const std::string full(256, 'a');
  text.Set(full.c_str(), 256);
  Kelvo_Value r;
  // Byte 255 is the last of the 256. r holds its address, so a c_str call that moved the text to
  // make room for a NUL would leave r pointing at the old storage.
  r.SetRef(&text, 255);
  text.GetString()->c_str();
  r.Set('z');
  EXPECT_EQ(text.GetString()->GetAt(255), 'z');
}

TEST(KelvoValue, AssignmentCopiesByTag) {
  struct Case {
    const char* name;
    Maker make;
    std::string shown;
  };
  // A char reference is copied as the byte it refers to (q is 113, 0x71), so the copy does not
  // depend on the target any more.
  const std::vector<Case> cases = {
      {"int", Int(5), "4 5 05 00 00 00"},
      {"text", Text("abc"), "13 'abc'"},
      {"int array", IntArray({1}), "17 01 00 00 00"},
      {"string array", Strings({"a", "b"}), "24 [a,b]"},
      {"table", TableOf(3), "25 {3}"},
      {"char reference becomes a char", CharRef('q'), "0 113 71"},
      {"empty", Empty(), "-1"},
  };
  for (const Case& c : cases) {
    Made m(c.make);
    Kelvo_Value copy;
    // An old payload shows that assigning an empty value clears the copy.
    copy.Set(99);
    copy = m.value;
    EXPECT_EQ(Show(copy), c.shown) << c.name;
    Kelvo_Value constructed(m.value);
    EXPECT_EQ(Show(constructed), c.shown) << c.name;
    m.value.Set("changed", -1);  // the copies are independent
    m.target.Set("changed", -1);
    EXPECT_EQ(Show(copy), c.shown) << c.name;
  }

  int x = 0;
  Kelvo_Value p;
  p.SetPtr(&x);
  Kelvo_Value q(p);
  EXPECT_EQ(q.GetValueType(), VALUE_POINTER);
  EXPECT_EQ(q.GetPtr(), &x);

  Kelvo_Value target;
  Kelvo_Value ref;
  ref.SetRef(&target, -1);
  Kelvo_Value refCopy;
  refCopy = ref;
  EXPECT_EQ(refCopy.GetValueType(), VALUE_REF);
  EXPECT_EQ(refCopy.GetRef(), &target);  // refers to the same target

  Kelvo_Value self;
  self.Set("same", -1);
  // The same object under another name: the payload must not be released before it is copied from.
  Kelvo_Value& alias = self;
  self = alias;
  EXPECT_EQ(Show(self), "13 'same'");
}

TEST(KelvoValue, Equality) {
  int x = 0;
  struct Case {
    const char* name;
    Maker a;
    Maker b;
    bool equal;
  };
  // Equality compares tag and payload, so Int(5) and Long(5) differ although both store 05 00 00
  // 00. Texts are compared over their full length and not up to a NUL. Empty values, pointers and
  // references are unequal even to a twin, so != is true for two empty values.
  const std::vector<Case> cases = {
      {"two empty values", Empty(), Empty(), false},
      {"equal ints", Int(5), Int(5), true},
      {"other numbers", Int(5), Int(6), false},
      {"same bytes, other tag", Int(5), Long(5), false},
      {"texts with NUL bytes", Stored(VALUE_STRING, std::string("a\0b", 3)), Stored(VALUE_STRING, std::string("a\0b", 3)),
       true},
      {"texts that differ after a NUL", Stored(VALUE_STRING, std::string("a\0b", 3)),
       Stored(VALUE_STRING, std::string("a\0c", 3)), false},
      {"same pointer", Pointer(&x), Pointer(&x), false},
      {"char references", CharRef('a'), CharRef('a'), false},
      {"value references", ValueRef(), ValueRef(), false},
      {"string arrays", Strings({"a", "b"}), Strings({"a", "b"}), true},
      {"other string arrays", Strings({"a", "b"}), Strings({"a"}), false},
      {"tables", TableOf(2), TableOf(2), true},
      {"other tables", TableOf(2), TableOf(3), false},
      {"empty int arrays", IntArray({}), IntArray({}), true},
  };
  for (const Case& c : cases) {
    Made a(c.a);
    Made b(c.b);
    EXPECT_EQ(a.value == b.value, c.equal) << c.name;
    EXPECT_EQ(a.value != b.value, !c.equal) << c.name;
  }
}

// The left value is changed in place. The result takes the wider type: int + double gives a
// double, unsigned char + short a short, int - float a float. With equal widths an unsigned tag
// wins over a signed one. Integers wrap at the result's width: 100 + 100 as chars is 200, 0xC8,
// which reads as -56.
TEST(KelvoValue, ArithmeticCases) {
  struct Case {
    const char* name;
    Maker self;
    char operation;
    Maker other;
    // The left value after the call. A text takes the printed number (x= plus 5 gives x=5), an int
    // array accepts an int or unsigned int but no short or long, and adding a table to a table
    // replaces it. A char reference changes the byte it refers to, shown after the arrow.
    std::string shown;
  };
  // Division by zero, -0.0 included, leaves the value alone. The lowest signed number / -1 does
  // not fit its own width, and a plain int division may trap on it, so it must come out unchanged.
  // An unsigned divisor makes the division unsigned: -7 is then 4294967289, and half of it is
  // 2147483644. An empty left side counts as 0 of the other's type, so empty - 5 is -5, but empty
  // / 0 stays empty. A payload shorter than its width grows: the one byte 05 plus 1 becomes 06 00
  // 00 00.
  const std::vector<Case> cases = {
      // promotion
      {"int + double gives a double", Int(7), '+', Double(0.5), "9 7.5 /8"},
      {"char + char wraps as a char", Char(100), '+', Char(100), "0 -56 C8"},
      {"unsigned char widens with its sign", UChar(200), '+', Short(1), "2 -55 C9 FF"},
      {"short + unsigned int", Short(1), '+', UInt(1), "5 2 02 00 00 00"},
      {"one width: bytes stay, tag changes", Int(-1), '+', ULong(1), "7 0 00 00 00 00"},
      {"float * double", Float(1.5f), '*', Double(2), "9 3 /8"},
      {"int - float", Int(3), '-', Float(0.5f), "8 2.5 /4"},
      {"int + short keeps the int", Int(5), '+', Short(-2), "4 3 03 00 00 00"},
      // wrapping
      {"int max + 1", Int(INT_MAX), '+', Int(1), "4 -2147483648 00 00 00 80"},
      {"int min - 1", Int(INT_MIN), '-', Int(1), "4 2147483647 FF FF FF 7F"},
      {"65536 * 65536", Int(65536), '*', Int(65536), "4 0 00 00 00 00"},
      {"unsigned max squared", UInt(0xFFFFFFFFu), '*', UInt(0xFFFFFFFFu), "5 1 01 00 00 00"},
      {"short max + 1", Short(32767), '+', Short(1), "2 -32768 00 80"},
      {"unsigned short -1 * 2", Short(-1), '*', UShort(2), "3 65534 FE FF"},
      // division
      {"int by zero is left alone", Int(7), '/', Int(0), "4 7 07 00 00 00"},
      {"toward zero", Int(7), '/', Int(-2), "4 -3 FD FF FF FF"},
      {"unsigned", UInt(0xFFFFFFFEu), '/', Int(2), "5 2147483647 FF FF FF 7F"},
      {"signed by an unsigned divisor is unsigned", Int(-7), '/', UInt(2), "5 2147483644 FC FF FF 7F"},
      {"0x80000000 / -1 as unsigned", UInt(0x80000000u), '/', Int(-1), "5 0 00 00 00 00"},
      {"int min / -1", Int(INT_MIN), '/', Int(-1), "4 -2147483648 00 00 00 80"},
      {"long min / -1", Long(INT_MIN), '/', Long(-1), "6 -2147483648 00 00 00 80"},
      {"short min / -1", Short(-32768), '/', Short(-1), "2 -32768 00 80"},
      {"char min / -1", Char(-128), '/', Char(-1), "0 -128 80"},
      {"unsigned char", UChar(200), '/', UChar(3), "1 66 42"},
      {"char by unsigned char is unsigned", Char(7), '/', UChar(2), "1 3 03"},
      {"float by zero", Float(1), '/', Float(0), "8 1 /4"},
      {"double by an int zero", Double(1), '/', Int(0), "9 1 /8"},
      {"double by -0.0", Double(1), '/', Double(-0.0), "9 1 /8"},
      // an empty value counts as 0 of the other's tag
      {"empty - int", Empty(), '-', Int(5), "4 -5 FB FF FF FF"},
      {"empty - int min", Empty(), '-', Int(INT_MIN), "4 -2147483648 00 00 00 80"},
      {"empty - double", Empty(), '-', Double(2.5), "9 -2.5 /8"},
      {"empty * int", Empty(), '*', Int(5), "4 0 00 00 00 00"},
      {"empty / short", Empty(), '/', Short(5), "2 0 00 00"},
      {"empty / zero stays empty", Empty(), '/', Int(0), "-1"},
      {"empty - empty", Empty(), '-', Empty(), "-1"},
      {"empty - char reference", Empty(), '-', CharRef(1), "-1"},
      {"empty + text copies it", Empty(), '+', Text("t"), "13 't'"},
      {"empty + char reference copies its byte", Empty(), '+', CharRef('c'), "0 99 63"},
      // operands that do not fit
      {"int + empty", Int(5), '+', Empty(), "4 5 05 00 00 00"},
      {"int - empty", Int(5), '-', Empty(), "4 5 05 00 00 00"},
      {"int + text", Int(5), '+', Text("1"), "4 5 05 00 00 00"},
      {"int * text", Int(5), '*', Text("1"), "4 5 05 00 00 00"},
      {"int - char reference", Int(5), '-', CharRef(3), "4 5 05 00 00 00"},
      {"int + char reference", Int(5), '+', CharRef(3), "4 5 05 00 00 00"},
      {"text - int", Text("a"), '-', Int(1), "13 'a'"},
      {"pointer + int", Pointer(nullptr), '+', Int(1), "26"},
      {"value reference + int", ValueRef(), '+', Int(1), "27"},
      // texts, arrays, string arrays and tables
      {"text + int", Text("x="), '+', Int(5), "13 'x=5'"},
      {"text + double", Text("x="), '+', Double(1), "13 'x=1.000000'"},
      {"text + text", Text("a"), '+', Text("b"), "13 'ab'"},
      {"text + table", Text("a"), '+', TableOf(1), "13 'a'"},
      {"int array + int", IntArray({1}), '+', Int(2), "17 01 00 00 00 02 00 00 00"},
      {"int array + unsigned int", IntArray({1}), '+', UInt(2), "17 01 00 00 00 02 00 00 00"},
      {"int array + int array", IntArray({1}), '+', IntArray({3}), "17 01 00 00 00 03 00 00 00"},
      {"int array + short", IntArray({1}), '+', Short(2), "17 01 00 00 00"},
      {"int array + long", IntArray({1}), '+', Long(2), "17 01 00 00 00"},
      {"string array + text", Strings({"a"}), '+', Text("b"), "24 [a,b]"},
      {"string array + string array", Strings({"a"}), '+', Strings({"c", "d"}), "24 [a,c,d]"},
      {"string array + int", Strings({"a"}), '+', Int(1), "24 [a]"},
      {"table + table replaces", TableOf(1), '+', TableOf(2), "25 {2}"},
      {"table + int", TableOf(1), '+', Int(1), "25 {1}"},
      {"table - table", TableOf(1), '-', TableOf(2), "25 {1}"},
      // char references
      {"char reference + int", CharRef('A'), '+', Int(1), "10 -> 66"},
      {"char reference wraps", CharRef(100), '+', Int(100), "10 -> -56"},
      {"char reference + text reads 0", CharRef(10), '+', Text("5"), "10 -> 10"},
      {"char reference - int", CharRef(10), '-', Int(3), "10 -> 7"},
      {"char reference * int", CharRef(10), '*', Int(3), "10 -> 30"},
      {"char reference * empty", CharRef(10), '*', Empty(), "10 -> 0"},
      {"char reference / int", CharRef(10), '/', Int(3), "10 -> 3"},
      {"char reference / zero", CharRef(10), '/', Int(0), "10 -> 10"},
      {"char reference min / -1", CharRef(-128), '/', Int(-1), "10 -> -128"},
      {"char reference - text", CharRef(10), '-', Text("1"), "10 -> 10"},
      // short and long payloads
      {"one stored byte", Stored(VALUE_INT, "\x05"), '+', Int(1), "4 6 06 00 00 00"},
      {"no stored bytes", Stored(VALUE_INT, ""), '-', Int(1), "4 -1 FF FF FF FF"},
      {"no stored double", Stored(VALUE_DOUBLE, ""), '+', Double(1), "9 1 /8"},
      {"bytes past the width stay", Stored(VALUE_INT, std::string("\x05\0\0\0\x09\0\0\0", 8)), '+', Int(1),
       "4 6 06 00 00 00 09 00 00 00"},
      {"a short other", Int(3), '*', Stored(VALUE_SHORT, "\x02"), "4 6 06 00 00 00"},
      {"a short divisor of zero", Int(3), '/', Stored(VALUE_INT, ""), "4 3 03 00 00 00"},
      {"promoted at the new width", Stored(VALUE_SHORT, "\x01"), '+', Int(1), "4 2 02 00 00 00"},
  };
  for (const Case& c : cases) {
    Made self(c.self);
    Made other(c.other);
    Kelvo_Value* result = nullptr;
    switch (c.operation) {
      case '+': result = self.value.Add(&other.value); break;
      case '-': result = self.value.Minus(&other.value); break;
      case '*': result = self.value.Times(&other.value); break;
      default: result = self.value.Divied(&other.value); break;
    }
    EXPECT_EQ(result, &self.value) << c.name;
    EXPECT_EQ(Show(self.value), c.shown) << c.name;
  }

  Kelvo_Value v;
  v.Set(5);
  // Both operands are the same object, so the old number must be read as the right operand before
  // the sum is stored: 5 + 5 = 10.
  v.Add(&v);
  EXPECT_EQ(v.GetInt(), 10);
  v.Add(nullptr)->Minus(nullptr);
  EXPECT_EQ(v.GetInt(), 10);
}

TEST(KelvoValue, ShiftsAndBitOperations) {
  struct Case {
    const char* name;
    Maker make;
    std::function<void(Kelvo_Value&)> operation;
    std::string shown;
  };
  const auto shiftL = [](uint32_t n) { return [n](Kelvo_Value& v) { v.ShiftL(n); }; };
  const auto shiftR = [](uint32_t n) { return [n](Kelvo_Value& v) { v.ShiftR(n); }; };
  // Right shifts fill with zeros on a stored scalar, so FE >> 1 is 7F, but with the sign on a char
  // reference, where FE >> 1 is FF, -1. The count is taken modulo 32 and not modulo the width: 33
  // moves an int by 1, while 8 moves a char's bit out and leaves 0. Results are cut to the stored
  // width: 0F | 1F0 is 1FF, kept as FF in one byte. Doubles, texts and empty values are left
  // alone.
  const std::vector<Case> cases = {
      {"char shifts in zeros", Char(-2), shiftR(1), "0 127 7F"},
      {"char reference shifts in its sign", CharRef(static_cast<char>(0xFE)), shiftR(1), "10 -> -1"},
      {"char reference, 9: only sign bits", CharRef(static_cast<char>(0x80)), shiftR(9), "10 -> -1"},
      {"positive char reference, 9", CharRef(0x40), shiftR(9), "10 -> 0"},
      {"int shifts in zeros", Int(-1), shiftR(28), "4 15 0F 00 00 00"},
      {"char, 7", Char(1), shiftL(7), "0 -128 80"},
      {"char, 8 clears it", Char(1), shiftL(8), "0 0 00"},
      {"short, 16 clears it", Short(1), shiftL(16), "2 0 00 00"},
      {"short, 15", Short(1), shiftL(15), "2 -32768 00 80"},
      {"count modulo 32", Int(1), shiftL(33), "4 2 02 00 00 00"},
      {"char reference left", CharRef(0x41), shiftL(1), "10 -> -126"},
      {"bits cut to 2 bytes", UShort(0xFF), [](Kelvo_Value& v) { v.BitAnd(0x12345678u); }, "3 120 78 00"},
      {"bits cut to 1 byte", UChar(0x0F), [](Kelvo_Value& v) { v.BitOr(0x1F0u); }, "1 255 FF"},
      {"xor", Int(0xFF), [](Kelvo_Value& v) { v.BitXor(0xF0Fu); }, "4 4080 F0 0F 00 00"},
      {"not at 2 bytes", UShort(0), [](Kelvo_Value& v) { v.BitNot(); }, "3 65535 FF FF"},
      {"++ wraps", Int(INT_MAX), [](Kelvo_Value& v) { v.PlusPlus(); }, "4 -2147483648 00 00 00 80"},
      {"-- wraps", UChar(0), [](Kelvo_Value& v) { v.MinusMinus(); }, "1 255 FF"},
      {"char reference ++", CharRef('a'), [](Kelvo_Value& v) { v.PlusPlus(); }, "10 -> 98"},
      {"short payload grows to the width", Stored(VALUE_INT, "\x01"), shiftL(8), "4 256 00 01 00 00"},
      {"double is left alone", Double(1), shiftL(1), "9 1 /8"},
      {"text is left alone", Text("a"), [](Kelvo_Value& v) { v.BitNot(); }, "13 'a'"},
      {"empty is left alone", Empty(), [](Kelvo_Value& v) { v.PlusPlus(); }, "-1"},
  };
  for (const Case& c : cases) {
    Made m(c.make);
    c.operation(m.value);
    EXPECT_EQ(Show(m.value), c.shown) << c.name;
  }
  Kelvo_Value v;
  v.Set(1);
  // 1 << 1 is 2, | 1 gives 3 and ++ gives 4.
  EXPECT_EQ(v.ShiftL(1)->BitOr(1)->PlusPlus(), &v);
  EXPECT_EQ(v.GetInt(), 4);
}

TEST(KelvoValue, Copmare) {
  int x = 0;
  struct Case {
    const char* name;
    Maker a;
    Maker b;
    int result;
  };
  // An empty right side is checked first, so two empty values give -3 and only a lone empty left
  // side gives -2. A non-numeric left side without a match gives -5, a numeric one with an
  // unsuitable right side -4. Integers return their 32-bit difference, which wraps: the lowest int
  // minus 1 is INT_MAX. Against an unsigned number a negative one gives just -1, or 1 the other
  // way round. Floating point gives -1, 0 or 1, and differences below 1e-8 count as equal: 5e-9
  // does, 2e-8 does not.
  const std::vector<Case> cases = {
      {"other empty", Int(1), Empty(), -3},
      {"both empty", Empty(), Empty(), -3},
      {"this empty", Empty(), Int(1), -2},
      {"a text against a number", Text("1"), Int(1), -5},
      {"an array", IntArray({1}), Int(1), -5},
      {"a string array", Strings({"a"}), Text("a"), -5},
      {"a table", TableOf(1), TableOf(1), -5},
      {"a pointer", Pointer(&x), Pointer(&x), -5},
      {"a value reference", ValueRef(), Int(5), -5},
      {"an int against a text", Int(1), Text("1"), -4},
      {"a double against a text", Double(1), Text("1"), -4},
      {"an unsigned against a char reference", UInt(1), CharRef(1), -4},
      {"an int against an array", Int(1), IntArray({1}), -4},
      {"texts", Text("abc"), Text("abd"), -1},
      {"texts the other way", Text("b"), Text("a"), 1},
      {"the other text up to its NUL", Text("ab"), Stored(VALUE_TEXT, std::string("ab\0x", 4)), 0},
      {"ints: the difference", Int(3), Int(5), -2},
      {"ints the other way", Int(5), Int(3), 2},
      {"a 32-bit difference", Int(INT_MIN), Int(1), INT_MAX},
      {"char against short", Char('a'), Short(97), 0},
      {"char reference against int", CharRef(5), Int(5), 0},
      {"unsigned against unsigned", UInt(5), UShort(3), 2},
      {"signed negative against unsigned", Int(-1), UInt(1), -1},
      {"signed against a large unsigned", Int(1), UInt(0x80000000u), -1},
      {"signed against unsigned", Int(5), UInt(3), 2},
      {"unsigned against negative", UInt(0x80000000u), Int(-1), 1},
      {"unsigned against signed", UInt(3), Int(5), -2},
      {"unsigned against a negative char", UChar(1), Char(-1), 1},
      {"double against int", Double(1.0), Int(1), 0},
      {"within 1e-8", Double(1.0), Double(1.000000005), 0},
      {"beyond 1e-8", Double(1.0), Double(1.00000002), -1},
      {"int against double", Int(2), Double(1.5), 1},
      {"negative double against unsigned", Double(-1), UInt(0), -1},
      {"double against char reference", Double(1), CharRef(1), 0},
      {"an unsigned read through its signed value", UInt(0xFFFFFFFFu), Double(0), -1},
      {"float against double", Float(0.5f), Double(0.25), 1},
  };
  for (const Case& c : cases) {
    Made a(c.a);
    Made b(c.b);
    EXPECT_EQ(a.value.Copmare(&b.value), c.result) << c.name;
  }
  Kelvo_Value v;
  v.Set(1);
  // A null other counts as an empty one.
  EXPECT_EQ(v.Copmare(nullptr), -3);
}

TEST(KelvoValue, FormatGivesTheTextForm) {
  struct Case {
    const char* name;
    Maker make;
    std::string text;
  };
  // Characters come out as themselves, numbers in decimal with six places for floating point, and
  // a text with its NUL bytes. Kinds without a text form give an empty text.
  const std::vector<Case> cases = {
      {"char", Char('a'), "a"},
      {"unsigned char", UChar('b'), "b"},
      {"char reference", CharRef('c'), "c"},
      {"short", Short(-3), "-3"},
      {"unsigned short", UShort(65535), "65535"},
      {"int", Int(-7), "-7"},
      {"long", Long(-8), "-8"},
      {"unsigned int", UInt(4000000000u), "4000000000"},
      {"unsigned long", ULong(4000000000u), "4000000000"},
      {"float", Float(1.5f), "1.500000"},
      {"double", Double(-2.25), "-2.250000"},
      {"text", Stored(VALUE_TEXT, std::string("a\0b", 3)), std::string("a\0b", 3)},
      {"int array", IntArray({1}), ""},
      {"string array", Strings({"a"}), ""},
      {"table", TableOf(1), ""},
      {"empty", Empty(), ""},
  };
  for (const Case& c : cases) {
    Made m(c.make);
    Kelvo_String out("old");
    // 0 replaces the old content, also when there is nothing to write; 1 appends to it.
    m.value.Format(&out, 0);
    EXPECT_EQ(Text(out), c.text) << c.name;
    out = "x=";
    // The C-string comparison stops at the first NUL, so for the text with a NUL inside only x=a
    // is compared here.
    EXPECT_STREQ(m.value.Format(&out, 1), ("x=" + c.text).c_str()) << c.name;
  }
  Kelvo_Value v;
  EXPECT_EQ(v.Format(nullptr, 0), nullptr);
}

}  // namespace
