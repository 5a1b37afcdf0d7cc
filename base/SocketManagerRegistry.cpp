#include "SocketManagerRegistry.h"

#include <vector>

#include "Kelvo_AutoLock.h"
#include "Kelvo_Lock.h"
#include "Kelvo_Socket.h"
#include "MP_SocketManager.h"

namespace {

// Never destroyed: engine threads may still ask for it while the process exits.
Kelvo_Lock& RegistryLock() {
  static Kelvo_Lock* lock = new Kelvo_Lock;
  return *lock;
}

std::vector<MP_SocketManager*>* g_engines = nullptr;

}  // namespace

void InitSocketManagers() {
  Kelvo_SOCK_Init();
  Kelvo_AutoLock guard(&RegistryLock());
  if (g_engines == nullptr) g_engines = new std::vector<MP_SocketManager*>;
}

Kelvo_SocketManagerHelper* GetSocketManager(int kind) {
  Kelvo_SOCK_Init();
  Kelvo_AutoLock guard(&RegistryLock());
  if (g_engines == nullptr) g_engines = new std::vector<MP_SocketManager*>;
  for (MP_SocketManager* engine : *g_engines) {
    if (engine->GetKind() != kind) continue;
    if (kind == SocketManagerKind::Server) {
      // Reserved here, under the registry lock, so two server handlers made at
      // once never share an engine.
      if (engine->IsReserved()) continue;
      engine->SetReserved(true);
    }
    return engine;
  }
  MP_SocketManager* engine = new MP_SocketManager;
  engine->SetKind(kind);
  if (kind == SocketManagerKind::Server) engine->SetReserved(true);
  g_engines->push_back(engine);
  return engine;
}

void StopSocketManagers() {
  std::vector<MP_SocketManager*> engines;
  {
    Kelvo_AutoLock guard(&RegistryLock());
    if (g_engines != nullptr) engines.swap(*g_engines);
  }
  // Outside the lock: a callback finishing on an engine thread may still ask the registry.
  for (MP_SocketManager* engine : engines) {
    engine->StopThreads();
    delete engine;
  }
}

void FreeSocketManagers() {
  StopSocketManagers();
  Kelvo_AutoLock guard(&RegistryLock());
  delete g_engines;
  g_engines = nullptr;
}
