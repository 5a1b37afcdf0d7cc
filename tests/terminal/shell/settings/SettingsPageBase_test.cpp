/*
 * Checks what the settings pages inherit from their base: the place of the apply button and the
 * line above it, the painted ground, and how the button reacts to keys and the mouse. A small page
 * that counts its applies stands in for a real one. The geometry is read after the page is shown
 * and the events are processed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "CGradientButton.h"
#include "QtConvert.h"
#include "SettingsPageBase.h"

namespace {

// Overrides the apply hook with a counter, so a test can tell whether a key or a click reached it.
class CountingPage : public SettingsPageBase {
 public:
  using SettingsPageBase::SettingsPageBase;
  int applies = 0;

 protected:
  void OnApply() override { ++applies; }
};

TEST(SettingsPageBase, ButtonLineAndGroundArePlacedFromTheCorner) {
  CountingPage page;
  page.resize(300, 200);
  page.show();
  QApplication::processEvents();
  const QRect button = page.ApplyButton()->geometry();
  // QRect::right() is the last column inside: a page 300 wide ends at column 299, and a margin of
  // 4 puts the button's edge at 295.
  EXPECT_EQ(button.right(), 300 - 1 - 4);
  EXPECT_EQ(button.bottom(), 200 - 1 - 4);
  const QRect line = page.SeparatorLine();
  EXPECT_EQ(line.left(), 4);
  EXPECT_EQ(line.right(), 300 - 1 - 4);
  EXPECT_EQ(line.height(), 1);
  // The rows strictly between the line and the button, hence the extra 1.
  EXPECT_EQ(button.top() - line.bottom() - 1, 7);

  const QImage image = page.grab().toImage();
  EXPECT_EQ(QColor(image.pixel(1, 1)), ToQColor(SettingsPageBase::kBackgroundColor));
  EXPECT_EQ(QColor(image.pixel(150, line.top())), ToQColor(SettingsPageBase::kLineColor));
  EXPECT_EQ(QColor(image.pixel(2, line.top())), ToQColor(SettingsPageBase::kBackgroundColor));  // inset

  page.resize(400, 260);  // the button follows the corner
  EXPECT_EQ(page.ApplyButton()->geometry().bottomRight(), QPoint(400 - 1 - 4, 260 - 1 - 4));
  EXPECT_EQ(page.ApplyButton()->GetDrawMode(), 1);
}

TEST(SettingsPageBase, EnterInAnEditNeitherAppliesNorClosesTheDialog) {
  QDialog dialog;
  // Owned by the dialog as its parent, so it is not deleted here.
  auto* page = new CountingPage(&dialog);
  page->resize(300, 200);
  auto* edit = new QLineEdit(page);
  dialog.resize(300, 200);
  dialog.show();
  QApplication::processEvents();
  page->ApplyButton()->setFocus();  // a focused auto-default button would take Enter
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Enter);
  // Return on the button itself must not apply either; only the click below does.
  QTest::keyClick(page->ApplyButton(), Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(page->applies, 0);
  EXPECT_FALSE(page->ApplyButton()->isDefault());
  EXPECT_FALSE(page->ApplyButton()->autoDefault());

  int signalled = 0;
  QObject::connect(page, &SettingsPageBase::Applied, [&] { ++signalled; });
  QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
  EXPECT_EQ(page->applies, 1);
  EXPECT_EQ(signalled, 1);
}

}  // namespace
