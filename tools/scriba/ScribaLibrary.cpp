// The library's service lives from load to unload (dlclose or the end of the
// process), so a line written before exit() is in its file.
#include "ScribaService.h"

namespace {

class ScribaLibrary {
 public:
  ScribaLibrary() { ScribaService::SetInstance(new ScribaService); }
  ~ScribaLibrary() {
    ScribaService* service = ScribaService::Instance();
    ScribaService::SetInstance(nullptr);
    delete service;
  }
};

ScribaLibrary g_library;

}  // namespace
