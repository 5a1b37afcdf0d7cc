#pragma once
// The terminal's catalogue of instruments, filled once per trading day by the
// start-up query chain from the instrument table of config.dat or from the risk
// server, plus the short product names of contract.xml.
//
// Threads: filled and cleared on the user-interface thread; read from it and
// from the data manager thread, also while a reconnection clears and refills
// it, so the id map, the list and the product map are read under a shared lock
// and changed under the exclusive one. An InstrumentInfo that the store took is
// never freed while the store lives: positions, summaries and the risk engine
// keep pointers to it. Clear keeps the objects aside by id, and the next load
// of the same ids hands the same objects back.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "InstrumentInfo.h"

class ConfigDB;
class Kelvo_Log;
class PublicData;
struct KelvoDBParam;

class InstrumentManager {
 public:
  // None of the three is owned. The trading day of publicData dates the cache.
  InstrumentManager(ConfigDB* configDB, Kelvo_Log* log, const PublicData* publicData);
  virtual ~InstrumentManager();
  InstrumentManager(const InstrumentManager&) = delete;
  InstrumentManager& operator=(const InstrumentManager&) = delete;

  // Takes ownership. The first instrument added under an id keeps the id; a
  // later one stays in the vector only. The first exchange seen for a product is
  // recorded.
  void AddInstrument(InstrumentInfo* instrument);
  // Exact, case-sensitive look-up by id; null when absent.
  InstrumentInfo* FindInstrument(const char* instrumentId) const;
  // The first instrument in id order whose id equals this one ignoring the case
  // of ASCII letters.
  InstrumentInfo* FindInstrumentNoCase(const char* instrumentId) const;
  // The twin option: the last 'P' (or 'C') of the id turned into 'C' (or 'P').
  InstrumentInfo* FindCallOf(const char* putId) const;
  InstrumentInfo* FindPutOf(const char* callId) const;
  // In the order added, duplicate ids included; null outside 0 .. GetCount() - 1.
  InstrumentInfo* GetAt(int index) const;
  int GetCount() const;
  // Appends one instrument per id, in id order; the store keeps owning them.
  void GetAllInstruments(std::vector<InstrumentInfo*>& instruments) const;

  // Null, logged, when the product is unknown.
  const char* GetExchangeOfProduct(const char* productId) const;
  bool HasProduct(const char* productId) const;
  // The product id, in the case the store holds it, of the first futures
  // instrument whose product equals this one ignoring case; null when none.
  const char* FindFuturesProduct(const char* productId) const;
  // Links every option to its underlying; returns the instrument count. Call it
  // once the catalogue is complete (and, after a server query, saved): re-added
  // ids get their kept objects back first.
  int LinkOptionUnderlyings();

  // True when the catalogue came from the cache table; false when the table is
  // stale (no marker row, a marker older than the trading day, no instrument
  // row) or unreadable, and the instruments must be queried from the server.
  bool LoadInstrumentCache();
  // Rewrites the cache table from the vector in one transaction: all of it or,
  // on any failure, nothing (the previous cache stays). True when committed.
  bool SaveInstrumentCache();
  // Reads the short product names of contract.xml in the installation folder.
  void LoadContractXml();
  // The short name of the product, or productId itself when there is none.
  const char* GetProductShortName(const char* exchangeId, const char* productId) const;
  // Empties the catalogue (the product and short-name maps stay) and returns true
  // when it is empty. The objects are kept aside, not freed.
  bool Clear();
  // Changes whenever what an id finds may have changed (an instrument added,
  // the catalogue cleared, kept objects put back or options linked anew), so a
  // holder of looked-up pointers knows when to look them up again.
  uint64_t GetGeneration() const { return m_generation.load(std::memory_order_acquire); }

 private:
  // Adds an object the store already owns; the caller holds the exclusive lock.
  void Insert(InstrumentInfo* instrument);
  // The look-up for a caller that holds the lock.
  InstrumentInfo* FindLocked(const char* instrumentId) const;
  void NextGeneration() { m_generation.fetch_add(1, std::memory_order_acq_rel); }
  // Puts each kept object back in place of the new object loaded under its id.
  void RestoreRetainedInstruments();
  // The kept object for the id of a freshly loaded one, the difference logged;
  // null when none is kept.
  InstrumentInfo* TakeRetained(const InstrumentInfo& loaded);
  InstrumentInfo* FindTwin(const char* id, char from, char to) const;
  bool ExecuteSaveStep(const char* sql, const KelvoDBParam* params, int count);
  void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

  ConfigDB* m_configDB;
  Kelvo_Log* m_log;
  const PublicData* m_publicData;
  // Guards m_instruments, m_byId and m_productExchange.
  mutable std::shared_mutex m_catalogueLock;
  std::atomic<uint64_t> m_generation{0};
  // Every object the store ever took; freed only by the destructor.
  std::vector<std::unique_ptr<InstrumentInfo>> m_owned;
  std::vector<InstrumentInfo*> m_instruments;
  // Hashed: FindInstrument runs on every quote. Id order is made when asked for.
  struct IdHash {
    using is_transparent = void;
    size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>()(id); }
  };
  std::unordered_map<std::string, InstrumentInfo*, IdHash, std::equal_to<>> m_byId;
  // Objects of the catalogue before the last Clear, by id, until a load of the
  // same id takes them back.
  std::map<std::string, InstrumentInfo*, std::less<>> m_retained;
  std::map<std::string, std::string, std::less<>> m_productExchange;
  // "exchange+product" to the product's short name.
  std::map<std::string, std::string, std::less<>> m_shortNames;
};
