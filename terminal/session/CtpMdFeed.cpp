/*
 * Connects the CTP market-data interface to Md: Init creates the interface, attaches this object
 * as its callback object and starts the fronts, after which logins, subscription answers and
 * quotes are passed on to Md. Unsubscription answers and errors end here as trace lines.
 */
#include "CtpMdFeed.h"

#include <cstring>

#include "DepthMarketData.h"
#include "Md.h"
#include "MdConfigAccess.h"
#include "MdVariantLibrary.h"

// Only the sizes are compared, which the memcpy in OnRtnDepthMarketData depends on; fields swapped
// without a change of size would still compile.
static_assert(sizeof(MdDepthMarketDataField) == sizeof(DepthMarketData));

void CtpMdFeed::Init(const MdServerGroupCopy& group) {
  if (!PrepareInit("TmpCon")) return;
  if (group.servers.empty()) return;
  // Both ways of creating the interface use the folder whose name PrepareInit was given, so change
  // them together.
  CThostFtdcMdApi* api = HasMdVariantLibrary() ? CreateVariantMdApi(m_pLog, "./TmpCon/")
                                               : CThostFtdcMdApi::CreateFtdcMdApi("./TmpCon/", false, false);
  AttachApi(api, static_cast<CThostMdSpi*>(this));
  StartFronts(group.servers, MdCtpSwitchOn(m_pConfig));
}

void CtpMdFeed::OnFrontConnected() { ReportFrontConnected(); }

void CtpMdFeed::OnFrontDisconnected(int) { ReportFrontLost(); }

void CtpMdFeed::OnRspUserLogin(MdRspUserLoginField* login, MdRspInfoField* error, int requestId, bool isLast) {
  m_pLog->Trace(3, "%s", m_texts.loginAnswer);
  m_pMd->OnRspUserLogin(login, error, requestId, isLast);
}

void CtpMdFeed::OnRspSubMarketData(MdSpecificInstrumentField* instrument, MdRspInfoField* error, int requestId,
                                   bool isLast) {
  m_pLog->Trace(4, "%s", m_texts.subscription);
  // Either record may be null, so each is tested before its fields are read; Md gets both pointers
  // as they came.
  if (instrument != nullptr) m_pLog->Trace(4, m_texts.subscriptionInstrument, instrument->InstrumentID);
  if (error != nullptr) m_pLog->Trace(4, m_texts.subscriptionError, error->ErrorID, error->ErrorMsg);
  m_pMd->OnRspSubMarketData(instrument, error, requestId, isLast);
}

void CtpMdFeed::OnRspUnSubMarketData(MdSpecificInstrumentField*, MdRspInfoField*, int, bool) {
  m_pLog->Trace(4, "%s", m_texts.unsubscription);
}

void CtpMdFeed::OnRspError(MdRspInfoField*, int, bool) { m_pLog->Trace(1, "%s", m_texts.errorAnswer); }

void CtpMdFeed::OnRtnDepthMarketData(MdDepthMarketDataField* quote) {
  if (quote == nullptr) return;
  // The same 408 bytes in the terminal's own type.
  DepthMarketData record;
  std::memcpy(&record, quote, sizeof record);
  // The record is a local, so its address is good only until this call returns.
  m_pMd->OnRtnDepthMarketData(&record);
}
