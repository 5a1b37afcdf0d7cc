// Every save to config.dat, killed with SIGKILL at random moments. A child
// (this program run again) saves in a loop, alternating two sets of rows;
// after each kill the file must pass the engine's integrity check and hold
// exactly one of the two sets. The upgrader's run is killed once per round
// on a file at its old version. KELVO_KILLS sets the kills per save (20).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationObjects.h"
#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportControl.h"
#include "CMsgFilterSetDlg.h"
#include "CSetSoundNoticeDlg.h"
#include "CSystemSetDlg.h"
#include "CTipSoundManager.h"
#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigDbUpgrader.h"
#include "CreateConfigDB.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "KelvoDBTestSupport.h"
#include "LayoutWriter.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordingSoundPlayer.h"
#include "ReportPaneLayout.h"
#include "ServerAddressWriter.h"
#include "SettingsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualBatchAccountGroup.h"

namespace {

constexpr int kSignalFd = 3;  // the child writes one byte per finished step here

void Signal() {
  const char byte = 1;
  if (write(kSignalFd, &byte, 1) != 1) _exit(3);
}

// ---- the saves, run in the child ----------------------------------------

// One save with its two sets of rows: Save(0) writes the first, Save(1) the second.
class SaveRun {
 public:
  virtual ~SaveRun() = default;
  virtual void Save(int which) = 0;
};

std::unique_ptr<ConfigDB> OpenConfig(const std::string& folder) {
  auto db = std::make_unique<ConfigDB>(TestEngine().Create());
  bool created = false;
  if (db->Open((folder + "/config.dat").c_str(), created) != 0) _exit(4);
  return db;
}

void Require(bool ok) {
  if (!ok) _exit(5);
}

class InstrumentCacheRun : public SaveRun {
 public:
  explicit InstrumentCacheRun(const std::string& folder) : m_db(OpenConfig(folder)) {
    m_publicData.TradingDay = 20240612;
    for (int k = 0; k < 2; ++k) m_stores[k] = std::make_unique<InstrumentManager>(m_db.get(), nullptr, &m_publicData);
    m_stores[0]->AddInstrument(MakeFutures("m2409", "m", "DCE"));
    m_stores[0]->AddInstrument(MakeOption("m2409-C-3000", "m_o", "DCE", "m2409", '1', 3000));
    m_stores[0]->AddInstrument(MakeOption("m2409-P-3000", "m_o", "DCE", "m2409", '2', 3000));
    for (const char* id : {"cu2407", "cu2408", "cu2409", "cu2410", "cu2411", "cu2412", "cu2501", "cu2502"}) {
      m_stores[1]->AddInstrument(MakeFutures(id, "cu", "SHFE", 10, 5));
    }
  }
  void Save(int which) override { Require(m_stores[which]->SaveInstrumentCache()); }

 private:
  std::unique_ptr<ConfigDB> m_db;
  PublicData m_publicData;
  std::unique_ptr<InstrumentManager> m_stores[2];
};

// Two stores of operation accounts over one connection, each with its own
// accounts and batch groups.
class VirtualAccountRun : public SaveRun {
 public:
  VirtualAccountRun(const std::string& folder, bool groups) : m_db(OpenConfig(folder)), m_groups(groups) {
    const std::vector<std::vector<const char*>> ids = {{"V03", "V01", "V02"},
                                                       {"W1", "W2", "W3", "W4", "W5", "W6", "o'k"}};
    for (int k = 0; k < 2; ++k) {
      m_stores[k] = std::make_unique<VirtualAccountManager>(nullptr, m_db.get());
      for (const char* id : ids[k]) {
        auto* account = new VirtualAccount(nullptr, nullptr);
        account->accountId = id;
        m_stores[k]->AddVirtualAccount(account);
      }
      SetAppVirtualAccountManager(m_stores[k].get());
      m_stores[k]->SortAccounts();
      VirtualBatchAccountGroup first;
      first.name = k == 0 ? "g1" : "分组'二";
      for (const char* id : ids[k]) first.AddAccountById(id);
      m_stores[k]->AddBatchGroup(first);
      if (k == 1) {
        VirtualBatchAccountGroup second;
        second.name = "g2";
        second.AddAccountById("W1");
        m_stores[k]->AddBatchGroup(second);
      }
    }
    SetAppVirtualAccountManager(nullptr);
  }
  void Save(int which) override {
    Require((m_groups ? m_stores[which]->SaveBatchGroups() : m_stores[which]->SaveListOrder()) == 0);
  }

 private:
  std::unique_ptr<ConfigDB> m_db;
  bool m_groups;
  std::unique_ptr<VirtualAccountManager> m_stores[2];
};

class RealGroupRun : public SaveRun {
 public:
  explicit RealGroupRun(const std::string& folder) : m_db(OpenConfig(folder)) {
    const std::vector<std::vector<const char*>> ids = {{"8003", "8001"}, {"9001", "9002", "9003", "9004", "o'k"}};
    for (int k = 0; k < 2; ++k) {
      m_stores[k] = std::make_unique<RealAccountManager>(&m_instruments, m_db.get());
      for (const char* id : ids[k]) {
        auto* account = new RealAccount(&m_instruments);
        account->accountId = id;
        account->brokerId = "0001";
        m_stores[k]->AddRealAccount(account);
      }
      SetAppRealAccountManager(m_stores[k].get());
      BatchAccountGroup group;
      group.name = k == 0 ? "a" : "分组";
      for (const char* id : ids[k]) group.AddAccountByIds(id, "0001");
      m_stores[k]->AddBatchGroup(group);
    }
    SetAppRealAccountManager(nullptr);
  }
  void Save(int which) override { Require(m_stores[which]->SaveBatchGroups() == 0); }

 private:
  std::unique_ptr<ConfigDB> m_db;
  InstrumentManager m_instruments{nullptr, nullptr, nullptr};
  std::unique_ptr<RealAccountManager> m_stores[2];
};

// The frame's close: one transaction around every pane's layout and a view's setting.
class LayoutRun : public SaveRun {
 public:
  explicit LayoutRun(const std::string& folder) : m_db(OpenConfig(folder)) {
    for (int k = 0; k < 2; ++k) {
      for (int list : {5, 9, 12}) {
        auto pane = std::make_unique<Pane>(list, list == 9 ? ReportPaneLayout::ReadShort : ReportPaneLayout::ReadLong,
                                           list == 9 ? ReportPaneLayout::WritePlain
                                                     : ReportPaneLayout::WriteWithRiskAndFlash);
        Require(pane->layout.ReadColumns(*m_db, nullptr) && pane->layout.ReadStyle(*m_db, nullptr));
        pane->layout.GetColumnAt(0)->SetWidth(k == 0 ? 111 : 222);
        ListStyle style = pane->layout.GetStyle();
        style.rowHeight = k == 0 ? 21 : 44;
        pane->layout.ApplyStyle(style);
        m_panes[k].push_back(std::move(pane));
      }
    }
  }
  void Save(int which) override {
    LayoutWriter writer(m_db.get(), nullptr);
    writer.Begin();
    for (auto& pane : m_panes[which]) pane->layout.WriteLayout(writer);
    writer.WriteSystemSetting(8, which);
    Require(writer.Commit() && writer.GetFailureCount() == 0);
  }

 private:
  struct Pane {
    Pane(int listId, ReportPaneLayout::StyleRead read, ReportPaneLayout::StyleWrite write)
        : grid(std::make_unique<CKelvoReportControl>()), layout(grid.get(), listId, read, write) {}
    std::unique_ptr<CKelvoReportControl> grid;
    ReportPaneLayout layout;
  };
  std::unique_ptr<ConfigDB> m_db;
  std::vector<std::unique_ptr<Pane>> m_panes[2];
};

class AddressRun : public SaveRun {
 public:
  explicit AddressRun(const std::string& folder) : m_db(TestEngine().Create()) {
    Require(m_db->Open((folder + "/config.dat").c_str(), KelvoDB::FileEngine, KelvoDB::OpenReadWrite) == 0);
  }
  ~AddressRun() override { m_db->Release(); }
  void Save(int which) override {
    Require(ServerAddressWriter::Write(m_db, which == 0 ? "10.0.0.1" : "risk.example.host", which == 0 ? 7001 : 17002) ==
            ServerAddressWriter::Written);
  }

 private:
  KelvoDB* m_db;
};

// The sound-notice page's apply: every notice between silent and the beep.
class SoundPageRun : public SaveRun {
 public:
  explicit SoundPageRun(const std::string& folder)
      : m_db(OpenConfig(folder)), m_manager(m_db.get(), nullptr, &m_player), m_page(m_manager, m_prompt, m_picker, "") {
    Require(m_manager.LoadConfig() == 0);
    m_page.OnInitDialog();
  }
  void Save(int which) override {
    for (int position = 0; position < CSetSoundNoticeDlg::kCount; ++position)
      m_page.OnSelChange(position, (position + which) % 2);
    Require(m_page.OnApply());
  }

 private:
  std::unique_ptr<ConfigDB> m_db;
  RecordingSoundPlayer m_player;
  CTipSoundManager m_manager;
  ScriptedPrompt m_prompt;
  ScriptedFilePicker m_picker;
  CSetSoundNoticeDlg m_page;
};

// The settings pages' applies, over the frame's settings of a test.
class SettingsPageRun : public SaveRun {
 public:
  SettingsPageRun(const std::string& folder, bool system)
      : m_db(OpenConfig(folder)), m_host(m_db.get(), nullptr), m_system(m_host), m_keywords(m_host), m_bSystem(system) {
    m_system.OnInitDialog();
    m_keywords.LoadKeywords();
  }
  void Save(int which) override {
    if (m_bSystem) {
      // Every check box and the two lists: the fifteen rows in one transaction.
      for (const CSystemSetDlg::CheckBox& box : CSystemSetDlg::CheckBoxes()) m_system.SetChecked(box.settingId, which);
      m_system.SetRiskDegreeIndex(which);
      m_system.SetMoneyUnitIndex(which);
      m_system.SetLockMinutesText(which == 0 ? "5" : "30");
      Require(m_system.Apply());
      return;
    }
    // The message keywords: the table emptied and filled in one transaction.
    while (!m_keywords.GetKeywords().empty()) m_keywords.RemoveKeyword(0);
    const std::vector<const char*> sets[2] = {{"平仓", "强平"}, {"撤单", "o'k", "保证金", "超限"}};
    for (const char* keyword : sets[which]) Require(m_keywords.AddKeyword(keyword));
    Require(m_keywords.SaveKeywords());
  }

 private:
  std::unique_ptr<ConfigDB> m_db;
  RecordingSettingsHost m_host;
  CSystemSetDlg m_system;
  CMsgFilterSetDlg m_keywords;
  bool m_bSystem;
};

// The upgrader's one run over the file as it is.
void Upgrade(const std::string& folder) {
  KelvoDB* db = TestEngine().Create();
  Require(db->Open((folder + "/config.dat").c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate) == 0);
  std::FILE* console = std::fopen("/dev/null", "w");
  ConfigDbUpgrader upgrader(db, console);
  Signal();
  Require(upgrader.UpgradeConfigDb(upgrader.ReadDbVersion()) == 1 &&
          upgrader.LastOutcome() == ConfigDbUpgrader::Complete);
  Signal();
  std::fclose(console);
  db->Release();
}

// The start-up's creation of a new, empty config.dat: the base schema and its rows.
void Create(const std::string& folder) {
  ConfigDB db(TestEngine().Create());
  bool created = false;
  Require(db.Open((folder + "/config.dat").c_str(), created) == 0);
  Signal();
  Require(CreateConfigDB(&db) == 1);
  Signal();
}

std::unique_ptr<SaveRun> MakeRun(const std::string& name, const std::string& folder) {
  if (name == "instruments") return std::make_unique<InstrumentCacheRun>(folder);
  if (name == "list_order") return std::make_unique<VirtualAccountRun>(folder, false);
  if (name == "virtual_groups") return std::make_unique<VirtualAccountRun>(folder, true);
  if (name == "real_groups") return std::make_unique<RealGroupRun>(folder);
  if (name == "layouts") return std::make_unique<LayoutRun>(folder);
  if (name == "address") return std::make_unique<AddressRun>(folder);
  if (name == "sound_page") return std::make_unique<SoundPageRun>(folder);
  if (name == "system_page") return std::make_unique<SettingsPageRun>(folder, true);
  if (name == "keyword_page") return std::make_unique<SettingsPageRun>(folder, false);
  _exit(6);
}

// argv: --save-child NAME FOLDER MODE; MODE 0 or 1 saves that set once,
// "loop" saves both in turn until killed; names "upgrade" and "create" run the
// upgrader or the creation of a new file once.
[[noreturn]] void RunChild(const std::string& name, const std::string& folder, const std::string& mode) {
  OsLayer::SetProgramFolder(folder.c_str());
  if (name == "upgrade" || name == "create") {
    name == "upgrade" ? Upgrade(folder) : Create(folder);
    _exit(0);
  }
  std::unique_ptr<SaveRun> run = MakeRun(name, folder);
  if (mode != "loop") {
    run->Save(std::atoi(mode.c_str()));
    _exit(0);
  }
  Signal();
  for (int which = 0;; which ^= 1) {
    run->Save(which);
    Signal();
  }
}

// ---- the parent ----------------------------------------------------------

std::string g_self;

int Kills() {
  const char* text = std::getenv("KELVO_KILLS");
  const int kills = text != nullptr ? std::atoi(text) : 0;
  return kills > 0 ? kills : 20;
}

struct Child {
  pid_t pid = -1;
  int signals = -1;  // read end

  // Blocks for the child's next byte; false once it has ended.
  bool Next() const {
    char byte;
    return read(signals, &byte, 1) == 1;
  }
  // Ends the child (killed unless it has exited) and gives its wait status.
  int End(bool kill) {
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(signals);
    return status;
  }
};

Child Start(const std::string& name, const std::string& folder, const std::string& mode) {
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], kSignalFd);
  std::vector<std::string> args = {g_self, "--save-child", name, folder, mode};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Child child;
  EXPECT_EQ(posix_spawn(&child.pid, g_self.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.signals = fds[0];
  return child;
}

// What the file holds: the integrity check's answer, then every table the
// save may touch, each row as quoted values, the rows sorted.
std::string State(const std::string& folder, const std::vector<std::string>& tables) {
  ConfigDB db(TestEngine().Create());
  bool created = false;
  if (db.Open((folder + "/config.dat").c_str(), created) != 0) return "<cannot open>";
  auto column = [&](const std::string& sql) {
    std::vector<std::string> values;
    KelvoRecordSet* rows = nullptr;
    if (db.Query(sql.c_str(), &rows) != 0 || rows == nullptr) return std::vector<std::string>{"<failed: " + sql + ">"};
    for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
    rows->Release();
    return values;
  };
  std::string state = "integrity:";
  for (const std::string& line : column("pragma integrity_check")) state += line;
  state += '\n';
  std::vector<std::string> names = tables;
  if (names.empty()) {  // the whole file: every table of the schema
    names = column("select name from sqlite_master where type='table' order by name");
    for (const std::string& sql : column("select type||' '||name||' '||ifnull(sql,'') from sqlite_master order by 1")) {
      state += sql + '\n';
    }
  }
  for (const std::string& table : names) {
    std::string select;
    for (const std::string& name : column("select name from pragma_table_info('" + table + "')")) {
      if (!select.empty()) select += "||'|'||";
      select += "quote(\"" + name + "\")";
    }
    if (select.empty()) select = "'<no table>'";
    std::vector<std::string> rows = column("select " + select + " from \"" + table + "\"");
    std::sort(rows.begin(), rows.end());
    state += "[" + table + "]\n";
    for (const std::string& row : rows) state += row + '\n';
  }
  return state;
}

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    char pattern[] = "/tmp/kelvo_save_kill_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  void CopyShipped() {
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, m_folder + "/config.dat",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Runs one save of set which to its end in a child.
  void SaveOnce(const std::string& name, int which) {
    Child child = Start(name, m_folder, std::to_string(which));
    while (child.Next()) {
    }
    const int status = child.End(false);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " set " << which << " status " << status;
  }

  // The loop of one save, killed Kills() times; after each kill the file
  // holds exactly the first or the second set, and passes its check.
  void KillLoop(const std::string& name, const std::vector<std::string>& tables) {
    CopyShipped();
    SaveOnce(name, 0);
    const std::string first = State(m_folder, tables);
    SaveOnce(name, 1);
    const std::string second = State(m_folder, tables);
    ASSERT_NE(first, second);
    ASSERT_EQ(first.rfind("integrity:ok\n", 0), 0u) << first;

    std::mt19937 random(std::random_device{}());
    int seen[2] = {0, 0};
    for (int kill = 0; kill < Kills(); ++kill) {
      Child child = Start(name, m_folder, "loop");
      ASSERT_TRUE(child.Next()) << "the child did not start";
      // Two saves give the length of one; the kill falls anywhere in the next two.
      const auto begin = std::chrono::steady_clock::now();
      ASSERT_TRUE(child.Next() && child.Next());
      const auto save = (std::chrono::steady_clock::now() - begin) / 2;
      const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(save * 2).count();
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (delay + 1)));
      const int status = child.End(true);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped by itself: " << status;
      const std::string state = State(m_folder, tables);
      if (state == first) {
        ++seen[0];
      } else if (state == second) {
        ++seen[1];
      } else {
        FAIL() << "kill " << kill << ": neither set\n" << state << "\nfirst:\n" << first << "\nsecond:\n" << second;
      }
    }
    std::printf("%s: %d kills, %d first set, %d second set\n", name.c_str(), Kills(), seen[0], seen[1]);
  }

  // One run over a new, empty file (name "upgrade" or "create"), killed
  // Kills() times at a random moment: the file holds no table, or what a
  // whole run leaves, which shows marker.
  void KillWholeRun(const std::string& name, const std::string& marker) {
    const std::string file = m_folder + "/config.dat";
    const std::string before = State(m_folder, {});
    SaveOnce(name, 0);
    const std::string after = State(m_folder, {});
    ASSERT_NE(before, after);
    ASSERT_NE(after.find(marker), std::string::npos) << after;

    // The length of one run, from the child's signal after opening to its end.
    std::filesystem::remove(file);
    Child timed = Start(name, m_folder, name);
    ASSERT_TRUE(timed.Next());
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(timed.Next());
    const auto run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    timed.End(false);

    std::mt19937 random(std::random_device{}());
    int seen[2] = {0, 0};
    for (int kill = 0; kill < Kills(); ++kill) {
      std::filesystem::remove(file);
      std::filesystem::remove(file + "-journal");
      Child child = Start(name, m_folder, name);
      ASSERT_TRUE(child.Next());
      std::this_thread::sleep_for(std::chrono::microseconds(random() % (run.count() * 6 / 5 + 1)));
      child.End(true);
      const std::string state = State(m_folder, {});
      if (state == before) {
        ++seen[0];
      } else if (state == after) {
        ++seen[1];
      } else {
        FAIL() << "kill " << kill << ": neither an empty file nor a whole run\n" << state;
      }
    }
    std::printf("%s: %d kills, %d empty, %d whole\n", name.c_str(), Kills(), seen[0], seen[1]);
  }

  std::string m_folder;
};

TEST_F(SaveKillTest, TheInstrumentCacheIsAllOldOrAllNew) { KillLoop("instruments", {"instrument"}); }

TEST_F(SaveKillTest, TheOperationAccountsDisplayOrderIsAllOldOrAllNew) { KillLoop("list_order", {"VirAccount"}); }

TEST_F(SaveKillTest, TheOperationAccountsBatchGroupsAreAllOldOrAllNew) {
  KillLoop("virtual_groups", {"BatchAccount"});
}

TEST_F(SaveKillTest, TheFundAccountsBatchGroupsAreAllOldOrAllNew) { KillLoop("real_groups", {"BatchRealAccount"}); }

TEST_F(SaveKillTest, ThePaneLayoutsOfTheFramesCloseAreAllOldOrAllNew) {
  KillLoop("layouts", {"listscolumns", "lists", "systemconfig"});
}

TEST_F(SaveKillTest, TheServerAddressIsAllOldOrAllNew) { KillLoop("address", {"address"}); }

TEST_F(SaveKillTest, TheSoundNoticePagesApplyIsAllOldOrAllNew) { KillLoop("sound_page", {"SOUNDTIP"}); }

TEST_F(SaveKillTest, TheSystemSettingsPagesApplyIsAllOldOrAllNew) { KillLoop("system_page", {"systemconfig"}); }

TEST_F(SaveKillTest, TheMessageKeywordPagesApplyIsAllOldOrAllNew) { KillLoop("keyword_page", {"riskmessage"}); }

// The upgrader's run over a new, empty file: no table, or the whole schema at
// the final version.
TEST_F(SaveKillTest, TheUpgradeLeavesTheOldVersionOrTheFinalOne) { KillWholeRun("upgrade", "[verinfo]\n134\n"); }

// The start-up's creation of config.dat: no table, or the base schema with all its rows.
TEST_F(SaveKillTest, TheCreationOfANewFileLeavesNoTableOrTheWholeBaseSchema) {
  KillWholeRun("create", "[address]\n'127.0.0.1'|4002\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--save-child") == 0) RunChild(argv[2], argv[3], argv[4]);
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
