#pragma once
// The view of a pane whose real view is not built yet: an empty pane under
// its title. It reports ready once (pane 21 does not, as its real view does
// not), sets its export mark at once, and frees any record posted to it.
#include "DockedView.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

class MainFrameServices;

class PlaceholderView : public DockedView, public WndReceiver {
 public:
  // frame is borrowed and outlives the view.
  PlaceholderView(int paneId, MainFrameServices& frame);
  PlaceholderView(const PlaceholderView&) = delete;
  PlaceholderView& operator=(const PlaceholderView&) = delete;

  void OnInitialUpdate() override;
  void ExportAll(const std::string& folder) override;
  WndHandle GetViewWnd() const override { return m_registration.GetHandle(); }
  // The payload goes with the message.
  void OnWndMessage(WndMessage& message) override;

  int GetPaneId() const { return m_nPaneId; }

 private:
  int m_nPaneId;
  MainFrameServices& m_frame;
  bool m_bReadyPosted = false;
  WndRegistration m_registration{this};
};
