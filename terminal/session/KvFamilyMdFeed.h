#pragma once
// The feeds over the maker's market-data interface: the interface's records
// are converted to the CTP layouts before they reach Md. KvMdFeed and
// GlobalMdFeed differ only in their texts, flow folder, servers and switch;
// StockMdFeed changes some of the callbacks.
#include "CKelvoMdApi.h"
#include "MdFeedCore.h"

class KvFamilyMdFeed : public CKelvoMdSpi, public MdFeedCore<CKelvoMdApi, KvMdReqUserLoginField> {
 public:
  KvFamilyMdFeed(const MdFeedTexts& texts, int kind, Kelvo_Log* log, Md* md, ConfigObject* config)
      : MdFeedCore(texts, kind, log, md, config) {}

  // The interface's callbacks, on its thread.
  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField* error, int requestId, bool isLast) override;
  void OnRspSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField* error, int requestId,
                          bool isLast) override;
  void OnRspUnSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField* error, int requestId,
                            bool isLast) override;
  void OnRspError(KvMdRspInfoField* error, int requestId, bool isLast) override;
  void OnRtnDepthMarketData(KvMdDepthMarketDataField* quote) override;

 protected:
  // The interface from the maker's static factory, with its callback object.
  bool CreateKvApi(const char* flowPath);
};

class KvMdFeed : public KvFamilyMdFeed {
 public:
  KvMdFeed(Kelvo_Log* log, Md* md, ConfigObject* config) : KvFamilyMdFeed(KvMdFeedTexts, 0, log, md, config) {}
  // Every server of the group as a front when Market / ctp is on; a group
  // without servers is logged and the interface made anyway.
  void Init(const MdServerGroupCopy& group);
};

class GlobalMdFeed : public KvFamilyMdFeed {
 public:
  GlobalMdFeed(Kelvo_Log* log, Md* md, ConfigObject* config)
      : KvFamilyMdFeed(GlobalMdFeedTexts, 1, log, md, config) {}
  // The configuration's global servers when Market / gl is on.
  void Init();
};
