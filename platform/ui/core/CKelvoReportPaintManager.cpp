/*
 * Holds the look of a grid and derives the bold and normal fonts from the text font. The font and
 * row-height setters end in FontsChanged, which rebuilds the derived fonts, raises the generation
 * and then tells the grid. SetGridStyle only stores its value.
 */
#include "CKelvoReportPaintManager.h"

#include <cstdlib>

#include "CKelvoReportControl.h"
#include "ColorRef.h"

CKelvoReportPaintManager::CKelvoReportPaintManager(CKelvoReportControl* control)
    : m_clrWindowText(MakeColorRef(0, 0, 0)),
      m_clrControlBack(MakeColorRef(255, 255, 255)),
      m_clrSecondText(MakeColorRef(0, 0, 0)),
      m_clrSecondBack(MakeColorRef(255, 255, 255)),
      m_clrFooterBack(MakeColorRef(240, 240, 240)),
      m_clrGridLine(MakeColorRef(192, 192, 192)),
      m_clrShade(MakeColorRef(245, 245, 245)),
      m_clrHighlight(MakeColorRef(51, 153, 255)),
      m_clrHighlightText(MakeColorRef(255, 255, 255)),
      m_pControl(nullptr) {
  FontsChanged();  // the grid is still being built: nobody to tell yet
  m_pControl = control;
}

void CKelvoReportPaintManager::SetGridStyle(bool vertical, int style) {
  (vertical ? m_nVerticalGridStyle : m_nHorizontalGridStyle) = style;
}

void CKelvoReportPaintManager::SetFixedRowHeight(bool fixed) {
  m_bFixedRowHeight = fixed;
  FontsChanged();
}

void CKelvoReportPaintManager::SetRowHeight(int height) {
  // Zero or a negative height is stored as 0, which makes GetRowHeight fall back to the font.
  m_nRowHeight = height > 0 ? height : 0;
  FontsChanged();
}

// The sign of the font height is dropped: 12 and -12 both give 18, and so does 0, which counts as
// 12.
int CKelvoReportPaintManager::GetDefaultRowHeight() const {
  // A character height in pixels, or the cell height of the font, plus a margin.
  const int font = m_fontText.height == 0 ? 12 : std::abs(m_fontText.height);
  return font + 6;
}

int CKelvoReportPaintManager::GetRowHeight() const {
  return m_nRowHeight > 0 ? m_nRowHeight : GetDefaultRowHeight();
}

void CKelvoReportPaintManager::SetCaptionFont(const LogFont& font) {
  m_fontCaption = font;
  FontsChanged();
}

void CKelvoReportPaintManager::SetTextFont(const LogFont& font) {
  m_fontText = font;
  FontsChanged();
}

void CKelvoReportPaintManager::FontsChanged() {
  // The fonts are overwritten in place, so pointers to them stay valid across a change.
  m_fontBoldText = m_fontText;
  m_fontBoldText.weight = 700;
  m_fontNormalText = m_fontText;
  m_fontNormalText.weight = 400;
  ++m_nFontGeneration;
  // Comes last so that the grid finds the new fonts and generation when it is called.
  if (m_pControl != nullptr) m_pControl->PaintManagerChanged();
}
