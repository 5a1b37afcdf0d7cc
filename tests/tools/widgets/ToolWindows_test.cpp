// Smoke tests of the three tools' windows over their models, each saved as a
// PNG render.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "GbkText.h"
#include "HoverButton.h"
#include "KelvoPrompt.h"
#include "OsFiles.h"
#include "PostWndMessage.h"
#include "ProcessControl.h"
#include "RequeryDialog.h"
#include "RequeryDialogWidget.h"
#include "RollbackDialog.h"
#include "RollbackDialogWidget.h"
#include "TempFolderTestSupport.h"
#include "UpdateDialog.h"
#include "UpdateDialogWidget.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace {

void SaveRender(QWidget& widget, const char* name) {
  // Saving does not create folders, so the render folder must exist beforehand. A failed save is
  // reported, but the test goes on.
  EXPECT_TRUE(widget.grab().save(QString(KVTEST_RENDER_FOLDER) + "/" + name + ".png"));
}

class ToolWindowsTest : public TempFolderTest {};

TEST_F(ToolWindowsTest, UpdaterWindowShowsItsModel) {
  UpdateDialog::Services services;
  ScriptedPrompt prompt;
  RecordingProcessControl processes;
  services.prompt = &prompt;
  services.processes = &processes;
  // The model is declared after the prompt and process doubles it points to and before the widget
  // that shows it. Locals are destroyed in reverse order, so each one goes before what it uses.
  UpdateDialog model(services);
  UpdateDialogWidget widget(model);
  EXPECT_EQ(widget.size(), QSize(457, 289));
  EXPECT_TRUE(widget.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(widget.UpgradeButton()->text(), FromGbk("升级"));
  EXPECT_EQ(widget.UpgradeButton()->geometry(), QRect(306, 253, 61, 22));
  EXPECT_EQ(widget.CloseButton()->text(), FromGbk("关闭"));
  EXPECT_EQ(widget.Status()->text(), FromGbk("总进度"));
  EXPECT_EQ(widget.Heading()->text(), FromGbk("当前有以下文件需要更新"));
  EXPECT_EQ(widget.ProgressBar()->maximum(), 100);
  EXPECT_EQ(widget.FileList()->geometry(), QRect(148, 49, 297, 112));

  PostWndMessage(model.Handle(), UM_UpdateConnecting, 0, 0);
  PostWndMessage(model.Handle(), UM_UpdateStarted, 0, 0);
  // Pump delivers the posted messages on this thread, so the checks below see the window after
  // both have been handled.
  WndSystem::Queue().Pump();
  EXPECT_EQ(widget.Heading()->text(), FromGbk("正在连接升级服务器..."));
  EXPECT_FALSE(widget.UpgradeButton()->isEnabled());
  EXPECT_FALSE(widget.CloseButton()->isEnabled());
  widget.show();
  SaveRender(widget, "KelvoUpdate");

  // The idle message has to be delivered before Escape is pressed, because the window has just
  // been put into its running state with both buttons disabled.
  PostWndMessage(model.Handle(), UM_UpdateIdle, 0, 0);
  WndSystem::Queue().Pump();
  QTest::keyClick(&widget, Qt::Key_Escape);
  EXPECT_TRUE(model.Closed());
}

TEST_F(ToolWindowsTest, RollbackWindowDrawsTheBackUpAndEnterRunsIt) {
  // Name is left empty on purpose: the roll-back then has nothing to restore and ends in the
  // single prompt checked at the end.
  Write("back.ini", "[Back]\nName=\n[Version]\nversion=1.0.2.7\n[Time]\ntime=2026年12月18日 9:5:7\n");
  ScriptedPrompt prompt;
  RecordingProcessControl processes;
  RollbackDialog::Services services;
  services.prompt = &prompt;
  services.processes = &processes;
  // Reports a successful start without launching a program.
  services.start = [](const std::string&, const std::vector<std::string>&, const std::string&) { return true; };
  RollbackDialog model(services);
  ASSERT_TRUE(model.OnInitDialog());
  RollbackDialogWidget widget(model);
  widget.show();
  QApplication::processEvents();
  EXPECT_EQ(widget.size(), QSize(480, 300));
  EXPECT_EQ(widget.RollbackButton()->text(), FromGbk("回退 "));
  EXPECT_EQ(widget.RollbackButton()->geometry(), QRect(292, 262, 75, 24));
  EXPECT_EQ(widget.CloseButton()->text(), FromGbk("关闭 "));
  SaveRender(widget, "KelvoClientBAK");
  const QImage image = widget.grab().toImage();
  int textPixels = 0;
  // Each exact match adds 1 to the sum. Smoothed glyph edges have other colours and do not count,
  // so the threshold of 50 is far below the size of the text area, 295 by 80 pixels.
  for (int y = 25; y < 105; ++y)
    for (int x = 160; x < 455; ++x) textPixels += QColor(image.pixel(x, y)) == QColor(10, 10, 10);
  EXPECT_GT(textPixels, 50) << "the three lines in RGB(10,10,10)";

  // The key goes to the window and not to a button, so this covers what Enter does by default.
  QTest::keyClick(&widget, Qt::Key_Return);
  EXPECT_TRUE(model.Ended());
  // This must be an ASSERT, since the next line reads element 0 and an empty list would have none.
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "没有找到可恢复的文件!") << "the empty Name";
  EXPECT_EQ(processes.Searches().size(), 1u) << "the roll-back ran";
}

TEST_F(ToolWindowsTest, RollbackWindowEnterOnTheCloseButtonOnlyCloses) {
  // The same empty Name as above, so a roll-back started by mistake would leave a prompt and a
  // process search behind, and both are checked to be absent.
  Write("back.ini", "[Back]\nName=\n");
  ScriptedPrompt prompt;
  RecordingProcessControl processes;
  RollbackDialog::Services services;
  services.prompt = &prompt;
  services.processes = &processes;
  RollbackDialog model(services);
  ASSERT_TRUE(model.OnInitDialog());
  RollbackDialogWidget widget(model);
  widget.show();
  QApplication::processEvents();
  // The focus is moved first so that Enter belongs to the close button; without it the key could
  // count as the window's default action.
  widget.CloseButton()->setFocus();
  QTest::keyClick(widget.CloseButton(), Qt::Key_Return);
  EXPECT_TRUE(model.Ended());
  EXPECT_TRUE(prompt.GetAsked().empty());
  EXPECT_TRUE(processes.Searches().empty()) << "no roll-back";
}

TEST_F(ToolWindowsTest, RequeryWindowHasItsButtonAndText) {
  // The program folder is process-wide state. It points at this test's temporary folder, which
  // holds no database here, and is reset at the end so that later tests do not inherit it.
  OsLayer::SetProgramFolder(root_.c_str());
  ScriptedPrompt prompt;
  RequeryDialog model(&prompt);
  RequeryDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.windowTitle(), FromGbk("风控工具"));
  EXPECT_EQ(widget.RequeryButton()->text(), FromGbk("合约重查"));
  EXPECT_EQ(widget.size(), QSize(363, 88));
  QTest::mouseClick(widget.RequeryButton(), Qt::LeftButton);
  EXPECT_EQ(widget.Result()->text(), QString()) << "no database: nothing";
  SaveRender(widget, "Patchlet");
  OsLayer::SetProgramFolder(nullptr);
}

}  // namespace
