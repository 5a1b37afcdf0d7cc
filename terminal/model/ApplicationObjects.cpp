/*
 * Holds three borrowed pointers in separate atomics, which one setter stores in turn and the
 * getters load; each load is whole, but the three do not change as one unit, and passing nulls
 * clears them.
 */
#include "ApplicationObjects.h"

#include <atomic>

namespace {

std::atomic<InstrumentManager*> g_instrumentManager{nullptr};
std::atomic<PublicData*> g_publicData{nullptr};
std::atomic<TradingCalendar*> g_tradingCalendar{nullptr};

}  // namespace

void SetApplicationObjects(InstrumentManager* instrumentManager, PublicData* publicData,
                           TradingCalendar* tradingCalendar) {
  g_instrumentManager.store(instrumentManager);
  g_publicData.store(publicData);
  g_tradingCalendar.store(tradingCalendar);
}

InstrumentManager* GetAppInstrumentManager() { return g_instrumentManager.load(); }
PublicData* GetAppPublicData() { return g_publicData.load(); }
TradingCalendar* GetAppTradingCalendar() { return g_tradingCalendar.load(); }
