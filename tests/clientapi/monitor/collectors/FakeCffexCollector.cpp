// A stand-in deep-supervision collector for tests: its factory's object fills
// the buffer through its fourth operation.
#include <cstring>

namespace cffex_deep_supervise {

class __attribute__((visibility("default"))) CDeepSuperviseUserApi {
 public:
  static CDeepSuperviseUserApi* CreateDeepSuperviseUserApi();
  virtual void Operation0() {}
  virtual void Operation1() {}
  virtual void Operation2() {}
  virtual int GetSystemInfo(char* buffer, int size, int* length, const char* flag) {
    if (size < 5 || flag == nullptr || *flag != '0') return -1;
    std::memcpy(buffer, "cffex", 5);
    *length = 5;
    return 0;
  }

 protected:
  ~CDeepSuperviseUserApi() = default;
};

CDeepSuperviseUserApi* CDeepSuperviseUserApi::CreateDeepSuperviseUserApi() {
  static CDeepSuperviseUserApi api;
  return &api;
}

}  // namespace cffex_deep_supervise
