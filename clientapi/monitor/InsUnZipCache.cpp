/*
 * Holds the instrument records in memory, one per id, and answers queries from them. CheckAndQueue
 * puts a query on the waiting list and, when the stored date and time are out of date, makes its
 * api and request id the pending download. OnRecord and OnZip also store records of other
 * requests, but write the temporary file only for the pending one; once complete, that file
 * replaces the cache file. AnswerWaiting then empties the waiting list through Answer. m_itemsLock
 * is taken inside m_lock, so code holding m_itemsLock must not take m_lock.
 */
#include "InsUnZipCache.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "KVClientLog.h"
#include "KVMonitorClientSpi.h"
#include "Kelvo_AutoLock.h"
#include "InvestorMoneyUnZip.h"
#include "Kelvo_FileSafeCopy.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"
#include "OsFiles.h"

namespace {

std::atomic<InsUnZipCache*> g_cache{nullptr};

InsUnZipCache::Clock LocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0; 5 March 2024, 09:07:02 becomes date 20240305 and
  // time 90702.
  return InsUnZipCache::Clock{
      static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday),
      static_cast<uint32_t>(local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec)};
}

// The length is bounded by the field size because an id that fills the field has no terminating
// zero.
std::string IdOf(const char* record) { return std::string(record, strnlen(record, sizeof(InstrumentField::InstrumentID))); }

}  // namespace

InsUnZipCache::InsUnZipCache()
    : m_date(0), m_time(0), m_downloading(false), m_pendingApi(nullptr), m_pendingRequest(0), m_downloadRecords(0),
      m_openFile(false),
      m_clock(&LocalClock) {
  Kelvo_String folder;
  Kelvo_GetExePath(&folder);
  m_cachePath = std::string(folder.c_str()) + "/kv_tmp/ins_cache.dat";
  char temp[32];
  // The process id in the name keeps two processes that run from the same folder from writing into
  // one temporary file.
  std::snprintf(temp, sizeof temp, "/kv_tmp/%d.dat", static_cast<int>(getpid()));
  m_tempPath = std::string(folder.c_str()) + temp;
  m_byId.reserve(4099);
}

InsUnZipCache::~InsUnZipCache() {
  Kelvo_AutoLock guard(&m_lock);
  DropTempFileLocked();
}

InsUnZipCache* InsUnZipCache::Instance() { return g_cache.load(std::memory_order_acquire); }

void InsUnZipCache::Create() {
  if (g_cache.load() != nullptr) return;
  InsUnZipCache* cache = new InsUnZipCache;
  // Loaded before the pointer is published: the release store and the acquire load in Instance
  // make sure that whoever sees the cache also sees its records.
  cache->Load();
  g_cache.store(cache, std::memory_order_release);
}

void InsUnZipCache::Destroy() { delete g_cache.exchange(nullptr); }

void InsUnZipCache::SetClock(ClockSource clock) {
  Kelvo_AutoLock guard(&m_lock);
  // An empty function falls back to the local clock, since calling an empty std::function throws.
  m_clock = clock ? std::move(clock) : ClockSource(&LocalClock);
}

InsUnZipCache::Clock InsUnZipCache::Now() {
  Kelvo_AutoLock guard(&m_lock);
  return m_clock();
}

// A day has three periods, split at 08:00:00 and 20:00:00, and a list is current only within the
// period it was loaded in or a later one of the same date. A list of 73000 is current at 80000 but
// not at 80001; one of 93000 serves until 200000.
bool InsUnZipCache::IsCurrent(uint32_t cacheDate, uint32_t cacheTime, uint32_t nowDate, uint32_t nowTime) {
  if (cacheDate != nowDate) return false;
  if (nowTime <= 80000) return true;
  if (nowTime <= 200000) return cacheTime >= 80000;
  return cacheTime >= 200000;
}

void InsUnZipCache::Load() {
  Kelvo_FileStream file;
  uint32_t date = 0;
  uint32_t time = 0;
  if (file.Open(m_cachePath.c_str(), O_RDONLY) >= 0 && file.IsOpen()) {
    char record[RecordSize];
    for (;;) {
      const int n = file.Read(record, static_cast<int>(RecordSize));
      // A file with two records has 808 bytes and is read as 400, 400 and 8. Any other last length
      // leaves date and time at 0: the records stay usable, but the list counts as out of date.
      if (n == static_cast<int>(RecordSize)) {
        Upsert(record);
        continue;
      }
      if (n == 8) {
        std::memcpy(&date, record, 4);
        std::memcpy(&time, record + 4, 4);
      }
      break;
    }
    file.Close();
  }
  {
    Kelvo_AutoLock guard(&m_lock);
    m_date = date;
    m_time = time;
  }
  KVClientLog::Trace(0, "<app> - kv_api_init %u:%06u,ins_cache cnt = %d\n", date, time, static_cast<int>(Count()));
}

void InsUnZipCache::Upsert(const char* record) {
  std::lock_guard<std::mutex> guard(m_itemsLock);
  const std::string id = IdOf(record);
  auto found = m_byId.find(id);
  InsInfoItem* item = nullptr;
  if (found == m_byId.end()) {
    // Each item has its own allocation, so the raw pointers in m_byId stay valid when the vector
    // grows. A known id is overwritten in place and keeps its position in the list.
    m_items.push_back(std::make_unique<InsInfoItem>());
    item = m_items.back().get();
    m_byId.emplace(id, item);
  } else {
    item = found->second;
  }
  std::memcpy(&item->record, record, RecordSize);
}

bool InsUnZipCache::CheckAndQueue(const void* api, CKVMonitorClientSpi* spi, int requestId,
                                  const InstrumentField* query, uint32_t* cacheDate, uint32_t* cacheTime) {
  const Clock now = Now();
  InsQryItemRef ref{};
  ref.requestId = requestId;
  ref.spi = spi;
  if (query != nullptr) {
    const char* bytes = reinterpret_cast<const char*>(query);
    // Each copy is one byte shorter than its slot in the zeroed filter, so every part ends with a
    // zero byte.
    std::memcpy(ref.filter, bytes, 30);             // instrument id
    std::memcpy(ref.filter + 31, bytes + 31, 8);    // exchange id
    std::memcpy(ref.filter + 40, bytes + 61, 30);   // exchange instrument id
    std::memcpy(ref.filter + 71, bytes + 92, 30);   // product id
  }
  bool send = true;
  {
    Kelvo_AutoLock guard(&m_lock);
    if (cacheDate != nullptr) *cacheDate = m_date;
    if (cacheTime != nullptr) *cacheTime = m_time;
    // Three cases: a running download sends nothing, an outdated list makes this query the pending
    // download, and a current list sends the request without starting one.
    if (m_downloading) {
      send = false;
    } else if (!IsCurrent(m_date, m_time, now.date, now.time)) {
      m_downloading = true;
      m_pendingApi = api;
      m_pendingRequest = requestId;
      m_downloadRecords = 0;
      // The file is opened only when the first record arrives, so a server that just confirms the
      // cached copy causes no temporary file.
      m_openFile = true;
    }
  }
  std::lock_guard<std::mutex> waiting(m_waitingLock);
  m_waiting.push_back(ref);
  return send;
}

bool InsUnZipCache::BelongsToDownload(const void* api, int requestId) const {
  // m_downloading has to be tested too: AnswerWaiting clears only that flag and leaves the old api
  // and request id behind. The caller holds m_lock.
  return m_downloading && m_pendingApi == api && m_pendingRequest == requestId;
}

void InsUnZipCache::OpenTempFileLocked() {
  if (!m_openFile) return;
  // Cleared before the open, so there is one attempt per download. If it fails, the records still
  // reach memory and only the file is skipped.
  m_openFile = false;
  OsLayer::MakeParentFolders(m_tempPath.c_str());
  m_file.Open(m_tempPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
}

void InsUnZipCache::FinishFileLocked() {
  if (!m_file.IsOpen()) return;
  // Date, then time, as Load expects them after the last record; the caller has set both. The
  // rename comes after the close, so the cache file is replaced only by a finished one.
  m_file.Write(static_cast<unsigned int>(m_date));
  m_file.Write(static_cast<unsigned int>(m_time));
  m_file.Close();
  Kelvo_FileSafeRename(m_tempPath.c_str(), m_cachePath.c_str(), 1);
}

void InsUnZipCache::DropTempFileLocked() {
  if (m_file.IsOpen()) m_file.Close();
  OsLayer::RemoveFile(m_tempPath.c_str());
}

void InsUnZipCache::OnRecord(const char* body, uint32_t length, const void* api, int requestId, bool isLast) {
  // Zero-filled, so a body of 392 bytes leaves the last 8 bytes zero; a longer body is cut at 400.
  char record[RecordSize] = {};
  std::memcpy(record, body, length < RecordSize ? length : RecordSize);
  uint32_t date = 0;
  uint32_t time = 0;
  {
    Kelvo_AutoLock guard(&m_lock);
    const bool pending = BelongsToDownload(api, requestId);
    if (pending) OpenTempFileLocked();
    Upsert(record);
    if (pending && m_file.IsOpen()) m_file.Write(record, static_cast<int>(RecordSize));
    if (isLast && pending) {
      m_downloading = false;
      m_pendingApi = nullptr;
      // Single records bring no server time, so the local clock stamps the list. m_clock is called
      // directly because Now would take m_lock again.
      const Clock now = m_clock();
      m_date = now.date;
      m_time = now.time;
      FinishFileLocked();
    }
    date = m_date;
    time = m_time;
  }
  if (!isLast) return;
  KVClientLog::Trace(3, "<app> - do_write_ins_cache %u:%06u\n", date, time);
  AnswerWaiting();
}

void InsUnZipCache::OnZip(const char* body, uint32_t length, const void* api, int requestId, bool isLast,
                          InvestorMoneyUnZip& unzip) {
  KVClientLog::Trace(3, "InsUnZipCache OnRstQryInstrument_Zip");
  {
    // Held while inflating: the file is written as the records come, and a
    // lost connection must not drop it meanwhile.
    Kelvo_AutoLock guard(&m_lock);
    const bool pending = BelongsToDownload(api, requestId);
    if (pending) OpenTempFileLocked();
    // The limit covers all pieces of the pending download together; a piece of another request is
    // counted from 0.
    uint32_t counted = pending ? m_downloadRecords : 0;
    bool overLimit = false;
    const int result = unzip.InflateRuns(body, length, RecordSize, [&](char* records, uint32_t count) {
      // Written as a subtraction so that nothing overflows: counted never exceeds the limit. With
      // 999,000 counted, a full run of 1,024 records is more than the 1,000 left and stops the
      // inflation.
      if (count > MaxDownloadRecords - counted) {
        overLimit = true;
        return false;
      }
      counted += count;
      if (pending && m_file.IsOpen()) m_file.Write(records, static_cast<int>(count * RecordSize));
      for (uint32_t k = 0; k < count; ++k) Upsert(records + static_cast<size_t>(k) * RecordSize);
      return true;
    });
    if (overLimit) {
      // Given up as a cut download is: the waiting queries wait for the next one.
      KVClientLog::Trace(1, "InsUnZipCache OnRstQryInstrument_Zip more than %u instruments, download given up",
                         MaxDownloadRecords);
      if (pending) AbandonLocked();
      return;
    }
    if (pending) {
      m_downloadRecords = counted;
      // Each piece is a deflate stream of its own. A last piece of 808 bytes gives two records and
      // the 8-byte stamp; a middle piece must leave 0 bytes over, and then the download simply
      // stays pending.
      const uint32_t trailing = unzip.TrailingBytes();
      if (result != Z_STREAM_END) {
        // A list that does not inflate is no complete download: nothing is
        // stamped current and the partial file goes.
        KVClientLog::Trace(1, "InsUnZipCache OnRstQryInstrument_Zip inflate error after %u bytes",
                           unzip.Records() * RecordSize + trailing);
        m_downloading = false;
        m_pendingApi = nullptr;
        DropTempFileLocked();
      } else if (isLast && trailing == 8) {
        // The last piece ends with the server's date and time.
        std::memcpy(&m_date, unzip.Trailing(), 4);
        std::memcpy(&m_time, unzip.Trailing() + 4, 4);
        m_downloading = false;
        m_pendingApi = nullptr;
        KVClientLog::Trace(3, "InsUnZipCache OnRstQryInstrument_Zip %u:%06u\n", m_date, m_time);
        if (m_file.IsOpen()) {
          m_file.Write(unzip.Trailing(), 8);
          m_file.Close();
          Kelvo_FileSafeRename(m_tempPath.c_str(), m_cachePath.c_str(), 1);
        }
      } else if (isLast || trailing != 0) {
        // Pieces hold whole records; only the last one ends with the date and time.
        m_downloading = false;
        m_pendingApi = nullptr;
        DropTempFileLocked();
      }
    }
  }
  // Called after m_lock is released, because AnswerWaiting takes it and runs client callbacks.
  // Queries are answered even if the last piece was bad: they get the records held so far, while
  // the old date and time stay.
  if (isLast) AnswerWaiting();
}

void InsUnZipCache::AbandonLocked() {
  m_downloading = false;
  m_pendingApi = nullptr;
  m_openFile = false;
  DropTempFileLocked();
}

void InsUnZipCache::Abandon(const void* api) {
  Kelvo_AutoLock guard(&m_lock);
  // Only the connection that started the download can give it up; losing another one changes
  // nothing. The next CheckAndQueue can then start a new download.
  if (!m_downloading || m_pendingApi != api) return;
  KVClientLog::Trace(3, "InsUnZipCache download given up: connection lost");
  AbandonLocked();
}

void InsUnZipCache::AnswerWaiting() {
  std::deque<InsQryItemRef> queries;
  {
    std::lock_guard<std::mutex> waiting(m_waitingLock);
    // Swapped out so that callbacks run without m_waitingLock; a query queued meanwhile lands in
    // the emptied list and waits for the next round.
    queries.swap(m_waiting);
  }
  for (const InsQryItemRef& query : queries) Answer(query);
  Kelvo_AutoLock guard(&m_lock);
  // Needed when the server confirms the copy although it looked outdated here: no record ends that
  // download, and with the flag left set later queries would wait without sending a request.
  m_downloading = false;
}

void InsUnZipCache::Answer(const InsQryItemRef& query) {
  KVClientLog::Trace(0, "do_load_ins_cache begin.");
  RspInfoField missing{};
  missing.ErrorID = NoInstrumentError;
  std::strcpy(missing.ErrorMsg, "no instrument exist");
  std::lock_guard<std::mutex> guard(m_itemsLock);
  if (query.filter[0] != '\0') {
    const std::string id(query.filter, strnlen(query.filter, 31));
    auto found = m_byId.find(id);
    if (found != m_byId.end()) {
      // The callback gets a copy, so the cached record stays out of the client's reach.
      // m_itemsLock is held during the callback, so the client must not call back into Count.
      InstrumentField record = found->second->record;
      if (query.spi != nullptr) query.spi->OnRspQryInstrument(&record, nullptr, query.requestId, true);
      KVClientLog::Trace(0, "do_load_ins_cache end. cnt = %d", 1);
    } else {
      if (query.spi != nullptr) query.spi->OnRspQryInstrument(nullptr, &missing, query.requestId, true);
      KVClientLog::Trace(0, "do_load_ins_cache end. cnt = %d", 0);
    }
    return;
  }
  // Without this case the loop below would make no callback at all, and the client would never see
  // the end of its query.
  if (m_items.empty()) {
    if (query.spi != nullptr) query.spi->OnRspQryInstrument(nullptr, &missing, query.requestId, true);
    KVClientLog::Trace(0, "do_load_ins_cache end. cnt = %d", 0);
    return;
  }
  for (size_t k = 0; k < m_items.size(); ++k) {
    InstrumentField record = m_items[k]->record;
    if (query.spi != nullptr) query.spi->OnRspQryInstrument(&record, nullptr, query.requestId, k + 1 == m_items.size());
  }
  KVClientLog::Trace(0, "do_load_ins_cache end. cnt = %d", static_cast<int>(m_items.size()));
}

size_t InsUnZipCache::Count() {
  std::lock_guard<std::mutex> guard(m_itemsLock);
  return m_items.size();
}

uint32_t InsUnZipCache::CacheDate() {
  Kelvo_AutoLock guard(&m_lock);
  return m_date;
}

uint32_t InsUnZipCache::CacheTime() {
  Kelvo_AutoLock guard(&m_lock);
  return m_time;
}

// True from the moment CheckAndQueue lets the request go, before any record has arrived.
bool InsUnZipCache::Downloading() {
  Kelvo_AutoLock guard(&m_lock);
  return m_downloading;
}

// Queries that AnswerWaiting has already taken out no longer count, even if their callbacks have
// yet to run.
size_t InsUnZipCache::Waiting() {
  std::lock_guard<std::mutex> guard(m_waitingLock);
  return m_waiting.size();
}
