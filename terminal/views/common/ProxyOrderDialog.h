#pragma once
// The one proxy-order dialog as the frame and the views see it. Until the
// orders' dialog is built, the frame shows a placeholder that keeps the
// contract: one instance, UM_DialogClosed to the frame when it closes.
#include "ThirdOrderPreset.h"

// The message view's record of an external order (defined with that view).
struct ExternalOrderRecord;

class ProxyOrderDialog {
 public:
  virtual ~ProxyOrderDialog() = default;
  // Presets from an external-order message; the record is borrowed and kept
  // while the dialog is open (the message view owns it), so the dialog can
  // set Processed and tell the view with UM_ExternalOrderProcessed.
  virtual void FillFromExternalOrder(ExternalOrderRecord& /*record*/) {}
  // A close of a position: the dialog is reset, then account, instrument,
  // direction and offset are selected; volume, price and hedge are not taken.
  virtual void FillFromPosition(const ThirdOrderPreset& /*preset*/) {}
  // A complete order: the texts and flags that are set are selected, the
  // hedge check set or cleared, volume and price shown.
  virtual void FillFromOrder(const ThirdOrderPreset& /*preset*/) {}
};
