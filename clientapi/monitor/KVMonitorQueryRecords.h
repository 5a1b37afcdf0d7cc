#pragma once
// Request bodies of the risk-monitor queries and subscriptions. An empty id
// field asks for everything; bytes after the named fields carry further filter
// fields of the server and stay zero.
#include <cstddef>
#include <cstdint>

#include "KVMonitorTradingRecords.h"

struct QryInvestorField {
  char InvestorID[13];
  char BrokerID[11];
};
static_assert(sizeof(QryInvestorField) == 24);
static_assert(offsetof(QryInvestorField, InvestorID) == 0);
static_assert(offsetof(QryInvestorField, BrokerID) == 13);

struct QryInvestorInstrumentField {
  char InvestorID[13];
  char BrokerID[11];
  char InstrumentID[31];
};
static_assert(sizeof(QryInvestorInstrumentField) == 55);
static_assert(offsetof(QryInvestorInstrumentField, InvestorID) == 0);
static_assert(offsetof(QryInvestorInstrumentField, BrokerID) == 13);
static_assert(offsetof(QryInvestorInstrumentField, InstrumentID) == 24);

struct QryOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char m_pad24[120];
};
static_assert(sizeof(QryOrderField) == 144);
static_assert(offsetof(QryOrderField, BrokerID) == 0);
static_assert(offsetof(QryOrderField, InvestorID) == 11);

struct QryTradeField {
  char BrokerID[11];
  char InvestorID[13];
  char m_pad24[96];
};
static_assert(sizeof(QryTradeField) == 120);
static_assert(offsetof(QryTradeField, BrokerID) == 0);
static_assert(offsetof(QryTradeField, InvestorID) == 11);

struct QryInvestorPositionDetailField {
  char BrokerID[11];
  char InvestorID[13];
  char m_pad24[57];
};
static_assert(sizeof(QryInvestorPositionDetailField) == 81);
static_assert(offsetof(QryInvestorPositionDetailField, BrokerID) == 0);
static_assert(offsetof(QryInvestorPositionDetailField, InvestorID) == 11);

struct QryExecOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char m_pad24[79];
};
static_assert(sizeof(QryExecOrderField) == 103);
static_assert(offsetof(QryExecOrderField, BrokerID) == 0);
static_assert(offsetof(QryExecOrderField, InvestorID) == 11);

// Subscription to the pushes of one account.
struct SubPushInfoField {
  char InvestorID[13];
  char AccountType;  // the terminal sends '1' for a fund account
  char BrokerID[11];
  char m_pad25[3];
  int32_t Int28;     // the terminal sends 2
};
static_assert(sizeof(SubPushInfoField) == 32);
static_assert(offsetof(SubPushInfoField, InvestorID) == 0);
static_assert(offsetof(SubPushInfoField, AccountType) == 13);
static_assert(offsetof(SubPushInfoField, BrokerID) == 14);
static_assert(offsetof(SubPushInfoField, Int28) == 28);

// The head of RiskValueField.
struct QryRiskValueField {
  char InvestorID[13];
  char AccountType;  // '0' operation account
  char Text14[14];
  int32_t Int28;
};
static_assert(sizeof(QryRiskValueField) == 32);
static_assert(offsetof(QryRiskValueField, InvestorID) == 0);
static_assert(offsetof(QryRiskValueField, AccountType) == 13);
static_assert(offsetof(QryRiskValueField, Text14) == 14);
static_assert(offsetof(QryRiskValueField, Int28) == 28);

// Net-value band and plan queries; also the push of a band change.
struct QryNetValue2RiskPlanField {
  char InvestorID[64];  // operation account id or product-group name
  char AccountType;     // the terminal sends '0'; in the band-change push the byte 1 or 3
  char BrokerID[11];
};
static_assert(sizeof(QryNetValue2RiskPlanField) == 76);
static_assert(offsetof(QryNetValue2RiskPlanField, InvestorID) == 0);
static_assert(offsetof(QryNetValue2RiskPlanField, AccountType) == 64);
static_assert(offsetof(QryNetValue2RiskPlanField, BrokerID) == 65);

// Plan and pool query body, and the push that a plan or pool changed.
struct RiskPlanUpdateField {
  int32_t ID;  // RiskPlanId or PoolId
  char Name[64];
};
static_assert(sizeof(RiskPlanUpdateField) == 68);
static_assert(offsetof(RiskPlanUpdateField, ID) == 0);
static_assert(offsetof(RiskPlanUpdateField, Name) == 4);

// Body of the instrument query: the caller's filter, then the date and time of
// the local instrument cache (0 when unknown).
struct QryInstrumentField {
  InstrumentField Instrument;
  uint32_t CacheDate;  // yyyymmdd
  uint32_t CacheTime;  // hhmmss
};
static_assert(sizeof(QryInstrumentField) == 408);
static_assert(offsetof(QryInstrumentField, Instrument) == 0);
static_assert(offsetof(QryInstrumentField, CacheDate) == 400);
static_assert(offsetof(QryInstrumentField, CacheTime) == 404);

// Requests and answers whose layout is the server's: the library passes the
// bytes through unread.
struct QryOptvaluationmodelField {
  char Data[20];  // all zero from the terminal
};
static_assert(sizeof(QryOptvaluationmodelField) == 20);

struct QryInvestorPositionStockField {
  char Data[56];
};
static_assert(sizeof(QryInvestorPositionStockField) == 56);

struct InvestorPositionStockField {
  char Data[144];
};
static_assert(sizeof(InvestorPositionStockField) == 144);

struct QryRateInfoField {
  char Data[18];
};
static_assert(sizeof(QryRateInfoField) == 18);

struct RateInfoField {
  char Data[64];
};
static_assert(sizeof(RateInfoField) == 64);

struct QryHkMiniPiriceField {
  char Data[9];
};
static_assert(sizeof(QryHkMiniPiriceField) == 9);

struct HkMiniPiriceField {
  char Data[24];
};
static_assert(sizeof(HkMiniPiriceField) == 24);

struct QryGroupAssetUnitField {
  char Data[4];
};
static_assert(sizeof(QryGroupAssetUnitField) == 4);

struct GroupAssetUnitField {
  char Data[200];
};
static_assert(sizeof(GroupAssetUnitField) == 200);

struct QryMultInstrumentField {
  char Data[133];
};
static_assert(sizeof(QryMultInstrumentField) == 133);

struct MultInstrumentField {
  char Data[488];
};
static_assert(sizeof(MultInstrumentField) == 488);
