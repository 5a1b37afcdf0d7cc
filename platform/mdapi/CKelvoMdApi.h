/*
 * Declares an abstract market-data interface and the callback class it reports to. A caller
 * creates the interface, registers a callback object and fronts, calls Init, and sends the login
 * and subscriptions once OnFrontConnected has arrived. Answers and quotes then come back through
 * the callback object.
 */
#pragma once
// The maker's market-data interface: the same operations as the CTP
// interface (CThostFtdcMdApi.h), over the maker's own records.
#include "CThostFtdcMdApi.h"
#include "MdApiRecords.h"

// The callbacks have empty bodies, so a subclass overrides just the ones it needs. The records are
// passed by pointer, and the login, subscription and unsubscription answers can carry null for a
// record or error the front did not send.
class MDAPI_EXPORT CKelvoMdSpi {
 public:
  virtual ~CKelvoMdSpi() = default;
  virtual void OnFrontConnected() {}
  virtual void OnFrontDisconnected(int reason) { (void)reason; }
  virtual void OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField* error, int requestId, bool isLast) {
    (void)login, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField* error, int requestId,
                                  bool isLast) {
    (void)instrument, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspUnSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField* error, int requestId,
                                    bool isLast) {
    (void)instrument, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspError(KvMdRspInfoField* error, int requestId, bool isLast) {
    (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRtnDepthMarketData(KvMdDepthMarketDataField* quote) { (void)quote; }
};

// The destructor is protected, so callers cannot delete through this type and must end the object
// with Release.
class MDAPI_EXPORT CKelvoMdApi {
 public:
  // As CThostFtdcMdApi::CreateFtdcMdApi, without the multicast choice.
  static CKelvoMdApi* CreateFtdcMdApi(const char* flowPath = "", bool udp = false);

  virtual void Release() = 0;
  virtual void Init() = 0;
  virtual void RegisterSpi(CKelvoMdSpi* spi) = 0;
  virtual void RegisterFront(const char* address) = 0;
  virtual int ReqUserLogin(KvMdReqUserLoginField* request, int requestId) = 0;
  virtual int SubscribeMarketData(char* instrumentIds[], int count) = 0;

 protected:
  virtual ~CKelvoMdApi() = default;
};
