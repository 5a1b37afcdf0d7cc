/*
 * Runs the update check on its own thread, offers an update if one is found, and marks the check
 * as ended even after a caught exception, since shutdown waits for that mark before joining.
 */
#include "CheckUpdateThread.h"

#include <exception>

#include "CKelvoServerRiskControlApp.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"

uint32_t CheckUpdateThreadProc(void* argument) {
  auto* app = static_cast<CKelvoServerRiskControlApp*>(argument);
  try {
    const int offered = app->CheckUpdate();
    Kelvo_Thread_Sleep(100);
    if (offered == 1) app->OfferUpdate();
  } catch (const std::exception& error) {
    if (app->m_pLog) app->m_pLog->Trace(1, "<Error> update check failed [%s]", error.what());
  } catch (...) {
    if (app->m_pLog) app->m_pLog->Trace(1, "<Error> update check failed");
  }
  app->MarkUpdateCheckEnded();
  return 1;
}
