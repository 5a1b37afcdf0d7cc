#pragma once
// Every record of the risk-monitor protocol. The records are the wire format:
// the library copies request records into message bodies byte for byte and
// hands received bodies to the callbacks unchanged.
#include "KVMonitorAccountRecords.h"
#include "KVMonitorFlags.h"
#include "KVMonitorQueryRecords.h"
#include "KVMonitorRiskRecords.h"
#include "KVMonitorSessionRecords.h"
#include "KVMonitorTradingRecords.h"
#include "KelvoPduHeader.h"
