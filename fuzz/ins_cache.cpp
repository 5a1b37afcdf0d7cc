// The instrument cache file kv_tmp/ins_cache.dat as the library reads it at
// start-up, then a query answered from what was read: with no filter, and
// with the file's first record as the filter.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "InsUnZipCache.h"
#include "KVMonitorRecords.h"
#include "ReadingMonitorSpi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::WriteFile(fuzzsupport::InInstallation("kv_tmp/ins_cache.dat"), data, size);
  InsUnZipCache cache;
  cache.Load();
  const InsUnZipCache::Clock loaded{cache.CacheDate(), cache.CacheTime()};
  cache.SetClock([loaded] { return loaded; });

  fuzzsupport::ReadingMonitorSpi spi;
  const int api = 0;
  uint32_t date = 0;
  uint32_t time = 0;
  cache.CheckAndQueue(&api, &spi, 1, nullptr, &date, &time);
  InstrumentField filter{};
  std::memcpy(&filter, data, std::min(size, sizeof filter));
  cache.CheckAndQueue(&api, &spi, 2, &filter, &date, &time);
  cache.AnswerWaiting();
  FUZZ_REQUIRE(cache.Waiting() == 0);
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::Installation();
  return 0;
}
