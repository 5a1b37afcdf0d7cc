#pragma once
// How a report grid draws: fonts, colours, row height, grid lines, the text
// of an empty grid. The widget reads it each time it paints; a change shows
// after the grid's RedrawControl (a font or row height change at once).
#include <cstdint>
#include <string>

#include "CKelvoPaintManagerColor.h"
#include "LogFont.h"

class CKelvoReportControl;

class CKelvoReportPaintManager {
 public:
  // Grid-line styles.
  static constexpr int kGridNoLines = 0;
  static constexpr int kGridSolid = 4;

  explicit CKelvoReportPaintManager(CKelvoReportControl* control);
  CKelvoReportPaintManager(const CKelvoReportPaintManager&) = delete;
  CKelvoReportPaintManager& operator=(const CKelvoReportPaintManager&) = delete;

  // The header's look; kept for the layouts, drawn as the toolkit's header.
  void SetColumnStyle(int style) { m_nColumnStyle = style; }
  int GetColumnStyle() const { return m_nColumnStyle; }
  // vertical: the lines between columns, else those between rows.
  void SetGridStyle(bool vertical, int style);
  int GetGridStyle(bool vertical) const { return vertical ? m_nVerticalGridStyle : m_nHorizontalGridStyle; }
  void SetFooterRowsDividerStyle(int style) { m_nFooterDividerStyle = style; }
  int GetFooterRowsDividerStyle() const { return m_nFooterDividerStyle; }

  // Every row has the row height; otherwise the height follows the font.
  void SetFixedRowHeight(bool fixed);
  bool IsFixedRowHeight() const { return m_bFixedRowHeight; }
  void SetRowHeight(int height);
  // The fixed height, or the font's default height.
  int GetRowHeight() const;
  // The height the text font gives a row.
  int GetDefaultRowHeight() const;

  void SetCaptionFont(const LogFont& font);
  const LogFont& GetCaptionFont() const { return m_fontCaption; }
  void SetTextFont(const LogFont& font);
  void GetTextFont(LogFont& font) const { font = m_fontText; }
  const LogFont& GetTextFont() const { return m_fontText; }
  // The text font in weight 700; kept beside it so item metrics can point at it.
  const LogFont& GetBoldTextFont() const { return m_fontBoldText; }
  // The text font in weight 400.
  const LogFont& GetNormalTextFont() const { return m_fontNormalText; }

  // The text of a grid without rows (GBK).
  void SetNoItemsText(const char* text) { m_strNoItems = text != nullptr ? text : ""; }
  const std::string& GetNoItemsText() const { return m_strNoItems; }

  // Odd rows take the second colours.
  CKelvoPaintManagerColor m_clrWindowText;
  CKelvoPaintManagerColor m_clrControlBack;
  CKelvoPaintManagerColor m_clrSecondText;
  CKelvoPaintManagerColor m_clrSecondBack;
  CKelvoPaintManagerColor m_clrFooterBack;
  CKelvoPaintManagerColor m_clrGridLine;
  // Once set, the cells of the first sorted column take it as background.
  CKelvoPaintManagerColor m_clrShade;
  CKelvoPaintManagerColor m_clrHighlight;
  CKelvoPaintManagerColor m_clrHighlightText;

  // Bumped by every font or row-height change, so the widget knows to re-read.
  uint32_t GetFontGeneration() const { return m_nFontGeneration; }

 private:
  void FontsChanged();

  CKelvoReportControl* m_pControl;
  int m_nColumnStyle = 0;
  int m_nVerticalGridStyle = kGridSolid;
  int m_nHorizontalGridStyle = kGridSolid;
  int m_nFooterDividerStyle = 0;
  bool m_bFixedRowHeight = true;
  int m_nRowHeight = 0;  // 0: from the font
  LogFont m_fontCaption;
  LogFont m_fontText;
  LogFont m_fontBoldText;
  LogFont m_fontNormalText;
  std::string m_strNoItems;
  uint32_t m_nFontGeneration = 0;
};
