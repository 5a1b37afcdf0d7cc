#pragma once
// Risk-monitor records of risk values, risk plans, pools, product limits,
// option valuation, order checks and the risk trial. m_pad members are bytes of
// the server that the system does not read.
#include <cstddef>
#include <cstdint>

// Risk lines of an account.
struct RiskValueField {
  char InvestorID[13];
  char AccountType;  // '0' operation account
  char Text14[14];
  int32_t Int28;
  double WarningLine;
  double ForceCloseLine;
  double Double48;
  double Double56;
  double Double64;
  double Double72;
  double Double80;
};
static_assert(sizeof(RiskValueField) == 88);
static_assert(offsetof(RiskValueField, InvestorID) == 0);
static_assert(offsetof(RiskValueField, AccountType) == 13);
static_assert(offsetof(RiskValueField, Text14) == 14);
static_assert(offsetof(RiskValueField, Int28) == 28);
static_assert(offsetof(RiskValueField, WarningLine) == 32);
static_assert(offsetof(RiskValueField, ForceCloseLine) == 40);
static_assert(offsetof(RiskValueField, Double48) == 48);
static_assert(offsetof(RiskValueField, Double56) == 56);
static_assert(offsetof(RiskValueField, Double64) == 64);
static_assert(offsetof(RiskValueField, Double72) == 72);
static_assert(offsetof(RiskValueField, Double80) == 80);

// One net-value band of an operation account or product group and the plan it applies.
struct NetValue2RiskPlanField {
  char InvestorID[64];     // operation account id or product-group name
  char AccountType;        // KVAccountType
  char BrokerID[11];
  int32_t GroupObjID;      // group id
  int32_t IsToAll;
  double NetValueArea[2];  // low and high bound
  int32_t RiskPlanId;      // -2, -3, -4: the warning, force-close and margin-call lines
  int32_t DayType;         // 0 day, 1 night, 2 dated
  double Dis;              // divisor of the rules' values
  char StartDate[9];       // yyyymmdd
  char EndDate[9];         // yyyymmdd
  int32_t IntervalType;    // 0 [low, high), 1 (low, high]
  char m_pad144[8];
};
static_assert(sizeof(NetValue2RiskPlanField) == 152);
static_assert(offsetof(NetValue2RiskPlanField, InvestorID) == 0);
static_assert(offsetof(NetValue2RiskPlanField, AccountType) == 64);
static_assert(offsetof(NetValue2RiskPlanField, BrokerID) == 65);
static_assert(offsetof(NetValue2RiskPlanField, GroupObjID) == 76);
static_assert(offsetof(NetValue2RiskPlanField, IsToAll) == 80);
static_assert(offsetof(NetValue2RiskPlanField, NetValueArea) == 88);
static_assert(offsetof(NetValue2RiskPlanField, NetValueArea[1]) == 96);
static_assert(offsetof(NetValue2RiskPlanField, RiskPlanId) == 104);
static_assert(offsetof(NetValue2RiskPlanField, DayType) == 108);
static_assert(offsetof(NetValue2RiskPlanField, Dis) == 112);
static_assert(offsetof(NetValue2RiskPlanField, StartDate) == 120);
static_assert(offsetof(NetValue2RiskPlanField, EndDate) == 129);
static_assert(offsetof(NetValue2RiskPlanField, IntervalType) == 140);

struct RiskPlanSummaryField {
  char InvestorID[64];
  char Type;
  char Text65[11];
  int32_t RiskPlanId;
  char RiskPlanName[64];
  int32_t RiskRuleType;
  char m_pad148[44];
  double WarningAmount;
  double ForceCloseAmount;
  char m_pad208[40];
};
static_assert(sizeof(RiskPlanSummaryField) == 248);
static_assert(offsetof(RiskPlanSummaryField, InvestorID) == 0);
static_assert(offsetof(RiskPlanSummaryField, Type) == 64);
static_assert(offsetof(RiskPlanSummaryField, Text65) == 65);
static_assert(offsetof(RiskPlanSummaryField, RiskPlanId) == 76);
static_assert(offsetof(RiskPlanSummaryField, RiskPlanName) == 80);
static_assert(offsetof(RiskPlanSummaryField, RiskRuleType) == 144);
static_assert(offsetof(RiskPlanSummaryField, WarningAmount) == 192);
static_assert(offsetof(RiskPlanSummaryField, ForceCloseAmount) == 200);

// One rule of a risk plan.
struct RiskPlanField {
  int32_t RiskPlanId;
  char RiskPlanName[64];
  int32_t RiskRuleType;      // 1 to 34
  int32_t RiskObjID;
  char InstrumentID[32];     // the rule's object code
  int32_t RiskObjType;
  double WarningAmount;
  double ForceCloseAmount;
  int32_t ValTyp;            // 1 amounts, 2 percentages
  int32_t ValCtr;            // ratio base code
  int32_t DirTyp;            // direction code
  double WarningAmountMinus;
  double ForceCloseAmountMinus;
  char ClassArray[16];       // "1" futures, "2" options
  int32_t ModelType;         // 1 BS, 2 BAW
  int32_t GreeksTag;         // 0 none, 1 delta, 2 gamma, 3 vega, 4 theta, 5 rho
  char m_pad184[24];
};
static_assert(sizeof(RiskPlanField) == 208);
static_assert(offsetof(RiskPlanField, RiskPlanId) == 0);
static_assert(offsetof(RiskPlanField, RiskPlanName) == 4);
static_assert(offsetof(RiskPlanField, RiskRuleType) == 68);
static_assert(offsetof(RiskPlanField, RiskObjID) == 72);
static_assert(offsetof(RiskPlanField, InstrumentID) == 76);
static_assert(offsetof(RiskPlanField, RiskObjType) == 108);
static_assert(offsetof(RiskPlanField, WarningAmount) == 112);
static_assert(offsetof(RiskPlanField, ForceCloseAmount) == 120);
static_assert(offsetof(RiskPlanField, ValTyp) == 128);
static_assert(offsetof(RiskPlanField, ValCtr) == 132);
static_assert(offsetof(RiskPlanField, DirTyp) == 136);
static_assert(offsetof(RiskPlanField, WarningAmountMinus) == 144);
static_assert(offsetof(RiskPlanField, ForceCloseAmountMinus) == 152);
static_assert(offsetof(RiskPlanField, ClassArray) == 160);
static_assert(offsetof(RiskPlanField, ModelType) == 176);
static_assert(offsetof(RiskPlanField, GreeksTag) == 180);

// A member of a pool: an instrument, a product or another pool.
struct PoolMemberField {
  char Name[32];
  int32_t Kind;  // 0 futures instrument, 1 futures product, 3 option instrument, 4 option product, else a pool
};
static_assert(sizeof(PoolMemberField) == 36);
static_assert(offsetof(PoolMemberField, Name) == 0);
static_assert(offsetof(PoolMemberField, Kind) == 32);

// Up to six members of a pool; a larger pool arrives as several records with one PoolId.
struct PoolInfoField {
  int32_t PoolId;
  char PoolName[64];
  char Instrument[32];  // first member's name
  int32_t IsProduct;    // first member's kind
  PoolMemberField Members[5];
};
static_assert(sizeof(PoolInfoField) == 284);
static_assert(offsetof(PoolInfoField, PoolId) == 0);
static_assert(offsetof(PoolInfoField, PoolName) == 4);
static_assert(offsetof(PoolInfoField, Instrument) == 68);
static_assert(offsetof(PoolInfoField, IsProduct) == 100);
static_assert(offsetof(PoolInfoField, Members) == 104);
static_assert(offsetof(PoolInfoField, Members[1]) == 140);
static_assert(offsetof(PoolInfoField, Members[2]) == 176);
static_assert(offsetof(PoolInfoField, Members[3]) == 212);
static_assert(offsetof(PoolInfoField, Members[4]) == 248);

// Price-limit rule of an account in a product: warning and force-close bounds.
struct ProductLimitForbidField {
  char AccountID[16];
  char ProductID[31];
  char Direction;
  int32_t type;  // 0 ticks, other values fractions
  double ForceHighLimit;
  double ForceLowLimit;
  double WarnHighLimit;
  double WarnLowLimit;
  int32_t UpdateType;  // 1 delete, 2 modify, other add
};
static_assert(sizeof(ProductLimitForbidField) == 96);
static_assert(offsetof(ProductLimitForbidField, AccountID) == 0);
static_assert(offsetof(ProductLimitForbidField, ProductID) == 16);
static_assert(offsetof(ProductLimitForbidField, Direction) == 47);
static_assert(offsetof(ProductLimitForbidField, type) == 48);
static_assert(offsetof(ProductLimitForbidField, ForceHighLimit) == 56);
static_assert(offsetof(ProductLimitForbidField, ForceLowLimit) == 64);
static_assert(offsetof(ProductLimitForbidField, WarnHighLimit) == 72);
static_assert(offsetof(ProductLimitForbidField, WarnLowLimit) == 80);
static_assert(offsetof(ProductLimitForbidField, UpdateType) == 88);

// Option valuation model of the server.
struct OptValuationModel {
  int32_t ModelID;
  char ModelName[36];
  double RiskFreeRate;
  int32_t PriceType;
  int32_t OptionPriceType;
  int32_t YearDaysType;
  int32_t YearDays;
};
static_assert(sizeof(OptValuationModel) == 64);
static_assert(offsetof(OptValuationModel, ModelID) == 0);
static_assert(offsetof(OptValuationModel, ModelName) == 4);
static_assert(offsetof(OptValuationModel, RiskFreeRate) == 40);
static_assert(offsetof(OptValuationModel, PriceType) == 48);
static_assert(offsetof(OptValuationModel, OptionPriceType) == 52);
static_assert(offsetof(OptValuationModel, YearDaysType) == 56);
static_assert(offsetof(OptValuationModel, YearDays) == 60);

// An order the server asks the terminal to check, a row of the check query, and
// the terminal's verdict.
struct CheckOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[31];
  char OrderRef[13];
  char Direction;
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  double LimitPrice;
  int32_t VolumeTotalOriginal;
  char OrderTag[21];
  char InsertDate[9];
  char InsertTime[9];
  int32_t FrontID;
  int32_t SessionID;
  int32_t CheckStatus;  // check kind, -1 to 10
};
static_assert(sizeof(CheckOrderField) == 144);
static_assert(offsetof(CheckOrderField, BrokerID) == 0);
static_assert(offsetof(CheckOrderField, InvestorID) == 11);
static_assert(offsetof(CheckOrderField, InstrumentID) == 24);
static_assert(offsetof(CheckOrderField, OrderRef) == 55);
static_assert(offsetof(CheckOrderField, Direction) == 68);
static_assert(offsetof(CheckOrderField, CombOffsetFlag) == 69);
static_assert(offsetof(CheckOrderField, CombHedgeFlag) == 74);
static_assert(offsetof(CheckOrderField, LimitPrice) == 80);
static_assert(offsetof(CheckOrderField, VolumeTotalOriginal) == 88);
static_assert(offsetof(CheckOrderField, OrderTag) == 92);
static_assert(offsetof(CheckOrderField, InsertDate) == 113);
static_assert(offsetof(CheckOrderField, InsertTime) == 122);
static_assert(offsetof(CheckOrderField, FrontID) == 132);
static_assert(offsetof(CheckOrderField, SessionID) == 136);
static_assert(offsetof(CheckOrderField, CheckStatus) == 140);

// A conditional order the server asks the terminal to check, and a row of its query.
struct CheckConditionOrderField {
  char BrokerID[11];
  char InvestorID[13];
  int32_t FrontID;
  int32_t SessionID;
  char OrderRef[13];
  char OrderTag[21];
  char ConditionText[1002];
  int32_t ConditionParam;
  int32_t CheckStatus;  // kind, -1 to 10
  char m_pad1076[4];
};
static_assert(sizeof(CheckConditionOrderField) == 1080);
static_assert(offsetof(CheckConditionOrderField, BrokerID) == 0);
static_assert(offsetof(CheckConditionOrderField, InvestorID) == 11);
static_assert(offsetof(CheckConditionOrderField, FrontID) == 24);
static_assert(offsetof(CheckConditionOrderField, SessionID) == 28);
static_assert(offsetof(CheckConditionOrderField, OrderRef) == 32);
static_assert(offsetof(CheckConditionOrderField, OrderTag) == 45);
static_assert(offsetof(CheckConditionOrderField, ConditionText) == 66);
static_assert(offsetof(CheckConditionOrderField, ConditionParam) == 1068);
static_assert(offsetof(CheckConditionOrderField, CheckStatus) == 1072);

// The terminal's verdict on a conditional order.
struct CheckConditionOrderRspField {
  char BrokerID[11];
  char InvestorID[13];
  char OrderRef[13];
  int32_t FrontID;
  int32_t SessionID;
  char OrderTag[21];
  int32_t ConditionParam;
  char m_pad76[4];
  int32_t CheckStatus;
};
static_assert(sizeof(CheckConditionOrderRspField) == 84);
static_assert(offsetof(CheckConditionOrderRspField, BrokerID) == 0);
static_assert(offsetof(CheckConditionOrderRspField, InvestorID) == 11);
static_assert(offsetof(CheckConditionOrderRspField, OrderRef) == 24);
static_assert(offsetof(CheckConditionOrderRspField, FrontID) == 40);
static_assert(offsetof(CheckConditionOrderRspField, SessionID) == 44);
static_assert(offsetof(CheckConditionOrderRspField, OrderTag) == 48);
static_assert(offsetof(CheckConditionOrderRspField, ConditionParam) == 72);
static_assert(offsetof(CheckConditionOrderRspField, CheckStatus) == 80);

// Account of a trial-risk request; all zero for reset and begin.
struct TryRiskAccountField {
  char AccountID[13];
  char BrokerID[11];  // fund accounts only
  char m_pad24[384];
};
static_assert(sizeof(TryRiskAccountField) == 408);
static_assert(offsetof(TryRiskAccountField, AccountID) == 0);
static_assert(offsetof(TryRiskAccountField, BrokerID) == 13);

// Trial margin rate of an instrument or product code.
struct TryRiskMarginRateField {
  char Code[31];
  char m_pad31[33];
  double MarginRate;        // a fraction: 0.12 for 12 %
  char m_pad72[8];
  double SecondMarginRate;  // the terminal sends MarginRate again
  char m_pad88[104];
};
static_assert(sizeof(TryRiskMarginRateField) == 192);
static_assert(offsetof(TryRiskMarginRateField, Code) == 0);
static_assert(offsetof(TryRiskMarginRateField, MarginRate) == 64);
static_assert(offsetof(TryRiskMarginRateField, SecondMarginRate) == 80);

// Trial price of an instrument.
struct TryRiskPriceField {
  char InstrumentID[31];
  char m_pad31[1];
  double pri;   // price
  int32_t typ;  // price type
  char m_pad44[4];
};
static_assert(sizeof(TryRiskPriceField) == 48);
static_assert(offsetof(TryRiskPriceField, InstrumentID) == 0);
static_assert(offsetof(TryRiskPriceField, pri) == 32);
static_assert(offsetof(TryRiskPriceField, typ) == 40);
