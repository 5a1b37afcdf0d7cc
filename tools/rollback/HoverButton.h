#pragma once
// The roll-back window's push button: the shared gradient button's face,
// outline and frames, with its caption always drawn, black, or grey while the
// button is disabled.
#include "CGradientButton.h"

class HoverButton : public CGradientButton {
 public:
  static constexpr int32_t kCaptionColor = 0x000000;
  static constexpr int32_t kDisabledCaptionColor = 0xB4B4B4;  // RGB(180,180,180)

  explicit HoverButton(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
};
