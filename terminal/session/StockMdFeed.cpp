/*
 * Logs in whenever the index front connects and subscribes the two index codes once a login record
 * arrives.
 */
#include "StockMdFeed.h"

#include <cstring>

void StockMdFeed::Init(const MdServerAddress* server) {
  if (!PrepareInit("TmpCon")) return;
  CreateKvApi("./TmpCon/");
  MdServerList servers;
  if (server != nullptr) servers.push_back(*server);
  StartFronts(servers, server != nullptr);
}

void StockMdFeed::OnFrontConnected() {
  m_pLog->Trace(3, "%s", m_texts.frontConnected);
  SetConnected(true);
  ReqUserLogin(m_nLoginRequestId);
}

void StockMdFeed::OnFrontDisconnected(int) {
  m_pLog->Trace(2, "%s", m_texts.frontLost);
  SetConnected(false);
}

void StockMdFeed::OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField*, int, bool) {
  m_pLog->Trace(3, "%s", m_texts.loginAnswer);
  // Whatever the error record says, a login record means logged in.
  if (login == nullptr) return;
  // The codes are copied because SubscribeMarketData is given mutable char pointers. The arrays
  // are sized from these literals, 10 bytes each with the zero, so a longer code must be changed
  // here too.
  char csi300[sizeof "SH 000300"];
  char sse50[sizeof "SH 000016"];
  std::strcpy(csi300, Csi300Code);
  std::strcpy(sse50, Sse50Code);
  char* codes[] = {csi300, sse50};
  SubscribeMarketData(codes, 2);
}
