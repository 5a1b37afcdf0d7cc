/*
 * Loads the database engine library with dlopen, looks up its factory with dlsym and calls that
 * factory for each new object. Load has to succeed before Create can return one. Both share the
 * factory pointer, which also marks the loaded state, and the error text; exceptions stop at both
 * methods.
 */
#include "KelvoDBLoader.h"

#include <dlfcn.h>

#include "OsFiles.h"

namespace {

// dlopen, with dlerror's text when it fails.
void* OpenLibrary(const std::string& path, std::string* error) {
  // RTLD_NOW resolves undefined symbols here, so an incomplete library fails at load and not at a
  // later call; RTLD_LOCAL keeps its symbols out of the global scope.
  void* handle = dlopen(OsLayer::ToSystemPath(path.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    *error = text != nullptr ? text : path + ": cannot be loaded";
  }
  return handle;
}

}  // namespace

KelvoDBLoader::KelvoDBLoader() : m_factory(nullptr) {}

int KelvoDBLoader::Load(const char* libraryPath) {
  try {
    if (m_factory != nullptr) return LoadOk;
    std::string tried;
    void* handle = nullptr;
    if (libraryPath != nullptr && libraryPath[0] != '\0') {
      m_libraryPath = libraryPath;
      handle = OpenLibrary(m_libraryPath, &tried);
    } else {
      const std::string folder = OsLayer::ProgramFolder();
      std::string error;
      if (!folder.empty()) {
        m_libraryPath = folder + "/" + LibraryFileName;
        handle = OpenLibrary(m_libraryPath, &error);
        tried = error;
      }
      if (handle == nullptr) {
        // A bare name goes through LD_LIBRARY_PATH, the cache and the system folders.
        m_libraryPath = LibraryFileName;
        handle = OpenLibrary(m_libraryPath, &error);
        // When both tries fail, the text holds both reasons, the installation folder's first.
        tried += (tried.empty() ? "" : "; ") + error;
      }
    }
    if (handle == nullptr) {
      m_libraryPath.clear();
      return Fail(LibraryMissing, std::string("cannot load ") + LibraryFileName + ": " + tried);
    }
    dlerror();
    void* factory = dlsym(handle, FactoryName);
    if (factory == nullptr) {
      dlclose(handle);
      return Fail(FactoryMissing, m_libraryPath + " has no entry " + FactoryName);
    }
    m_factory = reinterpret_cast<CreateKelvoDBFunction>(factory);
    m_errorText.clear();
    return LoadOk;
  } catch (...) {
    m_factory = nullptr;
    m_errorText.clear();
    return LibraryMissing;
  }
}

KelvoDB* KelvoDBLoader::Create() {
  try {
    if (m_factory == nullptr) {
      // The text of a failed Load is kept, since it says more than this general one.
      if (m_errorText.empty()) m_errorText = "the database engine library is not loaded";
      return nullptr;
    }
    KelvoDB* db = m_factory();
    if (db == nullptr) {
      m_errorText = "the database engine made no object";
      return nullptr;
    }
    m_errorText.clear();
    return db;
  } catch (...) {
    return nullptr;
  }
}

int KelvoDBLoader::Fail(int result, const std::string& text) {
  m_errorText = text;
  return result;
}
