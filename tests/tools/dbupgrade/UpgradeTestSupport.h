#pragma once
// Database files in a fresh folder per test, the upgrader run on them with its
// console captured, files built at older versions, dumps of a whole file
// (tables, columns, rows) to compare files with, and the built programs run
// with an installation folder of the test's own.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigDbUpgrader.h"
#include "KelvoDB.h"
#include "KelvoDBLoader.h"
#include "UpgradeSteps.h"

extern char** environ;

struct ProgramRun {
  int exitCode;  // -1 when it did not exit normally
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs program with the arguments and KELVO_HOME=home, its output in files.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& home, const std::string& scratch) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::strncmp(*variable, "KELVO_HOME=", 11) != 0) environment.push_back(*variable);
  environment.push_back("KELVO_HOME=" + home);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const std::string outPath = scratch + "/out.txt";
  const std::string errPath = scratch + "/err.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {-1, "", std::string("cannot start ") + program};
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

inline KelvoDBLoader& TestEngine() {
  static KelvoDBLoader* loader = [] {
    auto* made = new KelvoDBLoader;
    made->Load(KELVODB_TEST_LIBRARY_FOLDER "/libkelvodb.so");
    return made;
  }();
  return *loader;
}

// Everything written to File(), as bytes.
class ConsoleCapture {
 public:
  ConsoleCapture() : m_buffer(nullptr), m_size(0), m_file(open_memstream(&m_buffer, &m_size)) {}
  ~ConsoleCapture() {
    if (m_file != nullptr) fclose(m_file);
    free(m_buffer);
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  FILE* File() { return m_file; }
  std::string Text() {
    fflush(m_file);
    return std::string(m_buffer, m_size);
  }

 private:
  char* m_buffer;
  size_t m_size;
  FILE* m_file;
};

struct UpgradeRun {
  int result;
  ConfigDbUpgrader::Outcome outcome;
  std::string console;
};

struct ColumnInfo {
  std::string name;
  std::string type;
  std::string defaultValue;
  int primaryKey;
  bool operator==(const ColumnInfo&) const = default;
};

struct TableDump {
  std::vector<ColumnInfo> columns;
  // Each row as its values' SQL literals joined by "|", sorted.
  std::vector<std::string> rows;
  bool operator==(const TableDump&) const = default;
};

using DatabaseDump = std::map<std::string, TableDump>;

inline std::ostream& operator<<(std::ostream& out, const ColumnInfo& column) {
  return out << column.name << " " << column.type << " default " << column.defaultValue << " pk " << column.primaryKey;
}

class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dbupgrade_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
  }
  void TearDown() override {
    for (KelvoDB* db : m_objects) db->Release();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  std::string At(const std::string& name) const { return m_root + "/" + name; }

  // An object on the named file of the test's folder, created when missing.
  KelvoDB* OpenFile(const std::string& name = "config.dat") {
    KelvoDB* db = TestEngine().Create();
    if (db == nullptr) return nullptr;
    m_objects.push_back(db);
    EXPECT_EQ(db->Open(At(name).c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate), 0) << db->GetLastErrorText();
    // The tests' files need not survive a power cut: no waiting for the disk.
    Exec(db, "pragma synchronous=off");
    return db;
  }
  void Close(KelvoDB* db) {
    std::erase(m_objects, db);
    db->Release();
  }

  static UpgradeRun Upgrade(KelvoDB* db, int startVersion) {
    ConsoleCapture console;
    ConfigDbUpgrader upgrader(db, console.File());
    const int result = upgrader.UpgradeConfigDb(startVersion);
    return {result, upgrader.LastOutcome(), console.Text()};
  }
  // As the program runs without an argument.
  static UpgradeRun UpgradeFromStoredVersion(KelvoDB* db) {
    ConsoleCapture console;
    ConfigDbUpgrader upgrader(db, console.File());
    const int result = upgrader.UpgradeConfigDb(upgrader.ReadDbVersion());
    return {result, upgrader.LastOutcome(), console.Text()};
  }
  // The steps N with from <= N < to, as one committed run without a version store.
  static std::string RunSteps(KelvoDB* db, int from, int to) {
    ConsoleCapture console;
    ConfigDbUpgrader upgrader(db, console.File());
    EXPECT_EQ(upgrader.RunSteps(from, to), 1) << from << ".." << to;
    return console.Text();
  }

  // A file at version: an empty file with every step below it applied and the
  // version stored (version 2 leaves the version table empty, as step 1 does).
  KelvoDB* FileAtVersion(int version, const std::string& name = "config.dat") {
    KelvoDB* db = OpenFile(name);
    if (version >= 2) RunSteps(db, 1, version);
    if (version >= 3) {
      Exec(db, Count(db, "verinfo") == 0 ? "insert into verinfo values(" + std::to_string(version) + ")"
                                         : "update verinfo set dbversion=" + std::to_string(version));
    }
    return db;
  }

  static void Exec(KelvoDB* db, const std::string& sql) {
    EXPECT_EQ(db->Execute(sql.c_str()), 0) << sql << ": " << db->GetLastErrorText();
  }
  // Column 0 of every row, as text.
  static std::vector<std::string> Column(KelvoDB* db, const std::string& sql) {
    std::vector<std::string> values;
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(db->Query(sql.c_str(), &rows), 0) << sql << ": " << db->GetLastErrorText();
    if (rows == nullptr) return values;
    for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
    rows->Release();
    return values;
  }
  static int Int(KelvoDB* db, const std::string& sql) {
    const std::vector<std::string> values = Column(db, sql);
    return values.empty() ? -1 : std::atoi(values[0].c_str());
  }
  static int Count(KelvoDB* db, const std::string& table) { return Int(db, "select count(*) from " + table); }
  static bool HasTable(KelvoDB* db, const std::string& table) {
    return Int(db, "select count(*) from sqlite_master where type='table' and name='" + table + "'") == 1;
  }

  static std::vector<ColumnInfo> Columns(KelvoDB* db, const std::string& table) {
    std::vector<ColumnInfo> columns;
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(db->Query(("pragma table_info(" + table + ")").c_str(), &rows), 0) << table;
    if (rows == nullptr) return columns;
    for (; !rows->IsEOF(); rows->Next()) {
      std::string type = rows->GetText(2);
      std::transform(type.begin(), type.end(), type.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
      columns.push_back({rows->GetText(1), type, rows->GetText(4), rows->GetInt(5)});
    }
    rows->Release();
    return columns;
  }
  // Every row of a table as its values' SQL literals joined by "|", in the
  // order given; the table may be followed by a where clause.
  static std::vector<std::string> TableRows(KelvoDB* db, const std::string& table,
                                            const std::string& orderBy = "rowid") {
    std::string select;
    for (const ColumnInfo& column : Columns(db, table.substr(0, table.find(' '))))
      select += (select.empty() ? "" : "||'|'||") + std::string("quote(\"") + column.name + "\")";
    if (select.empty()) return {};
    return Column(db, "select " + select + " from " + table + " order by " + orderBy);
  }

  static DatabaseDump Dump(KelvoDB* db) {
    DatabaseDump dump;
    for (const std::string& table : Column(db, "select name from sqlite_master where type='table' order by name")) {
      TableDump& entry = dump[table];
      entry.columns = Columns(db, table);
      entry.rows = TableRows(db, table);
      std::sort(entry.rows.begin(), entry.rows.end());
    }
    return dump;
  }

  // The dump of an empty file upgraded, made once.
  static const DatabaseDump& FreshDump() {
    static const DatabaseDump dump = [] {
      char pattern[] = "/tmp/dbupgrade_fresh_XXXXXX";
      const std::string folder = mkdtemp(pattern);
      KelvoDB* db = TestEngine().Create();
      db->Open((folder + "/config.dat").c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate);
      db->Execute("pragma synchronous=off");
      Upgrade(db, 1);
      DatabaseDump made = Dump(db);
      db->Release();
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
      return made;
    }();
    return dump;
  }

  // Lists what differs between two dumps, for a failure message.
  static std::string Difference(const DatabaseDump& got, const DatabaseDump& expected) {
    std::string text;
    for (const auto& [table, entry] : expected) {
      auto found = got.find(table);
      if (found == got.end()) {
        text += "missing table " + table + "\n";
        continue;
      }
      if (found->second.columns != entry.columns) text += "columns of " + table + " differ\n";
      std::vector<std::string> extra, missing;
      std::set_difference(found->second.rows.begin(), found->second.rows.end(), entry.rows.begin(), entry.rows.end(),
                          std::back_inserter(extra));
      std::set_difference(entry.rows.begin(), entry.rows.end(), found->second.rows.begin(), found->second.rows.end(),
                          std::back_inserter(missing));
      for (const std::string& row : extra) text += table + " extra: " + row + "\n";
      for (const std::string& row : missing) text += table + " missing: " + row + "\n";
    }
    for (const auto& [table, entry] : got)
      if (expected.count(table) == 0) text += "extra table " + table + "\n";
    return text;
  }

  static int Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }

  std::string m_root;

 private:
  std::vector<KelvoDB*> m_objects;
};
