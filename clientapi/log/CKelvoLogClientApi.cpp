#include "CKelvoLogClientApi.h"

#include "KVLogClient.h"

CKelvoLogClientApi* CKelvoLogClientApi::CreateFtdcLogApi(const char*, bool) {
  // No exception leaves the library.
  try {
    return new KVLogClient();
  } catch (...) {
    return nullptr;
  }
}
