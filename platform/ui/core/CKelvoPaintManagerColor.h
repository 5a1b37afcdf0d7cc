#pragma once
// One colour slot of a paint manager: the standard value, replaced by a
// custom value once one is set. 0x00BBGGRR.
#include <cstdint>

class CKelvoPaintManagerColor {
 public:
  explicit CKelvoPaintManagerColor(int32_t standard = 0) : m_nStandard(standard) {}
  void SetStandardValue(int32_t color) { m_nStandard = color; }
  void SetCustomValue(int32_t color) {
    m_nCustom = color;
    m_bCustom = true;
  }
  void SetDefaultValue() { m_bCustom = false; }
  bool IsCustomValue() const { return m_bCustom; }
  int32_t GetStandardColor() const { return m_nStandard; }
  operator int32_t() const { return m_bCustom ? m_nCustom : m_nStandard; }

 private:
  int32_t m_nStandard;
  int32_t m_nCustom = 0;
  bool m_bCustom = false;
};
