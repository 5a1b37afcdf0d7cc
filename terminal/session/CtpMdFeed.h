#pragma once
// The CTP feed: the CTP market-data interface (or its variant from the
// installation folder) over the selected server group. The interface's
// records reach Md in their own layout.
#include "CThostFtdcMdApi.h"
#include "MdFeedCore.h"

class CtpMdFeed : public CThostMdSpi, public MdFeedCore<CThostFtdcMdApi, MdReqUserLoginField> {
 public:
  CtpMdFeed(Kelvo_Log* log, Md* md, ConfigObject* config) : MdFeedCore(CtpMdFeedTexts, 0, log, md, config) {}

  // A group without servers gets no interface; the fronts are registered and
  // the interface started only when Market / ctp is on.
  void Init(const MdServerGroupCopy& group);

  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int requestId, bool isLast) override;
  void OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId,
                          bool isLast) override;
  void OnRspUnSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId,
                            bool isLast) override;
  void OnRspError(MdRspInfoField* error, int requestId, bool isLast) override;
  void OnRtnDepthMarketData(MdDepthMarketDataField* quote) override;
};
