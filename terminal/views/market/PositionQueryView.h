#pragma once
// What the market-value checker asks of the operation-account view: whether
// the positions of the operation accounts have arrived, and a redraw of every
// row with its money columns and totals. User-interface thread.
class PositionQueryView {
 public:
  virtual ~PositionQueryView() = default;
  virtual bool IsPositionQueryFinished() const = 0;
  virtual void UpdateAllRows() = 0;
};
