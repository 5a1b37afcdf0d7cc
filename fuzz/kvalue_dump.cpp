// The key/value dump format: a table (or a single key or value) is imported
// from the input, dumped, and imported again; the second object must equal
// the first and dump to the same bytes.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Kelvo_KValueTable.h"
#include "Kelvo_Key.h"
#include "Kelvo_String.h"
#include "Kelvo_Value.h"

namespace {

template <typename T>
void RoundTrip(const char* bytes, int length) {
  T first;
  const unsigned long used = first.Import(bytes, length);
  FUZZ_REQUIRE(used <= static_cast<unsigned long>(length));
  Kelvo_String dump;
  const unsigned long written = first.Dump(&dump);
  FUZZ_REQUIRE(written == dump.length());

  T second;
  FUZZ_REQUIRE(second.Import(dump.data(), static_cast<int>(dump.length())) == dump.length());
  // A value without a type equals nothing, not even itself: an object that
  // holds one is compared by its dump only.
  FUZZ_REQUIRE(!(first == first) || first == second);
  Kelvo_String again;
  second.Dump(&again);
  FUZZ_REQUIRE(std::string(again.data(), again.length()) == std::string(dump.data(), dump.length()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1u << 20) return 0;
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  const int length = static_cast<int>(size - 1);
  switch (data[0] % 3) {
    case 0: RoundTrip<Kelvo_KValueTable>(bytes, length); break;
    case 1: RoundTrip<Kelvo_Key>(bytes, length); break;
    default: RoundTrip<Kelvo_Value>(bytes, length); break;
  }
  return 0;
}
