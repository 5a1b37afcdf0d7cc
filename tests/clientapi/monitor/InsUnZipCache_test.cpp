// The process-wide instrument cache: freshness, its file, downloads plain and
// compressed, waiting queries, and a download cut by a lost connection.
#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConnectedClient.h"
#include "InsUnZipCache.h"

using namespace monitortest;

namespace {

constexpr uint32_t kQuery = 0x40006;
constexpr uint32_t kRecord = 0x20040006;
constexpr uint32_t kZip = 0x2004002B;
constexpr uint32_t kCurrent = 0x40040011;

TEST(InsUnZipCacheFreshness, WindowsOfTheDay) {
  struct Case {
    uint32_t cacheDate, cacheTime, nowDate, nowTime;
    bool current;
  };
  const Case cases[] = {
      {20231206, 93000, 20231206, 195959, true},  {20231206, 93000, 20231206, 200000, true},
      {20231206, 93000, 20231206, 200001, false}, {20231206, 200500, 20231206, 235959, true},
      {20231206, 195959, 20231206, 200001, false}, {20231206, 200000, 20231206, 200001, true},
      {20231206, 0, 20231206, 80000, true},        {20231206, 0, 20231206, 80001, false},
      {20231206, 75959, 20231206, 80001, false},   {20231206, 80000, 20231206, 80001, true},
      {20231205, 235959, 20231206, 10000, false},  {0, 0, 20231206, 10000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsUnZipCache::IsCurrent(c.cacheDate, c.cacheTime, c.nowDate, c.nowTime), c.current)
        << c.cacheDate << " " << c.cacheTime << " at " << c.nowDate << " " << c.nowTime;
  }
}

InstrumentField Instrument(const char* id, const char* exchange = "SHFE") {
  InstrumentField record{};
  std::strcpy(record.InstrumentID, id);
  std::strcpy(record.ExchangeID, exchange);
  record.VolumeMultiple = 10;
  return record;
}

// An instrument id of a letter and a number.
std::string Numbered(char letter, int k) {
  std::string id(1, letter);
  id += std::to_string(k);
  return id;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string DateTime(uint32_t date, uint32_t time) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &date, 4);
  std::memcpy(bytes.data() + 4, &time, 4);
  return bytes;
}

// Raw deflate of a whole number of MiB of zeros, made quickly: after a full
// flush the deflater starts afresh, so once one MiB has come out as the one
// before, every further MiB is the same bytes again.
std::string DeflatedZeros(size_t mebibytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  std::string out, previous;
  char chunk[1 << 16];
  const auto deflateChunk = [&](const std::string& in, int flush) {
    std::string piece;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof chunk;
      deflate(&stream, flush);
      piece.append(chunk, sizeof chunk - stream.avail_out);
    } while (stream.avail_out == 0);
    return piece;
  };
  for (size_t k = 0; k < mebibytes; ++k) {
    const std::string piece = deflateChunk(zeros, Z_FULL_FLUSH);
    out += piece;
    if (piece == previous) {
      for (++k; k < mebibytes; ++k) out += piece;
      break;
    }
    previous = piece;
  }
  out += deflateChunk(std::string(), Z_FINISH);
  deflateEnd(&stream);
  return out;
}

// The process's peak resident size in KiB since the last ResetPeakMemory.
long PeakMemoryKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string Ids(const std::vector<Call>& calls) {
  std::string ids;
  for (const Call& call : calls) {
    ids += call.hasRecord ? std::string(call.record.c_str()) : std::string("-");
    ids += call.isLast ? "! " : " ";
  }
  return ids;
}

TEST(InsUnZipCacheFile, WholeRecordsLoadAndOnlyAnEightByteTailDatesThem) {
  const std::string path = InsUnZipCache::Instance()->CachePath();
  const std::string records = riskpeer::Bytes(Instrument("a1")) + riskpeer::Bytes(Instrument("b2")) +
                              riskpeer::Bytes(Instrument("c3"));
  WriteFile(path, records + DateTime(20231206, 93000));
  ResetInstrumentCache();
  EXPECT_EQ(InsUnZipCache::Instance()->Count(), 3u);
  EXPECT_EQ(InsUnZipCache::Instance()->CacheDate(), 20231206u);
  EXPECT_EQ(InsUnZipCache::Instance()->CacheTime(), 93000u);

  WriteFile(path, records + std::string(5, '\x01'));
  ResetInstrumentCache();
  EXPECT_EQ(InsUnZipCache::Instance()->Count(), 3u);
  EXPECT_EQ(InsUnZipCache::Instance()->CacheDate(), 0u);

  std::filesystem::remove(path);
  ResetInstrumentCache();
  EXPECT_EQ(InsUnZipCache::Instance()->Count(), 0u);
  EXPECT_NE(LogText().find("ins_cache cnt = 3"), std::string::npos);
}

class CacheDownload : public ConnectedClient {
 protected:
  void SetUp() override {
    std::filesystem::remove(InsUnZipCache::Instance()->CachePath());
    ResetInstrumentCache();
    Cache()->SetClock([] { return InsUnZipCache::Clock{20231206, 93000}; });
    ConnectedClient::SetUp();
  }
  void TearDown() override {
    ConnectedClient::TearDown();
    ResetInstrumentCache();
  }
  static InsUnZipCache* Cache() { return InsUnZipCache::Instance(); }

  void Query(const char* id, int requestId) {
    QryInstrumentField query{};
    std::strcpy(reinterpret_cast<char*>(&query), id);
    m_client->ReqQryInstrument(&query, requestId);
  }
  // Answers the request with these records as one message each.
  void SendRecords(const std::vector<InstrumentField>& records, uint32_t requestId, bool last = true) {
    for (size_t k = 0; k < records.size(); ++k) {
      ASSERT_TRUE(m_server.Send(kRecord, riskpeer::Bytes(records[k]), requestId,
                                last && k + 1 == records.size() ? 1 : 0));
    }
  }
};

TEST_F(CacheDownload, APlainDownloadFillsTheCacheAndItsFileAndAnswersInOrder) {
  Query("", 1);
  riskpeer::Frame request;
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000, &request));
  EXPECT_EQ(request.body.substr(400), DateTime(0, 0));
  const std::vector<InstrumentField> list = {Instrument("rb2405"), Instrument("cu2403"), Instrument("rb2405", "X")};
  SendRecords(list, 1);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 2));
  // The same id twice: one entry, in its first place, with the newer content.
  const std::vector<Call> calls = m_spi.Named("OnRspQryInstrument");
  EXPECT_EQ(Ids(calls), "rb2405 cu2403! ");
  EXPECT_EQ(std::string(calls[0].record.c_str() + 31), "X");
  EXPECT_FALSE(Cache()->Downloading());
  EXPECT_EQ(Cache()->CacheDate(), 20231206u);
  const std::string file = FileBytes(Cache()->CachePath());
  ASSERT_EQ(file.size(), 3 * 400 + 8u);  // the file holds every record as it came
  EXPECT_EQ(file.substr(1200), DateTime(20231206, 93000));
  EXPECT_FALSE(std::filesystem::exists(Cache()->TempPath()));

  // A current cache answers at once after the server's word, and the query
  // carries the cache's date and time.
  m_spi.Clear();
  Query("cu2403", 2);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 2, 5000, &request));
  EXPECT_EQ(request.body.substr(400), DateTime(20231206, 93000));
  ASSERT_TRUE(m_server.Send(kCurrent, std::string(4, '\0'), 2));
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 1));
  EXPECT_EQ(Ids(m_spi.Named("OnRspQryInstrument")), "cu2403! ");
}

TEST_F(CacheDownload, AQueryDuringADownloadWaitsAndAnUnknownIdGetsTheError) {
  Query("", 1);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000));
  Query("zz9999", 2);
  Query("rb2405", 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(m_server.Count(kQuery), 1u);  // the later queries send nothing
  EXPECT_EQ(Cache()->Waiting(), 3u);
  SendRecords({Instrument("rb2405")}, 1);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 3));
  const std::vector<Call> calls = m_spi.Named("OnRspQryInstrument");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].requestId, 1);
  EXPECT_EQ(calls[1].requestId, 2);
  EXPECT_FALSE(calls[1].hasRecord);
  EXPECT_EQ(calls[1].errorId, 10001);
  EXPECT_EQ(calls[1].errorMsg, "no instrument exist");
  EXPECT_TRUE(calls[1].isLast);
  EXPECT_EQ(calls[2].requestId, 3);
  EXPECT_EQ(std::string(calls[2].record.c_str()), "rb2405");
}

TEST_F(CacheDownload, ACompressedListIsTheCacheFileInPieces) {
  Query("", 7);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000));
  std::string first, second;
  for (int k = 0; k < 300; ++k) first += riskpeer::Bytes(Instrument(Numbered('a', k).c_str()));
  for (int k = 0; k < 200; ++k) second += riskpeer::Bytes(Instrument(Numbered('b', k).c_str()));
  second += DateTime(20231206, 201500);  // the server's date and time end the list
  ASSERT_TRUE(m_server.Send(kZip, riskpeer::Deflate(first), 7, 0));
  ASSERT_TRUE(m_server.Send(kZip, riskpeer::Deflate(second), 7, 1));
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 500));
  EXPECT_EQ(Cache()->Count(), 500u);
  EXPECT_EQ(Cache()->CacheTime(), 201500u);
  EXPECT_EQ(FileBytes(Cache()->CachePath()), first + second);
}

TEST_F(CacheDownload, AListThatDoesNotInflateIsNotStampedCurrent) {
  Query("", 7);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000));
  std::string list;
  for (int k = 0; k < 50; ++k) list += riskpeer::Bytes(Instrument(Numbered('a', k).c_str()));
  list += DateTime(20231206, 201500);
  const std::string packed = riskpeer::Deflate(list);
  ASSERT_TRUE(m_server.Send(kZip, packed.substr(0, packed.size() / 2), 7, 1));
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 1));
  EXPECT_EQ(Cache()->CacheDate(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Cache()->CachePath()));
  EXPECT_FALSE(std::filesystem::exists(Cache()->TempPath()));
}

// About 1 MB on the wire that would inflate to 1 GiB: the download is given
// up after a bounded number of records, in bounded memory, and the next
// query after the next login downloads afresh.
class BombDownload : public CacheDownload {
 protected:
  // Inflating takes seconds on a loaded machine: no heartbeat runs out meanwhile.
  MonitorTimings Timings() override {
    MonitorTimings timings = FastTimings();
    timings.idleMs = 600000;
    return timings;
  }
};

TEST_F(BombDownload, ACompressedBombIsGivenUpInBoundedMemory) {
  const std::string bomb = DeflatedZeros(1024);
  ASSERT_LT(bomb.size(), size_t{1100} * 1024);
  Query("rb2405", 1);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000));
  ResetPeakMemory();
  const long before = PeakMemoryKiB();
  ASSERT_TRUE(m_server.Send(kZip, bomb, 1, 1));
  // The cache's lock is held while it inflates; the log is read only after
  // that, as it lives in the same folder as the temporary file.
  ASSERT_TRUE(Eventually([&] { return !Cache()->Downloading(); }, 60000));
  const long grown = PeakMemoryKiB() - before;
  RecordProperty("BombBytes", static_cast<int>(bomb.size()));
  RecordProperty("PeakMemoryKiB", static_cast<int>(PeakMemoryKiB()));
  RecordProperty("PeakGrowthKiB", static_cast<int>(grown));
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(grown, 64 * 1024);  // the sanitizer's own memory is not ours to bound
#else
  EXPECT_LT(PeakMemoryKiB(), 64 * 1024) << "grew by " << grown << " KiB";
#endif
  EXPECT_FALSE(Cache()->Downloading());
  EXPECT_FALSE(std::filesystem::exists(Cache()->TempPath()));
  EXPECT_FALSE(std::filesystem::exists(Cache()->CachePath()));
  EXPECT_EQ(Cache()->CacheDate(), 0u);
  EXPECT_EQ(Cache()->Waiting(), 1u);  // the query waits for a download that completes
  const std::string log = LogText();
  size_t errors = 0;
  for (size_t at = log.find("more than 1000000 instruments"); at != std::string::npos;
       at = log.find("more than 1000000 instruments", at + 1)) {
    ++errors;
  }
  EXPECT_EQ(errors, 1u);

  m_server.CloseClients();
  ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 2));
  ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  m_server.AnswerRecords(0x40009, {riskpeer::Bytes(RspUserLoginField{})}, sizeof(RspUserLoginField));
  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  m_client->ReqUserLogin(&login, 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspUserLogin", 1));
  Query("rb2405", 3);
  riskpeer::Frame request;
  ASSERT_TRUE(m_server.WaitFor(kQuery, 2, 5000, &request));
  EXPECT_EQ(request.header.requestId, 3u);
  EXPECT_EQ(request.body.substr(400), DateTime(0, 0));
  SendRecords({Instrument("rb2405")}, 3);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 2));
  EXPECT_EQ(Ids(m_spi.Named("OnRspQryInstrument")), "rb2405! rb2405! ");
  EXPECT_EQ(Cache()->CacheDate(), 20231206u);
}

TEST_F(CacheDownload, ADisconnectInTheMiddleOfADownloadRecoversAfterTheNextLogin) {
  Query("", 1);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 1, 5000));
  SendRecords({Instrument("rb2405")}, 1, false);  // the list is not finished
  ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(Cache()->TempPath()); }));
  m_server.CloseClients();
  ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 2));
  EXPECT_FALSE(Cache()->Downloading());
  EXPECT_FALSE(std::filesystem::exists(Cache()->TempPath()));
  EXPECT_EQ(Cache()->CacheDate(), 0u);
  EXPECT_EQ(Cache()->Waiting(), 1u);  // the first query still waits
  ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  // The next query starts a new download, whose end answers both.
  Query("", 2);
  ASSERT_TRUE(m_server.WaitFor(kQuery, 2, 5000));
  SendRecords({Instrument("rb2405"), Instrument("cu2403")}, 2);
  ASSERT_TRUE(m_spi.WaitFor("OnRspQryInstrument", 4));
  EXPECT_EQ(Ids(m_spi.Named("OnRspQryInstrument")), "rb2405 cu2403! rb2405 cu2403! ");
  EXPECT_EQ(Cache()->CacheDate(), 20231206u);
}

}  // namespace
