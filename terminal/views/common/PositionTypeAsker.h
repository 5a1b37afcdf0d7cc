#pragma once
// The modal question "信息确认": which part of a position to take first.
// User-interface thread.
class PositionTypeAsker {
 public:
  static constexpr int kSpeculation = 1;
  static constexpr int kHedge = 2;

  virtual ~PositionTypeAsker() = default;
  // kSpeculation, kHedge, or anything else when the user chose neither.
  virtual int GetChoice() = 0;
};
