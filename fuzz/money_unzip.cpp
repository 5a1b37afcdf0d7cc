// The compressed money, group-money and instrument-list data: raw deflate
// into whole records. The first byte picks the record kind; both ways of
// inflating must hand over the same records.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "InsUnZipCache.h"
#include "InvestorMoneyUnZip.h"
#include "KVMonitorRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A first byte of 7 gives 7 % 4 = 3 and so size 1, where every byte is a whole record and the
  // check on trailing bytes allows none.
  static const uint32_t kSizes[] = {sizeof(InvestorMoneyField), sizeof(AccountGroupMoneyField),
                                    InsUnZipCache::RecordSize, 1};
  const uint32_t recordSize = kSizes[data[0] % 4];
  const char* body = reinterpret_cast<const char*>(data) + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);

  // Static, so one object serves successive inputs and each pass starts on whatever state the last
  // one left.
  static InvestorMoneyUnZip unzip;
  std::string one;
  const int result = unzip.Inflate(body, length, recordSize, [&](char* record) {
    fuzzsupport::ReadAll(record, recordSize);
    if (one.size() < 4u * 1024u * 1024u) one.append(record, recordSize);
  });
  FUZZ_REQUIRE(unzip.TrailingBytes() < recordSize);
  // Copied now, because InflateRuns below works on the same object.
  const uint32_t records = unzip.Records();
  fuzzsupport::ReadAll(unzip.Trailing(), unzip.TrailingBytes());

  std::string runs;
  uint32_t runRecords = 0;
  const int again = unzip.InflateRuns(body, length, recordSize, [&](char* first, uint32_t count) {
    fuzzsupport::ReadAll(first, static_cast<size_t>(count) * recordSize);
    // The cap is tested before a whole run is added, so this string can overshoot it further than
    // the one built record by record.
    if (runs.size() < 4u * 1024u * 1024u) runs.append(first, static_cast<size_t>(count) * recordSize);
    runRecords += count;
    return true;
  });
  FUZZ_REQUIRE(again == result);
  FUZZ_REQUIRE(runRecords == records);
  FUZZ_REQUIRE(unzip.Records() == records);
  // Cuts both strings to the shorter length, since the caps may have stopped them at different
  // points.
  FUZZ_REQUIRE(runs.substr(0, one.size()) == one.substr(0, runs.size()));
  return 0;
}
