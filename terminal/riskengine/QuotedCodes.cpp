#include "QuotedCodes.h"

#include <cstring>
#include <string_view>

#include "RiskRule.h"

namespace {

// Codes hold ASCII letters and digits; other bytes compare as they are, as
// they do ignoring case.
std::string Lower(const char* code) {
  std::string text(code != nullptr ? code : "");
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The rule's code as its bounded field holds it, in lower case, in text.
template <size_t N>
std::string_view LowerCodeOf(const RiskRule& rule, char (&text)[N]) {
  static_assert(N >= sizeof rule.m_RiskObj);
  const size_t length = strnlen(rule.m_RiskObj, sizeof rule.m_RiskObj);
  for (size_t i = 0; i < length; ++i) {
    const char c = rule.m_RiskObj[i];
    text[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return std::string_view(text, length);
}

}  // namespace

bool QuotedCodes::Add(const char* instrumentId, const char* productId) {
  const bool newInstrument = m_instruments.insert(Lower(instrumentId)).second;
  const bool newProduct = m_products.insert(Lower(productId)).second;
  return newInstrument || newProduct;
}

bool QuotedCodes::Selects(const RiskRule& rule) const {
  if (m_instruments.empty()) return false;
  char code[sizeof rule.m_RiskObj];
  switch (static_cast<RiskObjType>(rule.m_RiskObjType)) {
    case RiskObjType::Pool:
      return true;
    case RiskObjType::Instrument:
      return RiskRule::IsMarketWideCode(rule.m_RiskObj) || m_instruments.count(LowerCodeOf(rule, code)) != 0;
    case RiskObjType::Product:
      return RiskRule::IsMarketWideCode(rule.m_RiskObj) || m_products.count(LowerCodeOf(rule, code)) != 0;
    default:
      return false;
  }
}
