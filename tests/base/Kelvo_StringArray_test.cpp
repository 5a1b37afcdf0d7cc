/*
 * Exercises Kelvo_StringArray: splitting text into pieces, inserting and removing by position,
 * copying and comparing. Items turns an array into a plain vector, so each step can be checked
 * against a full list of texts. Several cases pass an array, or one of its own strings, back to
 * itself, where the source could change while it is being read.
 */
#include "Kelvo_StringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes by data and length, so strings that contain NUL bytes are compared whole.
std::vector<std::string> Items(const Kelvo_StringArray& array) {
  std::vector<std::string> out;
  for (int i = 0; i < array.GetSize(); ++i) out.emplace_back(array[i]->data(), array[i]->length());
  return out;
}

using Texts = std::vector<std::string>;

// The two forms differ at the end: "a,b," gives two pieces as plain text but three as a string,
// the last one empty. Merging treats a run of separators as one, yet a leading separator still
// gives an empty first piece.
TEST(KelvoStringArray, SplitWithAndWithoutMerge) {
  struct SplitCase {
    const char* text;
    int merge;
    Texts fromText;    // Split(const char*)
    Texts fromString;  // Split(Kelvo_String*)
  };
  const std::vector<SplitCase> cases = {
      {",a,,b", 1, {"", "a", "b"}, {"", "a", "b"}},
      {",a,,b", 0, {"", "a", "", "b"}, {"", "a", "", "b"}},
      {"a,b,", 0, {"a", "b"}, {"a", "b", ""}},
      {",", 0, {""}, {"", ""}},
      {",,,a", 1, {"", "a"}, {"", "a"}},
      {"a,,", 1, {"a"}, {"a", ""}},
      {"abc", 0, {"abc"}, {"abc"}},
      {"", 0, {}, {}},
  };
  for (const SplitCase& c : cases) {
    Kelvo_StringArray array;
    // Must be gone after Split, which replaces the content.
    array.Add("stale");
    EXPECT_EQ(array.Split(c.text, ',', c.merge), static_cast<int>(c.fromText.size())) << c.text;
    EXPECT_EQ(Items(array), c.fromText) << c.text << " merge " << c.merge;
    Kelvo_String s(c.text);
    EXPECT_EQ(array.Split(&s, ',', c.merge), static_cast<int>(c.fromString.size())) << c.text;
    EXPECT_EQ(Items(array), c.fromString) << c.text << " merge " << c.merge;
  }
  // The string form splits over NUL bytes too.
  Kelvo_String binary;
  binary.memcpy("a\0b;c", 5);
  Kelvo_StringArray array;
  EXPECT_EQ(array.Split(&binary, ';'), 2);
  EXPECT_EQ(Items(array), (Texts{std::string("a\0b", 3), "c"}));
  // Splitting one of its own strings.
  array.Split("x;y", ';');
  // The argument belongs to the array being refilled, so its text must be read before the old
  // strings go.
  EXPECT_EQ(array.Split(array.GetAt(0), ';'), 1);
  EXPECT_EQ(Items(array), Texts{"x"});
}

TEST(KelvoStringArray, PositionsInsertAndRemove) {
  Kelvo_StringArray array;
  EXPECT_EQ(array.GetAt(0), nullptr);
  EXPECT_EQ(array.GetTail(), nullptr);
  array.Add("a");
  array.Add("bcd", 1);
  EXPECT_EQ(*array.GetAt(7) == "b", 1);  // beyond the end: the last
  EXPECT_EQ(*array.GetAt(-1) == "b", 1);
  // SetAt inserts before the position and does not overwrite; beyond the end it appends.
  array.SetAt(0, "x");
  EXPECT_EQ(Items(array), (Texts{"x", "a", "b"}));
  array.SetAt(9, Kelvo_String("end"));
  EXPECT_EQ(Items(array), (Texts{"x", "a", "b", "end"}));
  // The last argument is the number of copies, and the result points to the first of them; with 0
  // copies it is null.
  Kelvo_String* first = array.InsertAt(1, "n", 2);
  EXPECT_EQ(first, array.GetAt(1));
  EXPECT_EQ(Items(array), (Texts{"x", "n", "n", "a", "b", "end"}));
  EXPECT_EQ(array.InsertAt(1, "n", 0), nullptr);
  array.RemoveAt(1, 2);
  EXPECT_EQ(Items(array), (Texts{"x", "a", "b", "end"}));
  array.RemoveAt(2, 10);  // cut at the end
  EXPECT_EQ(Items(array), (Texts{"x", "a"}));
  array.RemoveAt(-1, 1);  // from the end
  EXPECT_EQ(Items(array), Texts{"x"});
  array.RemoveTail();
  EXPECT_EQ(array.GetSize(), 0);
  array.RemoveTail();

  Kelvo_StringArray other;
  other.Split("p,q", ',');
  array.Add("1");
  array.Add("2");
  EXPECT_EQ(*array.InsertAt(1, &other) == "p", 1);
  EXPECT_EQ(Items(array), (Texts{"1", "p", "q", "2"}));
  Kelvo_StringArray empty;
  EXPECT_EQ(array.InsertAt(0, &empty), nullptr);
  // The array doubles from 4 to 8 while it is its own source, so the copies must not pick up
  // strings just inserted.
  EXPECT_EQ(array.InsertAt(0, &array) != nullptr, true);  // copies of itself, in order
  EXPECT_EQ(Items(array), (Texts{"1", "p", "q", "2", "1", "p", "q", "2"}));
}

TEST(KelvoStringArray, CopiesAndComparisons) {
  Kelvo_StringArray a;
  // memcpy returns a pointer to its string, so [0] is the string itself; the temporary lives until
  // Add has returned.
  a.Add(Kelvo_String().memcpy("t\0x", 3)[0]);
  a.Add("u");
  EXPECT_EQ(a.GetAt(0)->length(), 3u);  // Add of a string keeps all its bytes
  Kelvo_StringArray copy(a);
  // Copying stops at the first NUL, so three bytes become one.
  EXPECT_EQ(copy.GetAt(0)->length(), 1u);  // copies are made as texts
  Kelvo_StringArray b;
  b.Split("t,u", ',');
  EXPECT_EQ(copy == b, 1);
  EXPECT_EQ(copy != b, 0);
  b.Add("v");
  EXPECT_EQ(copy == b, 0);
  EXPECT_EQ(copy != b, 1);
  // Append returns the new size: 2 + 3 = 5.
  EXPECT_EQ(copy.Append(b), 5);
  copy = b;
  EXPECT_EQ(Items(copy), (Texts{"t", "u", "v"}));
  copy = copy;
  EXPECT_EQ(copy.GetSize(), 3);
  copy.Copy(a);
  EXPECT_EQ(Items(copy), (Texts{"t", "u"}));
  EXPECT_EQ(copy.Append(copy), 4);
}

}  // namespace
