// The stop-profit dialog's window, offscreen: the title, the line without
// decimals and the mode; digits only; 确定 refuses a zero line and keeps the
// dialog open, then takes a line and the mode.
#include "CStopProfitDlgWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "CGradientButton.h"
#include "CStopProfitDlg.h"
#include "GbkText.h"
#include "KelvoPrompt.h"

TEST(StopProfitDlgWidget, ShowsTheLineRefusesZeroAndTakesTheEdit) {
  ScriptedPrompt prompt;
  CStopProfitDlg model(prompt);
  model.SetAccountId("8001");
  model.SetLine(50000.6);
  CStopProfitDlgWidget dialog(model);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.windowTitle(), FromGbk("8001-止盈设置"));
  EXPECT_EQ(dialog.LineEdit()->text(), "50001");
  EXPECT_TRUE(dialog.ManualRadio()->isChecked());
  EXPECT_EQ(dialog.OkButton()->objectName(), "1");
  EXPECT_FALSE(dialog.grab().isNull());
  // Letters are not taken.
  dialog.LineEdit()->clear();
  dialog.LineEdit()->insert("12a");
  EXPECT_FALSE(dialog.LineEdit()->text().contains(QChar('a')));
  dialog.LineEdit()->setText("0");
  dialog.OkButton()->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, CStopProfitDlg::kZeroLineText);
  dialog.LineEdit()->setText("700");
  dialog.AutoRadio()->setChecked(true);
  dialog.OkButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.GetLine(), 700);
  EXPECT_TRUE(model.IsAutomatic());
}
