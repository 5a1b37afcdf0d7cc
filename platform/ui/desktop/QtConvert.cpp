/*
 * Translates colours, fonts and keys between the program's stored numbers and Qt's types. Colours
 * use -1 and the invalid QColor for each other. FromQFont calls ToQFont on its basis to find out
 * whether the size really changed, so a change in how ToQFont sets sizes affects both directions.
 */
#include "QtConvert.h"

#include <QFontMetrics>
#include <cstdlib>

#include "ColorRef.h"
#include "GbkText.h"

QColor ToQColor(int32_t colorRef) {
  if (colorRef == -1) return QColor();
  // The low byte is red: 0x000000FF becomes QColor(255, 0, 0).
  return QColor(ColorRefRed(colorRef), ColorRefGreen(colorRef), ColorRefBlue(colorRef));
}

int32_t FromQColor(const QColor& color) {
  if (!color.isValid()) return -1;
  return MakeColorRef(color.red(), color.green(), color.blue());
}

QFont ToQFont(const LogFont& font) {
  QFont out(FromGbk(font.faceName));
  if (font.height < 0) {
    out.setPixelSize(-font.height);
  } else if (font.height > 0) {
    // The cell height includes the internal leading: shrink until it fits.
    int pixels = font.height;
    // With a height of 16, if the font at 16 pixels measures 19, then 15, 14 and so on are tried
    // until it measures 16 or less; 1 pixel is the lower limit.
    out.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(out).height() > font.height) out.setPixelSize(--pixels);
  }
  // A weight of 0 or less counts as normal, 400; the bound below keeps larger values in Qt's
  // range, so 1200 becomes 1000.
  const int weight = font.weight <= 0 ? 400 : font.weight;
  out.setWeight(static_cast<QFont::Weight>(qBound(1, weight, 1000)));
  out.setItalic(font.italic);
  out.setUnderline(font.underline);
  out.setStrikeOut(font.strikeOut);
  return out;
}

LogFont FromQFont(const QFont& font, const LogFont& basis) {
  // Starting from the basis keeps whatever is not set below.
  LogFont out = basis;
  out.SetFaceName(ToGbk(font.family()).c_str());
  // The stored height stays as it was when the size did not change, so a
  // positive (cell) height or the default 0 is not turned into a character height.
  const QFont original = ToQFont(basis);
  // Qt returns -1 for the size unit a font was not given in, so pixels and points are both
  // compared.
  const bool sameSize = original.pixelSize() == font.pixelSize() && original.pointSizeF() == font.pointSizeF();
  // A font of 20 pixels is stored as -20. One sized in points has a pixel size of -1, so its
  // measured ascent is used.
  if (!sameSize) out.height = -(font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).ascent());
  out.weight = font.weight();
  out.italic = font.italic();
  out.underline = font.underline();
  out.strikeOut = font.strikeOut();
  return out;
}

int VirtualKeyFromQtKey(int key) {
  // Each range is continuous on both sides, so the offset carries over: Key_C gives 65 + 2 = 67,
  // and Key_F5 below gives 112 + 4 = 116.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    // The main and the keypad Enter are two keys in Qt but share one number here.
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal:
    // Qt reports the character, so the key with "=" and "+" can arrive as either; both give the
    // same number.
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return 0;
  }
}
