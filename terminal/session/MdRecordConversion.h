#pragma once
// The maker's market-data records turned into the CTP layouts the market-data
// manager takes: zeroed records with each text cut to its limit, so nothing of
// the maker's padding or over-long texts passes. ActionDay stays empty.
#include "CKelvoMdApi.h"
#include "DepthMarketData.h"
#include "MdApiRecords.h"

// A null source gives a zeroed record.
MdRspUserLoginField ConvertLogin(const KvMdRspUserLoginField* login);
MdRspInfoField ConvertError(const KvMdRspInfoField* error);
MdSpecificInstrumentField ConvertInstrument(const KvMdInstrumentField* instrument);
DepthMarketData ConvertDepth(const KvMdDepthMarketDataField* quote);
