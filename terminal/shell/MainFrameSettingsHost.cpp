/*
 * Serves the settings dialog by forwarding its requests to the main frame or to the services
 * handed in at construction. Settings interfaces are not stored: each request asks the frame for
 * the view of a pane and casts it, so the answer follows whatever view is docked at that moment.
 * Requests for the risk engine go through a lookup function and are dropped when it yields no
 * manager.
 */
#include "MainFrameSettingsHost.h"

#include <utility>

#include "AccountInfoViewSettings.h"
#include "CMainFrame.h"
#include "DataManager.h"
#include "DockedView.h"
#include "MessageViewSettings.h"
#include "RealAccountViewSettings.h"
#include "RealGroupViewSettings.h"
#include "ReportPaneStyle.h"
#include "RiskTrialViewSettings.h"
#include "VirtualAccountViewSettings.h"

MainFrameSettingsHost::MainFrameSettingsHost(CMainFrame& frame, Services services)
    : m_frame(frame), m_services(std::move(services)) {}

// A view implements its settings interface beside DockedView; a placeholder
// implements none.
template <typename Settings>
Settings* MainFrameSettingsHost::ViewOf(int paneId) {
  // A cross-cast from DockedView to an interface the view also inherits. It gives null for a
  // missing view and for one without that interface, so callers must test the result.
  return dynamic_cast<Settings*>(m_frame.GetView(paneId));
}

VirtualAccountViewSettings* MainFrameSettingsHost::GetVirtualAccountView() {
  return ViewOf<VirtualAccountViewSettings>(1);
}
RealAccountViewSettings* MainFrameSettingsHost::GetRealAccountView() { return ViewOf<RealAccountViewSettings>(2); }
RealGroupViewSettings* MainFrameSettingsHost::GetRealGroupView() { return ViewOf<RealGroupViewSettings>(13); }
AccountInfoViewSettings* MainFrameSettingsHost::GetAccountInfoView() { return ViewOf<AccountInfoViewSettings>(4); }
MessageViewSettings* MainFrameSettingsHost::GetMessageView() { return ViewOf<MessageViewSettings>(9); }
RiskTrialViewSettings* MainFrameSettingsHost::GetRiskTrialView() { return ViewOf<RiskTrialViewSettings>(19); }
DockedView* MainFrameSettingsHost::GetDockedView(int paneId) { return m_frame.GetView(paneId); }
// The caller picks the pane here, so null is an ordinary answer for a pane whose view has no
// ReportPaneStyle.
ReportPaneStyle* MainFrameSettingsHost::GetPaneStyle(int paneId) { return ViewOf<ReportPaneStyle>(paneId); }

FramePanes* MainFrameSettingsHost::GetFramePanes() { return &m_frame; }

void MainFrameSettingsHost::SetTopmost(bool topmost) {
  // Calling an empty std::function would throw, hence the test.
  if (m_services.setTopmost) m_services.setTopmost(topmost);
}

CTipSoundManager* MainFrameSettingsHost::GetSoundManager() { return m_frame.GetSoundManager(); }
void MainFrameSettingsHost::LoadFlashOption() { m_frame.LoadFlashOption(); }
void MainFrameSettingsHost::LoadAutoLockMinutes() { m_frame.LoadAutoLockMinutes(); }

void MainFrameSettingsHost::SetGlobalProfitRatioToQueue(double ratio) {
  // The manager is looked up anew on each call, so one created after this host is still found. The
  // conditional covers an unset lookup, the if a lookup that returns null; in both cases the ratio
  // is not kept for later.
  if (DataManager* manager = m_services.dataManager ? m_services.dataManager() : nullptr)
    manager->SetGlobalProfitRatioToQueue(ratio);
}

void MainFrameSettingsHost::ReqHeldInstrumentsToQueue(WndHandle window) {
  if (DataManager* manager = m_services.dataManager ? m_services.dataManager() : nullptr)
    manager->ReqHeldInstrumentsToQueue(window);
}
