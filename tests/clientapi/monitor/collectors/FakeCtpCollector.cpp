// A stand-in terminal-information collector for tests: fills its buffer with
// a recognisable pattern and reports more bytes than the record can carry.
#include <cstring>

extern "C" __attribute__((visibility("default"))) int CTP_GetSystemInfo(char* buffer, int& length) {
  for (int k = 0; k < 276; ++k) buffer[k] = static_cast<char>('A' + k % 26);
  length = 300;
  return 0;
}
