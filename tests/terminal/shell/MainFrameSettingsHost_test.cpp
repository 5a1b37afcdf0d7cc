/*
 * Exercises the object through which the settings dialog reaches the main frame. The first test
 * puts a view with the settings interfaces on pane 9 and a placeholder on pane 1, then compares
 * the pointers the host hands out and the calls it passes on. The second changes stored settings,
 * reloads them and lets the host apply them to the frame.
 */
#include <gtest/gtest.h>

#include "MainFrameSettingsHost.h"
#include "MainFrameTestSupport.h"
#include "MessageViewSettings.h"
#include "ReportPaneStyle.h"

namespace {

// A message view as the settings dialog sees it: its settings interface and
// its pane style beside DockedView.
class SettingsMessageView : public TestView, public MessageViewSettings, public ReportPaneStyle {
 public:
  using TestView::TestView;
  void LoadKeyWords() override { ++m_loads; }
  void ResetMsg() override {}
  void GetTextFont(LogFont& font) const override { font = LogFont(); }
  int32_t GetForeColor() const override { return 0; }
  int32_t GetBackColor() const override { return 0; }
  int GetColumnCount() const override { return 0; }
  CKelvoReportColumn* GetColumnAt(int) const override { return nullptr; }
  int GetRowHeight() const override { return 0; }
  void ApplyStyle(const ListStyle&) override {}
  int m_loads = 0;
};

class MainFrameSettingsHostTest : public MainFrameTest {};

TEST_F(MainFrameSettingsHostTest, TheDialogFindsTheViewsOfTheirPanesAndNothingOnPlaceholders) {
  SettingsMessageView* shown = nullptr;
  // Has to come before Make, because the factory runs while the frame is being built and fills
  // shown.
  registry.Register(9, [&](MainFrameServices& services, int) {
    auto view = std::make_unique<SettingsMessageView>(journal, 9, services, false);
    // Only observes the view; ownership moves on with the PaneViewParts.
    shown = view.get();
    return PaneViewParts{std::move(view), {}};
  });
  Make({1, 9});
  std::vector<bool> topmost;
  MainFrameSettingsHost::Services services;
  services.db = m_db.get();
  services.setTopmost = [&](bool on) { topmost.push_back(on); };
  MainFrameSettingsHost host(*frame, services);

  ASSERT_NE(shown, nullptr);
  // The view has several base classes at different addresses, so each check casts to the interface
  // that the host returns.
  EXPECT_EQ(host.GetMessageView(), static_cast<MessageViewSettings*>(shown));
  EXPECT_EQ(host.GetPaneStyle(9), static_cast<ReportPaneStyle*>(shown));
  EXPECT_EQ(host.GetDockedView(9), static_cast<DockedView*>(shown));
  // Pane 1 has a placeholder: a docked view, but no settings of an operation-account view.
  EXPECT_NE(host.GetDockedView(1), nullptr);
  EXPECT_EQ(host.GetVirtualAccountView(), nullptr);
  EXPECT_EQ(host.GetPaneStyle(1), nullptr);
  EXPECT_EQ(host.GetRealAccountView(), nullptr);
  EXPECT_EQ(host.GetFramePanes(), static_cast<FramePanes*>(frame.get()));
  EXPECT_EQ(host.GetConfigDB(), m_db.get());
  // Without a sound manager the sound page stays empty; without a risk engine its requests are dropped.
  EXPECT_EQ(host.GetSoundManager(), nullptr);
  host.SetGlobalProfitRatioToQueue(12.5);
  host.ReqHeldInstrumentsToQueue(frame->GetMainWnd());
  host.SetTopmost(true);
  host.SetTopmost(false);
  EXPECT_EQ(topmost, (std::vector<bool>{true, false}));
}

TEST_F(MainFrameSettingsHostTest, TheSystemPagesApplyReachesTheFrame) {
  Make();
  // Empty services are enough here, as the two load calls work on the frame alone.
  MainFrameSettingsHost host(*frame, MainFrameSettingsHost::Services());
  EXPECT_TRUE(frame->IsFlashEnabled());
  EXPECT_EQ(frame->GetAutoLockMinutes(), 0);
  SetSetting(2, 0);
  SetSetting(19, 7);
  // Reads the table again into the settings object the frame got in its context, so the host's
  // calls find 0 under id 2 and 7 under id 19.
  settings->Load(m_db.get(), nullptr);
  host.LoadFlashOption();
  host.LoadAutoLockMinutes();
  EXPECT_FALSE(frame->IsFlashEnabled());
  EXPECT_EQ(frame->GetAutoLockMinutes(), 7);
}

}  // namespace
