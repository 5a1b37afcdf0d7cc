#pragma once
// The record of a refused order (1077) or order action (1078): the request as
// the server returned it and its error block, in one owned record.
#include "KVMonitorRecords.h"

struct OrderInsertError {
  InputOrderField order;
  RspInfoField error;
};

struct OrderActionError {
  InputOrderActionField action;
  RspInfoField error;
};
