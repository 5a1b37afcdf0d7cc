// The two interfaces' factories.
#include "CKelvoMdApi.h"
#include "CThostFtdcMdApi.h"
#include "MdInterface.h"

namespace {

struct CtpFamily {
  using Api = CThostFtdcMdApi;
  using Spi = CThostMdSpi;
  using LoginRequest = MdReqUserLoginField;
  using LoginAnswer = MdRspUserLoginField;
  using RspInfo = MdRspInfoField;
  using Instrument = MdSpecificInstrumentField;
  using Depth = MdDepthMarketDataField;
  static constexpr uint8_t Id = MdWire::FamilyCtp;
};

struct KvFamily {
  using Api = CKelvoMdApi;
  using Spi = CKelvoMdSpi;
  using LoginRequest = KvMdReqUserLoginField;
  using LoginAnswer = KvMdRspUserLoginField;
  using RspInfo = KvMdRspInfoField;
  using Instrument = KvMdInstrumentField;
  using Depth = KvMdDepthMarketDataField;
  static constexpr uint8_t Id = MdWire::FamilyKv;
};

}  // namespace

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
