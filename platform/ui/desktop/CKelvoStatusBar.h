#pragma once
// The frame's status bar: the message pane first, then indicator panes by id,
// each with its own text and colours (0x00BBGGRR, -1 the default).
#include <QStatusBar>
#include <cstdint>
#include <map>
#include <string>

class QLabel;

class CKelvoStatusBarPane {
 public:
  explicit CKelvoStatusBarPane(QLabel* label) : m_pLabel(label) {}
  // GBK text.
  void SetText(const char* text);
  std::string GetText() const;
  void SetTextColor(int32_t color);
  int32_t GetTextColor() const { return m_nTextColor; }
  void SetBackgroundColor(int32_t color);
  int32_t GetBackgroundColor() const { return m_nBackColor; }
  void SetWidth(int width);
  QLabel* GetLabel() const { return m_pLabel; }

 private:
  void ApplyColors();
  QLabel* m_pLabel;
  int32_t m_nTextColor = -1;
  int32_t m_nBackColor = -1;
};

class CKelvoStatusBar : public QStatusBar {
 public:
  explicit CKelvoStatusBar(QWidget* parent = nullptr);
  ~CKelvoStatusBar() override;
  // Panes show left to right in the order added; an id added twice keeps its pane.
  CKelvoStatusBarPane* AddIndicator(int id, const char* text);
  CKelvoStatusBarPane* FindPane(int id) const;
  // The message pane's text (GBK).
  void SetMessage(const char* text);

 private:
  std::map<int, CKelvoStatusBarPane*> m_panes;  // owned
};
