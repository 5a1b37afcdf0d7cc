/*
 * Checks the shared controls largely by painting them into an image and comparing single pixels
 * with expected colours. The gradient functions are first tested against fixed numbers, so that
 * the painting test after them can use them as its reference. Enter, leave and double click events
 * are built by hand, which keeps the results from depending on the real pointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <vector>

#include "CBitmapStatic.h"
#include "CExEdit.h"
#include "CGradientButton.h"
#include "CKelvoButton.h"
#include "CXTColorPicker.h"
#include "CXTFlatComboBox.h"
#include "ColorRef.h"
#include "KelvoBitmaps.h"
#include "QtConvert.h"

namespace {

// Paints the widget afresh on each call, so a state set just before shows. It takes one image
// pixel per widget unit.
QColor PixelAt(QWidget& widget, int x, int y) { return QColor(widget.grab().toImage().pixel(x, y)); }

TEST(CGradientButton, FaceColoursFollowTheGradientTable) {
  struct Case {
    int base, i;
    bool hover, raised;
    int red, green, blue;
  };
  // The expected colours start at base, base - 2 and base - 5 and fall with i. In the last case
  // red is 230 - 10, green 228 - 10 and blue 225 - 6. Hover and raised change how steep the fall
  // is.
  for (const Case& c : std::vector<Case>{{255, 0, false, false, 255, 253, 250},
                                         {255, 63, false, false, 255 - 21, 253 - 21, 250 - 12},
                                         {255, 63, false, true, 255 - 21, 253 - 21, 250 - 15},
                                         {255, 63, true, false, 255 - 15, 253 - 15, 250 - 12},
                                         {255, 63, true, true, 255 - 15, 253 - 15, 250 - 21},
                                         {230, 30, false, false, 220, 218, 219}}) {
    const int32_t color = CGradientButton::GradientColor(c.base, c.i, c.hover, c.raised);
    EXPECT_EQ(ColorRefRed(color), c.red) << c.base << "/" << c.i;
    EXPECT_EQ(ColorRefGreen(color), c.green) << c.base << "/" << c.i;
    EXPECT_EQ(ColorRefBlue(color), c.blue) << c.base << "/" << c.i;
  }
  EXPECT_EQ(CGradientButton::BrushOfRow(0, 20), 0);
  // Halfway down, 63 * 10 / 20 is 31.5, cut to 31. Row 40 would give 126, past the last step.
  EXPECT_EQ(CGradientButton::BrushOfRow(10, 20), 31);
  EXPECT_EQ(CGradientButton::BrushOfRow(40, 20), 63);  // capped
}

TEST(CGradientButton, DisabledHoverAndDoubleClickLooks) {
  CGradientButton button;
  button.SetDrawMode(1);
  button.SetText("确定 ");
  button.resize(80, 24);
  button.setFocusPolicy(Qt::NoFocus);  // not raised by the focus
  button.show();
  QApplication::processEvents();
  QEvent away(QEvent::Leave);  // the pointer may start over the new window
  QApplication::sendEvent(&button, &away);
  ASSERT_FALSE(button.IsHover());
  const int y = 8;                 // a row of the inner face, clear of the frames
  const int innerHeight = 24 - 4;  // inset by the edge on both sides
  const int x = 2 + 4;
  EXPECT_EQ(PixelAt(button, x, y), ToQColor(CGradientButton::GradientColor(255, CGradientButton::BrushOfRow(y, innerHeight), false, false)));
  // Disabling moves the gradient's base from 255 to 230, with the row's step unchanged.
  button.setEnabled(false);
  EXPECT_EQ(PixelAt(button, x, y), ToQColor(CGradientButton::GradientColor(230, CGradientButton::BrushOfRow(y, innerHeight), false, false)));
  button.setEnabled(true);

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.IsHover());
  EXPECT_EQ(PixelAt(button, 2, 12), QColor(250, 196, 88));  // the hover frame's left edge
  EXPECT_EQ(PixelAt(button, x, y), ToQColor(CGradientButton::GradientColor(255, CGradientButton::BrushOfRow(y, innerHeight), true, false)));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_FALSE(button.IsHover());

  QSignalSpy clicks(&button, &QPushButton::clicked);
  // What the window system sends for a double click: press, release, double click, release.
  const QPointF at(20, 12);
  QTest::mousePress(&button, Qt::LeftButton, {}, at.toPoint());
  QTest::mouseRelease(&button, Qt::LeftButton, {}, at.toPoint());
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
  QApplication::sendEvent(&button, &doubleClick);
  QTest::mouseRelease(&button, Qt::LeftButton, {}, at.toPoint());
  EXPECT_EQ(clicks.count(), 2);  // a double click counts as two clicks
  EXPECT_FALSE(button.IsButtonDown());
}

TEST(SharedControls, BitmapStaticButtonEditComboAndColourPicker) {
  CBitmapStatic tab;
  tab.SetText("分组一");
  tab.resize(60, 20);
  tab.m_nState = 1;
  tab.m_bMark = true;
  const QImage selected = KelvoBitmaps::Load(247).toImage();
  const QImage painted = tab.grab().toImage();
  EXPECT_EQ(painted.pixel(30, 10) != 0, true);
  EXPECT_EQ(QColor(painted.pixel(10, 10)), QColor(selected.pixel(10, 10)));  // the selected tab under the mark's inside
  EXPECT_EQ(QColor(painted.pixel(1, 1)), QColor(229, 151, 0));                  // the mark's frame
  // The double negative asks for a null pixmap when a number has no bitmap.
  EXPECT_FALSE(KelvoBitmaps::Load(999).isNull() == false);

  CKelvoButton button;
  button.SetBitmap(999);
  EXPECT_FALSE(button.HasBitmap());
  QPixmap bitmap(24, 18);
  bitmap.fill(Qt::red);
  // Registered before SetBitmap asks for the number.
  KelvoBitmaps::Register(500, bitmap);
  button.SetBitmap(500);
  EXPECT_EQ(button.GetBitmapSize(), QSize(24, 18));
  button.resize(40, 30);
  // Centred in 40 by 30, a bitmap of 24 by 18 would start at 8, 6, so red at 5, 5 rules out
  // centring.
  EXPECT_EQ(QColor(button.grab().toImage().pixel(5, 5)), QColor(Qt::red));
  button.SetChecked(true);
  EXPECT_TRUE(button.IsChecked());

  CExEdit edit;
  edit.SetTextColor(MakeColorRef(0, 128, 0));
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0, 128, 0));
  // Without its own colours the edit goes back to black on white, whatever text colour was set
  // before.
  edit.SetUseColor(false);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::white));

  CXTFlatComboBox combo;
  EXPECT_TRUE(combo.IsFlat());
  combo.DisableFlatLook(true);
  EXPECT_FALSE(combo.IsFlat());

  CXTColorPicker picker;
  // Stays at -1 until the callback runs, which tells "not told" apart from the colours used here.
  int32_t told = -1;
  picker.SetOnColorChanged([&](int32_t c) { told = c; });
  picker.SetColor(MakeColorRef(1, 2, 3));
  EXPECT_EQ(told, -1);  // set by the program: nobody is told
  // Choose reports the new colour to the callback, unlike SetColor.
  picker.Choose(MakeColorRef(200, 100, 50));
  EXPECT_EQ(picker.GetColor(), MakeColorRef(200, 100, 50));
  EXPECT_EQ(told, MakeColorRef(200, 100, 50));
}

}  // namespace
