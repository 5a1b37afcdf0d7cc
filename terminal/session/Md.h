#pragma once
// The terminal's market-data manager. It owns the feeds (the main feed, CTP or
// KV by the market-data type, and the global feed) and keeps the stock-index
// feed the market view starts; it turns connection and login events into
// window messages, asks every connected feed to log in whenever a front
// connects, keeps the latest quote of every instrument, and hands each quote
// to the data manager (type 66) and to the quote throttle.
//
// Threads: the feeds call the On... operations on their interface threads,
// up to three at once; everything else runs on the user-interface thread.
// Feeds are taken out of place under the login lock and released outside it,
// so a login request never reaches a feed being released.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "DepthMarketData.h"
#include "Kelvo_Lock.h"
#include "MdApiRecords.h"
#include "MdServerList.h"
#include "WndHandle.h"

class ConfigObject;
class CtpMdFeed;
class GlobalMdFeed;
class Kelvo_Log;
class KvMdFeed;
class MarketCache;
class MarketInfo;
class StockMdFeed;

class Md {
 public:
  // Feed kinds of the connection events.
  static constexpr int MainFeed = 0;
  static constexpr int GlobalFeed = 1;
  // Feed kinds of the market view's subscriptions.
  static constexpr int SubscribeMain = 1;
  static constexpr int SubscribeGlobal = 2;

  // config: the application's configuration object, borrowed; null runs with
  // the defaults (market delay 15, no servers).
  Md(Kelvo_Log* log, ConfigObject* config);
  // Releases and frees every feed, then the throttle, then the quote table.
  ~Md();
  Md(const Md&) = delete;
  Md& operator=(const Md&) = delete;

  // ---- the feeds, on their interface threads ----
  void OnFrontConnected(int feedKind);
  void OnFrontDisconnected(int feedKind);
  void OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int requestId, bool isLast);
  void OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId, bool isLast);
  void OnRtnDepthMarketData(DepthMarketData* quote);
  // Asks the main feed and then the global feed, each when it exists and is
  // connected, to log in with the id. 0.
  int ReqUserLogin(int requestId);

  // ---- the user-interface thread ----
  void SetMarketWnd(WndHandle wnd);
  // The frame's window, target of the first 1079/1080; 0 posts nothing there.
  void SetMainWnd(WndHandle wnd);
  // The first group marked default that has servers, copied; none leaves the selection.
  void SelectMdServerGroup();
  // 1 the KV feed, else the CTP feed; from the next Init on.
  void SetMdType(int type);
  void Init();
  void Release();
  // Kind 1 the main feed, 2 the global feed. The feed's result for kind 1, else 0.
  int SubscribeMarketData(char* instrumentIds[], int count, int feedKind);
  void OnQuoteShown(const char* instrumentId);
  // Set once the user has confirmed the exit; quotes are dropped from then on.
  void SetClosing();

  // The stock-index feed the market view started; Md frees it at the end
  // when the view has not.
  bool HasStockMdFeed() const;
  void SetStockMdFeed(std::unique_ptr<StockMdFeed> feed);
  // Releases and frees it, when there is one.
  void DeleteStockMdFeed();

  bool UsesKvFeed() const { return m_bUseKv.load(); }
  bool HasMainFeed() const;
  bool IsMainFeedConnected() const;
  bool HasGlobalFeed() const;
  bool IsGlobalFeedConnected() const;
  bool HasServerGroup() const { return m_SelectedGroup.has_value(); }
  MarketCache* GetMarketCache() const { return m_pMarketCache.load(); }
  // The latest quote of the instrument into out; false when none arrived.
  bool GetLatestQuote(const char* instrumentId, DepthMarketData* out);

 private:
  template <class Feed>
  std::unique_ptr<Feed> TakeFeed(std::unique_ptr<Feed>& slot);
  template <class Feed>
  void PutFeed(std::unique_ptr<Feed>& slot, std::unique_ptr<Feed> feed);
  template <class Feed>
  void ReleaseAndDelete(std::unique_ptr<Feed>& slot);
  void PostToMainWnd(uint32_t message, int feedKind);
  void PostToMarketWnd(uint32_t message);

  Kelvo_Log* m_pLog;          // borrowed
  ConfigObject* m_pConfig;    // borrowed; may be null
  std::atomic<WndHandle> m_hMarketWnd{0};
  std::atomic<WndHandle> m_hMainWnd{0};
  std::atomic<bool> m_bClosing{false};
  std::atomic<bool> m_bUseKv{false};

  Kelvo_Lock m_TableLock;  // guards m_MarketTable
  std::unordered_map<std::string, MarketInfo*> m_MarketTable;  // owned records

  std::atomic<MarketCache*> m_pMarketCache{nullptr};  // owned; made by the first Init

  // Changed only on the user-interface thread and only under the login lock,
  // which also serialises the login requests and the login counter.
  mutable Kelvo_Lock m_LoginLock;
  int m_nLoginCount = 0;
  std::unique_ptr<CtpMdFeed> m_pCtpFeed;
  std::unique_ptr<KvMdFeed> m_pKvFeed;
  std::unique_ptr<GlobalMdFeed> m_pGlobalFeed;
  std::unique_ptr<StockMdFeed> m_pStockFeed;
  std::optional<MdServerGroupCopy> m_SelectedGroup;
};
