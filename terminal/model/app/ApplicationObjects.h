#pragma once
// The application object's long-lived model objects, which model code reaches
// from anywhere: the instrument store (positions look their instrument up in
// it), the shared data and the trading calendar (the greeks read the valuation
// settings, today and the day counts). The application sets them at start-up,
// before any other thread runs, and clears them at exit; none is owned here.
class AccountDetailView;
class InstrumentManager;
class LoginSharedFields;
class ProductGroupPools;
class PublicData;
class RealAccountManager;
class TradingCalendar;
class VirtualAccountManager;

void SetApplicationObjects(InstrumentManager* instrumentManager, PublicData* publicData,
                           TradingCalendar* tradingCalendar);
// Null until set.
InstrumentManager* GetAppInstrumentManager();
PublicData* GetAppPublicData();
TradingCalendar* GetAppTradingCalendar();

// The application's fund-account store, set at start-up once it is created:
// batch groups always find their members in it. Null until set.
void SetAppRealAccountManager(RealAccountManager* realAccountManager);
RealAccountManager* GetAppRealAccountManager();
// The application's operation-account store, set at start-up once it is
// created: operation-account batch groups find their members in it. Null until set.
void SetAppVirtualAccountManager(VirtualAccountManager* virtualAccountManager);
VirtualAccountManager* GetAppVirtualAccountManager();
// Set by the main frame's account-detail view and product-group view when they
// are created, and cleared when they go; user-interface thread. Null until set.
void SetAppAccountDetailView(AccountDetailView* view);
AccountDetailView* GetAppAccountDetailView();
void SetAppProductGroupPools(ProductGroupPools* pools);
ProductGroupPools* GetAppProductGroupPools();
// The login fields of the application object (user id, password, rights),
// which the login and start-up dialogs fill and read. Null until set.
void SetAppLoginSharedFields(LoginSharedFields* fields);
LoginSharedFields* GetAppLoginSharedFields();
