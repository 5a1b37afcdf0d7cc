/*
 * Bundles the types and the wire id of each interface family under the same member names.
 * MdInterface takes one of these structs as its template argument and so serves both families with
 * one body of code; a new family must supply every one of these names.
 */
#pragma once
// The two interface families: each one's interfaces, records and wire id.
#include "CKelvoMdApi.h"
#include "CThostFtdcMdApi.h"
#include "MdWire.h"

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
