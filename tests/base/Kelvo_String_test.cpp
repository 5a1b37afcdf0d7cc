/*
 * Checks the string class by comparing exact bytes after each operation, across construction,
 * editing, searching, comparison, number and time conversion, typed binary output and Base64.
 * Plain edits are tables of rows, and a shared runner loads the starting text, applies the row's
 * lambda and compares the result. Tests that need return values, output indexes or embedded NUL
 * bytes call the class directly. The two tests that depend on local time use a fixture that sets
 * one time zone and puts the old one back afterwards.
 */
#include "Kelvo_String.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// Copies by length and not through c_str(), so content such as "a\0b" is compared as three bytes
// instead of being cut at the first NUL.
std::string Bytes(const Kelvo_String& s) { return std::string(s.data(), s.length()); }

struct EditCase {
  const char* name;
  const char* initial;
  std::function<void(Kelvo_String&)> edit;
  std::string expected;
};

// Each row gets its own string, so an edit cannot affect a later row. EXPECT is used instead of
// ASSERT so that one failing row is reported by name and the rest still run.
void RunEdits(const std::vector<EditCase>& cases) {
  for (const EditCase& c : cases) {
    Kelvo_String s(c.initial);
    c.edit(s);
    EXPECT_EQ(Bytes(s), c.expected) << c.name;
  }
}

TEST(KelvoString, ConstructionAndWholeReplacement) {
  EXPECT_EQ(Bytes(Kelvo_String()), "");
  EXPECT_EQ(Bytes(Kelvo_String("abc")), "abc");
  // The cast selects the text constructor, and null text gives an empty string.
  EXPECT_EQ(Bytes(Kelvo_String(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(Bytes(Kelvo_String("abcdef", 3)), "abc");
  // A length past the terminator is cut to the text, so 10 yields two bytes here. A negative
  // length, as in the next check, means the whole text.
  EXPECT_EQ(Bytes(Kelvo_String("ab", 10)), "ab");
  EXPECT_EQ(Bytes(Kelvo_String("abc", -1)), "abc");
  EXPECT_EQ(Bytes(Kelvo_String('z', 3)), "zzz");
  std::string longText(1000, 'L');
  Kelvo_String big(longText.c_str());
  EXPECT_EQ(Bytes(big), longText);

  Kelvo_String s;
  s.strcpy("x")->strcat("y");
  EXPECT_EQ(Bytes(s), "xy");
  // A null source still counts as a replacement: the old "xy" goes away instead of being kept.
  s.strcpy(nullptr);
  EXPECT_EQ(Bytes(s), "");
  s.strncpy("hello", 2);
  EXPECT_EQ(Bytes(s), "he");
  s.sprintf("%d-%s", 7, "a");
  EXPECT_EQ(Bytes(s), "7-a");
  // With a null source the length of 3 is disregarded and the string ends up empty.
  s.memcpy(nullptr, 3);
  EXPECT_EQ(Bytes(s), "");
  s = "assigned";
  EXPECT_EQ(Bytes(s), "assigned");
  s.Reset();
  EXPECT_EQ(s.length(), 0u);
}

TEST(KelvoString, BinaryContentKeepsNulBytes) {
  Kelvo_String s;
  s.memcpy("a\0b", 3);
  EXPECT_EQ(s.length(), 3u);
  // c_str() read as C text ends at the embedded NUL, while length() still reports three bytes.
  EXPECT_STREQ(s.c_str(), "a");
  Kelvo_String copy(s);
  EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
  Kelvo_String assigned;
  assigned = s;
  EXPECT_EQ(Bytes(assigned), std::string("a\0b", 3));
  // Self-assignment has to leave the content whole; releasing the old text before copying would
  // lose it.
  assigned = assigned;
  EXPECT_EQ(assigned.length(), 3u);
  // The bytes are now a, NUL, b, NUL, c at indexes 0 to 4, which is why "c" is found at 4, past
  // two NULs, and the last NUL at 3.
  s.memcat("\0c", 2);
  EXPECT_EQ(Bytes(s), std::string("a\0b\0c", 5));
  int index = 0;
  EXPECT_NE(s.Find(0, "c", index), nullptr);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(s.FindLastChar('\0'), 3);
  s.replace('\0', '.');
  EXPECT_EQ(Bytes(s), "a.b.c");
  // Comparison of binary content counts every byte.
  Kelvo_String one, two;
  one.memcpy("a\0b", 3);
  two.memcpy("a\0c", 3);
  EXPECT_EQ(one == "a", 0);
}

TEST(KelvoString, QuoteMarkIsClearedByWholeReplacementsOnly) {
  using Op = std::function<void(Kelvo_String&)>;
  // These operations discard the old content, and the quote mark that described it goes too. The
  // second table only extends the content, so there the mark has to survive. The time -61 is a
  // duration of one minute and one second.
  const std::vector<std::pair<const char*, Op>> clearing = {
      {"strcpy", [](Kelvo_String& s) { s.strcpy("x"); }},
      {"strncpy", [](Kelvo_String& s) { s.strncpy("x", 1); }},
      {"memcpy", [](Kelvo_String& s) { s.memcpy("x", 1); }},
      {"sprintf", [](Kelvo_String& s) { s.sprintf("%d", 1); }},
      {"FormatDate", [](Kelvo_String& s) { s.FormatDate(-61, "MI:SS"); }},
      {"Reset", [](Kelvo_String& s) { s.Reset(); }},
      {"assign text", [](Kelvo_String& s) { s = "x"; }},
      {"assign string", [](Kelvo_String& s) { s = Kelvo_String("x"); }},
  };
  const std::vector<std::pair<const char*, Op>> keeping = {
      {"strcat", [](Kelvo_String& s) { s.strcat("x"); }},
      {"strncat", [](Kelvo_String& s) { s.strncat("xy", 1); }},
      {"memcat", [](Kelvo_String& s) { s.memcat("x", 1); }},
      {"sprintf_append", [](Kelvo_String& s) { s.sprintf_append("%d", 1); }},
      {"addch", [](Kelvo_String& s) { s.addch('x', 2); }},
      {"Append_FormatDate", [](Kelvo_String& s) { s.Append_FormatDate(-61, "MI:SS"); }},
  };
  for (const auto& [name, op] : clearing) {
    Kelvo_String s("v");
    s.SetQuote('"');
    op(s);
    // Zero is the value for no quote mark.
    EXPECT_EQ(s.GetQuote(), 0) << name;
  }
  for (const auto& [name, op] : keeping) {
    Kelvo_String s("v");
    s.SetQuote('\'');
    op(s);
    EXPECT_EQ(s.GetQuote(), '\'') << name;
  }
}

TEST(KelvoString, AppendingAndOwnText) {
  // The last two rows pass a pointer into the very buffer being changed, so the source must be
  // read before it is overwritten. In the second row a count of 5 over "cd" adds just two
  // characters, because copying ends at the terminator.
  RunEdits({
      {"strcat null", "ab", [](Kelvo_String& s) { s.strcat(nullptr); }, "ab"},
      {"strncat stops at NUL", "ab", [](Kelvo_String& s) { s.strncat("cd", 5); }, "abcd"},
      {"strncat none", "ab", [](Kelvo_String& s) { s.strncat("cd", 0); }, "ab"},
      {"memcat null", "ab", [](Kelvo_String& s) { s.memcat(nullptr, 2); }, "ab"},
      {"addch", "ab", [](Kelvo_String& s) { s.addch('-', 3); }, "ab---"},
      {"own text appended", "abc", [](Kelvo_String& s) { s.strcat(s.c_str()); }, "abcabc"},
      {"own text formatted", "abc", [](Kelvo_String& s) { s.sprintf("<%s>", s.c_str()); }, "<abc>"},
  });
  // Appending its own text while the storage must grow.
  Kelvo_String s(std::string(200, 'g').c_str());
  // The argument points into the old storage, so that storage must stay readable until the copy is
  // done. The length doubles twice, from 200 to 400 and then 800.
  s.strcat(s.c_str());
  s.strcat(s.c_str());
  EXPECT_EQ(Bytes(s), std::string(800, 'g'));
}

// Out-of-range positions are treated differently by each operation. Delete and insert_char take a
// negative position as 0, so Delete(-5, 2) on "abcdef" removes "ab". The formatted insert moves
// position 9 to the end, and the single-character replace at 5 appends without padding the gap.
// That replace at -1 and SetAt at the length change nothing.
TEST(KelvoString, Editing) {
  // Two rows are easy to misread. insert_string at the very end adds the whole text whatever the
  // count, so a count of 1 still appends "xyz". The text form of replace overwrites in place and
  // does not lengthen the string: writing "XYZ" at index 2 of "abc" leaves "abX".
  RunEdits({
      {"truncate keeps n", "abcd", [](Kelvo_String& s) { s.truncate(2); }, "ab"},
      {"truncate beyond", "abcd", [](Kelvo_String& s) { s.truncate(10); }, "abcd"},
      {"truncate negative", "abcd", [](Kelvo_String& s) { s.truncate(-1); }, "abcd"},
      {"truncate_right", "abcd", [](Kelvo_String& s) { s.truncate_right(1); }, "abc"},
      {"truncate_right all", "abcd", [](Kelvo_String& s) { s.truncate_right(10); }, ""},
      {"truncate_right negative", "abcd", [](Kelvo_String& s) { s.truncate_right(-3); }, "abcd"},
      {"Delete", "abcdef", [](Kelvo_String& s) { s.Delete(1, 2); }, "adef"},
      {"Delete cut at end", "abcdef", [](Kelvo_String& s) { s.Delete(4, 10); }, "abcd"},
      {"Delete negative pos", "abcdef", [](Kelvo_String& s) { s.Delete(-5, 2); }, "cdef"},
      {"Delete beyond", "abc", [](Kelvo_String& s) { s.Delete(3, 1); }, "abc"},
      {"insert format", "ad", [](Kelvo_String& s) { s.insert(1, "%s%d", "b", 3); }, "ab3d"},
      {"insert at end", "ab", [](Kelvo_String& s) { s.insert(9, "%c", 'c'); }, "abc"},
      {"insert_char", "ad", [](Kelvo_String& s) { s.insert_char(1, '.', 2); }, "a..d"},
      {"insert_char negative", "ad", [](Kelvo_String& s) { s.insert_char(-1, '.', 1); }, ".ad"},
      {"insert_char none", "ad", [](Kelvo_String& s) { s.insert_char(1, '.', 0); }, "ad"},
      {"insert_string n", "ad", [](Kelvo_String& s) { s.insert_string(1, "bcx", 2); }, "abcd"},
      {"insert_string whole", "ad", [](Kelvo_String& s) { s.insert_string(1, "bc", -1); }, "abcd"},
      {"insert_string at end ignores n", "ad", [](Kelvo_String& s) { s.insert_string(2, "xyz", 1); }, "adxyz"},
      {"insert_string nothing", "ad", [](Kelvo_String& s) { s.insert_string(1, "xyz", 0); }, "ad"},
      {"insert own text", "ab", [](Kelvo_String& s) { s.insert_string(1, s.c_str(), -1); }, "aabb"},
      {"replace char", "a.b.c", [](Kelvo_String& s) { s.replace('.', '/'); }, "a/b/c"},
      {"replace at", "abc", [](Kelvo_String& s) { s.replace(1, 'X'); }, "aXc"},
      {"replace at end appends", "abc", [](Kelvo_String& s) { s.replace(5, 'X'); }, "abcX"},
      {"replace negative", "abc", [](Kelvo_String& s) { s.replace(-1, 'X'); }, "abc"},
      {"overwrite", "abcdef", [](Kelvo_String& s) { s.replace(1, "XY", -1); }, "aXYdef"},
      {"overwrite cut", "abc", [](Kelvo_String& s) { s.replace(2, "XYZ", 3); }, "abX"},
      {"resize cuts", "abcdef", [](Kelvo_String& s) { s.resize(2, '#'); }, "ab"},
      {"resize fills", "ab", [](Kelvo_String& s) { s.resize(5, '#'); }, "ab###"},
      {"SetAt", "abc", [](Kelvo_String& s) { s.SetAt(0, 'z'); }, "zbc"},
      {"SetAt beyond", "abc", [](Kelvo_String& s) { s.SetAt(3, 'z'); }, "abc"},
      {"Trim", " \t ab c\t ", [](Kelvo_String& s) { s.Trim(); }, "ab c"},
      {"TrimLeft", "  ab  ", [](Kelvo_String& s) { s.TrimLeft(); }, "ab  "},
      {"TrimRight", "  ab  ", [](Kelvo_String& s) { s.TrimRight(); }, "  ab"},
      {"Trim all blanks", " \t ", [](Kelvo_String& s) { s.Trim(); }, ""},
      {"MakeUpper keeps GBK", "ab\xC4\xE3z", [](Kelvo_String& s) { s.MakeUpper(); }, "AB\xC4\xE3Z"},
      {"MakeLower", "AbC", [](Kelvo_String& s) { s.MakeLower(); }, "abc"},
      {"MakeReverse", "abc", [](Kelvo_String& s) { s.MakeReverse(); }, "cba"},
  });
}

TEST(KelvoString, ReplaceSearches) {
  Kelvo_String s("abcabc");
  // replace_all returns how many matches were replaced, whereas the text form of replace returns a
  // position.
  EXPECT_EQ(s.replace_all(0, "ab", "x"), 2);
  EXPECT_EQ(Bytes(s), "xcxc");
  Kelvo_String grow("ab");
  EXPECT_EQ(grow.replace_all(0, "b", "bb"), 1);  // the search goes on after the inserted text
  EXPECT_EQ(Bytes(grow), "abb");
  Kelvo_String one("a-b-c");
  // The result is the index just after the inserted text, ready to be the next start: the match at
  // 1 plus two new characters gives 3.
  EXPECT_EQ(one.replace(0, "-", "+="), 3);
  EXPECT_EQ(Bytes(one), "a+=b-c");
  // A null replacement deletes the match. The "b" sits at 3 and nothing is inserted, so the next
  // start is 3 as well.
  EXPECT_EQ(one.replace(0, "b", nullptr), 3);
  EXPECT_EQ(Bytes(one), "a+=-c");
  EXPECT_EQ(one.replace(9, "a", "b"), -1);
  EXPECT_EQ(one.replace(0, "zz", "b"), -1);
  // An empty search text counts as not found; treating it as a match at every position would give
  // replace_all no natural end.
  EXPECT_EQ(one.replace(0, "", "b"), -1);
  EXPECT_EQ(one.replace_all(0, "", "b"), 0);
  Kelvo_String tail("abc");
  EXPECT_EQ(tail.replace(0, "c", "de"), 4);
  EXPECT_EQ(Bytes(tail), "abde");
}

TEST(KelvoString, AlignPadsOrCuts) {
  // In mode M an odd amount of padding puts the extra character on the right: width 7 less 2
  // leaves 5, split 2 and 3. When cutting, R keeps the last characters while L and M keep the
  // first. An unknown mode leaves the text alone.
  RunEdits({
      {"R pads", "42", [](Kelvo_String& s) { s.Align('R', '0', 5); }, "00042"},
      {"R cuts keeps last", "12345", [](Kelvo_String& s) { s.Align('R', ' ', 2); }, "45"},
      {"L pads", "ab", [](Kelvo_String& s) { s.Align('L', '.', 4); }, "ab.."},
      {"L cuts keeps first", "abcd", [](Kelvo_String& s) { s.Align('L', '.', 2); }, "ab"},
      {"M pads", "ab", [](Kelvo_String& s) { s.Align('M', '*', 7); }, "**ab***"},
      {"M cuts", "abcd", [](Kelvo_String& s) { s.Align('M', '*', 3); }, "abc"},
      {"other mode", "ab", [](Kelvo_String& s) { s.Align('X', '*', 7); }, "ab"},
  });
}

TEST(KelvoString, ReadingAndSearching) {
  Kelvo_String s("hello world");
  EXPECT_EQ(s.GetAt(4), 'o');
  // Reading before the start or at the length, here 11, yields 0.
  EXPECT_EQ(s[-1], 0);
  EXPECT_EQ(s[11], 0);
  EXPECT_STREQ(s.right(5), "world");
  EXPECT_STREQ(s.right(50), "hello world");
  EXPECT_STREQ(s.right(0), "");
  EXPECT_EQ(s.FindLastChar('o'), 7);
  EXPECT_EQ(s.FindLastChar('z'), -1);

  int index = 99;
  Kelvo_String aab("aab");
  // The search has to back up after a partial match: the "a" at 0 is followed by another "a", and
  // the real match starts at 1.
  EXPECT_EQ(aab.Find(0, "ab", index), aab.c_str() + 1);
  EXPECT_EQ(index, 1);
  // The index is counted from the start of the string, not from the search start of 5.
  EXPECT_EQ(s.Find(5, "o", index), s.c_str() + 7);
  EXPECT_EQ(index, 7);
  // The length of 2 limits the pattern to "wo", so the "x" plays no part.
  EXPECT_EQ(s.Find(0, "wox", index, 2), s.c_str() + 6);
  EXPECT_EQ(s.Find(0, "xyz", index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(s.Find(0, nullptr, index), nullptr);
  EXPECT_EQ(s.Find(0, "", index), nullptr);
  EXPECT_EQ(s.FindLast("o", index), s.c_str() + 7);
  EXPECT_EQ(index, 7);
  // The pattern has 12 characters and the text 11, so no position can fit it.
  EXPECT_EQ(s.FindLast("hello world!", index), nullptr);

  // The closing mark matched counts only the opening marks before the first close.
  Kelvo_String brackets("((a)(b))");
  int open = 0, close = 0;
  // Openings at 0 and 1 come before the first close at 3, which makes the second close, at 6, the
  // one reported. Starting from 1 there is a single opening, so the close at 3 matches.
  EXPECT_EQ(brackets.MatchBrack(0, "(", ")", open, close), brackets.c_str());
  EXPECT_EQ(open, 0);
  EXPECT_EQ(close, 6);
  EXPECT_EQ(brackets.MatchBrack(1, "(", ")", open, close), brackets.c_str() + 1);
  EXPECT_EQ(close, 3);
  Kelvo_String unmatched("((a)");
  // Two openings need two closes and there is one, so both outputs are set to -1.
  EXPECT_EQ(unmatched.MatchBrack(0, "(", ")", open, close), nullptr);
  EXPECT_EQ(open, -1);
  EXPECT_EQ(close, -1);
}

TEST(KelvoString, Comparison) {
  Kelvo_String s("abc");
  EXPECT_EQ(s.Compare("abc"), 0);
  EXPECT_EQ(s.Compare("abd"), -1);
  EXPECT_EQ(s.Compare("ab"), 1);
  EXPECT_EQ(Kelvo_String("\xB0").Compare("a"), 1);  // bytes compare unsigned
  EXPECT_EQ(s.CompareNoCase("ABC"), 0);
  EXPECT_EQ(s == "abc", 1);
  EXPECT_EQ(s == "abd", 0);
  EXPECT_EQ(s == static_cast<const char*>(nullptr), 0);
  EXPECT_EQ(s != "abc", 0);
  EXPECT_EQ(s != "ab", 1);
  EXPECT_EQ(s != static_cast<const char*>(nullptr), 1);
  // The operator returns 0 for equal and otherwise 1 or -1, so callers should test it against 0.
  // In this row and the next the sign is that of the argument against the string: "abb" sorts
  // below "abc", "abd" above it.
  EXPECT_EQ(s != "abb", -1);
  EXPECT_EQ(s != "abd", 1);
  EXPECT_EQ(s == Kelvo_String("abc"), 1);
  EXPECT_EQ(s != Kelvo_String("abd"), -1);  // a's text against b
}

TEST(KelvoString, NumberConversions) {
  Kelvo_String hex("  0x1f\t");
  EXPECT_EQ(hex.ToInt(16), 31);
  EXPECT_EQ(Bytes(hex), "0x1f");  // trimmed in place
  struct IntCase {
    const char* text;
    int base;
    long expected;
  };
  // Parsing ends at the first character that is no digit of the base, so "FFg1" gives 0xFF. In
  // base 16 an "x" discards what came before it, which is why "1x2" gives 2.
  for (const IntCase& c : std::vector<IntCase>{{"12ab", 10, 12}, {"-ff", 16, -255}, {"1x2", 16, 2}, {"FFg1", 16, 255},
                                                {" -42 ", 10, -42}, {"101", 2, 101}, {"", 16, 0}}) {
    Kelvo_String s(c.text);
    EXPECT_EQ(s.ToInt(c.base), c.expected) << c.text;
  }
  EXPECT_DOUBLE_EQ(Kelvo_String("3.25abc").ToFloat(), 3.25);
  struct CharCase {
    const char* text;
    char expected;
  };
  // A number is taken as a character code, so "65" gives 'A', but a lone "0" is the digit itself
  // and so is "07". After an "x" the digits are hexadecimal, and in "0X4x42" those after the
  // second "x" count. An unknown escape such as "\q" becomes a blank.
  for (const CharCase& c : std::vector<CharCase>{{"0", '0'}, {"65", 'A'}, {"\\t", '\t'}, {"\\0", 0}, {"\\\\", '\\'},
                                                 {"\\n", '\n'}, {"\\r", '\r'}, {"\\q", ' '}, {"0x41", 'A'},
                                                 {"0X4x42", 'B'}, {"07", '0'}}) {
    EXPECT_EQ(Kelvo_String(c.text).ToChar(), c.expected) << c.text;
  }
}

class KelvoStringTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied into a std::string because the later setenv may invalidate the pointer getenv
    // returned. The flag on the next line tells an unset variable from an empty one, so TearDown
    // can restore either state.
    saved_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "Asia/Shanghai", 1);
    // Makes the C library take up the new zone.
    tzset();
  }
  void TearDown() override {
    if (hadTz_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(KelvoStringTime, ToTimeReadsCalendarTimesAndDurations) {
  struct tm midnight {};
  // tm_year counts from 1900 and tm_mon from 0, so this is 15 March 2024.
  midnight.tm_year = 124;
  midnight.tm_mon = 2;
  midnight.tm_mday = 15;
  const int32_t march15 = static_cast<int32_t>(mktime(&midnight));
  struct TimeCase {
    const char* text;
    const char* pattern;
    int32_t expected;
  };
  // A pattern with a year gives a calendar time; without one the result is a duration, stored as
  // negative seconds: 01:02:03 is 3600 + 120 + 3, so -3723. KK is a quarter hour numbered from 1,
  // so 03 starts 30 minutes past midnight.
  const std::vector<TimeCase> cases = {
      {"20240315", "yyyymmdd", march15},
      {"2024-03-15 08:30:05", "YYYY-MM-DD HH:MI:SS", march15 + 8 * 3600 + 30 * 60 + 5},
      {"240315", "yymmdd", march15},
      {"01:02:03", "hh:mi:ss", -3723},
      {"02 01:00:00", "DD HH:MI:SS", -(2 * 86400 + 3600)},
      {"20240315 03", "yyyymmdd KK", march15 + 30 * 60},
      {"01:0", "hh:mi", -3600},    // a field cut short stays unset
      {"202", "yyyy", 0},          // an unfinished year: a duration of nothing
      {"X1:02", "Xh:mi", -120},    // "Xh" is two literals, then the minute
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(Kelvo_String(c.text).ToTime(c.pattern), c.expected) << c.text << " / " << c.pattern;
  }
}

TEST_F(KelvoStringTime, FormatDateRendersCalendarTimesAndDurations) {
  struct tm when {};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 47;
  when.tm_sec = 8;
  const int32_t t = static_cast<int32_t>(mktime(&when));
  struct FormatCase {
    int32_t time;
    const char* pattern;
    const char* expected;
  };
  // Minute 47 lies in the fourth quarter hour: 47 / 15 is 3, plus 1. The duration -90061 splits
  // into 86400 + 3600 + 60 + 1, one of each unit. A duration has no year or month, so those fields
  // print 1900 and 00.
  const std::vector<FormatCase> cases = {
      {t, "YYYY-MM-DD HH:MI:SS", "2024-03-05 09:47:08"},
      {t, "yymmdd kk", "240305 04"},
      {t, "YYYYMMDD_Mi_D", "20240305_i_"},  // letters that start no field are dropped
      {-3723, "hh:mi:ss", "01:02:03"},
      {-90061, "DD HH:MI:SS", "01 01:01:01"},
      {-61, "YYYY MM", "1900 00"},
  };
  for (const FormatCase& c : cases) {
    // The old text shows that FormatDate replaces content, unlike the append further down.
    Kelvo_String s("old");
    EXPECT_EQ(Bytes(*s.FormatDate(c.time, c.pattern)), c.expected) << c.pattern;
  }
  Kelvo_String log("log_");
  log.Append_FormatDate(t, "yyyy-mm-dd");
  EXPECT_EQ(Bytes(log), "log_2024-03-05");
}

TEST(KelvoString, TimePeriodIsTheLastFieldsUnit) {
  struct PeriodCase {
    const char* pattern;
    int32_t expected;
  };
  // A quarter hour is 900 seconds, a month counts as 30 days (2592000) and a year as 365
  // (31536000). An empty pattern gives the year value.
  for (const PeriodCase& c : std::vector<PeriodCase>{{"yyyymmdd", 86400}, {"yyyymmddhhmi", 60}, {"HH", 3600},
                                                     {"kk", 900}, {"yyyymm", 2592000}, {"ss", 1}, {"yyyy", 31536000},
                                                     {"", 31536000}}) {
    EXPECT_EQ(Kelvo_String::GetTimePeriod(c.pattern), c.expected) << c.pattern;
  }
}

TEST(KelvoString, TypedWritesFollowTheOrderFlag) {
  Kelvo_String s;
  EXPECT_EQ(s.Write('A'), 1);
  EXPECT_EQ(s.Write(static_cast<short>(0x0102)), 2);
  EXPECT_EQ(s.Write(0x01020304), 4);
  // A long is written as 4 bytes even where the platform's long has 8, and a long double as the 8
  // bytes of a double, which keeps the layout the same across platforms.
  EXPECT_EQ(s.Write(-2L), 4);
  EXPECT_EQ(s.Write(1.0), 8);
  EXPECT_EQ(s.Write(static_cast<long double>(1.0)), 8);
  EXPECT_EQ(s.Write(1.0f), 4);
  EXPECT_EQ(s.Write("xy", -1), 2);
  EXPECT_EQ(s.Write(nullptr, 5), 0);
  // The explicit length is needed because the doubles contain zero bytes: 1 + 2 + 4 + 4 + 8 + 8 +
  // 4 + 2 is 33. By default the high byte comes first.
  EXPECT_EQ(Bytes(s), std::string("A\x01\x02\x01\x02\x03\x04\xFF\xFF\xFF\xFE"
                                  "\x3F\xF0\0\0\0\0\0\0\x3F\xF0\0\0\0\0\0\0\x3F\x80\0\0xy",
                                  33));
  Kelvo_String host;
  // With the flag at 0 the value keeps the machine's own byte order; the expected bytes are those
  // of a little-endian host.
  host.SetOrderFlag(0);
  host.Write(0x01020304u);
  EXPECT_EQ(Bytes(host), std::string("\x04\x03\x02\x01", 4));
}

TEST(KelvoString, Base64WithLineBreaks) {
  Kelvo_String three;
  EXPECT_STREQ(three.Base64Encode("abc", 3), "YWJj");
  Kelvo_String padded;
  EXPECT_STREQ(padded.Base64Encode("ab", 2), "YWI=");
  // Encoding appends to the existing content, so the string has to be emptied before it is used
  // again.
  padded.Reset();
  EXPECT_STREQ(padded.Base64Encode("a", 1), "YQ==");
  std::string sixty(60, 'x');
  Kelvo_String lines;
  lines.Base64Encode(sixty.data(), 60);
  // 60 bytes make 20 groups of 4 characters, 80 in all, followed by one line break.
  EXPECT_EQ(lines.length(), 81u);
  EXPECT_EQ(lines[80], '\n');
  Kelvo_String appended("pre:");
  appended.Base64Encode("abc", 3);
  EXPECT_EQ(Bytes(appended), "pre:YWJj");

  // Round trip of binary bytes across line breaks.
  std::string binary;
  for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
  Kelvo_String encoded;
  encoded.Base64Encode(binary.data(), static_cast<int>(binary.size()));
  Kelvo_String decoded;
  decoded.Base64Decode(encoded.c_str());
  EXPECT_EQ(Bytes(decoded), binary);

  Kelvo_String partial;
  partial.Base64Decode("YWJj!YWJj");  // stops at the first character outside the alphabet
  EXPECT_EQ(Bytes(partial), "abc");
  Kelvo_String broken;
  broken.Base64Decode("YW\nJjYQ==");  // the line break drops the half group
  // "YW" is dropped at the break and decoding restarts with "JjYQ". Its values 9, 35, 24 and 16
  // pack into the bytes 0x26, 0x36 and 0x10.
  EXPECT_EQ(Bytes(broken), "&6\x10");
  Kelvo_String prefix;
  // The limit counts encoded characters, so 4 covers one group and yields three bytes.
  prefix.Base64Decode("YWJjZGVm", 4);
  EXPECT_EQ(Bytes(prefix), "abc");
}

}  // namespace
