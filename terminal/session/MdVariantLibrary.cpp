/*
 * Finds the variant library beside the program, loads it on first use and creates interface
 * objects through its one export. Callers can ask HasMdVariantLibrary first, since a failed load
 * in CreateVariantMdApi ends the process instead of returning null.
 */
#include "MdVariantLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "Kelvo_Log.h"
#include "OsFiles.h"

namespace {

using CreateVariantFunction = CThostFtdcMdApi* (*)(const char* flowPath, bool udp);

std::string VariantPath() { return std::string(OsLayer::ProgramFolder()) + "/" + MdVariantLibraryName; }

[[noreturn]] void EndProgram(Kelvo_Log* log, const char* format, const std::string& detail) {
  log->Trace(1, format, detail.c_str());
  // _exit runs no exit handlers and flushes no stdio buffers, so the line must be written out
  // first.
  log->FFlush();
  // At once: the other threads of the program are not wound down.
  _exit(-1);
}

}  // namespace

// A folder of that name does not count as the library.
bool HasMdVariantLibrary() { return OsLayer::PathKind(VariantPath().c_str()) == OsLayer::PathFile; }

CThostFtdcMdApi* CreateVariantMdApi(Kelvo_Log* log, const char* flowPath) {
  static void* handle = nullptr;
  static CreateVariantFunction create = nullptr;
  // Later calls skip the loading and reuse the function found the first time.
  if (create == nullptr) {
    const std::string path = VariantPath();
    // RTLD_NOW makes unresolved symbols fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from serving libraries loaded afterwards.
    handle = dlopen(OsLayer::ExistingSystemPath(path.c_str()).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* error = dlerror();
      EndProgram(log, "<Error>Market CTP load KVThostMDClientApi fail.[%s]", error != nullptr ? error : path);
    }
    // Clears any older error, so that the text read after a failed dlsym belongs to that lookup.
    dlerror();
    create = reinterpret_cast<CreateVariantFunction>(dlsym(handle, "CreateFtdcMdApi"));
    if (create == nullptr) {
      const char* error = dlerror();
      EndProgram(log, "<Error>Market CTP KVThostMDClientApi has no CreateFtdcMdApi.[%s]",
                 error != nullptr ? error : path);
    }
  }
  return create(flowPath, false);
}
