/*
 * Pins down free helper functions with small tables of inputs and expected results: code-to-text
 * lookups, space trimming, tick and rounding arithmetic, and calendar steps on dates held as
 * yyyymmdd integers. The text helpers write into a Kelvo_String passed by the caller, which is
 * turned into a std::string for comparison. The last test differs in that it routes a message
 * through a process-wide log pointer and reads the resulting files back from a temporary folder.
 */
#include "CommonHelpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Kelvo_Log.h"

namespace {

// Built from pointer and length, so the comparison covers the whole reported length and does not
// stop at a zero byte.
std::string Text(const Kelvo_String& s) { return std::string(s.data(), s.length()); }

TEST(CommonHelpers, ExchangesAndFlagTexts) {
  EXPECT_TRUE(IsListedExchange("cffex"));
  EXPECT_TRUE(IsListedExchange("GFEX"));
  EXPECT_FALSE(IsListedExchange("SSE"));
  EXPECT_FALSE(IsListedExchange(nullptr));
  struct NameCase {
    const char* id;
    const char* name;
  };
  // The last two rows show the fallback: the lookup is case-sensitive, unlike IsListedExchange,
  // and an id it does not know comes back unchanged.
  for (const NameCase& c : std::vector<NameCase>{{"SHFE", "上期所"},
                                                 {"DCE", "大商所"},
                                                 {"CZCE", "郑商所"},
                                                 {"CFFEX", "中金所"},
                                                 {"INE", "能源中心"},
                                                 {"GFEX", "广期所"},
                                                 {"cffex", "cffex"},
                                                 {"XYZ", "XYZ"}}) {
    // A fresh output for each case, so text left over from the previous one cannot pass for a
    // result.
    Kelvo_String out;
    GetExchangeShortName(c.id, out);
    EXPECT_EQ(Text(out), c.name) << c.id;
  }
  struct FlagCase {
    char flag;
    const char* offset;
  };
  for (const FlagCase& c : std::vector<FlagCase>{{'0', "开仓"},
                                                 {'1', "平仓"},
                                                 {'2', "强平"},
                                                 {'3', "平今"},
                                                 {'4', "平昨"},
                                                 {'5', "强减"},
                                                 {'6', "本地强平"},
                                                 {'7', "未知"}}) {
    Kelvo_String out;
    OffsetFlagText(c.flag, out);
    EXPECT_EQ(Text(out), c.offset) << c.flag;
  }
  // One output serves all the calls below, so each helper has to replace the text; appending would
  // give "买卖" at the second check.
  Kelvo_String out;
  DirectionText('0', out);
  EXPECT_EQ(Text(out), "买");
  DirectionText('1', out);
  EXPECT_EQ(Text(out), "卖");
  DirectionText('2', out);
  EXPECT_EQ(Text(out), "-");
  HedgeFlagText('1', out);
  EXPECT_EQ(Text(out), "投机");
  HedgeFlagText('3', out);
  EXPECT_EQ(Text(out), "套保");
  EXPECT_EQ(OppositeDirection('0'), '1');
  EXPECT_EQ(OppositeDirection('1'), '0');
  // Everything other than '0' maps to '0', so an unknown direction is not reported as such.
  EXPECT_EQ(OppositeDirection('x'), '0');
  EXPECT_TRUE(IsIneEcProduct("INE", "EC"));
  EXPECT_FALSE(IsIneEcProduct("ine", "EC"));
  EXPECT_FALSE(IsIneEcProduct("INE", "SC"));
}

TEST(CommonHelpers, FullWidthSpacesGo) {
  Kelvo_String name("　张三　　");
  TrimFullWidthSpaces(name);
  EXPECT_EQ(Text(name), "张三");
  // Ordinary spaces and the full-width one inside the text go as well, while the tab between the
  // letters stays.
  Kelvo_String mixed(" a\t　b ");
  TrimFullWidthSpaces(mixed);
  EXPECT_EQ(Text(mixed), "a\tb");
}

TEST(CommonHelpers, AmountsAndTicks) {
  // A gap of 0.000008 counts as equal and one of about 0.00001 does not, so the tolerance lies
  // between the two.
  EXPECT_TRUE(IsEqualEps(1.000001, 1.000009));
  EXPECT_FALSE(IsEqualEps(1.0, 1.00001));
  EXPECT_TRUE(IsEqualEps(-2.5, -2.500001));
  struct DecimalCase {
    double tick;
    int decimals;
  };
  // The 1e-8 tick needs all eight places, more than the six a plain %f prints; whole ticks such as
  // 1 and 10 give zero.
  for (const DecimalCase& c : std::vector<DecimalCase>{{0.2, 1}, {0.005, 3}, {1, 0}, {1e-8, 8}, {0.25, 2}, {10, 0}}) {
    EXPECT_EQ(CountDecimals(c.tick), c.decimals) << c.tick;
  }
  EXPECT_DOUBLE_EQ(FormatToDouble("%.1f", 3856.46), 3856.5);
  EXPECT_DOUBLE_EQ(FormatToDouble("%.2f", 2.675), 2.67);  // as printed: binary 2.675 is just below
  // The same whatever the process locale is.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    // 1.25 is exact in binary, so this is a true tie and goes to the even digit, 1.2. The German
    // locale writes a decimal comma, at which a parser expecting a point would stop and return 1.
    EXPECT_DOUBLE_EQ(FormatToDouble("%.1f", 1.25), 1.2);
    EXPECT_EQ(CountDecimals(0.005), 3);
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST(CommonHelpers, CalendarArithmetic) {
  struct WeekdayCase {
    int date;
    int weekday;
  };
  // Weekdays run from 1 for Monday to 7 for Sunday; 20240623 is a Sunday and gives 7, not 0.
  for (const WeekdayCase& c : std::vector<WeekdayCase>{{20240619, 3}, {20240623, 7}, {20240101, 1}, {20240229, 4}}) {
    EXPECT_EQ(GetWeekdayOfDate(c.date), c.weekday) << c.date;
  }
  // Century years are leap years only when divisible by 400, hence 29 days for 2000 and 28 for
  // 1900.
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  struct AddCase {
    int date;
    int n;
    int result;
  };
  // The longer steps cross a leap February: from 20240131, 29 days reach 20240229 and the
  // thirtieth is 20240301.
  for (const AddCase& c : std::vector<AddCase>{{20241230, 2, 20250101},
                                               {20241231, 1, 20250101},
                                               {20240228, 1, 20240229},
                                               {20240315, 0, 20240315},
                                               {20240131, 30, 20240301},
                                               {20231231, 366, 20241231}}) {
    EXPECT_EQ(AddDays(c.date, c.n), c.result) << c.date << "+" << c.n;
  }
  int year = 2024, month = 12, day = 15;
  NextMonth(year, month, day);
  // The arguments are changed in place and the day becomes 0, one before the first: 2025, 1 and 0
  // combine to 20250100. That is not a valid date until a day is added.
  EXPECT_EQ(year * 10000 + month * 100 + day, 20250100);
  // A range that runs backwards counts as zero days, not as a negative number.
  EXPECT_EQ(DaysBetweenDates(20240301, 20240228), 0);
  EXPECT_EQ(DaysBetweenDates(20240228, 20240301), 2);
  EXPECT_EQ(DaysBetweenDates(20231231, 20241231), 366);
  EXPECT_TRUE(IsNextOrSameMonth(12, 1));
  EXPECT_TRUE(IsNextOrSameMonth(5, 6));
  EXPECT_TRUE(IsNextOrSameMonth(5, 5));
  // The order of the arguments matters: December to January is a step forward, January to December
  // is not.
  EXPECT_FALSE(IsNextOrSameMonth(1, 12));
  EXPECT_FALSE(IsNextOrSameMonth(5, 7));
}

TEST(CommonHelpers, UiActionsGoToTheProgramLog) {
  // mkdtemp overwrites the X characters with the name it picked, so this must be a writable array.
  char pattern[] = "/tmp/kelvo-helpers-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  {
    Kelvo_Log log;
    log.Init("ui", 3);
    log.SetMainDir(root.c_str());
    LogUi("before the log is set");  // goes nowhere
    SetTerminalLog(&log);
    LogUi("导出持仓");
    // Detached while the log still exists; the closing brace destroys it, and the helpers would
    // otherwise keep a dangling pointer.
    SetTerminalLog(nullptr);
  }
  std::string all;
  // The wildcards stand outside the quotes so that the shell expands them, which spares the test
  // from knowing the folder names. The collected file lies outside logfiles-*, so it is never its
  // own input.
  std::system(("cat '" + root + "'/logfiles-*/*/*/*.log > '" + root + "/all.txt'").c_str());
  std::ifstream in(root + "/all.txt");
  std::stringstream text;
  text << in.rdbuf();
  all = text.str();
  EXPECT_NE(all.find("[UI] [导出持仓]\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("before the log"), std::string::npos);
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
