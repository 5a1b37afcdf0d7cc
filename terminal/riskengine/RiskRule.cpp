#include "RiskRule.h"

#include <strings.h>

namespace {

constexpr double kTolerance = 0.0000001;

// Codes that put every instrument and product in scope: the whole market and the exchanges.
constexpr const char* kMarketWideCodes[] = {"all", "SHFE", "CFFEX", "DCE", "CZCE", "ZXB", "CYB", "INE", "GFEX"};

// Texts whose first bytes are ASCII and differ other than in case never
// compare equal ignoring case: most codes are told apart without the call,
// as every rule is matched against every quote.
bool MaySameFirstByte(const char* a, const char* b) {
  const auto x = static_cast<unsigned char>(a[0]);
  const auto y = static_cast<unsigned char>(b[0]);
  return x >= 0x80 || y >= 0x80 || (x | 0x20) == (y | 0x20);
}

bool SameCode(const char* a, const char* b) { return b != nullptr && MaySameFirstByte(a, b) && strcasecmp(a, b) == 0; }

bool IsMarketWide(const char* code) {
  for (const char* wide : kMarketWideCodes) {
    if (MaySameFirstByte(code, wide) && strcasecmp(code, wide) == 0) return true;
  }
  return false;
}

bool IsSet(double limit) { return limit > kTolerance || limit < -kTolerance; }

}  // namespace

RiskRule::~RiskRule() = default;

bool RiskRule::IsMarketWideCode(const char* code) { return code != nullptr && IsMarketWide(code); }

bool RiskRule::MatchScope(const char* instrumentId, const char* productId) const {
  switch (static_cast<RiskObjType>(m_RiskObjType)) {
    case RiskObjType::Instrument:
      return SameCode(m_RiskObj, instrumentId) || IsMarketWide(m_RiskObj);
    case RiskObjType::Product:
      return SameCode(m_RiskObj, productId) || IsMarketWide(m_RiskObj);
    case RiskObjType::Pool:
      return true;
    default:
      return false;
  }
}

RuleCheckLevel RiskRule::Evaluate(const char* instrumentId, const char* productId, double value) const {
  return MatchScope(instrumentId, productId) ? CheckLevel(value) : RuleCheckLevel::Normal;
}

RuleCheckLevel RiskRule::CheckLevel(double x) const {
  const double w = m_WarningAmount;
  const double f = m_ForceCloseAmount;
  const double mw = m_WarningAmountMinus == 0 ? -w : m_WarningAmountMinus;
  const double mf = m_ForceCloseAmountMinus == 0 ? -f : m_ForceCloseAmountMinus;
  // The negative side triggers only a full tolerance beyond its limit, unlike
  // the positive side, which triggers within the tolerance.
  if (x > kTolerance && x >= f - kTolerance && IsSet(f)) return RuleCheckLevel::ForceClose;
  if (x < -kTolerance && x <= mf - kTolerance && IsSet(mf)) return RuleCheckLevel::ForceClose;
  if (x > kTolerance && x >= w - kTolerance && IsSet(w)) return RuleCheckLevel::Warning;
  if (x < -kTolerance && x <= mw - kTolerance && IsSet(mw)) return RuleCheckLevel::Warning;
  return RuleCheckLevel::Normal;
}
