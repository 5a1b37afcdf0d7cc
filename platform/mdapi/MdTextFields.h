#pragma once
// Makes every text of a received record end within its field: a field with no
// terminating zero loses its last byte, and the cut is reported on stderr.
#include <cstddef>

#include "MdApiRecords.h"

void EndTextField(char* field, size_t size, const char* record, const char* name);

void EndTexts(MdRspUserLoginField& record);
void EndTexts(MdRspInfoField& record);
void EndTexts(MdSpecificInstrumentField& record);
void EndTexts(MdDepthMarketDataField& record);
void EndTexts(KvMdRspUserLoginField& record);
void EndTexts(KvMdRspInfoField& record);
void EndTexts(KvMdInstrumentField& record);
void EndTexts(KvMdDepthMarketDataField& record);
