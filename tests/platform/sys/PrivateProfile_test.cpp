// Reading and writing one INI key by the Windows profile rules.
#include "PrivateProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSizeLimitTestSupport.h"
#include "TempFolderTestSupport.h"
#include "WholeFile.h"

namespace {

class PrivateProfileTest : public TempFolderTest {
 protected:
  // Reads through a buffer filled with X, so the terminating NUL can only come from GetString, and
  // checks that the returned count equals the length before that NUL. The size includes the NUL:
  // 200 leaves room for 199 characters.
  std::string Get(const char* section, const char* key, int size = 200, const char* fallback = "") {
    std::vector<char> out(static_cast<size_t>(size) + 1, 'X');
    const int n = PrivateProfile::GetString(section, key, fallback, out.data(), size, At("config.ini").c_str());
    const std::string value(out.data());
    EXPECT_EQ(n, static_cast<int>(value.size()));
    return value;
  }
};

// One INI text and the lookup made in it. Since the fallback is empty, an expected "" stands for
// an empty value as well as for a key that is not found.
struct ReadCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* expected;
};

TEST_F(PrivateProfileTest, ReadsByTheWindowsRules) {
  const std::string longValue(250, 'v');
  // Blanks are trimmed before quotes are removed, so ADDR=" x " keeps the blanks inside its
  // quotes. Quotes go only as a matching pair; a single quote character is not a pair. The first
  // section of a name ends the search even when it lacks the key, so PORT in a later [Log] is not
  // found.
  const std::vector<ReadCase> cases = {
      {"plain", "[LOG]\nPORT=5000\n", "LOG", "PORT", "5000"},
      {"names without regard to case", "[log]\nport=5000\n", "LOG", "PORT", "5000"},
      {"name and value trimmed", "  [ LOG ]  \n\t PORT \t=  5000 \t\n", "LOG", "PORT", "5000"},
      {"blanks inside kept", "[LOG]\nADDR= a b \n", "LOG", "ADDR", "a b"},
      {"double quotes removed", "[LOG]\nADDR=\" x \"\n", "LOG", "ADDR", " x "},
      {"single quotes removed", "[LOG]\nADDR='x'\n", "LOG", "ADDR", "x"},
      {"unmatched quotes kept", "[LOG]\nADDR=\"x'\n", "LOG", "ADDR", "\"x'"},
      {"one quote alone kept", "[LOG]\nADDR=\"\n", "LOG", "ADDR", "\""},
      {"no comment after =", "[url]\naddr=http://h:8080/p ;x // y\n", "url", "addr", "http://h:8080/p ;x // y"},
      {"CR LF", "[LOG]\r\nPORT=5000\r\nLevel=3\r\n", "LOG", "Level", "3"},
      {"last line without line end", "[LOG]\nPORT=5000", "LOG", "PORT", "5000"},
      {"first key of a name wins", "[LOG]\nPORT=1\nport=2\n", "LOG", "PORT", "1"},
      {"first section of a name wins", "[LOG]\nA=1\n[Log]\nPORT=2\n", "LOG", "PORT", ""},
      {"key of another section not taken", "[A]\nPORT=1\n[LOG]\nX=2\n", "LOG", "PORT", ""},
      {"key before any section not taken", "PORT=1\n[LOG]\n", "LOG", "PORT", ""},
      {"empty value", "[LOG]\nPORT=\n", "LOG", "PORT", ""},
      {"GBK kept", "[TIME]\nNAME=\xC4\xAC\xC8\xCF\n", "TIME", "NAME", "\xC4\xAC\xC8\xCF"},
      {"missing section", "[A]\nPORT=1\n", "LOG", "PORT", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("config.ini", c.file);
    EXPECT_EQ(Get(c.section, c.key), c.expected);
    // A text already read follows the same rules.
    char fromText[201];
    // The size passed is 200, the same as Get's default, so both ways of reading work under the
    // same limit.
    PrivateProfile::GetStringFromText(c.section, c.key, "", fromText, sizeof(fromText) - 1, c.file);
    EXPECT_EQ(std::string(fromText), c.expected);
  }
  Write("config.ini", "[LOG]\nADDR=" + longValue + "\n");
  // The value has 250 characters; a size of 200 returns the first 199 and a size of 100 the first
  // 99.
  EXPECT_EQ(Get("LOG", "ADDR"), longValue.substr(0, 199));
  EXPECT_EQ(Get("LOG", "ADDR", 100), longValue.substr(0, 99));
}

TEST_F(PrivateProfileTest, MissingFileAndKeyGiveTheDefault) {
  // No file exists yet. The default loses its outer blanks just as a stored value does.
  EXPECT_EQ(Get("LOG", "PORT", 200, " dflt "), "dflt");
  Write("config.ini", "[LOG]\nA=1\n");
  EXPECT_EQ(Get("LOG", "PORT", 200, "dflt"), "dflt");
  // The default is cut to the buffer too: a size of 3 holds "df" and the NUL.
  EXPECT_EQ(Get("LOG", "PORT", 3, "dflt"), "df");
  char one[1] = {'X'};
  // A size of 1 has room for the NUL alone, so the count is 0 although the key has a value.
  EXPECT_EQ(PrivateProfile::GetString("LOG", "A", "", one, 1, At("config.ini").c_str()), 0);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(PrivateProfileTest, WriteReplacesAddsAndRemovesKeepingOtherLines) {
  const std::string path = At("config.ini");
  Write("config.ini", "; kept\r\n[LOG]\r\nPORT = 1\r\nport=9\r\n\r\n[Market]\r\nctp=1\r\n");
  // The section matches without regard to case and its header keeps its spelling. The first
  // matching key line is rewritten without the blanks around "=", while the second one, port=9,
  // stays.
  ASSERT_TRUE(PrivateProfile::WriteString("log", "PORT", "2", path.c_str()));
  EXPECT_EQ(Read("config.ini"), "; kept\r\n[LOG]\r\nPORT=2\r\nport=9\r\n\r\n[Market]\r\nctp=1\r\n");
  // A new key goes after the last key of its section, before the blank line that separates it from
  // the next section.
  ASSERT_TRUE(PrivateProfile::WriteString("LOG", "Level", "4", path.c_str()));
  EXPECT_EQ(Read("config.ini"), "; kept\r\n[LOG]\r\nPORT=2\r\nport=9\r\nLevel=4\r\n\r\n[Market]\r\nctp=1\r\n");
  // A section that does not exist yet is appended at the end of the file.
  ASSERT_TRUE(PrivateProfile::WriteString("url", "addr", "http://h:1/p", path.c_str()));
  // A null value removes the key, but only its first line: PORT=2 goes and port=9 remains.
  ASSERT_TRUE(PrivateProfile::WriteString("LOG", "port", nullptr, path.c_str()));
  EXPECT_EQ(Read("config.ini"),
            "; kept\r\n[LOG]\r\nport=9\r\nLevel=4\r\n\r\n[Market]\r\nctp=1\r\n[url]\r\naddr=http://h:1/p\r\n");
  std::vector<char> out(200);
  PrivateProfile::GetString("url", "addr", "", out.data(), 200, path.c_str());
  EXPECT_STREQ(out.data(), "http://h:1/p");
  EXPECT_EQ(Tree(), std::set<std::string>{"config.ini"});  // no temporary file left

  // A missing file is created, with CR LF line ends.
  ASSERT_TRUE(PrivateProfile::WriteString("A", "k", "v", At("new.ini").c_str()));
  EXPECT_EQ(Read("new.ini"), "[A]\r\nk=v\r\n");
  // A file with LF line ends keeps them, and its unterminated last line is ended before the new
  // key is added.
  Write("lf.ini", "[A]\nk=v");
  ASSERT_TRUE(PrivateProfile::WriteString("A", "m", "w", At("lf.ini").c_str()));
  EXPECT_EQ(Read("lf.ini"), "[A]\nk=v\nm=w\n");
  // A last line that ends in a CR alone has no line end yet: the new key
  // starts a line of its own and reads back.
  Write("cr.ini", "[A]\r\nk=v\r");
  ASSERT_TRUE(PrivateProfile::WriteString("A", "m", "w", At("cr.ini").c_str()));
  EXPECT_EQ(Read("cr.ini"), "[A]\r\nk=v\r\r\nm=w\r\n");
  PrivateProfile::GetString("A", "m", "", out.data(), 200, At("cr.ini").c_str());
  EXPECT_STREQ(out.data(), "w");
}

// A write that the file system refuses leaves the old file and no temporary one.
TEST_F(PrivateProfileTest, FailedWriteLeavesTheOldFile) {
  // The text is 15 bytes long and so is its replacement, both above the limit of 8 set below.
  const std::string old = "[LOG]\r\nPORT=1\r\n";
  Write("config.ini", old);
  // Both start with the values of a success, so the failures expected below must come from the
  // calls.
  bool written = true;
  int replaced = 0;
  {
    // The limit covers the whole process, so the block lifts it before the checks, whose own
    // output might go to a file.
    ScopedFileSizeLimit limit(8);
    written = PrivateProfile::WriteString("LOG", "PORT", "2", At("config.ini").c_str());
    replaced = ReplaceWholeFile(At("config.ini").c_str(), std::string(64, 'x'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(replaced, -1);
  EXPECT_EQ(Read("config.ini"), old);
  EXPECT_EQ(Tree(), std::set<std::string>{"config.ini"});
}

TEST_F(PrivateProfileTest, ReadWholeFileFailsForWhatIsNoFile) {
  // The old content shows that a failed read empties the string instead of leaving it.
  std::string bytes = "stale";
  EXPECT_FALSE(ReadWholeFile(At("missing").c_str(), bytes));
  EXPECT_TRUE(bytes.empty());
  MakeFolder("folder");
  // Linux lets a folder be opened for reading but refuses to read its bytes, so a successful open
  // is not enough.
  EXPECT_FALSE(ReadWholeFile(At("folder").c_str(), bytes));
  Write("empty", "");
  // An empty file differs from a missing one by the return value alone.
  EXPECT_TRUE(ReadWholeFile(At("empty").c_str(), bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
