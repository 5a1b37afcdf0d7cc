#pragma once
// A button that shows a colour and lets the user choose another one.
// Colours are 0x00BBGGRR.
#include <QToolButton>
#include <cstdint>
#include <functional>

class CXTColorPicker : public QToolButton {
 public:
  explicit CXTColorPicker(QWidget* parent = nullptr);
  void SetColor(int32_t color);
  int32_t GetColor() const { return m_nColor; }
  // Called after the user chose a colour.
  void SetOnColorChanged(std::function<void(int32_t)> handler) { m_onChanged = std::move(handler); }
  // What a choice does; the click opens the colour dialog and comes here.
  void Choose(int32_t color);

 private:
  void UpdateSwatch();
  int32_t m_nColor = 0;
  std::function<void(int32_t)> m_onChanged;
};
