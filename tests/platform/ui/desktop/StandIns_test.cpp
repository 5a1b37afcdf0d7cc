#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QTimer>
#include <QTimerEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ColorRef.h"
#include "GbkText.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "LogFont.h"
#include "PostWndMessage.h"
#include "QtConvert.h"
#include "QtWndTimers.h"
#include "WndMessage.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndTimers.h"

namespace {

TEST(GbkText, RoundTripsAndUnconvertibleInput) {
  struct Case {
    const char* gbk;  // a literal of this program is GBK bytes
    const char16_t* unicode;
  };
  for (const Case& c : std::vector<Case>{{"", u""},
                                         {"IF2406", u"IF2406"},
                                         {"操作账户", u"操作账户"},
                                         {"资金不足，需要追保;", u"资金不足，需要追保;"},
                                         {"当前持仓 账户:A1", u"当前持仓 账户:A1"}}) {
    const QString text = FromGbk(c.gbk);
    EXPECT_EQ(text, QString::fromUtf16(c.unicode)) << c.gbk;
    EXPECT_EQ(ToGbk(text), std::string(c.gbk));
  }
  EXPECT_EQ(std::string("操作").size(), 4u);  // two bytes a character: the literals really are GBK
  // A cut-off double byte and a byte that starts nothing show as U+FFFD.
  const std::string cut = std::string("账") .substr(0, 1);
  EXPECT_EQ(FromGbk(cut), QString(QChar(0xFFFD)));
  EXPECT_EQ(FromGbk("A\xFF" "B"), QString("A") + QChar(0xFFFD) + "B");
  // What GBK lacks becomes '?'; the euro sign is the code page's 0x80.
  EXPECT_EQ(ToGbk(QString::fromUtf16(u"a😀b한")), "a?b?");
  EXPECT_EQ(ToGbk(QString::fromUtf16(u"€")), "\x80");
  EXPECT_EQ(FromGbk(nullptr), QString());
}

TEST(GbkText, Utf8FilesBecomeGbk) {
  const struct {
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"", ""},
      {"[files]\r\nversion=1.0.1\r\n", "[files]\r\nversion=1.0.1\r\n"},
      {"\xE5\x8D\x87\xE7\xBA\xA7\xE8\xAF\xB4\xE6\x98\x8E", "升级说明"},
      // Each invalid byte becomes '?', and so does a character GBK lacks.
      {"a\xFF" "b", "a?b"},
      {"x\xE5\x8D", "x??"},
      {"x\xE5\x8D" "y", "x??y"},
      {"\xF0\x9F\x98\x80!", "?!"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
}

TEST(QtConvert, FontsKeepTheirStoredHeightAndWeight) {
  struct Case {
    int height;
    int weight;
  };
  for (const Case& c : std::vector<Case>{{-12, 400}, {-20, 700}, {-16, 600}, {15, 500}, {-13, 350}, {0, 400}}) {
    LogFont stored;
    stored.SetFaceName("Arial");
    stored.height = c.height;
    stored.weight = c.weight;
    const QFont font = ToQFont(stored);
    EXPECT_EQ(font.weight(), c.weight);
    if (c.height < 0) {
      EXPECT_EQ(font.pixelSize(), -c.height);
    }
    const LogFont back = FromQFont(font, stored);
    EXPECT_TRUE(back == stored) << c.height << "/" << c.weight << " -> " << back.height << "/" << back.weight;
  }
  LogFont stored;
  stored.height = -12;
  QFont bigger = ToQFont(stored);
  bigger.setPixelSize(18);
  bigger.setWeight(QFont::Bold);
  const LogFont changed = FromQFont(bigger, stored);
  EXPECT_EQ(changed.height, -18);
  EXPECT_EQ(changed.weight, 700);
  LogFont face;
  face.SetFaceName("一个很长很长很长很长很长很长的字体名称超过三十一个字节");
  EXPECT_LE(std::string(face.faceName).size(), 31u);
}

TEST(QtConvert, ColoursAndKeyCodes) {
  EXPECT_EQ(ToQColor(MakeColorRef(37, 118, 187)), QColor(37, 118, 187));
  EXPECT_EQ(FromQColor(QColor(254, 254, 204)), 0x00CCFEFE);
  EXPECT_FALSE(ToQColor(-1).isValid());
  EXPECT_EQ(FromQColor(QColor()), -1);
  struct Case {
    int qt;
    int vk;
  };
  for (const Case& c : std::vector<Case>{{Qt::Key_Q, 81}, {Qt::Key_A, 65}, {Qt::Key_0, 48}, {Qt::Key_F5, 116},
                                         {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Return, 13},
                                         {Qt::Key_Escape, 27}, {Qt::Key_Delete, 46}, {Qt::Key_Down, 40},
                                         {Qt::Key_unknown, 0}}) {
    EXPECT_EQ(VirtualKeyFromQtKey(c.qt), c.vk) << c.qt;
  }
}

TEST(KelvoPrompt, TheScriptedPromptAnswersInOrderAndKeepsWhatWasAsked) {
  ScriptedPrompt prompt;
  prompt.AddAnswer(KelvoPrompt::kNo);
  KelvoPrompt& asked = prompt;
  EXPECT_EQ(asked.Question("是否确定要退出程序?", "提示"), KelvoPrompt::kNo);
  EXPECT_EQ(asked.Question("是否确认强平?", "提示"), KelvoPrompt::kYes);  // script used up
  EXPECT_EQ(asked.Information("第三方报单窗口已开启！", "提示"), KelvoPrompt::kOk);
  ASSERT_EQ(prompt.GetAsked().size(), 3u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "是否确定要退出程序?");
  EXPECT_EQ(prompt.GetAsked()[2].kind, ScriptedPrompt::kInformation);

  ScriptedFilePicker picker;
  picker.AddPath("/tmp/导出");
  picker.AddPath("");
  std::string folder;
  EXPECT_TRUE(picker.PickFolder("选择目录", folder));
  EXPECT_EQ(folder, "/tmp/导出");
  EXPECT_FALSE(picker.PickOpenFile("打开", "", folder));  // cancelled
  EXPECT_FALSE(picker.PickSaveFile("保存", "", "a.csv", folder));
}

class TimerView : public WndReceiver {
 public:
  TimerView() : registration(this) {}
  void OnWndMessage(WndMessage& message) override {
    if (message.message != WM_TIMER) return;
    ticks.push_back(static_cast<int>(message.wParam));
    if (onTick) onTick();
  }
  std::vector<int> ticks;
  std::function<void()> onTick;
  WndRegistration registration;
};

TEST(WndTimers, TimersPostTimerMessagesUntilKilledOrTheWindowGoes) {
  ManualWndTimers manual;
  WndHandle gone = 0;
  {
    TimerView view;
    gone = view.registration.GetHandle();
    manual.SetTimer(view.registration.GetHandle(), 3, 300000);
    EXPECT_TRUE(manual.Fire(view.registration.GetHandle(), 3));
    EXPECT_FALSE(manual.Fire(view.registration.GetHandle(), 4));  // never set
    QApplication::processEvents();
    EXPECT_EQ(view.ticks, (std::vector<int>{3}));
    manual.KillTimer(view.registration.GetHandle(), 3);
    EXPECT_FALSE(manual.Fire(view.registration.GetHandle(), 3));
    manual.SetTimer(view.registration.GetHandle(), 5, 1000);
  }
  // The window went: its timer goes at the next firing, without a failed post.
  EXPECT_TRUE(manual.IsTimerSet(gone, 5));
  EXPECT_FALSE(manual.Fire(gone, 5));
  EXPECT_FALSE(manual.IsTimerSet(gone, 5));

  TimerView view;
  QtWndTimers timers;
  timers.SetTimer(view.registration.GetHandle(), 1, 1);
  while (view.ticks.size() < 3) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  timers.KillTimer(view.registration.GetHandle(), 1);
  EXPECT_FALSE(timers.IsTimerSet(view.registration.GetHandle(), 1));
  const size_t seen = view.ticks.size();
  QApplication::processEvents();
  EXPECT_EQ(view.ticks.size(), seen);
  EXPECT_EQ(view.ticks.front(), 1);
}

int LiveTimers(const QtWndTimers& timers) { return static_cast<int>(timers.findChildren<QTimer*>().size()); }

// A dialog's loop or the program's has ended when its windows kill their
// timers: no loop will run a deferred deletion, so the kill deletes.
TEST(QtWndTimers, ATimerKilledAfterTheEventLoopEndedIsFreedAtOnce) {
  TimerView view;
  QtWndTimers timers;
  QEventLoop loop;
  view.onTick = [&loop] { loop.quit(); };
  timers.SetTimer(view.registration.GetHandle(), 1, 1);
  timers.SetTimer(view.registration.GetHandle(), 2, 3600000);
  loop.exec();  // until the first tick
  ASSERT_EQ(LiveTimers(timers), 2);
  timers.KillTimer(view.registration.GetHandle(), 1);
  EXPECT_FALSE(timers.IsTimerSet(view.registration.GetHandle(), 1));
  EXPECT_EQ(LiveTimers(timers), 1);
  timers.KillTimer(view.registration.GetHandle(), 1);  // twice: nothing more
  timers.SetTimer(view.registration.GetHandle(), 1, 3600000);
  timers.KillTimer(view.registration.GetHandle(), 2);
  EXPECT_EQ(LiveTimers(timers), 1);
  EXPECT_TRUE(timers.IsTimerSet(view.registration.GetHandle(), 1));
}

// The timer of a window that went kills itself inside its own timeout (sent
// here by hand, so no loop runs after it): it is deleted once that has
// returned, or with the timers, which drop the deletion still posted for it.
TEST(QtWndTimers, ATimerKilledInItsOwnTimeoutGoesAfterItWithoutAUseAfterFree) {
  auto timers = std::make_unique<QtWndTimers>();
  WndHandle gone = 0;
  {
    TimerView view;
    gone = view.registration.GetHandle();
    timers->SetTimer(gone, 7, 3600000);
    timers->SetTimer(gone, 8, 3600000);
  }
  auto fire = [&timers](int index) {
    QTimer* timer = timers->findChildren<QTimer*>().at(index);
    QTimerEvent timeout(timer->timerId());
    QCoreApplication::sendEvent(timer, &timeout);
  };
  fire(0);
  EXPECT_EQ(timers->IsTimerSet(gone, 7) + timers->IsTimerSet(gone, 8), 1);
  EXPECT_EQ(LiveTimers(*timers), 2);  // still there: its timeout has just returned
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(LiveTimers(*timers), 1);
  fire(0);
  EXPECT_FALSE(timers->IsTimerSet(gone, 7) || timers->IsTimerSet(gone, 8));
  EXPECT_EQ(LiveTimers(*timers), 1);
  timers.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // nothing left for the freed timer
}

}  // namespace
