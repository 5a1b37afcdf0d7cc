// A stand-in terminal-information collector for tests.
#include <cstring>

extern "C" __attribute__((visibility("default"))) int KingStar_GetSystemInfo(char* buffer, int* length) {
  std::memcpy(buffer, "kingstar", 8);
  *length = 8;
  return 5;
}
