/*
 * Runs the real modal lock and drives it from inside its own event loop. A zero timer holds the
 * checks, because RunLock does not return until the lock ends. Messages posted from a second
 * thread then reach TypingView, which types and presses OK, so the test also shows that posted
 * messages are handled while the lock is up.
 */
#include "CLockDlgWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <string>
#include <thread>

#include "CGradientButton.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "PostWndMessage.h"
#include "QtWndMessagePump.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace {

CLockDlgWidget* OpenLock() { return dynamic_cast<CLockDlgWidget*>(QApplication::activeModalWidget()); }

// Types into the lock when a message posted from another thread arrives.
class TypingView : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    // Counted before the lock is looked for, so a message that finds no lock open still shows in
    // the total.
    ++handled;
    CLockDlgWidget* lock = OpenLock();
    if (lock == nullptr) return;
    lock->PasswordEdit()->setText(message.wParam == 0 ? "wrong" : "Secret");
    lock->OkButton()->click();
  }
  int handled = 0;
  WndRegistration registration{this};
};

TEST(CLockDlgWidget, StaysThroughEscapeCloseAndWrongPasswordsAndHandlesMessagesMeanwhile) {
  QtWndMessagePump pump;
  TypingView view;
  ScriptedPrompt prompt;
  bool stillOpen = false;
  QTimer::singleShot(0, [&] {
    CLockDlgWidget* lock = OpenLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->windowTitle(), FromGbk(CLockDlg::kTitle));
    EXPECT_EQ(lock->PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock->parentWidget(), nullptr);
    EXPECT_EQ(lock->windowModality(), Qt::ApplicationModal);
    QTest::keyClick(lock, Qt::Key_Escape);
    lock->close();
    stillOpen = lock->isVisible();
    // The join waits for the posting only; the messages are handled once this lambda has returned
    // to the loop. wParam 0 types the wrong password and causes the one prompt, then 1 unlocks.
    std::thread([&] {
      PostWndMessage(view.registration.GetHandle(), UM_FindAccount, 0, 0);
      PostWndMessage(view.registration.GetHandle(), UM_FindAccount, 1, 0);
    }).join();
  });
  const bool unlocked = CLockDlgWidget::RunLock(prompt, [](const char* typed, size_t length) {
    return std::string(typed, length) == "Secret";
  });
  EXPECT_TRUE(unlocked);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(view.handled, 2);
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, CLockDlg::kWrongText);
}

}  // namespace
