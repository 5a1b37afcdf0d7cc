#pragma once
// The kind of a queued risk-server request; the dispatcher picks the client
// operation by it. The numbers are fixed: they are written in the log.
#include <cstdint>

enum class MonitorRequestKind : int32_t {
  Instrument = 0,
  Investor = 1,
  InvestorPosition = 2,
  InvestorMoney = 3,
  AccountGlobleConfig = 4,
  PositionLimit = 5,
  CancelLimit = 6,
  MonitorAccounts = 7,
  CancelTimes = 8,
  Order = 9,
  InvestorPositionDetail = 10,
  MonitorMsg = 11,
  Trade = 12,
  AccountGroup = 13,
  AccountStatus = 14,
  AccountAmount = 15,
  CheckOrder = 16,
  RiskValue = 17,
  NetValue2RiskPlan = 18,
  AllRiskPlan = 19,
  RiskPlan = 20,
  CurrentRiskPlan = 21,
  SubPushInfo = 22,
  PoolInfo = 23,
  UnTradeOrder = 24,
  RealBrokerInfo = 25,
  ExecOrder = 26,
  Optvaluationmodel = 27,
  ProductLimitForbid = 28,
  CheckConditionOrder = 29,
  SelfTrade = 30,
};

inline constexpr int32_t MonitorRequestKindCount = 31;
