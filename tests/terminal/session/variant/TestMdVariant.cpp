// A stand-in variant of the CTP market-data interface for the tests: it makes
// the ordinary interface and counts what it made, so a test can tell whether
// the feed used it.
#include "CThostFtdcMdApi.h"

extern "C" {
__attribute__((visibility("default"))) int g_testVariantCreated = 0;

__attribute__((visibility("default"))) CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath, bool udp) {
  ++g_testVariantCreated;
  return CThostFtdcMdApi::CreateFtdcMdApi(flowPath, udp, false);
}
}
