// XML texts for the parser: line ends as the library makes them, and NUL
// bytes after the text for a parser that steps over a character's bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempFolderTestSupport.h"
#include "XmlText.h"

namespace {

class XmlTextTest : public TempFolderTest {};

TEST_F(XmlTextTest, LineEndsBecomeLineFeedsAndNulBytesFollowTheText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF, lone CR and LF", "<a>\r\n<b/>\r<c/>\n</a>", "<a>\n<b/>\n<c/>\n</a>"},
      // A file that ends in the lead byte of a two-byte character: the parser
      // steps over two bytes and must still land on a NUL.
      {"last byte a lead byte", "<Root>\xD7", "<Root>\xD7"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(At("f.xml"), std::ios::binary | std::ios::trunc) << c.bytes;
    std::string text = "stale";
    ASSERT_TRUE(ReadXmlText(At("f.xml").c_str(), text));
    EXPECT_EQ(text, c.text + std::string(kXmlTextPadding, '\0'));
    EXPECT_EQ(std::string(text.c_str()), c.text);
  }
  std::string text = "stale";
  EXPECT_FALSE(ReadXmlText(At("missing.xml").c_str(), text));
  EXPECT_EQ(text, "");
}

}  // namespace
