// A stand-in terminal-information collector for tests.
#include <cstring>

// Copies two fixed texts without a closing zero into the caller's buffers, sets their lengths and
// returns 7.
extern "C" __attribute__((visibility("default"))) int hundsun_getsysteminfo(char* buffer, int* length, char* buffer2,
                                                                           int* length2) {
  std::memcpy(buffer, "hundsun-one", 11);
  *length = 11;
  std::memcpy(buffer2, "hs-two", 6);
  *length2 = 6;
  return 7;
}
