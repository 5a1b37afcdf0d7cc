/*
 * Keeps one process-wide slot for each shared object, filled by a setter and read by a getter. A
 * getter returns the pointer last stored, so a caller must be ready for null both before start-up
 * has set it and after it is cleared. Storing a pointer frees nothing: whoever registered an
 * object stores null before destroying it.
 */
#include "ApplicationObjects.h"

#include <atomic>

namespace {

// The atomics cover the pointers alone; use of the object behind a pointer still follows that
// object's own thread rules.
std::atomic<InstrumentManager*> g_instrumentManager{nullptr};
std::atomic<PublicData*> g_publicData{nullptr};
std::atomic<TradingCalendar*> g_tradingCalendar{nullptr};
std::atomic<RealAccountManager*> g_realAccountManager{nullptr};
std::atomic<LoginSharedFields*> g_loginSharedFields{nullptr};
std::atomic<VirtualAccountManager*> g_virtualAccountManager{nullptr};
std::atomic<AccountDetailView*> g_accountDetailView{nullptr};
std::atomic<ProductGroupPools*> g_productGroupPools{nullptr};

}  // namespace

void SetApplicationObjects(InstrumentManager* instrumentManager, PublicData* publicData,
                           TradingCalendar* tradingCalendar) {
  // Three separate stores, not one step: a thread reading in between could see the new instrument
  // store beside a null calendar.
  g_instrumentManager.store(instrumentManager);
  g_publicData.store(publicData);
  g_tradingCalendar.store(tradingCalendar);
}

InstrumentManager* GetAppInstrumentManager() { return g_instrumentManager.load(); }
PublicData* GetAppPublicData() { return g_publicData.load(); }
TradingCalendar* GetAppTradingCalendar() { return g_tradingCalendar.load(); }

void SetAppRealAccountManager(RealAccountManager* realAccountManager) { g_realAccountManager.store(realAccountManager); }
RealAccountManager* GetAppRealAccountManager() { return g_realAccountManager.load(); }
void SetAppVirtualAccountManager(VirtualAccountManager* virtualAccountManager) {
  g_virtualAccountManager.store(virtualAccountManager);
}
VirtualAccountManager* GetAppVirtualAccountManager() { return g_virtualAccountManager.load(); }
void SetAppAccountDetailView(AccountDetailView* view) { g_accountDetailView.store(view); }
AccountDetailView* GetAppAccountDetailView() { return g_accountDetailView.load(); }
void SetAppProductGroupPools(ProductGroupPools* pools) { g_productGroupPools.store(pools); }
ProductGroupPools* GetAppProductGroupPools() { return g_productGroupPools.load(); }

void SetAppLoginSharedFields(LoginSharedFields* fields) { g_loginSharedFields.store(fields); }
LoginSharedFields* GetAppLoginSharedFields() { return g_loginSharedFields.load(); }
