// The library's service lives from load to unload (dlclose or the end of the
// process), so a line written before exit() is in its file.
#include "OsFiles.h"
#include "ScribaService.h"

namespace {

class ScribaLibrary {
 public:
  ScribaLibrary() {
    // The program's location is kept in statics of this library's own copy
    // of the base code; made first, they are released after the service.
    OsLayer::ProgramPath();
    OsLayer::ProgramFolder();
    ScribaService::SetInstance(new ScribaService);
  }
  ~ScribaLibrary() {
    ScribaService* service = ScribaService::Instance();
    ScribaService::SetInstance(nullptr);
    delete service;
  }
};

ScribaLibrary g_library;

}  // namespace
