// The configuration object: its values without files, the INI rules it reads
// by, the update address, the check hotkey and the log-level refresh.
#include "ConfigObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SessionObjects.h"
#include "SessionTestSupport.h"

namespace {

using ConfigObjectTest = SessionFolderTest;

// Nothing is written to the folder first, so each value below is what the object holds when a key
// is absent. These defaults are the fallback the later cases expect when a key is missing or
// empty.
TEST_F(ConfigObjectTest, WithoutFilesEveryFieldKeepsItsDefault) {
  const ConfigObject& config = LoadedConfig();
  EXPECT_STREQ(config.m_strUpdateAddr.c_str(), "");
  EXPECT_STREQ(config.m_strUpdateId.c_str(), "");
  EXPECT_STREQ(config.m_strLogAddr.c_str(), "127.0.0.1");
  EXPECT_EQ(config.m_nLogPort, 54321);
  EXPECT_STREQ(config.m_strLogProtocol.c_str(), "tcp");
  EXPECT_EQ(config.m_nProfitWay, 0);
  EXPECT_EQ(config.m_nLogLevel.load(), 0);
  EXPECT_EQ(config.m_nMarketCtp, 1);
  EXPECT_EQ(config.m_nMarketGl, 0);
  EXPECT_STREQ(config.m_strCheckShortcut.c_str(), "CTRL+Q");
  // 17 and 81 are the key codes of CTRL and Q, so the codes must agree with the caption checked
  // just above.
  EXPECT_EQ(config.m_nCheckKey, 17);
  EXPECT_EQ(config.m_nCheckKey2, 81);
  EXPECT_EQ(config.m_nRtnPosNum, 400);
  EXPECT_STREQ(config.m_strShfxTime.c_str(), "14:50:00-15:00:00");
  EXPECT_STREQ(config.m_strCffeTime.c_str(), "14:50:00-15:15:00");
  EXPECT_STREQ(config.m_strNightTime.c_str(), "00:50:00-02:30:00");
  EXPECT_EQ(config.m_nMarketDelay, 50);
  EXPECT_EQ(config.m_nDefaultPlatType, 0);
  EXPECT_STREQ(config.m_strLogPassword.c_str(), "804971");
  EXPECT_EQ(config.m_nMdCnType, 0);
  EXPECT_STREQ(config.m_strCfgFile.c_str(), "./Config.cfg");
  EXPECT_EQ(config.m_pLog, m_log.get());
  Kelvo_String front;
  // %ld reads a long from the variable arguments, so the port is cast. Passing the narrower
  // integer would be undefined where long is 64 bits wide.
  front.sprintf("%s://%s:%ld", config.m_strLogProtocol.c_str(), config.m_strLogAddr.c_str(),
                static_cast<long>(config.m_nLogPort));
  EXPECT_STREQ(front.c_str(), "tcp://127.0.0.1:54321");
  EXPECT_TRUE(m_prompt.GetAsked().empty());
}

// Every value written here differs from its default, so a key that is not read shows up as a
// failure. CheckShortcut and RtnPosNum belong to the PROFIT section, and "20ms" yields 20 because
// reading stops at the first non-digit.
TEST_F(ConfigObjectTest, ReadsEveryKeyOfBothFiles) {
  Write("update.ini", "[url]\r\naddr=10.1.2.3:8080\r\nid=U1\r\n");
  Write("config.ini",
        "[LOG]\r\nADDR=log.example\r\nPORT=6000\r\nLevel=3\r\nPROTOCOL=udp\r\nPASSWORD=123456\r\n"
        "[PROFIT]\r\nWAY=1\r\nCheckShortcut=F5\r\nRtnPosNum=20\r\n"
        "[TIME]\r\nSHFX=14:00:00-15:00:00\r\nCFFE=14:01:00-15:15:00\r\nNight=01:00:00-02:30:00\r\n"
        "[Market]\r\nctp=0\r\ngl=1\r\nMarketDelay=20ms\r\n[DefaultPlat]\r\ntype=2\r\n");
  const ConfigObject& config = LoadedConfig();
  EXPECT_STREQ(config.m_strUpdateAddr.c_str(), "10.1.2.3:8080");
  EXPECT_STREQ(config.m_strUpdateId.c_str(), "U1");
  EXPECT_STREQ(config.m_strLogAddr.c_str(), "log.example");
  EXPECT_EQ(config.m_nLogPort, 6000);
  EXPECT_EQ(config.m_nLogLevel.load(), 3);
  EXPECT_STREQ(config.m_strLogProtocol.c_str(), "udp");
  EXPECT_STREQ(config.m_strLogPassword.c_str(), "123456");
  EXPECT_EQ(config.m_nProfitWay, 1);
  EXPECT_STREQ(config.m_strCheckShortcut.c_str(), "F5");
  EXPECT_EQ(config.m_nRtnPosNum, 20);
  EXPECT_STREQ(config.m_strShfxTime.c_str(), "14:00:00-15:00:00");
  EXPECT_STREQ(config.m_strCffeTime.c_str(), "14:01:00-15:15:00");
  EXPECT_STREQ(config.m_strNightTime.c_str(), "01:00:00-02:30:00");
  EXPECT_EQ(config.m_nMarketCtp, 0);
  EXPECT_EQ(config.m_nMarketGl, 1);
  EXPECT_EQ(config.m_nMarketDelay, 20);
  EXPECT_EQ(config.m_nDefaultPlatType, 2);
}

// Both port and address are checked in every case, so a case that sets only one of them carries
// the default for the other.
struct IniCase {
  const char* name;
  const char* log;  // the LOG section's lines
  int32_t port;
  const char* address;
};

TEST_F(ConfigObjectTest, IniValuesByTheProfileRules) {
  const std::string longAddress(250, 'a');
  // Only an empty PORT falls back to the default; text without leading digits counts as a value
  // and gives 0. Numbers beyond 32 bits stop at the nearest limit instead of wrapping. The lower
  // limit is written as -2147483647 - 1 because 2147483648 alone does not fit a 32-bit int.
  const std::vector<IniCase> cases = {
      {"empty PORT keeps the default", "PORT=\n", 54321, "127.0.0.1"},
      {"letters give 0", "PORT=abc\n", 0, "127.0.0.1"},
      {"digits then letters", "PORT=20ms\n", 20, "127.0.0.1"},
      {"blanks and sign", "PORT=  -7x\n", -7, "127.0.0.1"},
      {"clamped to 32 bits", "PORT=99999999999\n", 2147483647, "127.0.0.1"},
      {"clamped below", "PORT=-99999999999\n", -2147483647 - 1, "127.0.0.1"},
      {"other letter case", "port=1\naddr=h\n", 1, "h"},
      {"quotes removed", "ADDR=\"h h\"\n", 54321, "h h"},
      {"value holding //", "ADDR=tcp://h:1 // no comment\n", 54321, "tcp://h:1 // no comment"},
      {"first of a duplicate key", "PORT=1\nPORT=2\n", 1, "127.0.0.1"},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("config.ini", std::string("[LOG]\n") + c.log);
    // A new object for each case keeps one case's values from leaking into the next, which matters
    // because a missing key leaves a field as it was.
    ConfigObject config(nullptr, &m_prompt);
    config.InitKeyNames();
    config.Load();
    EXPECT_EQ(config.m_nLogPort, c.port);
    EXPECT_STREQ(config.m_strLogAddr.c_str(), c.address);
  }
  {
    SCOPED_TRACE("first of a duplicate section");
    // Only the first [LOG] is searched: its Level=2 is found, while PORT=9 in the second is not,
    // so the port stays 54321.
    Write("config.ini", "[LOG]\nLevel=2\n[LOG]\nPORT=9\n");
    ConfigObject config(nullptr, &m_prompt);
    config.Load();
    EXPECT_EQ(config.m_nLogPort, 54321);
    EXPECT_EQ(config.m_nLogLevel.load(), 2);
  }
  {
    SCOPED_TRACE("250 characters cut to 199");
    Write("config.ini", "[LOG]\nADDR=" + longAddress + "\n");
    ConfigObject config(nullptr, &m_prompt);
    config.Load();
    EXPECT_EQ(std::string(config.m_strLogAddr.c_str()), longAddress.substr(0, 199));
  }
}

// An empty value counts as no value for text keys too, just as for PORT.
TEST_F(ConfigObjectTest, AnEmptyPasswordKeepsTheBuiltInOne) {
  Write("config.ini", "[LOG]\nPASSWORD=\n");
  EXPECT_STREQ(LoadedConfig().m_strLogPassword.c_str(), "804971");
}

struct AddressCase {
  const char* name;
  const char* read;
  const char* normalised;
};

TEST_F(ConfigObjectTest, UpdateAddressResolvesALeadingHostName) {
  const std::vector<AddressCase> cases = {
      {"host name", "http://localhost:8080/path", "http://127.0.0.1:8080/path"},
      {"host name without scheme or tail", "localhost", "http://127.0.0.1"},
      {"IPv4 with scheme", "http://10.1.2.3:8080/path", "http://10.1.2.3:8080/path"},
      {"IPv4 without scheme", "10.1.2.3:8080", "10.1.2.3:8080"},
      {"unknown name kept", "ftp://no-such-host.invalid:81/x", "http://no-such-host.invalid:81/x"},
      {"empty", "", ""},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    Kelvo_String address(c.read);
    ConfigObject::NormaliseUpdateAddress(address);
    EXPECT_STREQ(address.c_str(), c.normalised);
  }
  // A failed lookup must leave the output string alone, for an empty name as well as for an
  // unknown one.
  Kelvo_String untouched("before");
  EXPECT_FALSE(ConfigObject::ResolveHostName("", untouched));
  EXPECT_FALSE(ConfigObject::ResolveHostName("no-such-host.invalid", untouched));
  EXPECT_STREQ(untouched.c_str(), "before");

  // The same rewriting has to happen during loading, not only when the function is called
  // directly.
  Write("update.ini", "[url]\naddr=http://localhost:8080/path\n");
  EXPECT_STREQ(LoadedConfig().m_strUpdateAddr.c_str(), "http://127.0.0.1:8080/path");
}

TEST_F(ConfigObjectTest, KeyNamesCoverTheNamedCodes) {
  ConfigObject config(nullptr, &m_prompt);
  config.InitKeyNames();
  int named = 0;
  // The index into m_KeyNames is the key code, and codes without a name hold an empty string.
  for (const Kelvo_String& name : config.m_KeyNames) named += name.length() > 0 ? 1 : 0;
  EXPECT_EQ(named, 107);
  EXPECT_STREQ(config.m_KeyNames[1].c_str(), "鼠标左键");
  EXPECT_STREQ(config.m_KeyNames[37].c_str(), "←");
  EXPECT_STREQ(config.m_KeyNames[105].c_str(), "9(小键盘)");
  EXPECT_STREQ(config.m_KeyNames[192].c_str(), "`");
  EXPECT_STREQ(config.m_KeyNames[220].c_str(), "\\");
  // The lookup is exact and case-sensitive, and 0 means not found. Empty text must also give 0,
  // although unnamed codes have empty names.
  EXPECT_EQ(config.FindKeyCode("F12"), 123);
  EXPECT_EQ(config.FindKeyCode("f12"), 0);
  EXPECT_EQ(config.FindKeyCode(""), 0);
  EXPECT_EQ(config.FindKeyCode("-"), 189);  // the main keyboard's, not "-(小键盘)"
}

struct ShortcutCase {
  const char* text;
  int key;
  int key2;
  const char* caption;
  // key-down (key, shift, ctrl) that fires, and one that does not
  int firesKey;
  bool firesShift;
  bool firesCtrl;
  int quietKey;
  bool quietShift;
  bool quietCtrl;
};

TEST_F(ConfigObjectTest, CheckShortcutAndItsMatch) {
  // With a modifier first, the second key fires while the modifier is held: CTRL+Q needs key 81
  // with ctrl down. Text is upper-cased before lookup, parts after the second are dropped from
  // codes and caption, and empty text falls back to CTRL+Q. An unknown second name leaves key2 at
  // 0, so CTRL+XYZ fires on key 17 alone. A+B does not fire on B even with both modifiers down,
  // since A is not a modifier.
  const std::vector<ShortcutCase> cases = {
      {"F5", 116, 0, "F5", 116, false, false, 117, false, false},
      {"SHIFT+F12", 16, 123, "SHIFT+F12", 123, true, false, 123, false, true},
      {"ctrl+q", 17, 81, "CTRL+Q", 81, false, true, 81, false, false},
      {"CTRL+Q+A", 17, 81, "CTRL+Q", 81, false, true, 65, false, true},
      {"", 17, 81, "CTRL+Q", 81, false, true, 17, false, true},
      {"CTRL+XYZ", 17, 0, "CTRL+XYZ", 17, false, false, 81, false, true},
      {"A+B", 65, 66, "A+B", -1, false, false, 66, true, true},
  };
  for (const ShortcutCase& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigObject config(nullptr, &m_prompt);
    // The name table has to be filled before parsing, which turns the shortcut's names into codes.
    config.InitKeyNames();
    config.m_strCheckShortcut = c.text;
    config.ParseCheckShortcut();
    EXPECT_EQ(config.m_nCheckKey, c.key);
    EXPECT_EQ(config.m_nCheckKey2, c.key2);
    EXPECT_STREQ(config.m_strCheckShortcut.c_str(), c.caption);
    if (c.firesKey >= 0) {
      EXPECT_TRUE(config.MatchesCheckHotkey(c.firesKey, c.firesShift, c.firesCtrl));
    }
    EXPECT_FALSE(config.MatchesCheckHotkey(c.quietKey, c.quietShift, c.quietCtrl));
  }
}

// A line is written when its level does not exceed the configured one: 3 passes under 4 and 2
// passes under 2, but 1 is dropped under 0. Zero is therefore a real setting that a refresh must
// apply, not a sign of a missing key.
TEST_F(ConfigObjectTest, RefreshAppliesTheLevelReadAgainEvenZero) {
  Write("config.ini", "[LOG]\nLevel=4\n");
  ConfigObject& config = LoadedConfig();
  EXPECT_EQ(config.m_nLogLevel.load(), 4);
  m_log->Trace(3, "before the refresh");
  Write("config.ini", "[LOG]\nLevel=0\n");
  EXPECT_EQ(config.RefreshLogLevel(), KelvoPrompt::kOk);
  EXPECT_EQ(config.m_nLogLevel.load(), 0);
  m_log->Trace(1, "silenced line");
  m_log->FFlush();
  EXPECT_EQ(LogCount("before the refresh"), 1);
  EXPECT_EQ(LogCount("silenced line"), 0);
  // Just one message has been shown so far, by the refresh; loading shows none.
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "日志等级刷新成功!");

  Write("config.ini", "[LOG]\nLevel=\n");  // an empty value keeps the level
  config.RefreshLogLevel();
  EXPECT_EQ(config.m_nLogLevel.load(), 0);
  Write("config.ini", "[LOG]\nLevel=2\n");
  config.RefreshLogLevel();
  m_log->Trace(2, "heard again");
  m_log->FFlush();
  EXPECT_EQ(LogCount("heard again"), 1);
}

TEST_F(ConfigObjectTest, PublishedAsTheApplicationsObject) {
  EXPECT_EQ(GetAppConfigObject(), nullptr);
  ConfigObject& config = LoadedConfig();
  SetAppConfigObject(&config);
  EXPECT_EQ(GetAppConfigObject(), &config);
  // The published pointer does not own the object. It is cleared while the object still exists, so
  // that no later reader gets a dangling pointer and the null check at the start of this test
  // holds when it is repeated in one process.
  SetAppConfigObject(nullptr);
  EXPECT_EQ(GetAppConfigObject(), nullptr);
}

}  // namespace
