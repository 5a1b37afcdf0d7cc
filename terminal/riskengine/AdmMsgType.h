#pragma once
// The kinds of message the data manager's thread takes from its queue. The
// numbers are fixed: 51 and 52 are kept free so that the later ones keep their
// values, and nothing sends them. 71 is the engine's own: a slice of the pass
// that evaluates every operation account's plan.
#include <cstdint>

#define KELVO_ADM_MSG_TYPES(X)        \
  X(RtnMarket, 0)                     \
  X(RtnMon, 1)                        \
  X(VirAcc, 2)                        \
  X(RealAcc, 3)                       \
  X(RspQryMon, 4)                     \
  X(RtnVirPos, 5)                     \
  X(RtnRealPos, 6)                    \
  X(RtnAmo, 7)                        \
  X(RspQryVirPos, 8)                  \
  X(RspQryRealPos, 9)                 \
  X(RspPoolFin, 10)                   \
  X(RspPool, 11)                      \
  X(RspPlan, 12)                      \
  X(RspPlanFin, 13)                   \
  X(RtnPlanUpdate, 14)                \
  X(RtnNet2PlanUpdate, 15)            \
  X(RspNet2Plan, 16)                  \
  X(RspNet2PlanFin, 17)               \
  X(WndQryPlan, 18)                   \
  X(WndQryValue, 19)                  \
  X(SetVirPlanWnd, 20)                \
  X(RspSinglePos, 21)                 \
  X(RspSingleRealPos, 22)             \
  X(RspQryPosFin, 23)                 \
  X(RspQryRealPosFin, 24)             \
  X(RspLogin, 25)                     \
  X(ReqCurrTime, 26)                  \
  X(ReqSetTradingDay, 27)             \
  X(ChangeAccInfo, 28)                \
  X(SetAccInfoWnd, 29)                \
  X(SetVirAccWnd, 30)                 \
  X(SetTotalWnd, 31)                  \
  X(SetVirPosWnd, 32)                 \
  X(SetRealPosWnd, 33)                \
  X(SetRiskWnd, 34)                   \
  X(SetGlConfig, 35)                  \
  X(SetRiskConfig, 36)                \
  X(ReqAllVirPos, 37)                 \
  X(SetMkWnd, 38)                     \
  X(ReqSelectPos, 39)                 \
  X(SetGlobalProfitRatio, 40)         \
  X(SetProductProfitRatio, 41)        \
  X(ReqAllAccount, 42)                \
  X(ReqClearSpecPos, 43)              \
  X(ReqClearHedgePos, 44)             \
  X(ReqStopProfitClose, 45)           \
  X(ProductLimit, 46)                 \
  X(SetProductLimitWnd, 47)           \
  X(ReCheckProductLimit, 48)          \
  X(ReqAccountPos, 49)                \
  X(ReqPosSelRows, 50)                \
  X(Reserved51, 51)                   \
  X(Reserved52, 52)                   \
  X(ReqHeldInstruments, 53)           \
  X(ReqPosSelExport, 54)              \
  X(ReqPosSelExportAll, 55)           \
  X(SetSelectPosFilter, 56)           \
  X(ReqVirAccRatios, 57)              \
  X(CloseOrder, 58)                   \
  X(ReqGroupPos, 59)                  \
  X(SetServerTime, 60)                \
  X(ReqAllVirPosByProduct, 61)        \
  X(RefreshRealPosByProduct, 62)      \
  X(ReqRealPosByProduct, 63)          \
  X(ReqVirPosProductRefresh, 64)      \
  X(ReqVirPosInstrumentRefresh, 65)   \
  X(RtnMarketPrice, 66)               \
  X(ReqVirAccData, 67)                \
  X(ClearProductLimit, 68)            \
  X(DropAccountSelectedPos, 69)       \
  X(ReqRealPosProductRefresh, 70)     \
  X(EvaluateAccounts, 71)

#define KELVO_ADM_MSG_TYPE_VALUE(name, number) name = number,
enum class AdmMsgType : int32_t { KELVO_ADM_MSG_TYPES(KELVO_ADM_MSG_TYPE_VALUE) };
#undef KELVO_ADM_MSG_TYPE_VALUE

// One past the highest type that has a handler slot.
constexpr int32_t kAdmMsgTypeCount = 72;

// The enumerator's name ("RtnMarket"); "unknown" outside 0 .. kAdmMsgTypeCount - 1.
const char* AdmMsgTypeName(AdmMsgType type);
