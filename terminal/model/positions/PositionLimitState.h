#pragma once
// The position limit of one operation account for one product, from the
// server's position-limit record, with its warning and exceeded states. Owned
// by the operation account; the data manager updates the current figures,
// evaluates and keeps the alert marks.

class PositionLimitState {
 public:
  // Empty product, everything 0 or false.
  PositionLimitState();

  char ProductID[32];
  int VolumeLimit;     // 0: no volume limit
  double MarginLimit;  // 0.0: no margin limit
  int Volume;          // current volume in the product
  double Margin;       // current margin in the product
  bool VolumeWarning;
  bool VolumeExceeded;
  bool MarginWarning;
  bool MarginExceeded;
  // An alert for the state has already been raised.
  bool VolumeWarnSent;
  bool MarginWarnSent;
  bool VolumeExceededSent;
  bool MarginExceededSent;

  // Sets the four states from the current figures: a warning from the given
  // percent of a limit on, exceeded from the limit itself on.
  void Evaluate(int volumeWarnPercent, int marginWarnPercent);
  // Back to no figures, no states and no alerts sent; the product and its
  // limits stay (they come only with the start-up queries).
  void ResetFigures();

  void SetVolume(int volume) { Volume = volume; }
  int GetVolume() const { return Volume; }
  void SetMargin(double margin) { Margin = margin; }
  void SetVolumeWarnSent(bool sent) { VolumeWarnSent = sent; }
  void SetMarginWarnSent(bool sent) { MarginWarnSent = sent; }
  void SetVolumeExceededSent(bool sent) { VolumeExceededSent = sent; }
  void SetMarginExceededSent(bool sent) { MarginExceededSent = sent; }
  bool IsVolumeWarnSent() const { return VolumeWarnSent; }
  bool IsMarginWarnSent() const { return MarginWarnSent; }
  bool IsVolumeExceededSent() const { return VolumeExceededSent; }
  bool IsMarginExceededSent() const { return MarginExceededSent; }
};
