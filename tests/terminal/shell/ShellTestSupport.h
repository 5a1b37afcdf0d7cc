#pragma once
// What the shell's tests read and change in an installation folder: the lines
// of the program log and the rows of config.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ConfigDB.h"
#include "KelvoDBLoader.h"

// The lines of the program log under folder/log_files, without their time stamps.
inline std::vector<std::string> ProgramLogLines(const std::string& folder) {
  std::vector<std::string> lines;
  const std::string logs = folder + "/log_files";
  if (!std::filesystem::exists(logs)) return lines;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(logs)) {
    if (!entry.is_regular_file() || entry.path().filename().string().rfind("Kelvolog", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      const size_t end = line.find("] ");
      lines.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
  }
  return lines;
}

// Runs statements on the config.dat at path through the engine library.
inline void RunConfigSql(const std::string& library, const std::string& path, const std::string& statements) {
  KelvoDBLoader loader;
  ASSERT_EQ(loader.Load(library.c_str()), KelvoDBLoader::LoadOk) << loader.ErrorText();
  ConfigDB db(loader.Create());
  bool created = false;
  ASSERT_EQ(db.Open(path.c_str(), created), 0);
  ASSERT_EQ(db.Execute(statements.c_str()), 0) << statements;
}
