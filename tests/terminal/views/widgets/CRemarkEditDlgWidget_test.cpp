// The remark editor's window, offscreen: it opens with the initial text,
// posts the edit with CR LF line breaks to the operation-account pane's
// window, and refuses more than 400 bytes with the editor left open.
#include "CRemarkEditDlgWidget.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CGradientButton.h"
#include "CRemarkEditDlg.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "RecordingMainFrame.h"
#include "RemarkEditBuffer.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

class RemarkWindow : public WndReceiver {
 public:
  RemarkWindow() : m_reg(this) {}
  WndHandle Handle() const { return m_reg.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    if (auto buffer = message.record.Take<RemarkEditBuffer>()) texts.push_back(std::to_string(message.message) + " " + buffer->text);
  }
  std::vector<std::string> texts;

 private:
  WndRegistration m_reg;
};

}  // namespace

TEST(RemarkEditDlgWidget, OpensWithTheRemarkAndPostsTheEditWithCrLf) {
  RemarkWindow virtualPane, realPane;
  RecordingMainFrame frame;
  frame.virtualAccountWnd = virtualPane.Handle();
  frame.realAccountWnd = realPane.Handle();
  ScriptedPrompt prompt;
  CRemarkEditDlg model(&frame, prompt);
  model.SetMode(CRemarkEditDlg::kVirtualMode);
  model.SetInitialText("one\r\ntwo");
  CRemarkEditDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), FromGbk("备注编辑"));
  EXPECT_EQ(dialog.Edit()->toPlainText(), "one\ntwo");
  EXPECT_FALSE(dialog.grab().isNull());
  dialog.Edit()->setPlainText(QString(401, 'x'));
  dialog.OkButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, CRemarkEditDlg::kTooLongText);
  dialog.Edit()->setPlainText(FromGbk("备注\n下一行"));
  dialog.OkButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  WndSystem::Queue().Pump();
  EXPECT_EQ(virtualPane.texts, std::vector<std::string>{"1174 备注\r\n下一行"});
  // The fund-account mode posts 1181 to its pane; a window that is gone frees the buffer.
  CRemarkEditDlg real(&frame, prompt);
  real.SetMode(CRemarkEditDlg::kRealMode);
  real.SetEditText("r");
  EXPECT_TRUE(real.OnOK());
  frame.realAccountWnd = 0;
  EXPECT_TRUE(real.OnOK());
  WndSystem::Queue().Pump();
  EXPECT_EQ(realPane.texts, std::vector<std::string>{"1181 r"});
}
