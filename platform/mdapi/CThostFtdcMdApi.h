#pragma once
// The CTP market-data interface as the terminal's feeds use it: create with a
// flow path, register the callback object and the fronts, start, log in,
// subscribe, release. The interface connects over TCP to the first front that
// answers, trying them in turn, and reconnects by itself after a loss.
//
// Callbacks run on the interface's own thread, one at a time; the records are
// lent for the call only, and a pointer is null when the front sent none.
// Every text they carry ends within its field.
#include "MdApiRecords.h"

class MDAPI_EXPORT CThostMdSpi {
 public:
  virtual ~CThostMdSpi() = default;
  virtual void OnFrontConnected() {}
  // reason: an MdApiDisconnectReason.
  virtual void OnFrontDisconnected(int reason) { (void)reason; }
  virtual void OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int requestId, bool isLast) {
    (void)login, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId,
                                  bool isLast) {
    (void)instrument, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspUnSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId,
                                    bool isLast) {
    (void)instrument, (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRspError(MdRspInfoField* error, int requestId, bool isLast) {
    (void)error, (void)requestId, (void)isLast;
  }
  virtual void OnRtnDepthMarketData(MdDepthMarketDataField* quote) { (void)quote; }
};

class MDAPI_EXPORT CThostFtdcMdApi {
 public:
  // flowPath is where the interface may keep its files (this one keeps none);
  // udp and multicast are accepted and ignored: the stand-in speaks TCP only.
  // The caller ends the object with Release.
  static CThostFtdcMdApi* CreateFtdcMdApi(const char* flowPath = "", bool udp = false, bool multicast = false);

  // Ends the interface's thread and frees the object; no callback runs once it
  // has returned.
  virtual void Release() = 0;
  // Starts the background connection (once).
  virtual void Init() = 0;
  // The callback object, borrowed; register it before Init.
  virtual void RegisterSpi(CThostMdSpi* spi) = 0;
  // "tcp://host:port"; register before Init.
  virtual void RegisterFront(const char* address) = 0;
  // 0 when sent, -1 when not connected, -2 when the send failed, -3 for a null record.
  virtual int ReqUserLogin(MdReqUserLoginField* request, int requestId) = 0;
  // Ids are cut to 30 characters. Returns as ReqUserLogin does (-3 for no ids).
  virtual int SubscribeMarketData(char* instrumentIds[], int count) = 0;

 protected:
  virtual ~CThostFtdcMdApi() = default;
};

// Why a connection ended.
enum MdApiDisconnectReason {
  MdDisconnectClosed = 0x1001,     // the front closed it
  MdDisconnectReadFail = 0x1002,   // a read or a send failed
  MdDisconnectMalformed = 0x1003,  // the front sent a frame the interface cannot read
};
