#pragma once
// The 26 rule classes. They differ only in the fields that the evaluating code
// of their types keeps behind the base. m_LastValue is the value last reported
// to the plan views; its start value differs from any first measurement so
// that the first one is always reported.
#include <cstdint>

#include "RiskRule.h"

// Fields that several classes share, by meaning:
//   m_RatioBase       the ratio base of percentage limits
//   m_DirType         the record's direction code
//   m_*Copy           the class filter again, for the evaluating code of the type
//   m_AdverseValues   kept from one quote to the next by the adverse-fluctuation
//                     evaluation: the values last reported ([0] the fall, [1]
//                     the rise) and, for a market-wide rule, the largest over
//                     the instruments
//   m_UpObj           the instrument that holds the rise of a market-wide
//                     adverse rule (m_MaxObj holds the fall's)

class PositionVolumeRule : public RiskRule {  // 1, 30
 public:
  double m_LastValue = -0.001;
  double m_AdverseValues[2] = {0, 0};
  char m_UpObj[32] = {};
};

class PositionValueRule : public RiskRule {  // 2, 32
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
  double m_AdverseValues[2] = {0, 0};
  char m_UpObj[32] = {};
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
};

class TradeValueRule : public RiskRule {  // 3
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class MarketVolumeRule : public RiskRule {  // 4
 public:
  double m_LastValue = -0.001;
  int32_t m_DirType = 0;
};

class PositionMarginRule : public RiskRule {  // 5, 31
 public:
  double m_LastValue = -0.001;
  int32_t m_RatioBase = 0;
  double m_AdverseValues[2] = {0, 0};
  char m_UpObj[32] = {};
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
};

class ExposureVolumeRule : public RiskRule {  // 6
 public:
  double m_LastValue = -0.001;
};

class ExposureValueRatioRule : public RiskRule {  // 7
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class ExposureValueRule : public RiskRule {  // 8
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
};

class ExposureMarginRule : public RiskRule {  // 9
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class SumPositionVolumeRule : public RiskRule {  // 10, 29
 public:
  double m_LastValue = -0.01;
};

class SumPositionValueRule : public RiskRule {  // 11
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.0001;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
};

class SumTradeValueRule : public RiskRule {  // 12
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class SumMarketVolumeRule : public RiskRule {  // 13
 public:
  double m_LastValue = -0.001;
};

class SumPositionMarginRule : public RiskRule {  // 14
 public:
  int32_t m_DirType = 0;
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
  char m_ClassArrayCopy[13] = {};
  int32_t m_ModelTypeCopy = 0;
  int32_t m_GreeksTagCopy = 0;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
  const char* GetCheckedClassText() const override { return m_ClassArrayCopy; }
  int32_t GetCheckedDirType() const override { return m_DirType; }
};

class SumExposureVolumeRule : public RiskRule {  // 15
 public:
  double m_LastValue = -0.001;
};

class SumExposureValueRule : public RiskRule {  // 16, 19, 27
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.01;
  char m_ClassArrayCopy[13] = {};
  int32_t m_ModelTypeCopy = 0;
  int32_t m_GreeksTagCopy = 0;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
  const char* GetCheckedClassText() const override { return m_ClassArrayCopy; }
};

class SumExposureValueRatioRule : public RiskRule {  // 17
 public:
  double m_LastValue = -0.001;
};

class SumExposureMarginRule : public RiskRule {  // 18, 25, 26
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.00001;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
};

class DayMaxLossRule : public RiskRule {  // 20
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class OvernightMarginRule : public RiskRule {  // 21
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
  char m_ClassArrayCopy[13] = {};
  int32_t m_ModelTypeCopy = 0;
  int32_t m_GreeksTagCopy = 0;
  int32_t GetCheckedRatioBase() const override { return m_RatioBase; }
  const char* GetCheckedClassText() const override { return m_ClassArrayCopy; }
};

class OvernightValueRule : public RiskRule {  // 22
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class OvernightExposureValueRule : public RiskRule {  // 23
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class OvernightExposureMarginRule : public RiskRule {  // 24
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.001;
};

class MaxDrawdownRule : public RiskRule {  // 28
 public:
  double m_LastValue = -0.001;
  int32_t m_RatioBase = 0;
  double m_AdverseValues[2] = {0, 0};
};

class OptionPremiumRule : public RiskRule {  // 33
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.0001;
};

class FutOptAbsExposureMarginRule : public RiskRule {  // 34
 public:
  int32_t m_RatioBase = 0;
  double m_LastValue = -0.0001;
};
