/*
 * Links the feeds to the windows, the data manager and the throttle. Init makes the throttle, then
 * the feeds; a connecting front leads through OnFrontConnected to ReqUserLogin, and a quote goes
 * through OnRtnDepthMarketData into the table, then to the data manager and the throttle, whose
 * next release waits for OnQuoteShown. The market window, the data type and the server group must
 * be set before Init, which reads them. Feed slots change through TakeFeed and PutFeed, and a feed
 * is out of its slot while it is released.
 */
#include "Md.h"

#include <cstring>

#include "CtpMdFeed.h"
#include "DataManagerQueue.h"
#include "KvFamilyMdFeed.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "MarketCache.h"
#include "MarketInfo.h"
#include "MdConfigAccess.h"
#include "PostWndMessage.h"
#include "SessionObjects.h"
#include "StockMdFeed.h"
#include "WndMessageIds.h"

Md::Md(Kelvo_Log* log, ConfigObject* config) : m_pLog(log), m_pConfig(config) {}

// Feeds go first: their callbacks use the throttle and the table, so both must outlast the last
// callback.
Md::~Md() {
  ReleaseAndDelete(m_pCtpFeed);
  ReleaseAndDelete(m_pGlobalFeed);
  ReleaseAndDelete(m_pStockFeed);
  ReleaseAndDelete(m_pKvFeed);
  delete m_pMarketCache.exchange(nullptr);
  Kelvo_AutoLock hold(&m_TableLock);
  for (auto& entry : m_MarketTable) delete entry.second;
  m_MarketTable.clear();
}

template <class Feed>
std::unique_ptr<Feed> Md::TakeFeed(std::unique_ptr<Feed>& slot) {
  Kelvo_AutoLock hold(&m_LoginLock);
  return std::move(slot);
}

// The slot must be empty: assigning over a feed would destroy it under the login lock, the very
// wait ReleaseAndDelete avoids.
template <class Feed>
void Md::PutFeed(std::unique_ptr<Feed>& slot, std::unique_ptr<Feed> feed) {
  Kelvo_AutoLock hold(&m_LoginLock);
  slot = std::move(feed);
}

template <class Feed>
void Md::ReleaseAndDelete(std::unique_ptr<Feed>& slot) {
  std::unique_ptr<Feed> feed = TakeFeed(slot);
  // Outside the login lock: the release waits for the feed's thread, which
  // may be waiting for that lock in ReqUserLogin.
  if (feed) feed->Release();
}

void Md::PostToMainWnd(uint32_t message, int feedKind) {
  const WndHandle wnd = m_hMainWnd.load();
  if (wnd != 0) PostWndMessage(wnd, message, 0, feedKind);
}

void Md::PostToMarketWnd(uint32_t message) {
  const WndHandle wnd = m_hMarketWnd.load();
  if (wnd != 0) PostWndMessage(wnd, message, 0, 0);
}

void Md::OnFrontConnected(int feedKind) {
  PostToMainWnd(UM_MdFrontConnected, feedKind);
  m_pLog->Trace(3, "<App>Market On MDFrontConnected");
  PostToMarketWnd(UM_MdFrontConnected);
  // Held over counter and request, so two fronts connecting together get separate ids, 0 and 1 for
  // the first two, sent in that order. ReqUserLogin takes the same lock again, which needs a lock
  // its holder may re-enter.
  Kelvo_AutoLock hold(&m_LoginLock);
  ReqUserLogin(m_nLoginCount++);
}

void Md::OnFrontDisconnected(int feedKind) {
  PostToMainWnd(UM_MdFrontDisconnected, feedKind);
  m_pLog->Trace(3, "<App>Market On MDFrontDisconnected");
  PostToMarketWnd(UM_MdFrontDisconnected);
}

void Md::OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int, bool isLast) {
  m_pLog->Trace(3, "<App>Market On MDRspUserLogin()");
  const WndHandle wnd = m_hMarketWnd.load();
  if (isLast && (error == nullptr || error->ErrorID == 0)) {
    // The message carries its own copy, since the library's record is only good during the
    // callback; a null login gives an all-zero one.
    auto copy = std::make_unique<MdRspUserLoginField>();
    std::memset(copy.get(), 0, sizeof *copy);
    if (login != nullptr) *copy = *login;
    m_pLog->Trace(3, "<App>Market MD Front[%d] LoginTime=%s,SHFETime=%s", copy->FrontID, copy->LoginTime,
                  copy->SHFETime);
    if (wnd != 0) PostWndMessage(wnd, UM_MdLoginSuccess, copy, 0);
  } else {
    auto copy = std::make_unique<MdRspInfoField>();
    std::memset(copy.get(), 0, sizeof *copy);
    if (error != nullptr) *copy = *error;
    m_pLog->Trace(2, "<Warn>Market MD LOGIN FAIL");
    if (wnd != 0) PostWndMessage(wnd, UM_MdLoginFail, copy, 0);
  }
}

void Md::OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField*, int, bool) {
  m_pLog->Trace(4, "<Debug>Market OnRspSubMarketData() -[%s]", instrument != nullptr ? instrument->InstrumentID : "");
  PostToMarketWnd(UM_MdRspSubMarketData);
}

void Md::OnRtnDepthMarketData(DepthMarketData* quote) {
  if (quote == nullptr || m_bClosing.load(std::memory_order_acquire)) return;
  const std::string id(quote->InstrumentID, strnlen(quote->InstrumentID, sizeof quote->InstrumentID));
  MarketInfo* record = nullptr;
  {
    // Feeds may bring the same instrument at once, so lookup and insertion share one hold of the
    // lock. The record can be used after it because entries are erased only in the destructor,
    // once the feeds are gone.
    Kelvo_AutoLock hold(&m_TableLock);
    auto found = m_MarketTable.find(id);
    if (found == m_MarketTable.end()) {
      record = new MarketInfo();
      // Not shared yet: filled directly.
      record->m_DepthMarketData = *quote;
      m_MarketTable.emplace(id, record);
    } else {
      record = found->second;
      record->SetDepthMarketData(quote);
    }
  }
  if (auto queue = GetAppDataManagerQueue()) queue->RtnMarketPriceToQueue(record);
  if (MarketCache* cache = m_pMarketCache.load(std::memory_order_acquire)) cache->QuoteToQueue(record);
}

// ReportFrontConnected sets the connected flag before it calls Md, so a feed skipped here is
// included when its own front connects. The feeds' results are dropped, and the stock feed is not
// asked.
int Md::ReqUserLogin(int requestId) {
  m_pLog->Trace(3, "<App>Market MD ReqUserLogin");
  Kelvo_AutoLock hold(&m_LoginLock);
  if (m_bUseKv.load()) {
    if (m_pKvFeed && m_pKvFeed->IsConnected()) m_pKvFeed->ReqUserLogin(requestId);
  } else {
    if (m_pCtpFeed && m_pCtpFeed->IsConnected()) m_pCtpFeed->ReqUserLogin(requestId);
  }
  if (m_pGlobalFeed && m_pGlobalFeed->IsConnected()) m_pGlobalFeed->ReqUserLogin(requestId);
  return 0;
}

void Md::SetMarketWnd(WndHandle wnd) { m_hMarketWnd.store(wnd); }

void Md::SetMainWnd(WndHandle wnd) { m_hMainWnd.store(wnd); }

void Md::SelectMdServerGroup() {
  MdServerGroupCopy group;
  if (MdDefaultServerGroup(m_pConfig, &group)) m_SelectedGroup = std::move(group);
}

// Logins, subscriptions and the main-feed queries read the flag directly and turn to the other
// slot as soon as it changes; that slot's feed is made by Init.
void Md::SetMdType(int type) {
  m_bUseKv.store(type == 1);
  m_pLog->Trace(3, type == 1 ? "Market Mdtype use KV" : "Market Mdtype use CTP");
}

void Md::Init() {
  // Without a configuration this is 15; a configured 0 or 20000 makes the throttle keep its 50.
  // Delay and market window reach the throttle only at the first Init, not when changed later.
  const int delay = MdMarketDelay(m_pConfig);
  if (m_pMarketCache.load() == nullptr) {
    auto* cache = new MarketCache();
    cache->Start(m_pLog, m_hMarketWnd.load(), delay);
    m_pMarketCache.store(cache, std::memory_order_release);
  }

  ReleaseAndDelete(m_pGlobalFeed);
  // Made even without global servers; only the start depends on them. It enters its slot before
  // its Init because a front may connect at once and ReqUserLogin looks there.
  auto global = std::make_unique<GlobalMdFeed>(m_pLog, this, m_pConfig);
  GlobalMdFeed* globalFeed = global.get();
  PutFeed(m_pGlobalFeed, std::move(global));
  if (m_pConfig != nullptr) {
    if (!MdGlobalServers(m_pConfig).empty())
      globalFeed->Init();
    else
      m_pLog->Trace(1, "<Error>Market Init No MD Address");
  }

  if (m_SelectedGroup) {
    if (m_bUseKv.load()) {
      ReleaseAndDelete(m_pKvFeed);
      auto feed = std::make_unique<KvMdFeed>(m_pLog, this, m_pConfig);
      KvMdFeed* kv = feed.get();
      PutFeed(m_pKvFeed, std::move(feed));
      kv->Init(*m_SelectedGroup);
    } else {
      ReleaseAndDelete(m_pCtpFeed);
      auto feed = std::make_unique<CtpMdFeed>(m_pLog, this, m_pConfig);
      CtpMdFeed* ctp = feed.get();
      PutFeed(m_pCtpFeed, std::move(feed));
      ctp->Init(*m_SelectedGroup);
    }
  }
  // Enabled last: quotes arriving while the feeds start wait in the input queue.
  m_pMarketCache.load()->Enable();
}

void Md::Release() {
  // The global feed exists only when the configuration listed global servers;
  // the configuration itself may already be gone at shutdown, so it is not read.
  std::unique_ptr<GlobalMdFeed> global = TakeFeed(m_pGlobalFeed);
  // Put back after its release, so HasGlobalFeed stays true while HasApi turns false; a login
  // request in between finds the slot empty.
  if (global) {
    global->Release();
    PutFeed(m_pGlobalFeed, std::move(global));
  }
  if (m_SelectedGroup) {
    ReleaseAndDelete(m_pCtpFeed);
    ReleaseAndDelete(m_pKvFeed);
  }
  m_pLog->Trace(3, "<App>Market MDRelease");
}

// Reads the slots without the login lock, since they change only on this thread. Without an
// interface kind 1 also gives 0, and only the log line tells.
int Md::SubscribeMarketData(char* instrumentIds[], int count, int feedKind) {
  m_pLog->Trace(3, "<App>Market MD SubscribeMarketData");
  if (feedKind == SubscribeMain) {
    if (m_bUseKv.load()) {
      if (m_pKvFeed && m_pKvFeed->HasApi()) return m_pKvFeed->SubscribeMarketData(instrumentIds, count);
      m_pLog->Trace(1, "<error>Market kv md api is null");
    } else {
      if (m_pCtpFeed && m_pCtpFeed->HasApi()) return m_pCtpFeed->SubscribeMarketData(instrumentIds, count);
      m_pLog->Trace(1, "<Error>Market ctp md api is null");
    }
    return 0;
  }
  if (feedKind == SubscribeGlobal) {
    if (m_pGlobalFeed && m_pGlobalFeed->HasApi())
      m_pGlobalFeed->SubscribeMarketData(instrumentIds, count);
    else
      m_pLog->Trace(1, "<error>Market global md api is null");
  }
  return 0;
}

// Must follow each posted quote: until the acknowledgement is in, Send releases nothing more, and
// newer quotes only replace or join the waiting ones.
void Md::OnQuoteShown(const char* instrumentId) {
  if (MarketCache* cache = m_pMarketCache.load()) cache->AckToQueue(instrumentId);
}

void Md::SetClosing() { m_bClosing.store(true, std::memory_order_release); }

bool Md::HasStockMdFeed() const {
  Kelvo_AutoLock hold(&m_LoginLock);
  return m_pStockFeed != nullptr;
}

void Md::SetStockMdFeed(std::unique_ptr<StockMdFeed> feed) {
  DeleteStockMdFeed();
  PutFeed(m_pStockFeed, std::move(feed));
}

void Md::DeleteStockMdFeed() { ReleaseAndDelete(m_pStockFeed); }

bool Md::HasMainFeed() const {
  Kelvo_AutoLock hold(&m_LoginLock);
  return m_bUseKv.load() ? m_pKvFeed != nullptr : m_pCtpFeed != nullptr;
}

bool Md::IsMainFeedConnected() const {
  Kelvo_AutoLock hold(&m_LoginLock);
  return m_bUseKv.load() ? (m_pKvFeed && m_pKvFeed->IsConnected()) : (m_pCtpFeed && m_pCtpFeed->IsConnected());
}

bool Md::HasGlobalFeed() const {
  Kelvo_AutoLock hold(&m_LoginLock);
  return m_pGlobalFeed != nullptr;
}

bool Md::IsGlobalFeedConnected() const {
  Kelvo_AutoLock hold(&m_LoginLock);
  return m_pGlobalFeed && m_pGlobalFeed->IsConnected();
}

// The table lock covers only the lookup; the copy is made under the record's own lock. On false,
// out is untouched.
bool Md::GetLatestQuote(const char* instrumentId, DepthMarketData* out) {
  if (instrumentId == nullptr || out == nullptr) return false;
  MarketInfo* record = nullptr;
  {
    Kelvo_AutoLock hold(&m_TableLock);
    auto found = m_MarketTable.find(instrumentId);
    if (found == m_MarketTable.end()) return false;
    record = found->second;
  }
  record->GetDepthMarketData(out);
  return true;
}
