// The per-trade ratio alert dialog's window, offscreen: made when its owner
// creates the dialog, shown by the owner, and every way of closing it hides
// it and posts UM_ProfitRatioDlgClosed to the owner's window.
#include "CProfitRatioAlertDlgWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "CProfitRatioAlertDlg.h"
#include "GbkText.h"
#include "ProfitRatioRiskItem.h"
#include "ReportGridWidget.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

// Stands in for the window that owns the alert dialog and counts the closing messages it gets. The
// test creates the dialog through the widget's factory, finds its window among the application's
// top-level ones, and closes it in four ways. The same hidden window is shown again for each way.
// The message is posted, so the count moves only after the queue is pumped.
class OwnerWindow : public WndReceiver {
 public:
  OwnerWindow() : m_reg(this) {}
  WndHandle Handle() const { return m_reg.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    if (message.message == UM_ProfitRatioDlgClosed && message.wParam == 0 && message.lParam == 0) ++closed;
  }
  int closed = 0;

 private:
  WndRegistration m_reg;
};

// Finds the window by type and title, so it has to be called after SetWindowText and works only
// while the title is unique among windows of this type. Returns null if none matches.
CProfitRatioAlertDlgWidget* WindowOf(const CProfitRatioAlertDlg& dialog) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* shown = dynamic_cast<CProfitRatioAlertDlgWidget*>(window);
        shown != nullptr && shown->windowTitle() == FromGbk(dialog.GetTitle()))
      return shown;
  return nullptr;
}

}  // namespace

TEST(ProfitRatioAlertDlgWidget, ShownByItsOwnerAndEveryCloseHidesItAndTellsTheOwner) {
  OwnerWindow owner;
  SystemConfigManager settings;
  std::unique_ptr<CProfitRatioAlertDlg> dialog = CProfitRatioAlertDlgWidget::MakeDialog(&settings);
  dialog->SetNotifyWindow(owner.Handle());
  dialog->Create(CProfitRatioAlertDlg::kDialogId, owner.Handle());
  dialog->SetWindowText("逐笔浮盈占比风险提示");
  CProfitRatioAlertDlgWidget* window = WindowOf(*dialog);
  ASSERT_NE(window, nullptr);
  // Create makes the window but leaves it hidden; ShowWindow has to follow.
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->ShowBox()->isChecked());
  EXPECT_EQ(window->OkButton()->text(), FromGbk("确认"));
  CProfitRatioAlertDlg::Alerts alerts;
  auto alert = std::make_unique<ProfitRatioRiskItem>();
  alert->AccountID = "1001";
  alert->InstrumentID = "rb2405";
  alerts.push_back(std::move(alert));
  dialog->SetPositionList(alerts);

  const std::function<void()> closes[] = {
      [window] { window->OkButton()->click(); },
      [window] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key event is sent straight to the window, so the result does not depend on which
        // child has the focus.
        QApplication::sendEvent(window, &enter);
      },
      [window] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(window, &escape);
      },
      [window] { window->close(); },
  };
  int expected = 0;
  for (const auto& close : closes) {
    // Each pass shows the window again, which also proves that the previous close hid it and did
    // not destroy it.
    dialog->CenterWindow();
    dialog->ShowWindow(CProfitRatioAlertDlg::kShowNormal);
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->grab().isNull());
    close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(dialog->IsVisible());
    WndSystem::Queue().Pump();
    // One message for each close: the count goes 1, 2, 3, 4. A doubled or lost message fails in
    // the pass that caused it.
    EXPECT_EQ(owner.closed, ++expected);
  }
  // The box stores the user's choice.
  window->ShowBox()->click();
  ASSERT_NE(settings.GetConfig(16), nullptr);
  // The box started unchecked, so one click stores 1 under setting 16.
  EXPECT_EQ(settings.GetConfig(16)->value, 1);
  // The alert list survives all four closes.
  EXPECT_EQ(dialog->GetRows().size(), 1u);
}
