#pragma once
// The captions of list 11 the account-orders pane fills, one slot each, with
// their alignment; and the fixed columns of its exercise-order grid.
#include <vector>

#include "ReportColumnTable.h"

namespace AccountOrderColumns {

enum Column {
  Instrument,
  Direction,
  Hedge,
  Price,
  Offset,
  VolumeTraded,
  OrderSysId,
  Status,
  VolumeTotal,
  VolumeOriginal,
  InsertTime,
  UpdateTime,
  Exchange,
  InstrumentName,
  AveragePrice,
  OrderAmount,
  TradeAmount,
  Count
};

struct Info {
  const char* caption;
  // Left aligned; else right aligned with a right header. The direction
  // keeps the grid's own alignment.
  enum Align { Left, Right, GridDefault } align;
};

const Info& InfoOf(int column);

// The exercise grid's columns, in this order, 60 wide and left aligned.
enum ExecColumn {
  ExecOrderRef,
  ExecInstrument,
  ExecOffset,
  ExecHedge,
  ExecDirection,
  ExecVolume,
  ExecActionType,
  ExecInsertTime,
  ExecCancelTime,
  ExecResult,
  ExecStatusMsg,
  ExecCount
};

const std::vector<DeclaredColumn>& ExecColumns();

}  // namespace AccountOrderColumns
