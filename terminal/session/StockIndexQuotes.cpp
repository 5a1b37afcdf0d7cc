/*
 * Reads the index server from the configuration database, starts a feed to it and turns the index
 * quotes into prices of the matching instruments. StartFeed hands the feed to Md, which owns it
 * from then on. OnQuote recognises the two codes, passes their prices on through SetIndexPrices
 * and has Md delete the feed once both have arrived.
 */
#include "StockIndexQuotes.h"

#include <cstring>
#include <memory>

#include "ConfigDB.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "Md.h"
#include "StockMdFeed.h"

StockIndexQuotes::StockIndexQuotes(Md* md, ConfigDB* db, InstrumentManager* instruments, Kelvo_Log* log,
                                   ConfigObject* config)
    : m_pMd(md), m_pDB(db), m_pInstruments(instruments), m_pLog(log), m_pConfig(config) {}

void StockIndexQuotes::StartFeed() {
  KelvoRecordSet* rows = nullptr;
  if (m_pDB == nullptr || m_pDB->Query("select protocol,serveraddress,port from Stockaddress", &rows) != 0 ||
      rows == nullptr) {
    m_pLog->Trace(1, "<Error>Read serveraddress fail");
    return;
  }
  MdServerAddress server;
  bool found = false;
  for (; !rows->IsEOF(); rows->Next()) {
    // A text column may come back null, and a std::string must not be assigned from null.
    const char* protocol = rows->GetText(0);
    const char* address = rows->GetText(1);
    server.protocol = protocol != nullptr ? protocol : "";
    server.address = address != nullptr ? address : "";
    server.port = rows->GetInt(2);
    found = true;
  }
  rows->Release();
  m_pMd->DeleteStockMdFeed();
  auto feed = std::make_unique<StockMdFeed>(m_pLog, m_pMd, m_pConfig);
  // The raw pointer is taken before the move empties feed; Md already owns the feed when Init
  // runs.
  StockMdFeed* started = feed.get();
  m_pMd->SetStockMdFeed(std::move(feed));
  started->Init(found ? &server : nullptr);
  m_bSeenCsi300 = false;
  m_bSeenSse50 = false;
}

void StockIndexQuotes::SetIndexPrices(const char* productId, const DepthMarketData& quote) {
  if (m_pInstruments == nullptr) return;
  const int count = m_pInstruments->GetCount();
  for (int k = 0; k < count; ++k) {
    InstrumentInfo* instrument = m_pInstruments->GetAt(k);
    if (instrument == nullptr || instrument->InstrumentType != '9' || std::strcmp(instrument->ProductID, productId) != 0)
      continue;
    const double price = quote.PreClosePrice;
    instrument->SetMarketPrices(price, price, price, price, quote.UpperLimitPrice, quote.LowerLimitPrice);
  }
}

bool StockIndexQuotes::OnQuote(const DepthMarketData& quote) {
  // The comparison is bounded by the field's size, so a code that fills the field without a
  // terminating zero is not read past its end.
  if (std::strncmp(quote.InstrumentID, StockMdFeed::Csi300Code, sizeof quote.InstrumentID) == 0) {
    m_bSeenCsi300 = true;
    SetIndexPrices("IO", quote);
  } else if (std::strncmp(quote.InstrumentID, StockMdFeed::Sse50Code, sizeof quote.InstrumentID) == 0) {
    m_bSeenSse50 = true;
    SetIndexPrices("HO", quote);
  } else {
    return false;
  }
  // Two quotes of one code do not end the feed; the first quote of the other does. Clearing both
  // flags makes a later feed wait for both codes again.
  if (m_bSeenCsi300 && m_bSeenSse50 && m_pMd->HasStockMdFeed()) {
    m_pMd->DeleteStockMdFeed();
    m_bSeenCsi300 = false;
    m_bSeenSse50 = false;
  }
  return true;
}
