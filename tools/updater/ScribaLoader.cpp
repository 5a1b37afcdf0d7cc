/*
 * Finds the trace-log library, binds its functions by name and keeps them in one table that Get
 * hands out. The first Get runs Load, which tries the places in turn; later calls reuse that
 * result, a failed load included, so a library installed afterwards is not picked up.
 */
#include "ScribaLoader.h"

#include <dlfcn.h>

#include <string>

#include "OsFiles.h"

namespace {

void* OpenFrom(const std::string& folder) {
  // An empty folder would otherwise turn into "/libscriba.so" in the root folder.
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/" + ScribaLoader::LibraryFileName;
  return dlopen(OsLayer::ToSystemPath(path.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
}

// The installation folder, the executable's folder, then the standard search.
void* OpenLibrary() {
  std::string own = OsLayer::ProgramPath();
  const size_t slash = own.rfind('/');
  own = slash == std::string::npos ? std::string() : own.substr(0, slash);
  const std::string installation = OsLayer::ProgramFolder();
  if (void* library = OpenFrom(installation)) return library;
  // Equal folders would only repeat the attempt that just failed.
  if (own != installation) {
    if (void* library = OpenFrom(own)) return library;
  }
  // A name without a slash makes dlopen use its own search path.
  return dlopen(ScribaLoader::LibraryFileName, RTLD_NOW | RTLD_LOCAL);
}

template <typename T>
T Bind(void* library, const char* name) {
  return reinterpret_cast<T>(dlsym(library, name));
}

ScribaLoader::Functions Load() {
  ScribaLoader::Functions functions;
  void* library = OpenLibrary();
  if (library == nullptr) return functions;
  functions.createLog = Bind<ScribaLoader::CreateLog>(library, "SL_CreateLog");
  functions.destroyLog = Bind<ScribaLoader::DestroyLog>(library, "SL_DestroyLog");
  // A log that could not be created or destroyed is of no use, so the whole table stays empty and
  // callers skip their calls.
  if (functions.createLog == nullptr || functions.destroyLog == nullptr) {
    dlclose(library);
    return {};
  }
  functions.changeLevel = Bind<ScribaLoader::ChangeLevel>(library, "SL_ChangeLevel");
  functions.scriba = Bind<ScribaLoader::Scriba>(library, "SL_Scriba");
  functions.print = Bind<ScribaLoader::Print>(library, "SL_Print");
  functions.write = Bind<ScribaLoader::Write>(library, "SL_Write");
  functions.setLogDiskLimit = Bind<ScribaLoader::SetLimit>(library, "SL_SetLogDiskLimit");
  functions.setLogFilesLimit = Bind<ScribaLoader::SetLimit>(library, "SL_SetLogFilesLimit");
  return functions;
}

}  // namespace

const ScribaLoader::Functions& ScribaLoader::Get() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const Functions functions = Load();
  return functions;
}

void ScribaLoader::SetLogDiskLimit(int percent) {
  if (Get().setLogDiskLimit != nullptr) Get().setLogDiskLimit(percent);
}

void ScribaLoader::SetLogFilesLimit(int count) {
  if (Get().setLogFilesLimit != nullptr) Get().setLogFilesLimit(count);
}
