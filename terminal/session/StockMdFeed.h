#pragma once
// The short-lived stock-index feed: one front, its own login (request id 0)
// on every connection, and once logged in the two index codes subscribed.
// Connection events and the login answer stay here; subscription answers and
// quotes go to Md as for the other feeds of the maker's interface.
#include "KvFamilyMdFeed.h"

class StockMdFeed : public KvFamilyMdFeed {
 public:
  static constexpr const char* Csi300Code = "SH 000300";
  static constexpr const char* Sse50Code = "SH 000016";

  StockMdFeed(Kelvo_Log* log, Md* md, ConfigObject* config)
      : KvFamilyMdFeed(StockMdFeedTexts, 0, log, md, config) {}

  // server null: the interface is made and never connects.
  void Init(const MdServerAddress* server);

  void OnFrontConnected() override;
  void OnFrontDisconnected(int reason) override;
  void OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField* error, int requestId, bool isLast) override;

 private:
  const int m_nLoginRequestId = 0;
};
