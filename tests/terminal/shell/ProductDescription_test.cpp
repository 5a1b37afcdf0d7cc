// Reading the update server's description: version, notes and skip flag.
#include "ProductDescription.h"

#include <gtest/gtest.h>

#include <string>

#include "HttpDownloader.h"
#include "TempFolderTestSupport.h"

namespace {

using ProductDescription::CouldIgnoreOf;
using ProductDescription::UpdateInfoOf;
using ProductDescription::VersionOf;

// The notes are found by position and not by the section's name when a flag section follows. In
// "flag right after files" the text between the last two headings is "\nversion=2\n", and that
// comes back as the notes although no [updateinfo] exists.
TEST(ProductDescription, NotesAndSkipFlagByTheServersLayout) {
  const struct {
    const char* name;
    const char* text;
    const char* notes;  // with "old" as the notes before
    // The flag is the raw text after its heading with the line break still in front, so "\n0" and
    // not "0". Without a section or a body it is "1".
    const char* flag;
  } cases[] = {
      {"notes as the last section", "[files]\r\nversion=1.0.1\r\n[updateinfo]\r\n1. faster\r\n", "\r\n1. faster\r\n",
       "1"},
      {"notes, then the flag", "[files]\nversion=1.0.1\n[updateinfo]\nfix\n[couldignore]\n0", "\nfix\n", "\n0"},
      {"flag with a line break only", "[updateinfo]\nfix\n[couldignore]\n", "\nfix\n", "\n"},
      // The piece before the last is "[updateinfo", whose text before '[' is empty.
      {"flag section without a body", "[updateinfo]\nfix\n[couldignore]", "", "1"},
      {"flag right after files", "[files]\nversion=2\n[couldignore]\n1", "\nversion=2\n", "\n1"},
      {"empty notes section last", "[files]\nversion=2\n[updateinfo]", "old", "1"},
      {"neither section", "[files]\nversion=2\n", "old", "1"},
      {"section names are exact", "[UpdateInfo]\nfix\n[CouldIgnore]\n0", "old", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "old" stands for the notes known before. It comes back unchanged where the description
    // offers none, while a flag section without a body gives empty notes instead.
    EXPECT_EQ(UpdateInfoOf(c.text, "old"), c.notes);
    EXPECT_EQ(CouldIgnoreOf(c.text), c.flag);
  }
}

TEST(ProductDescription, VersionByTheProfileRules) {
  EXPECT_EQ(VersionOf("[files]\r\nversion = 1.0.1 \r\n"), "1.0.1");
  // Section and key are matched whatever their case, unlike the headings of the notes and the
  // flag. Blanks around the value are dropped.
  EXPECT_EQ(VersionOf("[FILES]\nVersion=3\n"), "3");
  // A version outside [files] does not count.
  EXPECT_EQ(VersionOf("[updateinfo]\nversion=3\n"), "");
  // A value is cut at 255 characters: of 300 nines, 255 are left.
  EXPECT_EQ(VersionOf("[files]\nversion=" + std::string(300, '9') + "\n"), std::string(255, '9'));
}

class ProductFileTest : public TempFolderTest {};

TEST_F(ProductFileTest, TheFileIsUtf8WithOrWithoutAByteOrderMark) {
  // The six bytes after the last line break are two characters in UTF-8. The \xFF behind them is
  // valid in no UTF-8 text and is read as '?', without failing the whole file.
  const std::string utf8 = "[files]\nversion=1.0.1\n[updateinfo]\n\xE5\x8D\x87\xE7\xBA\xA7\xFF";
  // The mark must not reach the text: in front of "[files]" it would spoil the first heading.
  for (const std::string& prefix : {std::string(), std::string("\xEF\xBB\xBF")}) {
    Write("product.ini", prefix + utf8);
    std::string text;
    ASSERT_TRUE(ProductDescription::ReadText("product.ini", text));
    EXPECT_EQ(text, "[files]\nversion=1.0.1\n[updateinfo]\n升级?");
    EXPECT_EQ(ProductDescription::ReadVersion("product.ini"), "1.0.1");
  }
  // Filled beforehand to show that a failed read empties the string and does not leave the old
  // text in it.
  std::string text = "x";
  EXPECT_FALSE(ProductDescription::ReadText("missing.ini", text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(ProductDescription::ReadVersion("missing.ini"), "");
}

// A description is taken in only within the bound it is downloaded with.
TEST_F(ProductFileTest, AFileBeyondTheDescriptionBoundIsNotRead) {
  const std::string head = "[files]\nversion=1.0.1\n";
  const int64_t limit = HttpDownloader::kDescriptionLimit;
  // The two sizes lie on either side of the bound, which is itself still accepted.
  for (int64_t size : {limit, limit + 1}) {
    SCOPED_TRACE(size);
    // The head is 22 bytes long, so size - 22 semicolons bring the file to exactly the size
    // wanted.
    Write("product.ini", head + std::string(static_cast<size_t>(size) - head.size(), ';'));
    std::string text = "x";
    const bool within = size <= limit;
    EXPECT_EQ(ProductDescription::ReadText("product.ini", text), within);
    EXPECT_EQ(text.size(), within ? static_cast<size_t>(size) : 0u);
    // The version stands at the very start of the file, yet it is not read from one that is too
    // long.
    EXPECT_EQ(ProductDescription::ReadVersion("product.ini"), within ? "1.0.1" : "");
  }
}

}  // namespace
