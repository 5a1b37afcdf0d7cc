/*
 * Turns the market-data interface's callbacks into calls on Md, converting login, instrument,
 * error and quote records to the layouts Md takes. The Init methods run PrepareInit, then
 * CreateKvApi, which makes the interface and attaches this object to it, and last StartFronts with
 * the servers and the switch.
 */
#include "KvFamilyMdFeed.h"

#include "Md.h"
#include "MdConfigAccess.h"
#include "MdRecordConversion.h"

void KvFamilyMdFeed::OnFrontConnected() { ReportFrontConnected(); }

void KvFamilyMdFeed::OnFrontDisconnected(int) { ReportFrontLost(); }

void KvFamilyMdFeed::OnRspUserLogin(KvMdRspUserLoginField* login, KvMdRspInfoField* error, int requestId,
                                    bool isLast) {
  m_pLog->Trace(3, "%s", m_texts.loginAnswer);
  MdRspUserLoginField ctpLogin = ConvertLogin(login);
  MdRspInfoField ctpError = ConvertError(error);
  // Md gets addresses of locals: they are never null, even when the interface passed null, and are
  // good only during the call.
  m_pMd->OnRspUserLogin(&ctpLogin, &ctpError, requestId, isLast);
}

void KvFamilyMdFeed::OnRspSubMarketData(KvMdInstrumentField* instrument, KvMdRspInfoField* error, int requestId,
                                        bool isLast) {
  // The level comes with the texts, so feeds sharing this callback can trace it at different
  // levels.
  const int level = m_texts.subscriptionLevel;
  m_pLog->Trace(level, "%s", m_texts.subscription);
  MdSpecificInstrumentField ctpInstrument = ConvertInstrument(instrument);
  MdRspInfoField ctpError = ConvertError(error);
  // The tests look at the interface's own pointers, because the converted locals exist in either
  // case.
  if (instrument != nullptr) m_pLog->Trace(level, m_texts.subscriptionInstrument, ctpInstrument.InstrumentID);
  if (error != nullptr) m_pLog->Trace(level, m_texts.subscriptionError, ctpError.ErrorID, ctpError.ErrorMsg);
  m_pMd->OnRspSubMarketData(&ctpInstrument, &ctpError, requestId, isLast);
}

void KvFamilyMdFeed::OnRspUnSubMarketData(KvMdInstrumentField*, KvMdRspInfoField*, int, bool) {
  m_pLog->Trace(m_texts.unsubscriptionLevel, "%s", m_texts.unsubscription);
}

void KvFamilyMdFeed::OnRspError(KvMdRspInfoField*, int, bool) {
  m_pLog->Trace(m_texts.errorLevel, "%s", m_texts.errorAnswer);
}

void KvFamilyMdFeed::OnRtnDepthMarketData(KvMdDepthMarketDataField* quote) {
  // A null quote is dropped before conversion, so Md sees no made-up record.
  if (quote == nullptr) return;
  DepthMarketData converted = ConvertDepth(quote);
  m_pMd->OnRtnDepthMarketData(&converted);
}

bool KvFamilyMdFeed::CreateKvApi(const char* flowPath) {
  AttachApi(CKelvoMdApi::CreateFtdcMdApi(flowPath, false), static_cast<CKelvoMdSpi*>(this));
  return m_pMdApi != nullptr;
}

void KvMdFeed::Init(const MdServerGroupCopy& group) {
  if (!PrepareInit("TmpConKV")) return;
  if (group.servers.empty()) m_pLog->Trace(1, "%s", "<error>Market kvmd servergrp addr is 0");
  // The folder must match the name given to PrepareInit above.
  CreateKvApi("./TmpConKV/");
  StartFronts(group.servers, MdCtpSwitchOn(m_pConfig));
}

void GlobalMdFeed::Init() {
  if (!PrepareInit("TmpCon")) return;
  CreateKvApi("./TmpCon/");
  StartFronts(MdGlobalServers(m_pConfig), MdGlobalSwitchOn(m_pConfig));
}
