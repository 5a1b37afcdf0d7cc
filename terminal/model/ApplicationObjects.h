#pragma once
// The application object's long-lived model objects, which model code reaches
// from anywhere: the instrument store (positions look their instrument up in
// it), the shared data and the trading calendar (the greeks read the valuation
// settings, today and the day counts). The application sets them at start-up,
// before any other thread runs, and clears them at exit; none is owned here.
class InstrumentManager;
class PublicData;
class TradingCalendar;

void SetApplicationObjects(InstrumentManager* instrumentManager, PublicData* publicData,
                           TradingCalendar* tradingCalendar);
// Null until set.
InstrumentManager* GetAppInstrumentManager();
PublicData* GetAppPublicData();
TradingCalendar* GetAppTradingCalendar();
