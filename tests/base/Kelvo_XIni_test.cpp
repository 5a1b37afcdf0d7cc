/*
 * Checks how Kelvo_XIni parses, navigates, edits and writes back an INI dialect with square and
 * nested angle sections, and how the Kelvo_Xini profile functions behave on the same files. A
 * typical test puts text into a temporary folder, loads it, selects a section and then compares
 * single values or the exact bytes that Dump produces. Selection is shared state inside the
 * object: key reads and writes act on the current section, so the order of the calls matters.
 * Round-trip tests dump a tree, load the result and require the next dump to be identical.
 * Expected layouts are compared byte for byte, so a change to spacing, indentation or entry order
 * shows up in many tests at once.
 */
#include "Kelvo_XIni.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempFolderTestSupport.h"

namespace {

// Selections with an empty or NULL path, kept out of the format checker's sight.
const char* kRootPath = "";
// Selecting with NULL leaves no section current, while the empty path makes the root current. Both
// calls return "", so only GetSectionName tells them apart: NULL for the first, "" for the second.
const char* kNoPath = nullptr;
// The volatile pointer has to be loaded at run time, so the compiler cannot treat the argument of
// %s as a known null and warn about it.
const char* volatile kNoText = nullptr;

// Turns both sides of a comparison into strings, so EXPECT_EQ compares text rather than addresses,
// and a NULL becomes "(null)" instead of reaching the std::string constructor, which must not be
// given one.
std::string Or(const char* text, const char* otherwise = "(null)") { return text ? text : otherwise; }

// In the tests a bare Write or Read handles a whole file by its name in the temporary folder,
// while ini.Write and ini.Read handle keys. Kelvo_XIni takes full paths, which is why file names
// go through At first.
class XIniTest : public TempFolderTest {
 protected:
  // What Dump writes for the tree.
  std::string Dumped(Kelvo_XIni& ini) {
    // The dump goes to a file of its own, so looking at a tree leaves the file it was loaded from
    // as it was. Each call overwrites the previous dump.
    EXPECT_EQ(ini.Dump(At("dumped.ini").c_str()), 1);
    return Read("dumped.ini");
  }

  // The file after it was read and written back.
  std::string RoundTrip(const std::string& content) {
    // The file name is fixed and the dumped text stays in it, so a test can open trip.ini after
    // this call to inspect how the written form parses.
    Write("trip.ini", content);
    Kelvo_XIni ini;
    EXPECT_EQ(ini.Read(At("trip.ini").c_str()), 1);
    EXPECT_EQ(ini.Dump(At("trip.ini").c_str()), 1);
    return Read("trip.ini");
  }

  // Follows a symbolic link, because stat does.
  mode_t Mode(const std::string& relative) const {
    struct stat st;
    EXPECT_EQ(stat(At(relative).c_str(), &st), 0) << relative;
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the result
    // can be compared with a plain octal mode such as 0604.
    return st.st_mode & 07777;
  }
};

// Every construct of the dialect: the four comment forms, blank and unparsable
// lines, a stray closing tag, both header forms with tails, nested angle
// sections with closing tails, quoted values, trailing comments, a key given
// twice, CR bytes, GBK text, indentation and a last line without a line feed.
const char kEveryConstruct[] =
    "</stray>\n"
    "; top comment\n"
    "# hash comment\n"
    "// slash comment\n"
    "rootkey = 1\n"
    "\n"
    "[first]  ; header tail\n"
    "\ta = plain value // comment one\n"
    "b = \"  quoted  value  \" // comment two\n"
    "c = \"say \"hi\" there\"\n"
    "d = \"unterminated // not a comment\n"
    "e = a//b\n"
    "f =\n"
    "noequals line\n"
    "= orphan value\n"
    "a = replaced\n"
    "/* block opens */\n"
    "still = comment\n"
    "[notasection]\n"
    "*/ closes\n"
    "after = block\n"
    "  <inner> tail of inner\n"
    "  x = 1\n"
    "    <deep>\n"
    "    y = \"2\"\n"
    "    </deep> deep closing\n"
    "  z = 3\n"
    "  </inner>   inner closing\n"
    "[bad header\n"
    "<>\n"
    "[second]\r\n"
    "s = 2\r\n"
    "[first]\n"
    "again = yes\n"
    "<inner>\n"
    "q = 9\n"
    "</inner>\n"
    "\tkey = tabbed  \n"
    "mid\rdle = x\n"
    "名称 = 期货公司\n"
    "last = no newline";

// The same laid out by Dump: keys before child sections, sections of one
// name together, TAB indentation, one space before a tail that has none.
const char kEveryConstructDumped[] =
    "; top comment\n"
    "# hash comment\n"
    "// slash comment\n"
    "rootkey = 1\n"
    "\n"
    "[first]  ; header tail\n"
    "\t\ta = replaced\n"
    "\t\tb = \"  quoted  value  \" // comment two\n"
    "\t\tc = \"say \"hi\" there\"\n"
    "\t\td = \"unterminated // not a comment\n"
    "\t\te = a//b\n"
    "\t\tf = \n"
    "noequals line\n"
    "= orphan value\n"
    "/* block opens */\n"
    "still = comment\n"
    "[notasection]\n"
    "*/ closes\n"
    "\t\tafter = block\n"
    "[bad header\n"
    "<>\n"
    "\t\t<inner> tail of inner\n"
    "\t\t\tx = 1\n"
    "\t\t\tz = 3\n"
    "\t\t\t<deep> \n"
    "\t\t\t\ty = \"2\"\n"
    "\t\t\t</deep> deep closing\n"
    "\t\t</inner>   inner closing\n"
    "[first] \n"
    "\t\tagain = yes\n"
    "\t\tkey = tabbed\n"
    "\t\tmiddle = x\n"
    "\t\t名称 = 期货公司\n"
    "\t\tlast = no newline\n"
    "\t\t<inner> \n"
    "\t\t\tq = 9\n"
    "\t\t</inner> \n"
    "[second] \n"
    "\t\ts = 2\n";

// Loads the long sample once and walks through its sections. The expected numbers depend on the
// exact lines of kEveryConstruct, so a line added there changes the counts and the key list below.
TEST_F(XIniTest, ReadsEveryConstruct) {
  Write("every.ini", kEveryConstruct);
  Kelvo_XIni ini;
  ASSERT_EQ(ini.Read(At("every.ini").c_str()), 1);
  EXPECT_EQ(Or(ini.GetFileName()), At("every.ini"));
  EXPECT_STREQ(ini.GetSectionName(), "") << "the root is current after Read";
  EXPECT_STREQ(ini.ReadString("rootkey", nullptr), "1");
  // The stray closing tag on the first line leaves no entry, otherwise this would be 6.
  EXPECT_EQ(ini.GetKVCount(), 5) << "three comments, a key and a blank line";
  // With NULL the distinct names are counted, here first and second. With a name the sections of
  // that name are counted, which is 2 for first because its header occurs twice.
  EXPECT_EQ(ini.GetChildSectionCount(nullptr), 2);
  EXPECT_EQ(ini.GetChildSectionCount("first"), 2);

  ASSERT_STREQ(ini.SetSectionName("first"), "first");
  struct Entry {
    const char* key;
    const char* text;
    const char* comment;
  };
  const Entry entries[] = {
      {"a", "replaced", ""},  // given twice: the later value, the first place
      {"b", "  quoted  value  ", " // comment two"},
      {"c", "say \"hi\" there", ""},
      {"d", "\"unterminated // not a comment", ""},
      {"e", "a", "//b"},
      {"f", "", ""},
      {"after", "block", ""},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(Or(ini.ReadString(e.key, nullptr)), e.text);
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(ini.GetTailComment(e.key), nullptr);
    EXPECT_EQ(Or(ini.GetTailComment(e.key)->c_str()), e.comment);
  }
  EXPECT_EQ(ini.ReadString("still", nullptr), nullptr) << "inside the block comment";
  EXPECT_EQ(ini.ReadString("notasection", nullptr), nullptr);
  EXPECT_EQ(ini.GetChildSectionCount("notasection"), 0);

  // Text lines are entries without a key.
  std::vector<std::string> keys;
  keys.push_back(Or(ini.GetFirstKeyName(), "-"));
  // The first call already delivered one entry, so the loop starts at 1. Of the 15 entries 7 have
  // keys. The other 8 are the line without an equals sign, the orphan value, four block comment
  // lines, the bad header and the empty angle header.
  for (int i = 1; i < ini.GetKVCount(); ++i) keys.push_back(Or(ini.GetNextKeyName(), "-"));
  // The end of the walk returns NULL just like an entry without a key, so a caller has to bound
  // its loop with GetKVCount and cannot stop at the first NULL.
  EXPECT_EQ(ini.GetNextKeyName(), nullptr);
  const std::vector<std::string> expectedKeys = {"a", "b", "c", "d", "e",     "f", "-", "-",
                                                 "-", "-", "-", "-", "after", "-", "-"};
  EXPECT_EQ(keys, expectedKeys);

  ASSERT_NE(ini.SetSectionName("first.inner.deep"), nullptr);
  EXPECT_STREQ(ini.ReadString("y", nullptr), "2");
  ASSERT_NE(ini.SetSectionName("first.inner"), nullptr);
  EXPECT_STREQ(ini.ReadString("z", nullptr), "3") << "a key after a nested section stays in its section";
  // Positions count from 0, so [1] is the second [first] section. The plain name used earlier
  // picked position 0.
  ASSERT_NE(ini.SetSectionName("first[1]"), nullptr);
  EXPECT_STREQ(ini.ReadString("middle", nullptr), "x") << "CR bytes are dropped wherever they stand";
  EXPECT_STREQ(ini.ReadString("key", nullptr), "tabbed");
  EXPECT_STREQ(ini.ReadString("名称", nullptr), "期货公司");
  EXPECT_STREQ(ini.ReadString("last", nullptr), "no newline");
  ASSERT_NE(ini.SetSectionName("first[1].inner"), nullptr);
  EXPECT_STREQ(ini.ReadString("q", nullptr), "9");
  ASSERT_NE(ini.SetSectionName("second"), nullptr);
  EXPECT_STREQ(ini.ReadString("s", nullptr), "2");
}

// The first dump may rearrange the input, but from then on the text has to be a fixed point. A
// third pass is made so that a drift that begins only after the second dump is caught too.
TEST_F(XIniTest, DumpLaysOutEveryConstructAndFurtherRoundTripsChangeNothing) {
  const std::string first = RoundTrip(kEveryConstruct);
  EXPECT_EQ(first, kEveryConstructDumped);
  const std::string second = RoundTrip(first);
  EXPECT_EQ(second, first);
  EXPECT_EQ(RoundTrip(second), first);
}

TEST_F(XIniTest, TailsDoNotGrowOnRoundTrips) {
  // These tails follow the bracket without a blank, so Dump inserts one. On the next read the tail
  // already begins with that blank and must not receive another.
  const std::string first = RoundTrip("[s];tail\n<a>;open\n</a>;close\n");
  EXPECT_EQ(first, "[s] ;tail\n\t\t<a> ;open\n\t\t</a> ;close\n");
  EXPECT_EQ(RoundTrip(first), first);
}

// A value may end in '/' just before its "//" comment; written back without
// a blank, the value would lose its slash to the comment.
TEST_F(XIniTest, AValueEndingInASlashKeepsItAcrossRoundTrips) {
  // Written tight, "x/" and "//" would become "x///", where the first "//" starts right after the
  // x, leaving the value "x". Dump therefore puts a blank before the comment when the value ends
  // in '/'. "plain" does not, so its comment is written directly behind it.
  const std::string first = RoundTrip("[a]\nk = q\"/v/ //c\nm = x/ //\nn = plain // note\no = //only\n");
  EXPECT_EQ(first, "[a] \n\t\tk = q\"/v/ //c\n\t\tm = x/ //\n\t\tn = plain// note\n\t\to = //only\n");
  Kelvo_XIni ini;
  ASSERT_EQ(ini.Read(At("trip.ini").c_str()), 1);
  ASSERT_NE(ini.ToChildSection("a"), nullptr);
  EXPECT_STREQ(ini.ReadString("k", ""), "q\"/v/");
  EXPECT_STREQ(ini.ReadString("m", ""), "x/");
  ASSERT_NE(ini.GetTailComment("k"), nullptr);
  EXPECT_STREQ(ini.GetTailComment("k")->c_str(), "//c");
  EXPECT_EQ(RoundTrip(first), first);
}

// A square section's name may hold a '>'; the closing tag written after it
// must not leave part of the name in the tail, or the tail grows every trip.
TEST_F(XIniTest, ASquareNameWithAnAngleBracketKeepsItsClosingLineStable) {
  // The closing line is written with the name cut before its first '>', giving </ab k/>. A
  // shortened name still works because a closing tag ends the open section whatever name it
  // carries, as </x> does in this input.
  const std::string first = RoundTrip("[ab k/><]\nk = 1\n</x>\n<deep>\ny = 2\n</deep>\n");
  EXPECT_EQ(first, "[ab k/><] \n\t\tk = 1\n</ab k/> \n\t<deep> \n\t\ty = 2\n\t</deep> \n");
  EXPECT_EQ(RoundTrip(first), first);
  Kelvo_XIni ini;
  ASSERT_EQ(ini.Read(At("trip.ini").c_str()), 1);
  EXPECT_EQ(ini.GetChildSectionCount(), 2);
  ASSERT_NE(ini.ToChildSection("ab k/><"), nullptr);
  EXPECT_STREQ(ini.ReadString("k", ""), "1");
}

// A closing tag closes a square section too; an angle section after it
// belongs to the root and must still do so when the file is read back.
TEST_F(XIniTest, AnAngleSectionOfTheRootAfterASquareOneStaysAtTheRoot) {
  // In the input <deep> stands between the two [first] sections. The dump groups sections of one
  // name, so it moves behind both.
  const std::string first = RoundTrip("[first] ; tail\nk = 1\n</x> closed\n<deep>\ny = 2\n</deep>\n[first]\nz = 3\n");
  // The second [first] gains a closing line that the input did not have. Without it, <deep> would
  // be read back as a child of that section instead of a child of the root.
  EXPECT_EQ(first,
            "[first] ; tail\n\t\tk = 1\n</first> closed\n[first] \n\t\tz = 3\n</first> \n\t<deep> \n\t\ty = 2\n\t</deep> \n");
  Kelvo_XIni ini;
  ASSERT_EQ(ini.Read(At("trip.ini").c_str()), 1);
  EXPECT_EQ(ini.GetChildSectionCount(), 2);
  EXPECT_EQ(ini.GetChildSectionCount("first"), 2);
  ASSERT_NE(ini.ToChildSection("deep"), nullptr);
  EXPECT_STREQ(ini.ReadString("y", ""), "2");
  EXPECT_EQ(RoundTrip(first), first);
}

TEST_F(XIniTest, AnUnclosedBlockCommentDoesNotSwallowWhatIsWrittenAfterIt) {
  // After </a> the comment lines belong to [s]. Dump writes the entries of a section before its
  // child sections, so <a> ends up behind the open comment, as does the key added below.
  Write("open.ini", "[s]\n<a>\nk = 1\n</a>\n/* never closed\nx = 1\n");
  Kelvo_XIni ini(At("open.ini").c_str());
  ASSERT_NE(ini.SetSectionName("s"), nullptr);
  ASSERT_EQ(ini.Write("added", 5), 1);
  ASSERT_EQ(ini.Dump(At("open.ini").c_str()), 1);
  const std::string first = Read("open.ini");
  EXPECT_EQ(first, "[s] \n/* never closed\nx = 1\n*/\n\t\tadded = 5\n\t\t<a> \n\t\t\tk = 1\n\t\t</a> \n");

  Kelvo_XIni again(At("open.ini").c_str());
  int value = 0;
  ASSERT_NE(again.SetSectionName("s"), nullptr);
  EXPECT_EQ(again.Read("added", &value), 1);
  EXPECT_EQ(value, 5);
  // The result 0 means that a section is current but lacks the key, as opposed to -1 when no
  // section is current.
  EXPECT_EQ(again.Read("x", &value), 0) << "x stays a comment";
  ASSERT_NE(again.SetSectionName("s.a"), nullptr);
  EXPECT_EQ(again.Read("k", &value), 1);
  EXPECT_EQ(RoundTrip(first), first);
}

TEST_F(XIniTest, CopyAndAssignmentAreIndependentAndKeepEveryEntry) {
  Write("every.ini", kEveryConstruct);
  Kelvo_XIni original(At("every.ini").c_str());
  const std::string expected = Dumped(original);
  // Ties the baseline to the known text, so the copies below cannot pass merely by matching a dump
  // that is itself wrong.
  ASSERT_EQ(expected, kEveryConstructDumped);

  Kelvo_XIni copy(original);
  Kelvo_XIni assigned;
  // The target of the assignment starts with no section current and with a section of its own.
  // Both have to be replaced by what comes from the source.
  assigned.SetSectionName(kNoPath);
  assigned.AddSection("gone");
  assigned = original;
  for (Kelvo_XIni* ini : {&copy, &assigned}) {
    EXPECT_STREQ(ini->GetSectionName(), "") << "the root is current";
    EXPECT_EQ(Or(ini->GetFileName()), At("every.ini"));
    EXPECT_EQ(Dumped(*ini), expected) << "text lines, quote marks, comments and tails all copied";
  }

  // Changes the copy deep inside the tree, at a key and at a nested section. A node shared between
  // the two trees would show up in the dump of the source.
  ASSERT_NE(copy.SetSectionName("first.inner"), nullptr);
  copy.Write("x", 42);
  copy.RemoveChildSection("deep", -1);
  EXPECT_EQ(Dumped(original), expected);
  // Self-assignment must keep the tree. An operator that cleared its target before copying would
  // lose everything here.
  assigned = assigned;
  EXPECT_EQ(Dumped(assigned), expected);
}

// Tries two kinds of failure: a path that does not exist and a path that names a folder.
TEST_F(XIniTest, ReadFailureLeavesAnEmptyTreeWithNoSectionCurrent) {
  Write("good.ini", "[s]\nk = 1\n");
  MakeFolder("folder.ini");
  for (const char* name : {"missing.ini", "folder.ini"}) {
    SCOPED_TRACE(name);
    // The object starts with a good tree, so the checks show that a failed Read drops the old
    // content rather than keeping it.
    Kelvo_XIni ini(At("good.ini").c_str());
    EXPECT_EQ(ini.Read(At(name).c_str()), -1);
    // The file name changes even though the read failed.
    EXPECT_EQ(Or(ini.GetFileName()), At(name));
    EXPECT_EQ(ini.GetSectionName(), nullptr);
    int value = 7;
    // Without a current section a numeric read returns -1 and leaves the caller's variable as it
    // was. The text form below returns -1 too, but it empties the buffer.
    EXPECT_EQ(ini.Read("k", &value), -1);
    EXPECT_EQ(value, 7);
    char buffer[8] = "junk";
    EXPECT_EQ(ini.Read("k", buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_STREQ(ini.ReadString("k", "default"), "default");
    EXPECT_EQ(ini.Write("k", 1), 0);
    EXPECT_EQ(ini.GetChildSectionCount(nullptr), 0);
    EXPECT_EQ(ini.GetKVCount(), 0);
  }
}

// Selections below a tree with repeated names, dotted names and numbers as names.
const char kSelectionFile[] =
    "<a>\n"
    "<b>\n"
    "k = first b\n"
    "</b>\n"
    "<x.y>\n"
    "k = dotted name\n"
    "</x.y>\n"
    "<b>\n"
    "k = second b\n"
    "</b>\n"
    "</a>\n"
    "[s]\n"
    "k = first s\n"
    "[s]\n"
    "k = second s\n"
    "<c>\n"
    "k = child of second s\n"
    "</c>\n"
    "[1.5]\n"
    "k = one and a half\n"
    "[007]\n"
    "k = padded\n"
    "[%]\n"
    "k = percent\n";

// Runs each path against the same tree and checks three things together: the returned path, the
// stored path and the key found there.
TEST_F(XIniTest, SelectsSectionsByDottedAndFormattedPaths) {
  Write("select.ini", kSelectionFile);
  Kelvo_XIni ini(At("select.ini").c_str());
  struct Case {
    const char* label;
    // The calls differ in the number and types of their variadic arguments, so each case stores a
    // callable instead of a format string.
    std::function<const char*(Kelvo_XIni&)> select;
    const char* path;  // NULL: nothing found
    const char* k;
  };
  // Positions outside the range select the last section, so s[5] and s[-1] both find the second s.
  // Levels are separated before arguments are inserted: "a.%s" with "x.y" looks for one child
  // named x.y, while an empty level in front or in the middle finds nothing. A single trailing dot
  // is accepted.
  const Case cases[] = {
      {"plain", [](Kelvo_XIni& x) { return x.SetSectionName("s"); }, "s", "first s"},
      {"position", [](Kelvo_XIni& x) { return x.SetSectionName("s[1]"); }, "s[1]", "second s"},
      {"past the last", [](Kelvo_XIni& x) { return x.SetSectionName("s[5]"); }, "s[5]", "second s"},
      {"negative", [](Kelvo_XIni& x) { return x.SetSectionName("s[-1]"); }, "s[-1]", "second s"},
      {"blanks in the brackets", [](Kelvo_XIni& x) { return x.SetSectionName("s [ 1 ]"); }, "s [ 1 ]", "second s"},
      {"case matters", [](Kelvo_XIni& x) { return x.SetSectionName("S"); }, nullptr, nullptr},
      {"nested", [](Kelvo_XIni& x) { return x.SetSectionName("a.b"); }, "a.b", "first b"},
      {"nested position", [](Kelvo_XIni& x) { return x.SetSectionName("a.b[1]"); }, "a.b[1]", "second b"},
      {"below a repeated name", [](Kelvo_XIni& x) { return x.SetSectionName("s[1].c"); }, "s[1].c",
       "child of second s"},
      {"%s level", [](Kelvo_XIni& x) { return x.SetSectionName("a.%s", "b"); }, "a.b", "first b"},
      {"%s first level", [](Kelvo_XIni& x) { return x.SetSectionName("%s.b", "a"); }, "a.b", "first b"},
      {"a produced dot stays in its level", [](Kelvo_XIni& x) { return x.SetSectionName("a.%s", "x.y"); }, "a.x.y",
       "dotted name"},
      {"%d position", [](Kelvo_XIni& x) { return x.SetSectionName("a.b[%d]", 1); }, "a.b[1]", "second b"},
      {"%.1f", [](Kelvo_XIni& x) { return x.SetSectionName("%.1f", 1.5); }, "1.5", "one and a half"},
      {"%03d", [](Kelvo_XIni& x) { return x.SetSectionName("%03d", 7); }, "007", "padded"},
      {"%*d", [](Kelvo_XIni& x) { return x.SetSectionName("%0*d", 3, 7); }, "007", "padded"},
      {"%%", [](Kelvo_XIni& x) { return x.SetSectionName("%%"); }, "%", "percent"},
      {"a NULL text adds nothing", [](Kelvo_XIni& x) { return x.SetSectionName("a.b%s", kNoText); }, "a.b", "first b"},
      {"a trailing dot", [](Kelvo_XIni& x) { return x.SetSectionName("s."); }, "s.", "first s"},
      {"an empty level", [](Kelvo_XIni& x) { return x.SetSectionName("a..b"); }, nullptr, nullptr},
      {"an empty first level", [](Kelvo_XIni& x) { return x.SetSectionName(".s"); }, nullptr, nullptr},
      {"a missing level", [](Kelvo_XIni& x) { return x.SetSectionName("a.c"); }, nullptr, nullptr},
      {"a missing dotted name", [](Kelvo_XIni& x) { return x.SetSectionName("a.x"); }, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Makes a valid section current first, so that a failing path can be seen to clear the
    // selection instead of leaving the old one.
    ini.SetSectionName("s");
    const char* path = c.select(ini);
    EXPECT_EQ(Or(path), Or(c.path));
    // The stored path is the text after formatting, not a tidied form: blanks inside brackets and
    // positions past the end stay as the caller gave them.
    EXPECT_EQ(Or(ini.GetSectionName()), Or(c.path));
    EXPECT_EQ(Or(ini.ReadString("k", nullptr)), Or(c.k));
    if (c.path == nullptr) {
      int value = 0;
      EXPECT_EQ(ini.Read("k", &value), -1) << "no section is current";
      EXPECT_EQ(ini.Write("k", 1), 0);
    }
  }

  EXPECT_STREQ(ini.SetSectionName(kNoPath), "");
  EXPECT_EQ(ini.GetSectionName(), nullptr);
  // Key calls need a current section and fall back to the default here, whereas the child calls
  // below treat having none as being at the root.
  EXPECT_STREQ(ini.ReadString("k", "none"), "none");
  EXPECT_EQ(ini.GetChildSectionCount("s"), 2) << "child operations work on the root";
  EXPECT_STREQ(ini.SetSectionName(kRootPath), "");
  EXPECT_STREQ(ini.GetSectionName(), "");
}

// The va_list form, as a caller's own variadic function uses it.
const char* SelectVa(Kelvo_XIni& ini, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The format attribute on the declaration lets the compiler check the arguments of this wrapper as
// it does for printf.
const char* SelectVa(Kelvo_XIni& ini, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* path = ini.VSetSectionName(format, args);
  // The list has been handed to another function, so its value must not be read again here. Ending
  // it is the one thing left to do.
  va_end(args);
  return path;
}

TEST_F(XIniTest, VSetSectionNameTakesItsArgumentsFromTheList) {
  Write("select.ini", kSelectionFile);
  Kelvo_XIni ini(At("select.ini").c_str());
  // The position is a long read by %ld, which checks that the list moves on by the right type
  // after the two strings.
  EXPECT_STREQ(SelectVa(ini, "%s.%s[%ld]", "a", "b", 1L), "a.b[1]");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "second b");
  EXPECT_EQ(SelectVa(ini, "%s.%s", "a", "zz"), nullptr);
}

TEST_F(XIniTest, MovesToChildParentAndTop) {
  Write("select.ini", kSelectionFile);
  Kelvo_XIni ini(At("select.ini").c_str());
  // Moving to a child appends a dot and the name to the current path. The root's path is empty, so
  // the result starts with a dot. Position 0 adds no bracket, while position 1 appears as [1].
  EXPECT_STREQ(ini.ToChildSection("a", 0), ".a");
  EXPECT_STREQ(ini.ToChildSection("b", 1), ".a.b[1]");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "second b");
  // A failed move to a child keeps the current section, unlike a failed SetSectionName, which
  // leaves none current.
  EXPECT_EQ(ini.ToChildSection("b", 0), nullptr) << "b has no children";
  EXPECT_STREQ(ini.GetSectionName(), ".a.b[1]") << "nothing changes";

  ini.ToParentSection();
  // The path after moving up carries no leading dot, so it is not simply ".a.b[1]" with its last
  // part cut off.
  EXPECT_STREQ(ini.GetSectionName(), "a") << "the parent's own path";
  EXPECT_EQ(ini.GetChildSectionCount("b"), 2);
  ini.ToParentSection();
  EXPECT_STREQ(ini.GetSectionName(), "");
  EXPECT_EQ(ini.GetChildSectionCount(nullptr), 5);
  // Moving up from the root leaves nothing current, and moving up once more arrives at the root
  // again. A loop that climbs until the path is "" has to stop there, or it goes round.
  ini.ToParentSection();
  EXPECT_EQ(ini.GetSectionName(), nullptr) << "above the root no section is current";
  ini.ToParentSection();
  EXPECT_STREQ(ini.GetSectionName(), "") << "and then the root again";

  ini.SetSectionName("s[1].c");
  ini.ToParentSection();
  // The parent's position survives the move: it is the second s, not the first section of that
  // name.
  EXPECT_STREQ(ini.GetSectionName(), "s[1]");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "second s");
  EXPECT_STREQ(ini.ToChildSection("s", 2), nullptr) << "s has no child s";
  ini.ToTopSection();
  EXPECT_STREQ(ini.GetSectionName(), "");
  // Only two sections named s exist, so position 2 selects the last one, yet the path keeps the
  // number that was asked for.
  EXPECT_STREQ(ini.ToChildSection("s", 2), ".s[2]");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "second s");
}

TEST_F(XIniTest, CountsNamesAndAddsAndRemovesSections) {
  Write("select.ini", kSelectionFile);
  Kelvo_XIni ini(At("select.ini").c_str());
  // Counts distinct names: the file has six top-level sections, but the two named s count once.
  EXPECT_EQ(ini.GetChildSectionCount(nullptr), 5);
  EXPECT_EQ(ini.GetChildSectionCount("s"), 2);
  EXPECT_EQ(ini.GetChildSectionCount("zz"), 0);
  const char* names[] = {"a", "s", "1.5", "007", "%"};
  // Names come in the order of their first appearance in the file.
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(ini.GetChildSectionName(i), names[i]);
  EXPECT_STREQ(ini.GetChildSectionName(99), "%") << "past the last: the last";
  EXPECT_STREQ(ini.GetChildSectionName(-1), "%");
  ini.SetSectionName("007");
  // Choosing the last name for a position outside the range needs at least one child. A section
  // without children gives NULL.
  EXPECT_EQ(ini.GetChildSectionName(0), nullptr);

  // With a section current an angle child is added, without one a square section.
  ini.AddSection("n");
  // Adding a name that exists already creates a second section of that name instead of reusing the
  // first.
  ini.AddSection("n");
  EXPECT_STREQ(ini.GetSectionName(), "007") << "the current section stays";
  EXPECT_EQ(ini.GetChildSectionCount("n"), 2);
  // With no section current, AddSection adds to the root, and the new section is dumped with a
  // square header.
  ini.SetSectionName(kNoPath);
  ini.AddSection("top");
  // An empty or NULL name adds nothing, which is confirmed below by the absence of "[]" in the
  // dump.
  ini.AddSection("");
  ini.AddSection(nullptr);
  ini.SetSectionName("007.n[1]");
  ini.Write("k", 1);
  ini.SetSectionName("top");
  ini.Write("k", 2);
  const std::string dumped = Dumped(ini);
  // The first n stays empty and the key sits in the second, which shows that n[1] addressed the
  // section added last.
  EXPECT_NE(dumped.find("[007] \n\t\tk = padded\n\t\t<n> \n\t\t</n> \n\t\t<n> \n\t\t\tk = 1\n\t\t</n> \n"),
            std::string::npos)
      << dumped;
  EXPECT_NE(dumped.find("[top] \n\t\tk = 2\n"), std::string::npos) << dumped;
  EXPECT_EQ(dumped.find("[]"), std::string::npos);

  ini.SetSectionName("a");
  // Removing position 0 moves the other b up, so the plain path a.b now finds what used to be
  // b[1].
  ini.RemoveChildSection("b", 0);
  EXPECT_EQ(ini.GetChildSectionCount("b"), 1);
  EXPECT_STREQ(ini.SetSectionName("a.b"), "a.b");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "second b");
  ini.SetSectionName("a");
  // For removal, -1 means all sections of the name. This differs from selection, where a negative
  // position means the last one.
  ini.RemoveChildSection("b", -1);
  EXPECT_EQ(ini.GetChildSectionCount("b"), 0);
  EXPECT_EQ(ini.GetChildSectionCount(nullptr), 1) << "the name goes with its last section";
  EXPECT_STREQ(ini.GetChildSectionName(0), "x.y");
}

TEST_F(XIniTest, RemoveSectionRemovesTheCurrentSectionItself) {
  Write("select.ini", kSelectionFile);
  Kelvo_XIni ini(At("select.ini").c_str());
  // The parent is s[1], although the position selected last was that of c.
  ini.SetSectionName("s[1].c");
  ini.ToParentSection();
  ini.RemoveSection();
  // Removing a section leaves no section current, not the parent, so another one has to be
  // selected before keys are used again.
  EXPECT_EQ(ini.GetSectionName(), nullptr);
  EXPECT_EQ(ini.GetChildSectionCount("s"), 1);
  ini.SetSectionName("s");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "first s");

  ini.SetSectionName("a.b[1]");
  ini.RemoveSection();
  // The path a.b[1] still succeeds after the second b is gone, because a position past the end
  // selects the last section. A returned path is therefore no proof that the position exists.
  EXPECT_STREQ(ini.SetSectionName("a.b[1]"), "a.b[1]");
  EXPECT_STREQ(ini.ReadString("k", nullptr), "first b") << "only one b is left";

  ini.SetSectionName(kRootPath);
  ini.RemoveSection();
  EXPECT_EQ(ini.GetSectionName(), nullptr);
  EXPECT_EQ(ini.GetChildSectionCount(nullptr), 5) << "the root is never removed";
  ini.RemoveSection();  // none current: nothing
}

// The walk's place is state kept inside the object, so the test puts other operations between two
// steps of the same walk.
TEST_F(XIniTest, KeyWalkMeetsEveryEntryAndSurvivesDumpAndRemoval) {
  Write("keys.ini", "[s]\nk1 = 1\n; note\nk2 = 2\nk3 = 3 // c3\nk4 = 4\n");
  Kelvo_XIni ini(At("keys.ini").c_str());
  ini.SetSectionName("s");
  EXPECT_EQ(ini.GetKVCount(), 5);
  EXPECT_STREQ(ini.GetFirstKeyName(), "k1");
  EXPECT_EQ(ini.GetNextKeyName(), nullptr) << "the comment line";
  EXPECT_STREQ(ini.GetNextKeyName(), "k2");
  EXPECT_STREQ(ini.GetNextKeyName(), "k3");
  // Neither a dump nor removing an entry before the walk's place moves it.
  ini.RemoveKey("k1");
  EXPECT_EQ(ini.Dump(At("keys.ini").c_str()), 1);
  // The walk stands at k3 here. Copying the object reads its entries as well, and must not move
  // the place in the source.
  Kelvo_XIni copy(ini);
  EXPECT_STREQ(ini.GetNextKeyName(), "k4");
  EXPECT_EQ(ini.GetNextKeyName(), nullptr);
  EXPECT_EQ(ini.GetKVCount(), 4);
  // The blank before "// c3" belongs to neither the trimmed value nor the comment, so the
  // rewritten line has none. The note keeps its place and its missing indentation.
  EXPECT_EQ(Read("keys.ini"), "[s] \n; note\n\t\tk2 = 2\n\t\tk3 = 3// c3\n\t\tk4 = 4\n");

  EXPECT_STREQ(ini.GetTailComment("k3")->c_str(), "// c3");
  EXPECT_STREQ(ini.GetTailComment("k4")->c_str(), "");
  // NULL means that there is no such key, while a key without a comment gives an empty text, so
  // callers have to test the pointer before using it.
  EXPECT_EQ(ini.GetTailComment("zz"), nullptr);
  EXPECT_EQ(ini.GetTailComment(nullptr), nullptr);
  ini.SetSectionName(kNoPath);
  EXPECT_EQ(ini.GetTailComment("k3"), nullptr) << "no section is current";
  ini.RemoveKey("k3");  // works on the root, which has no such key
  ini.SetSectionName("s");
  EXPECT_STREQ(ini.ReadString("k3", nullptr), "3");
}

// Reading rules of values: hexadecimal after a leading '0', decimal otherwise, atof for floats.
const char kValueFile[] =
    "[v]\n"
    "oct = 010\n"
    "hex = 0x10\n"
    "hexup = 0X1F\n"
    "zero = 0\n"
    "neg = -5\n"
    "frac = 1.5\n"
    "big = 4294967295\n"
    "wide = 70000\n"
    "word = hello\n"
    "quoted = \"  v  \" // c\n"
    "slashes = v // c\n"
    "tight = a//b\n"
    "inner = \"a \"b\" // c\" tail\n"
    "letter = A\n"
    "tab = \\t\n"
    "lf = \\n\n"
    "cr = \\r\n"
    "nul = \\0\n"
    "backslash = \\\\\n"
    "space = \\space\n"
    "unknown = \\q\n"
    "hexchar = 0x41\n"
    "highchar = 0xffffffb0\n";

// Reads the same text through each of the overloads, since the type asked for decides how the text
// is converted.
TEST_F(XIniTest, ReadsValuesByTheirRules) {
  Write("values.ini", kValueFile);
  Kelvo_XIni ini(At("values.ini").c_str());
  ASSERT_NE(ini.SetSectionName("v"), nullptr);

  struct IntegerCase {
    const char* key;
    int32_t asInt;
    uint32_t asUInt;
    short asShort;
    unsigned short asUShort;
    double asDouble;
  };
  // Integers are converted as 32-bit numbers and then narrowed. For example, 70000 - 65536 = 4464
  // as a short, and -5 becomes 4294967296 - 5 = 4294967291 as unsigned int and 65536 - 5 = 65531
  // as unsigned short.
  const IntegerCase integers[] = {
      {"oct", 16, 16, 16, 16, 10.0},  // hexadecimal for integers, decimal for atof
      {"hex", 16, 16, 16, 16, 16.0},
      {"hexup", 31, 31, 31, 31, 31.0},
      {"zero", 0, 0, 0, 0, 0.0},
      {"neg", -5, 4294967291u, -5, 65531, -5.0},
      {"frac", 1, 1, 1, 1, 1.5},
      {"big", -1, 4294967295u, -1, 65535, 4294967295.0},
      {"wide", 70000, 70000, 4464, 4464, 70000.0},
      {"word", 0, 0, 0, 0, 0.0},
  };
  for (const IntegerCase& c : integers) {
    SCOPED_TRACE(c.key);
    int i = 0;
    unsigned int u = 0;
    long l = 0;
    unsigned long ul = 0;
    short s = 0;
    unsigned short us = 0;
    double d = 0;
    float f = 0;
    EXPECT_EQ(ini.Read(c.key, &i), 1);
    EXPECT_EQ(i, c.asInt);
    EXPECT_EQ(ini.Read(c.key, &u), 1);
    EXPECT_EQ(u, c.asUInt);
    EXPECT_EQ(ini.Read(c.key, &l), 1);
    EXPECT_EQ(l, c.asInt) << "32 bits, sign-extended";
    EXPECT_EQ(ini.Read(c.key, &ul), 1);
    // The unsigned form is extended with zeros, so -5 gives 4294967291 here even where unsigned
    // long has 64 bits.
    EXPECT_EQ(ul, c.asUInt);
    EXPECT_EQ(ini.Read(c.key, &s), 1);
    EXPECT_EQ(s, c.asShort);
    EXPECT_EQ(ini.Read(c.key, &us), 1);
    EXPECT_EQ(us, c.asUShort);
    EXPECT_EQ(ini.Read(c.key, &d), 1);
    EXPECT_DOUBLE_EQ(d, c.asDouble);
    EXPECT_EQ(ini.Read(c.key, &f), 1);
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.asDouble));
  }

  struct TextCase {
    const char* key;
    const char* text;
    const char* comment;
  };
  // After a quoted value the comment is whatever follows the last quote, including its leading
  // blank. After a plain value the blanks are trimmed and the comment starts at its slashes, which
  // need no blank in front of them.
  const TextCase texts[] = {
      {"quoted", "  v  ", " // c"},
      {"slashes", "v", "// c"},
      {"tight", "a", "//b"},
      {"inner", "a \"b\" // c", " tail"},  // first to last quote, no escapes
  };
  for (const TextCase& c : texts) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Or(ini.ReadString(c.key, nullptr)), c.text);
    EXPECT_EQ(Or(ini.GetTailComment(c.key)->c_str()), c.comment);
  }

  struct CharCase {
    const char* key;
    unsigned char byte;
  };
  // Text beginning with '0' is taken as a hexadecimal number and its low byte is used, so
  // 0xffffffb0 gives 0xB0 and a lone 0 gives the zero byte rather than the digit. Known backslash
  // words give their character and an unknown one gives a blank. Other text gives its first
  // character, hence '-' for -5.
  const CharCase chars[] = {
      {"letter", 'A'},     {"tab", '\t'},  {"lf", '\n'},     {"cr", '\r'},     {"nul", 0},
      {"backslash", '\\'}, {"space", ' '}, {"unknown", ' '}, {"hexchar", 'A'}, {"highchar", 0xB0},
      {"zero", 0},         {"oct", 0x10},  {"word", 'h'},    {"neg", '-'},
  };
  for (const CharCase& c : chars) {
    SCOPED_TRACE(c.key);
    // Starts at 1 so that a result of 0 for "nul" shows that the byte was really stored.
    char ch = 1;
    unsigned char uch = 1;
    EXPECT_EQ(ini.Read(c.key, &ch), 1);
    EXPECT_EQ(static_cast<unsigned char>(ch), c.byte);
    EXPECT_EQ(ini.Read(c.key, &uch), 1);
    EXPECT_EQ(uch, c.byte);
  }

  int missing = 99;
  EXPECT_EQ(ini.Read("absent", &missing), 0);
  EXPECT_EQ(missing, 99);
  EXPECT_EQ(ini.ReadString("absent", "fallback"), std::string("fallback"));
}

TEST_F(XIniTest, StringReadsCutToTheBuffer) {
  Write("values.ini", "[v]\nword = hello\n");
  Kelvo_XIni ini(At("values.ini").c_str());
  ini.SetSectionName("v");
  struct Case {
    int size;
    const char* text;
    const char* bytes;  // the unsigned char form keeps size - 2
  };
  // The char form stores up to size - 1 characters and a terminator, the unsigned char form one
  // fewer: size 6 gives "hello" and "hell". At size 1, where size - 2 is negative, both give an
  // empty text.
  const Case cases[] = {{64, "hello", "hello"}, {6, "hello", "hell"}, {4, "hel", "he"}, {2, "h", ""}, {1, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char buffer[64];
    // Filling the buffer with 'x' makes a missing terminator visible, because the comparison would
    // then run on into the filler.
    std::memset(buffer, 'x', sizeof buffer);
    // The result is the length stored, not the full length of the value, so truncation cannot be
    // seen from it.
    EXPECT_EQ(ini.Read("word", buffer, c.size), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
    unsigned char bytes[64];
    std::memset(bytes, 'x', sizeof bytes);
    EXPECT_EQ(ini.Read("word", bytes, c.size), static_cast<int>(std::strlen(c.bytes)));
    EXPECT_STREQ(reinterpret_cast<char*>(bytes), c.bytes);
  }
  char buffer[8] = "junk";
  // An absent key also returns 0, the same as a value cut down to nothing.
  EXPECT_EQ(ini.Read("absent", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(XIniTest, WritesValueTextsByType) {
  // No file is loaded, and the writes below succeed because a fresh object has the root current.
  Kelvo_XIni ini;
  struct Case {
    const char* label;
    std::function<int(Kelvo_XIni&)> write;
    const char* text;
  };
  // Characters that could not survive as plain text are written as words or numbers. The digit '0'
  // becomes 0x30, since a bare 0 would read back as the zero byte. Signed types are widened before
  // hexadecimal output, so -1 as a short gives 0xffffffff. A long keeps its low 32 bits:
  // 0x100000005 becomes 5.
  const Case cases[] = {
      {"char", [](Kelvo_XIni& x) { return x.Write("k", 'A'); }, "A"},
      {"char tab", [](Kelvo_XIni& x) { return x.Write("k", '\t'); }, "\\t"},
      {"char lf", [](Kelvo_XIni& x) { return x.Write("k", '\n'); }, "\\n"},
      {"char cr", [](Kelvo_XIni& x) { return x.Write("k", '\r'); }, "\\r"},
      {"char space", [](Kelvo_XIni& x) { return x.Write("k", ' '); }, "\\space"},
      {"char backslash", [](Kelvo_XIni& x) { return x.Write("k", '\\'); }, "\\\\"},
      {"char zero digit", [](Kelvo_XIni& x) { return x.Write("k", '0'); }, "0x30"},
      {"char high byte", [](Kelvo_XIni& x) { return x.Write("k", static_cast<char>(0xB0)); }, "0xffffffb0"},
      {"uchar high byte", [](Kelvo_XIni& x) { return x.Write("k", static_cast<unsigned char>(0xB0)); }, "0xb0"},
      {"uchar nul", [](Kelvo_XIni& x) { return x.Write("k", static_cast<unsigned char>(0)); }, "0x0"},
      {"short", [](Kelvo_XIni& x) { return x.Write("k", static_cast<short>(-2)); }, "-2"},
      {"short hex", [](Kelvo_XIni& x) { return x.Write("k", static_cast<short>(-1), 1); }, "0xffffffff"},
      {"ushort", [](Kelvo_XIni& x) { return x.Write("k", static_cast<unsigned short>(65535)); }, "65535"},
      {"ushort hex", [](Kelvo_XIni& x) { return x.Write("k", static_cast<unsigned short>(65535), 1); }, "0xffff"},
      {"int", [](Kelvo_XIni& x) { return x.Write("k", -123); }, "-123"},
      {"int hex", [](Kelvo_XIni& x) { return x.Write("k", 255, 1); }, "0xff"},
      {"uint", [](Kelvo_XIni& x) { return x.Write("k", 4294967295u); }, "4294967295"},
      {"uint hex", [](Kelvo_XIni& x) { return x.Write("k", 4294967295u, 1); }, "0xffffffff"},
      {"long", [](Kelvo_XIni& x) { return x.Write("k", -7L); }, "-7"},
      {"long stored as 32 bits", [](Kelvo_XIni& x) { return x.Write("k", 0x100000005L); }, "5"},
      {"long hex", [](Kelvo_XIni& x) { return x.Write("k", -1L, 1); }, "0xffffffff"},
      {"ulong stored as 32 bits", [](Kelvo_XIni& x) { return x.Write("k", 0x1FFFFFFFFUL); }, "4294967295"},
      {"float", [](Kelvo_XIni& x) { return x.Write("k", 1.5f); }, "1.500000"},
      {"double", [](Kelvo_XIni& x) { return x.Write("k", -0.25); }, "-0.250000"},
      {"text", [](Kelvo_XIni& x) { return x.Write("k", "plain text"); }, "plain text"},
      {"unsigned text", [](Kelvo_XIni& x) { return x.Write("k", reinterpret_cast<const unsigned char*>("期货")); },
       "期货"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.write(ini), 1);
    EXPECT_EQ(Or(ini.ReadString("k", nullptr)), c.text);
  }

  // A decimal comma in the process locale changes nothing, when the machine has such a locale.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Stops at the first locale that is installed. If there is none, the locale stays as it is and
  // the check still holds.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) break;
  }
  ini.Write("d", 2.5);
  double d = 0;
  ini.Read("d", &d);
  // The locale belongs to the whole process, so it is put back before the checks run and before
  // other tests can meet it.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(ini.ReadString("d", nullptr), "2.500000");
  EXPECT_EQ(d, 2.5);
}

TEST_F(XIniTest, EveryByteWrittenAsACharReadsBack) {
  Kelvo_XIni ini;
  // The counter is an int because an unsigned char could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    ASSERT_EQ(ini.Write("c", static_cast<char>(b)), 1);
    ASSERT_EQ(ini.Write("u", static_cast<unsigned char>(b)), 1);
    // Goes through a file and a fresh object on purpose: a raw blank would be trimmed and a raw
    // line feed would split the line, faults that reading from the same object might not show.
    ASSERT_EQ(ini.Dump(At("chars.ini").c_str()), 1);
    Kelvo_XIni again(At("chars.ini").c_str());
    char c = 0;
    unsigned char u = 0;
    EXPECT_EQ(again.Read("c", &c), 1);
    EXPECT_EQ(static_cast<unsigned char>(c), b);
    EXPECT_EQ(again.Read("u", &u), 1);
    EXPECT_EQ(u, b);
  }
}

TEST_F(XIniTest, WritesKeepPlacesAndRefuseWhatTheFileCannotHold) {
  Write("w.ini", "[s]\nk1 = 1 // old comment\n; note\nk2 = 2\n");
  Kelvo_XIni ini(At("w.ini").c_str());
  // Adds k1 to the root, where no such key exists. The k1 inside [s] is a separate entry, as the
  // dump below shows.
  EXPECT_EQ(ini.Write("k1", 5), 1) << "the root is current after Read";
  ini.SetSectionName("s");
  // Replacing a value keeps the entry's place but drops its old trailing comment. The new key k3
  // goes behind the last entry of the section.
  EXPECT_EQ(ini.Write("k1", 5), 1);
  EXPECT_EQ(ini.Write("k3", "new"), 1);
  EXPECT_EQ(Dumped(ini), "k1 = 5\n[s] \n\t\tk1 = 5\n; note\n\t\tk2 = 2\n\t\tk3 = new\n");

  const std::string before = Dumped(ini);
  // A line feed inside a value or key would turn one entry into two lines of the file, so the
  // write is refused and the tree stays unchanged.
  EXPECT_EQ(ini.Write("k2", "two\nlines"), 0);
  EXPECT_EQ(ini.Write("k2", "cr\rinside"), 0);
  EXPECT_EQ(ini.Write("k\nx", 1), 0);
  EXPECT_EQ(ini.Write("", 1), 0);
  EXPECT_EQ(ini.Write(nullptr, 1), 0);
  EXPECT_EQ(ini.Write("k2", static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(Dumped(ini), before);
  EXPECT_STREQ(ini.ReadString("k2", nullptr), "2");

  ini.SetSectionName(kNoPath);
  EXPECT_EQ(ini.Write("k2", 9), 0);
  EXPECT_EQ(ini.Write("k2", 1.0), 0);
  EXPECT_EQ(Dumped(ini), before);
}

TEST_F(XIniTest, DumpKeepsTheOldFileWhenTheWriteFails) {
  std::string big = "[s]\n";
  // The shortest of these lines has 22 bytes, so the file has more than 44000 bytes and the limit
  // of 8192 is sure to be reached in the middle of the write.
  for (int i = 0; i < 2000; ++i) big += "key" + std::to_string(i) + " = value number " + std::to_string(i) + "\n";
  Write("big.ini", big);
  Kelvo_XIni ini(At("big.ini").c_str());
  ini.SetSectionName("s");
  ini.Write("extra", 1);

  // A disk that fills up after 8 KiB.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when a write passes the limit. With it ignored, the
  // write fails with an error that the code under test can report.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, which allows an ordinary user to raise
  // the soft one again afterwards.
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The results are only stored here and checked once the limit is lifted, so output from a
  // failing check is not subject to it.
  const int dumped = ini.Dump(At("big.ini").c_str());
  const int profile = Kelvo_Xini_WritePrivateProfileInt("s", "key1", 5, At("big.ini").c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(dumped, -1);
  // The profile function reports the same failure as 0, while Dump reports it as -1.
  EXPECT_EQ(profile, 0);
  EXPECT_EQ(Read("big.ini"), big);
  EXPECT_EQ(Tree(), std::set<std::string>{"big.ini"}) << "no temporary file is left";
}

TEST_F(XIniTest, DumpReportsAPathItCannotWrite) {
  Kelvo_XIni ini;
  ini.Write("k", 1);
  MakeFolder("folder.ini");
  Write("plain", "x");
  EXPECT_EQ(ini.Dump(At("folder.ini").c_str()), -1);
  // Here "plain" is a regular file, so no path below it can be opened or created.
  EXPECT_EQ(ini.Dump(At("plain/below.ini").c_str()), -1);
  EXPECT_EQ(ini.Dump(nullptr), -1);
  EXPECT_EQ(Tree(), (std::set<std::string>{"folder.ini", "plain"}));
  // Root may write to a file whatever its mode says, so this part would prove nothing when run as
  // root.
  if (geteuid() != 0) {
    Write("readonly.ini", "k = 0\n");
    chmod(At("readonly.ini").c_str(), 0444);
    // Renaming a new file over this one would need write permission on the folder alone, so the
    // check makes sure that the file's own mode is respected.
    EXPECT_EQ(ini.Dump(At("readonly.ini").c_str()), -1);
    EXPECT_EQ(Read("readonly.ini"), "k = 0\n");
  }
}

TEST_F(XIniTest, DumpKeepsModesAndWritesThroughLinks) {
  Kelvo_XIni ini;
  ini.Write("k", 1);
  // With a umask of 0 the new file shows exactly the mode that Dump asks for. The umask is shared
  // by the whole process and is therefore restored right after the call.
  const mode_t oldUmask = umask(0);
  EXPECT_EQ(ini.Dump(At("new.ini").c_str()), 1);
  umask(oldUmask);
  EXPECT_EQ(Mode("new.ini"), 0660u);

  Write("kept.ini", "k = 0\n");
  // The mode 0604 differs from the 0660 given to new files, so a file recreated with the default
  // mode would be noticed.
  chmod(At("kept.ini").c_str(), 0604);
  EXPECT_EQ(ini.Dump(At("kept.ini").c_str()), 1);
  EXPECT_EQ(Mode("kept.ini"), 0604u);
  EXPECT_EQ(Read("kept.ini"), "k = 1\n");

  Write("target.ini", "k = 0\n");
  // The link's target is relative and resolves against the folder of the link, not the working
  // directory of the test.
  ASSERT_EQ(symlink("target.ini", At("link.ini").c_str()), 0);
  EXPECT_EQ(ini.Dump(At("link.ini").c_str()), 1);
  struct stat st;
  // Uses lstat because stat would follow the link and report a regular file even if the link were
  // still in place.
  ASSERT_EQ(lstat(At("link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_EQ(Read("target.ini"), "k = 1\n");
}

const char kProfileFile[] =
    "[s]\n"
    "n = 42 // answer\n"
    "text = \"  spaced  \"\n"
    "hex = 010\n"
    "[s]\n"
    "n = 2\n"
    "[t]\n"
    "other = 1\n";

TEST_F(XIniTest, ProfileReadersFallBackByTheirRules) {
  Write("p.ini", kProfileFile);
  // The tables below keep pointers into these two strings, so they have to live, unchanged, until
  // the loops are done.
  const std::string file = At("p.ini");
  const std::string missing = At("missing.ini");
  struct IntCase {
    const char* section;
    const char* key;
    const char* file;
    int result;
  };
  // The integer reader returns the default for a missing file, section or key alike. A position
  // past the end still selects the last section, so s[9] gives 2. A dot does not separate levels
  // here: "s.t" is looked up as one name.
  const IntCase ints[] = {
      {"s", "n", file.c_str(), 42},    {"s", "hex", file.c_str(), 16},    {" s [1]", "n", file.c_str(), 2},
      {"s[9]", "n", file.c_str(), 2},  {"s", "absent", file.c_str(), -7}, {"u", "n", file.c_str(), -7},
      {"s", "n", missing.c_str(), -7}, {"S", "n", file.c_str(), -7},      {nullptr, "n", file.c_str(), -7},
      {"s.t", "n", file.c_str(), -7},  // no levels: a name with a dot
  };
  for (const IntCase& c : ints) {
    SCOPED_TRACE(Or(c.section) + " / " + c.key);
    EXPECT_EQ(Kelvo_Xini_GetPrivateProfileInt(c.section, c.key, -7, c.file), c.result);
  }

  struct StringCase {
    const char* section;
    const char* key;
    const char* defaultText;
    int size;
    const char* file;
    const char* text;
  };
  // The default is used when the file or the section is missing, whereas a missing key in an
  // existing section gives an empty text. The default is cut to the buffer as well: size 5 leaves
  // "defa" and the terminator.
  const StringCase strings[] = {
      {"s", "text", "dflt", 64, file.c_str(), "  spaced  "},
      {"s", "text", "dflt", 5, file.c_str(), "  sp"},
      {"s", "n", "dflt", 64, file.c_str(), "42"},
      {"s", "absent", "dflt", 64, file.c_str(), ""},  // a missing key does not take the default
      {"u", "n", "dflt", 64, file.c_str(), "dflt"},
      {"s", "n", "dflt", 64, missing.c_str(), "dflt"},
      {"s", "n", "default text", 5, missing.c_str(), "defa"},
      {"s", "n", nullptr, 64, missing.c_str(), ""},
  };
  for (const StringCase& c : strings) {
    SCOPED_TRACE(Or(c.section) + " / " + c.key + " / " + std::to_string(c.size));
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Kelvo_Xini_GetPrivateProfileString(c.section, c.key, c.defaultText, buffer, c.size, c.file),
              static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buffer, c.text);
  }
  // Without a buffer nothing is stored and the result is 0, even though the key exists.
  EXPECT_EQ(Kelvo_Xini_GetPrivateProfileString("s", "n", "d", nullptr, 10, file.c_str()), 0);
}

// First come the calls that must change nothing, compared with the full file text, then the two
// that succeed.
TEST_F(XIniTest, ProfileWritersChangeOnlyExistingSections) {
  Write("p.ini", kProfileFile);
  const std::string file = At("p.ini");
  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileInt("u", "n", 1, file.c_str()), 0);
  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileString("u", "n", "x", file.c_str()), 0);
  EXPECT_EQ(Read("p.ini"), kProfileFile) << "a missing section leaves the file untouched";
  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileInt("s", "n", 1, At("absent.ini").c_str()), 0);
  EXPECT_FALSE(Exists("absent.ini")) << "no file is created";
  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileString("s", "n", "two\nlines", file.c_str()), 0);
  EXPECT_EQ(Read("p.ini"), kProfileFile);

  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileInt("s", "added", -3, file.c_str()), 1);
  EXPECT_EQ(Kelvo_Xini_WritePrivateProfileString("s[1]", "n", "changed", file.c_str()), 1);
  // A successful write lays out the whole file again, not just the changed line: the headers gain
  // a blank, the keys are indented and the blank before "// answer" goes, although that key was
  // not written.
  EXPECT_EQ(Read("p.ini"),
            "[s] \n"
            "\t\tn = 42// answer\n"
            "\t\ttext = \"  spaced  \"\n"
            "\t\thex = 010\n"
            "\t\tadded = -3\n"
            "[s] \n"
            "\t\tn = changed\n"
            "[t] \n"
            "\t\tother = 1\n");
  EXPECT_EQ(Kelvo_Xini_GetPrivateProfileInt("s", "added", 0, file.c_str()), -3);
}

// Runs body on a thread with a small stack, where recursion over a deep tree would overflow.
void RunOnSmallStack(void (*body)(void*), void* context) {
  // A thread function takes a single pointer, so the function and its context travel together. The
  // object lies on this function's stack, which holds because the thread is joined before the
  // return.
  struct Call {
    void (*body)(void*);
    void* context;
  } call{body, context};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // With 256 KiB there are about 26 bytes for each of the 10000 levels used below, too little for
  // one call frame per level.
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  Call* c = static_cast<Call*>(p);
                  c->body(c->context);
                  return nullptr;
                },
                &call),
            0);
  // The attributes are needed only while the thread is created, so they can go before it ends.
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

TEST_F(XIniTest, DeeplyNestedSectionsNeedNoDeepStack) {
  std::string nested;
  // The tags are never closed, so the end of the file has to end all 10000 sections.
  for (int i = 0; i < 10000; ++i) nested += "<a>\n";
  nested += "k = deep\n";
  Write("deep.ini", nested);
  std::string shallower;
  // Dump gets a shallower tree because indentation grows with depth. With one more TAB per level
  // on both the opening and closing lines, 1500 levels need about 2.25 million TABs, while 10000
  // would need about 100 million.
  for (int i = 0; i < 1500; ++i) shallower += "<a>\n";
  Write("shallower.ini", shallower);

  // The body is a plain function pointer and cannot capture anything, so its paths and results
  // pass through this struct. The checks run after the join, in the test's own thread.
  struct Result {
    std::string deep, shallower, out;
    int read = 0;
    int count = 0;
    int dumped = 0;
  } result;
  result.deep = At("deep.ini");
  result.shallower = At("shallower.ini");
  result.out = At("out.ini");
  RunOnSmallStack(
      [](void* p) {
        Result* r = static_cast<Result*>(p);
        Kelvo_XIni ini;
        r->read = ini.Read(r->deep.c_str());
        // Copying has to manage the full depth on the small stack too, and so do the destructors
        // of both trees, which run when the body returns.
        Kelvo_XIni copy(ini);
        r->count = copy.GetChildSectionCount("a");
        Kelvo_XIni dumped(r->shallower.c_str());
        r->dumped = dumped.Dump(r->out.c_str());
      },
      &result);
  EXPECT_EQ(result.read, 1);
  EXPECT_EQ(result.count, 1);
  EXPECT_EQ(result.dumped, 1);
  // Walks the dumped file downwards one child at a time, which shows that every level was written
  // inside the one before it. The loop ends because a move to a missing child returns NULL.
  Kelvo_XIni again(At("out.ini").c_str());
  int depth = 0;
  while (again.ToChildSection("a", 0) != nullptr) ++depth;
  EXPECT_EQ(depth, 1500);
}

}  // namespace
