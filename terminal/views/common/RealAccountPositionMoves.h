#pragma once
// The fund-account pane's moves of a fund account's positions into or out
// of an operation account, as the frame asks for them after its account-pair
// picker. The fund account may be null: the pane's focused one then. Both
// accounts stay owned by their stores. User-interface thread.
class RealAccount;
class VirtualAccount;

class RealAccountPositionMoves {
 public:
  virtual ~RealAccountPositionMoves() = default;
  virtual void MovePositionsIn(VirtualAccount* operation, RealAccount* fund) = 0;
  virtual void MovePositionsOut(VirtualAccount* operation, RealAccount* fund) = 0;
};
