#pragma once
// config.dat of the installation folder, reached through the database engine
// as the tools reach it: the engine library is loaded at run time, its factory
// makes the database object, and the file is opened with mode 2 (an existing
// file) and, where a tool may create it, once more with mode 6.
#include <string>

#include "KelvoDBLoader.h"

class KelvoDB;

class InstallationDatabase {
 public:
  enum OpenResult { Opened = 0, EngineMissing = 1, CannotOpen = 2 };

  static constexpr const char* FileName = "config.dat";

  InstallationDatabase();
  ~InstallationDatabase();
  InstallationDatabase(const InstallationDatabase&) = delete;
  InstallationDatabase& operator=(const InstallationDatabase&) = delete;

  // Loads the engine from the installation folder or through the standard
  // library search, else from the program's own folder; makes the object and
  // opens the file. After CannotOpen the object is there, with no file open.
  int Open(bool createWhenMissing);
  // The same for the database file at path, which must exist.
  int OpenFile(const std::string& path);

  // Null until the engine made an object; owned here.
  KelvoDB* Database() const { return m_db; }
  const std::string& Path() const { return m_path; }
  // Why Open failed.
  const std::string& ErrorText() const { return m_errorText; }

 private:
  // The engine loaded and the object made (Opened), or EngineMissing.
  int MakeDatabase();

  KelvoDBLoader m_loader;
  KelvoDB* m_db;
  std::string m_path;
  std::string m_errorText;
};
