#pragma once
// The columns the position-detail pane knows in its stored list 13, by
// caption: how each is aligned and whether the pane always hides it.
namespace PosDetailColumns {

enum Column {
  TradeId, Instrument, Direction, Volume, OpenPrice, Margin, PositionType, Hedge, PositionProfit, Exchange,
  LastSettlement, FloatProfit, LastPrice, InstrumentName, Tas, Count
};

struct Info {
  const char* caption;
  bool right;   // right-aligned cells and header; else left
  bool hidden;  // hidden whatever the stored layout says
};

const Info& InfoOf(int column);

}  // namespace PosDetailColumns
