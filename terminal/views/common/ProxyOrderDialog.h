#pragma once
// The one proxy-order dialog as the frame and the views see it. Until the
// orders' dialog is built, the frame shows a placeholder that keeps the
// contract: one instance, UM_DialogClosed to the frame when it closes.
// The message view's record of an external order (defined with that view).
struct ExternalOrderRecord;

class ProxyOrderDialog {
 public:
  virtual ~ProxyOrderDialog() = default;
  // Presets from an external-order message (copied).
  virtual void FillFromExternalOrder(const ExternalOrderRecord& /*record*/) {}
};
