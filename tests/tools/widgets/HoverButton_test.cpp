// The roll-back window's hover button as it draws, read back from renders.
#include "HoverButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "ColorRef.h"
#include "QtConvert.h"

namespace {

QImage Render(QWidget& widget) { return widget.grab().toImage(); }

// The expected colour comes from CGradientButton's own formula, so the tests check which base,
// step and flags the button draws with, not the formula itself.
QColor Face(int base, int step, bool hover, bool raised) {
  return ToQColor(CGradientButton::GradientColor(base, step, hover, raised));
}

class HoverButtonTest : public ::testing::Test {
 protected:
  // Events are processed so that the shown button settles, and the leave event then clears a hover
  // that a real pointer over the window may have caused.
  void SetUp() override {
    button_.SetText("回退 ");
    button_.resize(100, 26);
    button_.setFocusPolicy(Qt::NoFocus);
    button_.show();
    QApplication::processEvents();
    Leave();
  }
  void Enter() {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button_, &enter);
  }
  void Leave() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button_, &leave);
  }
  HoverButton button_;
};

TEST_F(HoverButtonTest, TheFaceFillsDownToRowHeightPlusTwo) {
  // 26 pixels high, 2-pixel edges: h = 22, row y takes step y * 63 / 22.
  const QImage image = Render(button_);
  const int x = 6;
  // Row 2 takes step 2 * 63 / 22 = 5 in whole numbers.
  EXPECT_EQ(QColor(image.pixel(x, 2)), Face(255, 5, false, false));
  // Row 22 is the first to reach step 63. Rows 23 and 24 would come to 65 and 68 by the same sum,
  // but must keep the last colour.
  for (int y : {22, 23, 24}) EXPECT_EQ(QColor(image.pixel(x, y)), Face(255, 63, false, false)) << y;
  EXPECT_EQ(QColor(image.pixel(x, 12)), Face(255, 12 * 63 / 22, false, false));
}

TEST_F(HoverButtonTest, ColoursPerState) {
  const QColor hoverLeft(250, 196, 88);
  const int x = 6, y = 12, step = 12 * 63 / 22;

  QImage image = Render(button_);
  EXPECT_EQ(QColor(image.pixel(x, y)), Face(255, step, false, false));
  // Column 2 lies just inside the 2-pixel edge, where the hover frame shows; column 6 is clear of
  // it and shows the face.
  EXPECT_NE(QColor(image.pixel(2, y)), hoverLeft);

  Enter();
  image = Render(button_);
  EXPECT_EQ(QColor(image.pixel(x, y)), Face(255, step, true, false));
  EXPECT_EQ(QColor(image.pixel(2, y)), hoverLeft) << "the warm frame";

  // Held down under the pointer: the darker face, no frame.
  QTest::mousePress(&button_, Qt::LeftButton, {}, QPoint(50, 13));
  image = Render(button_);
  EXPECT_EQ(QColor(image.pixel(x, y)), Face(230, step, true, true));
  EXPECT_NE(QColor(image.pixel(2, y)), hoverLeft);
  QTest::mouseRelease(&button_, Qt::LeftButton, {}, QPoint(50, 13));
  image = Render(button_);
  EXPECT_EQ(QColor(image.pixel(2, y)), hoverLeft) << "released, still under the pointer";
  Leave();

  // A disabled button takes the darker base 230, as the pressed one does, but without the hover
  // and raised flags.
  button_.setEnabled(false);
  image = Render(button_);
  EXPECT_EQ(QColor(image.pixel(x, y)), Face(230, step, false, false));
  EXPECT_NE(QColor(image.pixel(2, y)), hoverLeft);
}

TEST_F(HoverButtonTest, TheCaptionIsBlackOrGreyWhenDisabled) {
  // The darkest pixel of the caption's area: the text's own colour at its strokes.
  const auto darkest = [&] {
    const QImage image = Render(button_);
    int least = 255;
    for (int y = 4; y < 22; ++y)
      for (int x = 14; x < 96; ++x) {
        const QColor c(image.pixel(x, y));
        // Taking the smallest channel of every pixel means a single solid stroke pixel decides the
        // result, however much lighter the smoothed edges are.
        least = std::min({least, c.red(), c.green(), c.blue()});
      }
    return least;
  };
  EXPECT_LT(darkest(), 60);
  button_.setEnabled(false);
  EXPECT_GE(darkest(), 170);
  EXPECT_LE(darkest(), 185);
}

TEST_F(HoverButtonTest, ADoubleClickGivesTwoClicks) {
  QSignalSpy clicks(&button_, &QPushButton::clicked);
  const QPointF at(50, 13);
  QTest::mousePress(&button_, Qt::LeftButton, {}, at.toPoint());
  QTest::mouseRelease(&button_, Qt::LeftButton, {}, at.toPoint());
  // Qt delivers the second press of a double click as MouseButtonDblClick in place of a press, so
  // the event is built by hand and followed by an ordinary release.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, button_.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&button_, &doubleClick);
  QTest::mouseRelease(&button_, Qt::LeftButton, {}, at.toPoint());
  EXPECT_EQ(clicks.count(), 2);
}

}  // namespace
