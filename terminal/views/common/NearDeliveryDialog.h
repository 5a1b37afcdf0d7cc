#pragma once
// The near-delivery prompt (dialog 300) as the main frame drives it: made
// once per run, then for each opening told how it was opened, filled, and
// shown when the frame decides.
class NearDeliveryDialog {
 public:
  virtual ~NearDeliveryDialog() = default;
  virtual void SetOpenedOnRequest(bool onRequest) = 0;
  // The positions near their delivery month; the number of rows added.
  virtual int FillPositions() = 0;
  virtual bool IsVisible() const = 0;
  virtual void CentreAndShow() = 0;
  virtual void LayoutButtons() = 0;
};
