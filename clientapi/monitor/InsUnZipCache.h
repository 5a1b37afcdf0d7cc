#pragma once
// The process-wide instrument cache of the risk-monitor library. Instrument
// queries never get the server's records directly: a query waits here, the
// server either confirms that the cached copy is current or sends the list
// (record by record or compressed), the cache is brought up to date, and then
// every waiting query is answered from the cache. The list survives restarts
// in kv_tmp/ins_cache.dat beside the program: the 400-byte records in arrival
// order, then the date (yyyymmdd) and time (hhmmss) of the download.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "KVMonitorRecords.h"
#include "Kelvo_FileStream.h"
#include "Kelvo_Lock.h"

class CKVMonitorClientSpi;
class InvestorMoneyUnZip;

class InsUnZipCache {
 public:
  static constexpr uint32_t RecordSize = 400;
  static constexpr int32_t NoInstrumentError = 10001;
  // More records than this in one compressed download cannot be a real list:
  // the download is given up.
  static constexpr uint32_t MaxDownloadRecords = 1000000;

  // The local date (yyyymmdd) and time (hhmmss) now.
  struct Clock {
    uint32_t date;
    uint32_t time;
  };
  using ClockSource = std::function<Clock()>;

  InsUnZipCache();
  ~InsUnZipCache();
  InsUnZipCache(const InsUnZipCache&) = delete;
  InsUnZipCache& operator=(const InsUnZipCache&) = delete;

  // The cache of the process, or null outside the library's start-up and clean-up.
  static InsUnZipCache* Instance();
  static void Create();
  static void Destroy();

  // Reads the cache file of the installation folder.
  void Load();
  // For a query: false when a download is running (the query waits and
  // nothing is sent); true to send the request with the cache date and time.
  // Either way the query is answered from the cache when the list is current.
  bool CheckAndQueue(const void* api, CKVMonitorClientSpi* spi, int requestId, const InstrumentField* query,
                     uint32_t* cacheDate, uint32_t* cacheTime);
  // One instrument record (message 0x20040006).
  void OnRecord(const char* body, uint32_t length, const void* api, int requestId, bool isLast);
  // A piece of the compressed list (message 0x2004002B), inflated through the
  // connection's inflater.
  void OnZip(const char* body, uint32_t length, const void* api, int requestId, bool isLast,
             InvestorMoneyUnZip& unzip);
  // The server's word that the cached copy is current (message 0x40040011),
  // and the end of a download: every waiting query is answered.
  void AnswerWaiting();
  // The connection of api was lost: its download is given up.
  void Abandon(const void* api);

  static bool IsCurrent(uint32_t cacheDate, uint32_t cacheTime, uint32_t nowDate, uint32_t nowTime);

  // For tests.
  void SetClock(ClockSource clock);
  size_t Count();
  uint32_t CacheDate();
  uint32_t CacheTime();
  bool Downloading();
  size_t Waiting();
  const std::string& CachePath() const { return m_cachePath; }
  const std::string& TempPath() const { return m_tempPath; }

 private:
  struct InsInfoItem {
    InstrumentField record;
  };
  struct InsQryItemRef {
    int requestId;
    CKVMonitorClientSpi* spi;
    char filter[102];  // instrument 0, exchange 31, exchange instrument 40, product 71
  };

  Clock Now();
  void Upsert(const char* record);
  bool BelongsToDownload(const void* api, int requestId) const;
  void OpenTempFileLocked();
  void FinishFileLocked();
  void DropTempFileLocked();
  // The pending download ends without a new cache; waiting queries go on waiting.
  void AbandonLocked();
  void Answer(const InsQryItemRef& query);

  Kelvo_Lock m_lock;  // dates, flags, pending download, file
  uint32_t m_date;
  uint32_t m_time;
  bool m_downloading;
  const void* m_pendingApi;
  int m_pendingRequest;
  uint32_t m_downloadRecords;  // inflated so far by the pending download
  bool m_openFile;
  Kelvo_FileStream m_file;
  std::string m_cachePath;
  std::string m_tempPath;
  ClockSource m_clock;

  std::mutex m_itemsLock;  // the records: written on the socket thread, read by tests
  std::vector<std::unique_ptr<InsInfoItem>> m_items;
  std::unordered_map<std::string, InsInfoItem*> m_byId;

  std::mutex m_waitingLock;
  std::deque<InsQryItemRef> m_waiting;
};
