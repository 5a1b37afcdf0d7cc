#pragma once
// The market view's part in the stock-index prices: after each market-data
// login it starts a stock-index feed to the server of table Stockaddress and
// hands it to Md; each index quote it is shown sets the prices of the index
// instruments of its product ("SH 000300" those of "IO", "SH 000016" those of
// "HO"); once both codes were seen the feed is released.
//
// Threads: user-interface thread only.
#include "DepthMarketData.h"

class ConfigDB;
class ConfigObject;
class InstrumentManager;
class Kelvo_Log;
class Md;

class StockIndexQuotes {
 public:
  // All borrowed; config may be null.
  StockIndexQuotes(Md* md, ConfigDB* db, InstrumentManager* instruments, Kelvo_Log* log, ConfigObject* config);

  // After a successful market-data login: a new feed from the last row of
  // Stockaddress, both seen-flags cleared. A failed query keeps what runs.
  void StartFeed();
  // For every quote the market view handles, before anything else. True for
  // an index quote, which updates no row of the view and goes to none of the
  // position views.
  bool OnQuote(const DepthMarketData& quote);

  bool SawCsi300() const { return m_bSeenCsi300; }
  bool SawSse50() const { return m_bSeenSse50; }

 private:
  void SetIndexPrices(const char* productId, const DepthMarketData& quote);

  Md* m_pMd;
  ConfigDB* m_pDB;
  InstrumentManager* m_pInstruments;
  Kelvo_Log* m_pLog;
  ConfigObject* m_pConfig;
  bool m_bSeenCsi300 = false;  // "SH 000300"
  bool m_bSeenSse50 = false;   // "SH 000016"
};
