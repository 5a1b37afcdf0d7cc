/*
 * Passes product rule risks on to the accounts-at-risk view, looking the view up afresh for each
 * call.
 */
#include "PaneRiskAccountView.h"

#include "CRiskAccountView.h"
#include "MainFrameServices.h"

namespace {

// Null both when no view is registered and when the registered one is of another type.
CRiskAccountView* RiskAccountViewOf(const MainFrameServices& frame) {
  return dynamic_cast<CRiskAccountView*>(frame.GetView(PaneRiskAccountView::kPaneId));
}

}  // namespace

bool PaneRiskAccountView::HasView() const { return RiskAccountViewOf(m_frame) != nullptr; }

void PaneRiskAccountView::SetProductRuleRisk(const char* productName, int kind, int level) {
  if (CRiskAccountView* view = RiskAccountViewOf(m_frame)) view->SetProductRuleRisk(productName, kind, level);
}
