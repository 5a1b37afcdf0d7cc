// The back-up of an installation before an upgrade, over temporary folders.
#include "SaveBackFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KelvoPrompt.h"
#include "TempFolderTestSupport.h"

namespace {

// Compared with the prompt's text as a whole, so it has to match the message exactly.
constexpr char kFailure[] = "升级前客户端备份失败!";
constexpr time_t kJune10 = 1718000000;  // 2024-06-10 14:13:20 in Shanghai

class SaveBackFileTest : public TempFolderTest {
 protected:
  // The tick gives the back-up folder its name, so 7 leads to "7BAK", and the fixed time makes
  // back.ini predictable.
  bool Save(uint32_t tick, time_t now = kJune10) {
    return SaveBackFileAt(root_.c_str(), "1.0.0.1", tick, now, nullptr, prompt);
  }
  // Every path below back/<name>, relative to it.
  std::set<std::string> Copied(const std::string& name) const {
    std::set<std::string> paths;
    const std::string folder = At("back/" + name);
    // A back-up that was never made counts as an empty set; the iterator would throw on a missing
    // folder.
    if (!std::filesystem::exists(folder)) return paths;
    // Folders are listed as well as files, which is why the expected sets name "trader" beside
    // "trader/a.cfg".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      paths.insert(entry.path().lexically_relative(folder).string());
    return paths;
  }
  mode_t Mode(const std::string& relative) const {
    struct stat status;
    // Gives the nine permission bits, or 0 if the file is missing, which no expected mode equals.
    return stat(At(relative).c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
  }
  bool Failed() const {
    for (const auto& asked : prompt.GetAsked())
      if (asked.text == kFailure) return true;
    return false;
  }

  ScriptedPrompt prompt;
};

TEST_F(SaveBackFileTest, WhatIsCopiedAndWhatIsLeftOut) {
  // The names come in near pairs that mark the limits: mfc42.dll stays out but kept.DLL is copied,
  // d.so.1.2 is copied but h.sox is not, and trader/SHFE_Fut_1 is entered but trader/sub is not.
  const struct {
    const char* name;
    std::vector<const char*> files;
    std::set<std::string> copied;
  } cases[] = {
      {"program, library and database",
       {"KelvoServerRiskControl", "libkelvodb.so", "config.dat"},
       {"KelvoServerRiskControl", "libkelvodb.so", "config.dat"}},
      {"left out whatever the case",
       {"mfc42.dll", "MSVCP60.DLL", "log.dat", "Kelvolog.dat", "product.ini", "back.ini", "KelvoClientBAK",
        "KelvoClientBAKD", "kelvoclientbak.exe", "KelvoClientBAKD.exe", "kept.DLL"},
       {"kept.DLL"}},
      {"entered sub-folders only",
       {"trader/a.cfg", "trader/notes.txt", "trader/sub/b.cfg", "trader/SHFE_Fut_1/c.ini", "CTP_FUT_2/d.dat",
        "data/e.cfg", "style/s.dat", "log_files/x.dat", "Trader/f.cfg"},
       {"trader", "trader/a.cfg", "trader/SHFE_Fut_1", "trader/SHFE_Fut_1/c.ini", "CTP_FUT_2", "CTP_FUT_2/d.dat",
        "Trader", "Trader/f.cfg"}},
      {"each pass's endings",
       {"a.txt", "b.xml", "c.log", "d.so.1.2", "e.exe", "f.ini", "g.cfg", "Patchlet", "KelvoUpdate",
        "ConfigDbUpgrade", "ConfigDbAddress", "Other", "h.sox"},
       {"d.so.1.2", "e.exe", "f.ini", "g.cfg", "Patchlet", "KelvoUpdate", "ConfigDbUpgrade", "ConfigDbAddress"}},
  };
  // Counts up so that each case has a back-up name of its own, from 100BAK to 103BAK.
  uint32_t tick = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the folder, earlier back-ups and back.ini included, so that a case sees just its own
    // files.
    for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(entry.path());
    // Each file holds its own path as its content, so a copy that landed under the wrong name
    // shows up below.
    for (const char* file : c.files) Write(file, file);
    ASSERT_TRUE(Save(tick));
    const std::string name = std::to_string(tick) + "BAK";
    EXPECT_EQ(Copied(name), c.copied);
    for (const std::string& copy : c.copied) {
      if (!std::filesystem::is_directory(At(copy))) {
        EXPECT_EQ(Read("back/" + name + "/" + copy), copy);
      }
    }
    // The line break is part of the search, so the name must end there.
    EXPECT_NE(Read("back.ini").find("Name=" + name + "\r\n"), std::string::npos);
    ++tick;
  }
  EXPECT_FALSE(Failed());
}

TEST_F(SaveBackFileTest, CopiesKeepTheirPermissionsAndLinksToFoldersAreNotEntered) {
  Write("KelvoServerRiskControl", "program");
  std::filesystem::permissions(At("KelvoServerRiskControl"), std::filesystem::perms(0755));
  Write("config.dat", "secret");
  // The copy must not be open to more users than the original, so the narrow mode has to carry
  // over just as the executable bit does.
  std::filesystem::permissions(At("config.dat"), std::filesystem::perms(0600));
  Write("elsewhere/g.cfg", "outside");
  // A real folder called trader would be entered and its .cfg files copied. As a link it is passed
  // over, and so g.cfg is missing from the back-up.
  std::filesystem::create_directory_symlink(At("elsewhere"), At("trader"));
  ASSERT_TRUE(Save(7));
  EXPECT_EQ(Copied("7BAK"), (std::set<std::string>{"KelvoServerRiskControl", "config.dat"}));
  EXPECT_EQ(Mode("back/7BAK/KelvoServerRiskControl"), 0755u);
  EXPECT_EQ(Mode("back/7BAK/config.dat"), 0600u);
}

TEST_F(SaveBackFileTest, BackIniNamesTheLatestBackUpAndOlderOnesStay) {
  Write("libkelvodb.so", "v1");
  // The comment and the foreign section must survive: the back-up adds its three sections behind
  // them in the order Back, Version, Time.
  Write("back.ini", "; written by the roll-back program\r\n[Keep]\r\nx=1\r\n");
  ASSERT_TRUE(Save(12345));
  EXPECT_EQ(Read("back.ini"),
            "; written by the roll-back program\r\n[Keep]\r\nx=1\r\n[Back]\r\nName=12345BAK\r\n[Version]\r\n"
            "version=1.0.0.1\r\n[Time]\r\ntime=2024年06月10日 14:13:20\r\n");

  // The next one rewrites the three values; a taken number moves on to the next.
  Write("libkelvodb.so", "v2");
  // Takes the name that tick 20000 would give, so the back-up becomes 20001BAK and the folder here
  // keeps its content.
  Write("back/20000BAK/old.txt", "kept");
  // Adds 10 hours and 5 seconds: 14:13:20 turns into 00:13:25 of the next day, written "0:13:25"
  // with no leading zero for the hour.
  ASSERT_TRUE(Save(20000, kJune10 + 3600 * 10 + 5));
  EXPECT_EQ(Read("back.ini"),
            "; written by the roll-back program\r\n[Keep]\r\nx=1\r\n[Back]\r\nName=20001BAK\r\n[Version]\r\n"
            "version=1.0.0.1\r\n[Time]\r\ntime=2024年06月11日 0:13:25\r\n");
  // The earlier back-up still holds the old library, although back.ini now names the later one.
  EXPECT_EQ(Read("back/12345BAK/libkelvodb.so"), "v1");
  EXPECT_EQ(Read("back/20001BAK/libkelvodb.so"), "v2");
  EXPECT_EQ(Copied("20000BAK"), std::set<std::string>{"old.txt"});
  EXPECT_FALSE(Failed());
}

TEST_F(SaveBackFileTest, AFailureShowsTheMessageAndWritesNoBackIni) {
  Write("libkelvodb.so", "v1");
  // A plain file called back keeps the folder of that name from being created.
  Write("back", "a file where the folder belongs");
  EXPECT_FALSE(Save(1));
  EXPECT_TRUE(Failed());
  // back.ini must not name a back-up that was not completed.
  EXPECT_FALSE(Exists("back.ini"));

  // A file that cannot be copied (a link to nothing) stops the back-up there.
  prompt = ScriptedPrompt();
  // Clears the way, so that the second attempt gets as far as copying.
  std::filesystem::remove(At("back"));
  // The link has an ending that is copied but points to nothing. The library is copied before its
  // turn comes, so one file is left behind in 2BAK.
  std::filesystem::create_symlink(At("gone.cfg"), At("broken.cfg"));
  EXPECT_FALSE(Save(2));
  EXPECT_TRUE(Failed());
  EXPECT_FALSE(Exists("back.ini"));
  EXPECT_EQ(Copied("2BAK"), std::set<std::string>{"libkelvodb.so"});  // what was copied stays
}

}  // namespace
