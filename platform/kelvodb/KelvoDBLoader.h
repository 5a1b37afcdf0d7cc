#pragma once
// Finds the database engine library at run time and makes database objects
// through its factory. The library stays loaded until the process ends, since
// the objects it made may outlive the loader.
#include <string>

#include "KelvoDB.h"

class KelvoDBLoader {
 public:
  enum LoadResult { LoadOk = 0, LibraryMissing = 1, FactoryMissing = 2 };

  static constexpr const char* LibraryFileName = "libkelvodb.so";
  static constexpr const char* FactoryName = "CreateKelvoDB";

  KelvoDBLoader();
  KelvoDBLoader(const KelvoDBLoader&) = delete;
  KelvoDBLoader& operator=(const KelvoDBLoader&) = delete;

  // Without a path: LibraryFileName in the installation folder, then through the
  // standard library search. With a path: that file only. Returns a LoadResult;
  // ErrorText says what was tried.
  int Load(const char* libraryPath = nullptr);
  // A new database object, or null when Load has not succeeded (or memory ran
  // out). The caller frees it with its Release.
  KelvoDB* Create();

  bool IsLoaded() const { return m_factory != nullptr; }
  // Why the last Load or Create failed; empty after a success.
  const char* ErrorText() const { return m_errorText.c_str(); }
  // The file the library was loaded from.
  const char* LibraryPath() const { return m_libraryPath.c_str(); }

 private:
  int Fail(int result, const std::string& text);

  CreateKelvoDBFunction m_factory;
  std::string m_libraryPath;
  std::string m_errorText;
};
