#pragma once
// The near-delivery prompt (dialog 300) as the main frame drives it. Until
// the fund-account views bring the real one, a placeholder adds no rows, so
// the automatic prompt never shows.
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
