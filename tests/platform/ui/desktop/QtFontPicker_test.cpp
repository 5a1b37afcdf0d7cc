// The font picker over the toolkit's font dialog: OK hands the chosen font
// back as a LogFont, Cancel leaves the font alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QTimer>

#include "QtFontPicker.h"

namespace {

// Answers the dialog once it is up: accept or reject.
void AnswerFontDialog(bool accept) {
  QTimer::singleShot(0, [accept] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return AnswerFontDialog(accept);  // not up yet
    if (accept) {
      QFont bigger = dialog->currentFont();
      bigger.setPointSize(24);
      dialog->setCurrentFont(bigger);
      dialog->accept();
    } else {
      dialog->reject();
    }
  });
}

TEST(QtFontPicker, OkTakesTheChoiceAndCancelKeepsTheFont) {
  QtFontPicker picker;
  LogFont font;
  font.weight = 400;
  const LogFont before = font;
  AnswerFontDialog(false);
  EXPECT_FALSE(picker.PickFont(font));
  EXPECT_EQ(font, before);

  AnswerFontDialog(true);
  EXPECT_TRUE(picker.PickFont(font));
  EXPECT_NE(font.height, before.height);
  EXPECT_LT(font.height, -20);  // a character height in pixels, as stored
}

}  // namespace
