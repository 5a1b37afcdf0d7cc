#pragma once
// One rule of a risk plan: a scope, a warning and a force-close limit on each
// side, and what the evaluating code last measured for it. The evaluating code
// measures the quantity and writes the outcome back; the rule only says whether
// a measured item is in scope and which level a value reaches. Owned by its
// RiskPlan; touched only by the thread of the store that owns the plan.
#include <cstdint>

#include "RiskRuleType.h"

class RiskRule {
 public:
  RiskRule() = default;
  virtual ~RiskRule();
  RiskRule(const RiskRule&) = delete;
  RiskRule& operator=(const RiskRule&) = delete;

  // Whether an item with these codes lies within the rule's scope; texts
  // compare ignoring case. Pools are always in scope: the caller tests
  // membership itself. A whole-account rule is never in scope.
  virtual bool MatchScope(const char* instrumentId, const char* productId) const final;
  // Whether the code puts every instrument and product in scope: "all" and
  // the exchanges, ignoring case.
  static bool IsMarketWideCode(const char* code);
  // CheckLevel of the value for an item in scope, else Normal.
  virtual RuleCheckLevel Evaluate(const char* instrumentId, const char* productId, double value) const final;
  // The level the value reaches, with a tolerance of 1e-7.
  virtual RuleCheckLevel CheckLevel(double value) const final;

  // What the operation accounts' evaluation reads of the classes that keep
  // it behind the base (RiskRuleClasses.h), asked of every rule on every
  // quote: the ratio base (0 where the evaluation reads none), the class
  // filter (the class's copy where it keeps one) and the direction code.
  virtual int32_t GetCheckedRatioBase() const { return 0; }
  virtual const char* GetCheckedClassText() const { return m_ClassArray; }
  virtual int32_t GetCheckedDirType() const { return 0; }

  int32_t m_RiskObjID = 0;
  char m_RiskObj[32] = {};  // instrument, product or exchange id, "all", or a pool id in decimal
  int32_t m_RiskObjType = 0;  // RiskObjType
  double m_WarningAmount = 0;
  double m_ForceCloseAmount = 0;
  double m_WarningAmountMinus = 0;     // 0 stands for -m_WarningAmount
  double m_ForceCloseAmountMinus = 0;  // 0 stands for -m_ForceCloseAmount
  int32_t m_RiskRuleType = 0;          // RiskRuleType
  int32_t m_ValueType = 0;             // 1 amounts, 2 percentages
  int32_t m_ValueControl = 0;          // ratio-base code
  int32_t m_AdverseLevel = 0;          // level an adverse-fluctuation rule reports when it triggers
  int32_t m_AdverseState = 1;          // level an adverse-fluctuation rule reports now
  char m_MaxObj[32] = {};              // instrument with the largest adverse value of a market-wide rule
  double m_DisRate = 1.0;              // divisor of a measured value; 0 means none
  char m_ClassArray[13] = {};          // "1" futures, "2" options, or both
  int32_t m_ModelType = 0;             // 1 Black-Scholes, 2 Barone-Adesi-Whaley
  int32_t m_GreeksTag = 0;             // 0 none, 1 delta, 2 gamma, 3 vega, 4 theta, 5 rho
  int32_t m_Level = 0;                 // RuleCheckLevel last computed
  double m_Value = 0;                  // value last measured
};
