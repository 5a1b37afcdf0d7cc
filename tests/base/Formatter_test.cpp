// The formatter is checked against fixed expected texts, and against the C
// library's snprintf (in the "C" locale) for a grid of numeric conversions.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "StringBuffer.h"

#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-zero-length"

namespace {

// Pairs the text with Format's return value, so that one rendering can be checked for both.
struct Rendered {
  std::string text;
  int result;
};

// Forwards its variadic arguments to StringBuffer::Format as a va_list. The text is copied out by
// Length() before the local buffer is destroyed, so the result doesn't depend on a terminating
// zero.
Rendered Render(const char* format, ...) {
  StringBuffer buffer;
  va_list args;
  va_start(args, format);
  int result = buffer.Format(format, args);
  va_end(args);
  return {std::string(buffer.Start(), static_cast<size_t>(buffer.Length())), result};
}

struct Case {
  const char* name;
  Rendered rendered;
  std::string expected;
};

// The table is rendered while it is built, and the loop below only compares. It pins down where
// the format language departs from printf: a width is exact, so it cuts as well as pads. 74565 is
// 0x12345, and %04x keeps the first four digits, 1234. Flags are read in the order minus, plus,
// zero; in %0-5d the minus therefore counts as an unknown conversion, which writes nothing, and 5d
// follows as plain text.
TEST(Formatter, RendersEachCaseOfTheLanguage) {
  // A typed pointer, so that the variadic call passes a const char* as %s reads it.
  const char* nullText = nullptr;
  const std::vector<Case> cases = {
      {"mixed", Render("%d|%s|%5.1f|%%", 42, "ab", 3.14159), "42|ab|  3.1|%"},
      {"flags in order", Render("[%-5d][%+d][%05d][%-+5d][%+05d]", 3, 3, -3, 3, -3), "[3    ][+3][-0003][+3   ][-0003]"},
      {"flag out of order is a conversion", Render("[%0-5d]", 7), "[5d]"},
      {"blank flag is a conversion", Render("[% d]", 7), "[d]"},
      {"hash flag is a conversion", Render("[%#x]", 7), "[x]"},
      {"width cuts a longer number", Render("[%2d][%04x]", 123, 74565), "[12][1234]"},
      {"width cuts the sign first", Render("[%1d]", -57), "[-]"},
      {"star width and precision", Render("[%*d][%.*f][%*d]", 4, 7, 2, 2.5, -4, 7), "[   7][2.50][7   ]"},
      {"negative star precision means none", Render("[%.*f]", -1, 1.5), "[1.500000]"},
      {"precision on integers", Render("[%.3d][%.0d][%08.3d][%.2x]", 7, 0, -5, 10u), "[007][][    -005][0a]"},
      {"unsigned kinds", Render("%u %o %x %X", 4294967295u, 8u, 255u, 255u), "4294967295 10 ff FF"},
      {"plus is for signed only", Render("[%+u][%+x]", 5u, 255u), "[5][ff]"},
      {"char", Render("[%c][%3c][%-3c][%03c]", 'a', 'b', 'c', 'd'), "[a][  b][c  ][  d]"},
      {"64-bit I64 and ll", Render("%I64d %lld %I64u %llx", -9000000000LL, 9000000000LL, 18446744073709551615ULL, 0x123456789abcULL),
       "-9000000000 9000000000 18446744073709551615 123456789abc"},
      {"l reads a long on integers", Render("%ld %lu %lx", -5000000000L, 5000000000UL, 0xfffffffffUL), "-5000000000 5000000000 fffffffff"},
      {"l has no effect on floats", Render("%lf %lf", 1.5, 2.25), "1.500000 2.250000"},
      {"floats", Render("%f|%.2f|%e|%.3e|%g|%g|%g|%G", 3.14159, 2.675, 12345.678, 0.000123, 0.0001, 100000.0, 1e6, 1.0),
       "3.141590|2.67|1.234568e+04|1.230e-04|0.0001|100000|1e+06|"},
      {"float width, zeros and sign", Render("[%08.2f][%-8.2f][%+.1f][%+.1f][%5.0f]", -3.5, 2.0, 1.25, -0.0, 2.5), "[-0003.50][2.00    ][+1.2][-0.0][    2]"},
      {"infinity and nan are padded with blanks", Render("[%06f][%+f][%5.1f]", INFINITY, INFINITY, -INFINITY), "[   inf][+inf][ -inf]"},
      {"float cut by width", Render("[%3f]", 3.14159), "[3.1]"},
      {"string width", Render("[%3s][%6s][%-6s]", "abcdef", "ab", "ab"), "[abc][    ab][ab    ]"},
      {"string precision", Render("[%.2s][%5.2s][%-5.3s][%2.4s]", "abcdef", "abcdef", "abcdef", "abcdef"), "[ab][   ab][abc  ][ab]"},
      {"zero flag pads strings with blanks", Render("[%05s]", "ab"), "[   ab]"},
      {"null string writes nothing but takes its argument", Render("[%s][%5s][%d]", nullText, nullText, 9), "[][][9]"},
      {"unknown conversions take no argument", Render("%i%d %hd %E|", 5), "5 d |"},
      {"percent", Render("100%% %%d"), "100% %d"},
      {"format ending in a lone percent", Render("abc%"), "abc"},
      {"format ending inside a conversion", Render("abc%-05.2l"), "abc"},
      {"I6 is not a length", Render("%I6d", 1), "6d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rendered.text, c.expected) << c.name;
    // The return value counts the characters after cutting and padding: [%2d][%04x] returns 10 for
    // [12][1234].
    EXPECT_EQ(c.rendered.result, static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST(Formatter, ErrnoTextIsWrittenWholeAndIgnoresTheField) {
  // %m takes its text from errno, so errno must be set right before the call, with nothing in
  // between that could change it.
  errno = ENOENT;
  Rendered r = Render("open: %-3m!", 1);
  // The width of 3 would cut a %s argument to three characters; here the whole message stands
  // before the exclamation mark.
  EXPECT_EQ(r.text, std::string("open: ") + std::strerror(ENOENT) + "!");
}

TEST(Formatter, PointerLikeTheCLibrary) {
  int x = 0;
  char expected[64];
  // The address differs between runs and the form of %p is up to the C library, so the expected
  // text is made here.
  std::snprintf(expected, sizeof expected, "%p", static_cast<void*>(&x));
  EXPECT_EQ(Render("%p", static_cast<void*>(&x)).text, expected);
  std::string cut("[");
  // Takes the first three characters of the expected text, since the exact width applies to
  // pointers too.
  cut.append(expected, 3).append("]");
  EXPECT_EQ(Render("[%3p]", static_cast<void*>(&x)).text, cut);
}

TEST(Formatter, LongConversionsAndAppendsGrowTheBuffer) {
  std::string big(5000, 'x');
  StringBuffer buffer;
  EXPECT_EQ(buffer.Printf("<%s>", big.c_str()), 5002);
  // One digit, the point and 400 decimals make 402.
  EXPECT_EQ(buffer.Printf("%.400f", 1.0), 402);
  // 1e308 has 309 digits before the point; with the point and six decimals that is 316.
  EXPECT_EQ(buffer.Printf("%f", 1e308), 316);
  EXPECT_EQ(buffer.Printf("%300d", 1), 300);
  // Each Printf appends and returns only its own count, so the length is the sum of the four.
  EXPECT_EQ(buffer.Length(), 5002 + 402 + 316 + 300);
  std::string text(buffer.Start(), static_cast<size_t>(buffer.Length()));
  EXPECT_EQ(text.substr(0, 5002), "<" + big + ">");
  EXPECT_EQ(text.substr(5002, 6), "1.0000");
  EXPECT_EQ(text.substr(5002 + 402, 4), "1000");
}

TEST(Formatter, FormattingOwnContentIsSafe) {
  StringBuffer buffer;
  buffer.Printf("%s", std::string(250, 'a').c_str());
  // Copied now, because a growing buffer may leave the pointer from Text() behind.
  const std::string before(buffer.Text(), 250);
  // The argument points into the buffer, which has to grow while it is copied.
  buffer.Printf("%s|%20s", buffer.Text(), buffer.Text());
  std::string text(buffer.Start(), static_cast<size_t>(buffer.Length()));
  // 250 characters from the first call, then 250 copied from the buffer, the bar and 20 cut by the
  // width: 521 in all.
  EXPECT_EQ(text, before + before + "|" + before.substr(0, 20));
}

TEST(Formatter, DoesNotDependOnTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale may reuse the storage it returned, so the name is copied before the next call.
  std::string saved = previous ? previous : "C";
  // A locale with a decimal comma, when the machine has one.
  const char* comma = nullptr;
  // The first locale that is installed wins. C.UTF-8 comes last, as it has a decimal point and
  // shows less.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE", "C.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      comma = name;
      break;
    }
  }
  EXPECT_EQ(Render("%.2f %e %g", 1.5, 1.5, 1.5).text, "1.50 1.500000e+00 1.5") << (comma ? comma : "C");
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Applies the exact-width rule to the C library's rendering.
std::string Cut(std::string text, int width) {
  // snprintf has already padded short texts, so only cutting is left. A width of 0 stands for no
  // width: with 1, 123 becomes 1; with 0 it stays.
  if (width >= 1 && static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return text;
}

TEST(Formatter, NumbersMatchTheCLibraryForEveryFlagWidthAndPrecision) {
  const char* flags[] = {"", "-", "+", "0", "-+", "-0", "+0", "-+0"};
  const char* widths[] = {"", "1", "3", "8", "25"};
  const char* precisions[] = {"", ".0", ".1", ".4", ".12"};
  const long long integers[] = {0, 1, -1, 7, -42, 65535, 2147483647LL, -2147483647LL - 1, 123456789012LL,
                                std::numeric_limits<long long>::min()};
  const double doubles[] = {0.0, -0.0, 0.5, 1.5, 2.5, -3.14159, 1e-7, 123456.789, 1e21, -9.99999e-5, 5e-324, 1.7976931348623157e308};
  int checked = 0;
  for (const char* flag : flags) {
    for (const char* width : widths) {
      for (const char* precision : precisions) {
        // Builds the part before the conversion, such as %-+8.4, with the flags in the order the
        // formatter reads them.
        const std::string head = std::string("%") + flag + width + precision;
        const int w = *width ? std::atoi(width) : 0;
        for (const char* conversion : {"d", "u", "o", "x", "X"}) {
          for (long long v : integers) {
            char expected[128];
            std::string spec32 = head + conversion;
            std::string spec64 = head + "ll" + conversion;
            if (*conversion == 'd') {
              // The cast keeps the low 32 bits: 123456789012 becomes -1097262572, the same value
              // for both renderings.
              std::snprintf(expected, sizeof expected, spec32.c_str(), static_cast<int>(v));
              ASSERT_EQ(Render(spec32.c_str(), static_cast<int>(v)).text, Cut(expected, w)) << spec32 << " " << v;
            } else {
              std::snprintf(expected, sizeof expected, spec32.c_str(), static_cast<unsigned>(v));
              ASSERT_EQ(Render(spec32.c_str(), static_cast<unsigned>(v)).text, Cut(expected, w)) << spec32 << " " << v;
            }
            std::snprintf(expected, sizeof expected, spec64.c_str(), v);
            ASSERT_EQ(Render(spec64.c_str(), v).text, Cut(expected, w)) << spec64 << " " << v;
            checked += 2;
          }
        }
        for (const char* conversion : {"e", "f", "g"}) {
          std::string format = head + conversion;
          for (double v : doubles) {
            // The largest double has 309 digits before the point, and .12 adds 13 characters, so
            // 512 holds the longest text here.
            char expected[512];
            std::snprintf(expected, sizeof expected, format.c_str(), v);
            ASSERT_EQ(Render(format.c_str(), v).text, Cut(expected, w)) << format << " " << v;
            ++checked;
          }
        }
      }
    }
  }
  // 8 flags, 5 widths and 5 precisions give 200 heads, each with 100 integer and 36 floating-point
  // checks: 27200. The lower bound notices a table that has lost its entries.
  EXPECT_GT(checked, 10000);
}

}  // namespace
