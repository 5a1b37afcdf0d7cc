#pragma once
// The frame's near-delivery prompt when the shell gave it no maker: it adds
// no rows, so the automatic prompt never shows.
#include "NearDeliveryDialog.h"

class PlaceholderNearDeliveryDialog : public NearDeliveryDialog {
 public:
  void SetOpenedOnRequest(bool) override {}
  int FillPositions() override { return 0; }
  bool IsVisible() const override { return m_bVisible; }
  void CentreAndShow() override { m_bVisible = true; }
  void LayoutButtons() override {}

 private:
  bool m_bVisible = false;
};
