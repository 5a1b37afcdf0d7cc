/*
 * Indicator panes wrap Qt labels, and text is converted between GBK and QString on the way.
 * AddIndicator makes label and pane together, and callers then change the pane through the
 * returned pointer. Both colour setters store their value and rebuild the palette from the two
 * stored colours.
 */
#include "CKelvoStatusBar.h"

#include <QLabel>

#include "GbkText.h"
#include "QtConvert.h"

void CKelvoStatusBarPane::SetText(const char* text) { m_pLabel->setText(FromGbk(text)); }

std::string CKelvoStatusBarPane::GetText() const { return ToGbk(m_pLabel->text()); }

void CKelvoStatusBarPane::SetTextColor(int32_t color) {
  m_nTextColor = color;
  ApplyColors();
}

void CKelvoStatusBarPane::SetBackgroundColor(int32_t color) {
  m_nBackColor = color;
  ApplyColors();
}

void CKelvoStatusBarPane::SetWidth(int width) { m_pLabel->setMinimumWidth(width); }

void CKelvoStatusBarPane::ApplyColors() {
  // Starting from a fresh label's palette lets a colour set back to -1 return to the default
  // instead of keeping the earlier one.
  QPalette palette = QLabel().palette();
  if (m_nTextColor != -1) palette.setColor(QPalette::WindowText, ToQColor(m_nTextColor));
  if (m_nBackColor != -1) palette.setColor(QPalette::Window, ToQColor(m_nBackColor));
  m_pLabel->setAutoFillBackground(m_nBackColor != -1);
  m_pLabel->setPalette(palette);
}

CKelvoStatusBar::CKelvoStatusBar(QWidget* parent) : QStatusBar(parent) {}

CKelvoStatusBar::~CKelvoStatusBar() {
  // Qt does not delete the panes; their labels are children of the bar and go later, with the base
  // class.
  for (auto& entry : m_panes) delete entry.second;
}

CKelvoStatusBarPane* CKelvoStatusBar::AddIndicator(int id, const char* text) {
  // For a known id the text passed in is ignored.
  if (CKelvoStatusBarPane* existing = FindPane(id)) return existing;
  auto* label = new QLabel(FromGbk(text), this);
  label->setContentsMargins(6, 0, 6, 0);
  addPermanentWidget(label);
  auto* pane = new CKelvoStatusBarPane(label);
  m_panes[id] = pane;
  return pane;
}

CKelvoStatusBarPane* CKelvoStatusBar::FindPane(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : it->second;
}

void CKelvoStatusBar::SetMessage(const char* text) { showMessage(FromGbk(text)); }
