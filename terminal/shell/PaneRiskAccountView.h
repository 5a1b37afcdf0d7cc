#pragma once
// The accounts-at-risk pane (3) as the product groups reach it: each call goes
// to the pane's view registered at that moment, and does nothing while there
// is none. User-interface thread only.
#include "GroupFrame.h"

class MainFrameServices;

class PaneRiskAccountView : public RiskAccountViewHost {
 public:
  static constexpr int kPaneId = 3;

  explicit PaneRiskAccountView(const MainFrameServices& frame) : m_frame(frame) {}
  PaneRiskAccountView(const PaneRiskAccountView&) = delete;
  PaneRiskAccountView& operator=(const PaneRiskAccountView&) = delete;

  // Whether pane 3 has the accounts-at-risk view.
  bool HasView() const;
  void SetProductRuleRisk(const char* productName, int kind, int level) override;

 private:
  const MainFrameServices& m_frame;
};
