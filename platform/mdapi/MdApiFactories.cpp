// The two interfaces' factories.
#include "CKelvoMdApi.h"
#include "CThostFtdcMdApi.h"
#include "MdFamilies.h"
#include "MdInterface.h"

// Creates the interface object for each family, ignoring the arguments. An exception during
// construction becomes a null result, which callers must check for.
CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char*, bool, bool) {
  try {
    return new MdInterface<CtpFamily>();
  } catch (...) {
    return nullptr;
  }
}

CKelvoMdApi* CKelvoMdApi::CreateFtdcMdApi(const char*, bool) {
  try {
    return new MdInterface<KvFamily>();
  } catch (...) {
    return nullptr;
  }
}
