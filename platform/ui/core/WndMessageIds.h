/*
 * Holds the window message numbers in one macro list and expands it twice, so that the constants
 * and the name table cannot drift apart. The first expansion gives an integer constant per entry
 * for code that posts and handles messages; the second gives an array pairing each number with the
 * spelling of its constant. A compile-time walk over that array then rejects numbers that are out
 * of range, repeated or out of order. The checks cost nothing at run time, and a message is added
 * or renumbered by editing the list alone.
 */
#pragma once
// Every window message of the terminal, number and name. The numbers are the
// user range of the window framework the terminal came from (1025 to 1244);
// where senders and receivers once named a number differently, the name
// says what the receiving window makes of it.
#include <cstddef>
#include <cstdint>

// X is the name of a two-argument macro that the user of the list defines; each entry becomes one
// call of it with the constant's name and number. A new entry goes where its number falls in
// ascending order, and every line but the last needs its trailing backslash. A // comment inside
// the list would swallow the rest of it, because lines are joined before comments are removed.
// Holes in the numbering are allowed: 1038 is followed by 1040. WM_TIMER, 0x0113 or 275, is
// declared with the window timers and has no entry here, as it lies below the range.
#define KELVO_WND_MESSAGES(X) \
  X(UM_RtnInvestorMoney, 1025) \
  X(UM_RtnInvestorPosition, 1026) \
  X(UM_RtnCancelTimes, 1027) \
  X(UM_RtnMarketRisk, 1028) \
  X(UM_RspQryInvestorMoney, 1029) \
  X(UM_RefreshAccounts, 1030) \
  X(UM_RspQryInvestorMoneyError, 1031) \
  X(UM_RspQryRealPositions, 1032) \
  X(UM_RspQryCancelTimes, 1033) \
  X(UM_RspQryInstrument, 1034) \
  X(UM_RspQryInstrumentFail, 1035) \
  X(UM_RspQryInstrumentFinish, 1036) \
  X(UM_RspQryPositionLimit, 1037) \
  X(UM_RspQryPositionLimitFinish, 1038) \
  X(UM_RspQryCancelLimit, 1040) \
  X(UM_RspQryCancelLimitFail, 1041) \
  X(UM_RspQryCancelLimitFinish, 1042) \
  X(UM_RspQryInvestor, 1043) \
  X(UM_RspQryInvestorFinish, 1044) \
  X(UM_CancelTimesChanged, 1046) \
  X(UM_PositionChanged, 1047) \
  X(UM_RspUserLoginSuccess, 1048) \
  X(UM_RspUserLoginFail, 1049) \
  X(UM_FrontConnected, 1052) \
  X(UM_FrontDisconnected, 1053) \
  X(UM_RtnOffsetOrder, 1055) \
  X(UM_RtnOrder, 1056) \
  X(UM_RtnSubTrade, 1058) \
  X(UM_RspQryAccountGlobleConfig, 1062) \
  X(UM_RspQryAccountGlobleConfigFail, 1063) \
  X(UM_RspQryAccountGlobleConfigFinish, 1064) \
  X(UM_RspQryRealPositionsFinish, 1065) \
  X(UM_RiskHappen, 1066) \
  X(UM_AccountRiskCleared, 1067) \
  X(UM_RiskCancel, 1068) \
  X(UM_ShowAccountInfo, 1069) \
  X(UM_PositionRemoved, 1070) \
  X(UM_AccountRiskNormal, 1071) \
  X(UM_AccountRiskNotice, 1072) \
  X(UM_RspQryOrder, 1073) \
  X(UM_QueryAccountOrders, 1074) \
  X(UM_RspQryOrderFinish, 1075) \
  X(UM_RspOrderInsert, 1077) \
  X(UM_RspOrderAction, 1078) \
  X(UM_MdFrontConnected, 1079) \
  X(UM_MdFrontDisconnected, 1080) \
  X(UM_MdLoginSuccess, 1081) \
  X(UM_MdLoginFail, 1082) \
  X(UM_RtnMarketData, 1083) \
  X(UM_MdRspSubMarketData, 1084) \
  X(UM_RegMDInstrument, 1085) \
  X(UM_RspQryInvestorPositionDetail, 1086) \
  X(UM_RspQryInvestorPositionDetailFail, 1087) \
  X(UM_RspQryInvestorPositionDetailFinish, 1088) \
  X(UM_BeginQryPositionDetail, 1089) \
  X(UM_SelectAccount, 1090) \
  X(UM_DialogClosed, 1092) \
  X(UM_RtnVirRiskNotice, 1093) \
  X(UM_ReqQryInvestorPosition, 1094) \
  X(UM_RtnRiskNotice, 1095) \
  X(UM_LocalNotice, 1096) \
  X(UM_RspQryMonitorMsg, 1097) \
  X(UM_RspQryMonitorMsgFinish, 1098) \
  X(UM_RspQryTrade, 1099) \
  X(UM_RspQryTradeFail, 1100) \
  X(UM_RspQryTradeFinish, 1101) \
  X(UM_BeginQryTrade, 1102) \
  X(UM_ExternalOrderProcessed, 1103) \
  X(UM_RspQryAccountGroup, 1104) \
  X(UM_RspQryAccountGroupFinish, 1106) \
  X(UM_RspQryAccountStatus, 1107) \
  X(UM_RspQryAccountStatusFinish, 1109) \
  X(UM_RspUpdAccountStatus, 1110) \
  X(UM_RtnAccountStatus, 1111) \
  X(UM_RspQryAccountAmount, 1112) \
  X(UM_RspQryAccountAmountFinish, 1114) \
  X(UM_RealAccountMoneyChanged, 1115) \
  X(UM_AccountTimer, 1116) \
  X(UM_RtnGroupMoney, 1117) \
  X(UM_AllViewsReady, 1118) \
  X(UM_RtnCheckOrder, 1119) \
  X(UM_RspQryCheckOrder, 1122) \
  X(UM_RspQryCheckOrderFinish, 1123) \
  X(UM_RspQryNetValue2RiskPlan, 1124) \
  X(UM_RspQryNetValue2RiskPlanFinish, 1126) \
  X(UM_RspQryRiskPlan, 1129) \
  X(UM_RspQryRiskPlanFinish, 1130) \
  X(UM_RtnRiskPlanUpdate, 1133) \
  X(UM_RtnNetValue2RiskPlanUpdate, 1134) \
  X(UM_RtnPoolInfoUpdate, 1135) \
  X(UM_RspQryPoolInfo, 1137) \
  X(UM_RspQryPoolInfoFinish, 1138) \
  X(UM_AddRiskPlanItem, 1139) \
  X(UM_UpdateRiskPlanItem, 1140) \
  X(UM_DeleteRiskPlanItems, 1141) \
  X(UM_RspQryRiskValue, 1142) \
  X(UM_ViewReady, 1143) \
  X(UM_ClockTick, 1144) \
  X(UM_RspQryUnTradeOrder, 1145) \
  X(UM_RspQryUnTradeOrderFinish, 1146) \
  X(UM_RecordNotify, 1148) \
  X(UM_RspPasswordUpdate, 1149) \
  X(UM_RspPasswordUpdateFail, 1150) \
  X(UM_RspQryRealBrokerInfo, 1151) \
  X(UM_FindAccount, 1152) \
  X(UM_ProductClicked, 1153) \
  X(UM_RecalcRiskPlans, 1154) \
  X(UM_RspQryVirAccountAmount, 1155) \
  X(UM_RspQryExecOrder, 1156) \
  X(UM_RspQryExecOrderFinish, 1157) \
  X(UM_RspOptValuationModel, 1158) \
  X(UM_ShowGroupInfo, 1160) \
  X(UM_RealPositionsUpdated, 1161) \
  X(UM_AccountInfoQuote, 1162) \
  X(UM_ProductChecked, 1163) \
  X(UM_ContinueBatchOrder, 1164) \
  X(UM_ShowBatchGroup, 1166) \
  X(UM_VirtualGroupDlgClosed, 1167) \
  X(UM_RealGroupDlgClosed, 1168) \
  X(UM_AccountPicked, 1169) \
  X(UM_FlashTaskbar, 1170) \
  X(UM_RspQryProductLimitForbid, 1171) \
  X(UM_RtnProductLimitForbid, 1172) \
  X(UM_RspQryProductLimitForbidFinish, 1173) \
  X(UM_VirtualRemarkEdited, 1174) \
  X(UM_ProfitRatioDlgClosed, 1175) \
  X(UM_ProfitRatioRisk, 1176) \
  X(UM_ProfitRatioRiskCancel, 1177) \
  X(UM_RspQryCheckConditionOrder, 1178) \
  X(UM_RspQryCheckConditionOrderFinish, 1179) \
  X(UM_RtnCheckConditionOrder, 1180) \
  X(UM_RealRemarkEdited, 1181) \
  X(UM_VirRiskPlanRows, 1182) \
  X(UM_VirRiskValueRows, 1183) \
  X(UM_VirPlanChanged, 1184) \
  X(UM_VirRiskPlanUpdated, 1185) \
  X(UM_VirNet2PlanUpdated, 1186) \
  X(UM_AccInfoRefresh, 1188) \
  X(UM_PosSelPositionJoined, 1189) \
  X(UM_VirAccMoney, 1190) \
  X(UM_VirPosInstrumentSummary, 1191) \
  X(UM_VirPosProductSummary, 1192) \
  X(UM_RealPosProductSummary, 1193) \
  X(UM_MarketText, 1194) \
  X(UM_PosSelResult, 1195) \
  X(UM_RspAccountPositions, 1196) \
  X(UM_VirPosInstrumentAdd, 1197) \
  X(UM_VirPosProductAdd, 1198) \
  X(UM_VirPosInstrumentDeleted, 1199) \
  X(UM_VirPosProductDeleted, 1200) \
  X(UM_VirPosInstrumentChanged, 1201) \
  X(UM_VirPosProductChanged, 1202) \
  X(UM_PositionValueUpdate, 1203) \
  X(UM_ProfitRatioAlert, 1204) \
  X(UM_ProfitRatioAlertEnd, 1205) \
  X(UM_AllAccountSnapshot, 1206) \
  X(UM_ClearSpecPosData, 1207) \
  X(UM_ClearHedgePosData, 1208) \
  X(UM_StopProfitCloseData, 1209) \
  X(UM_ProductLimitRisk, 1210) \
  X(UM_ProductLimitRiskCancel, 1211) \
  X(UM_RtnInvestorPosLimit, 1212) \
  X(UM_RtnInvestorTradeLimit, 1213) \
  X(UM_GridScrolled, 1214) \
  X(UM_RspTryRiskPosition, 1216) \
  X(UM_RspTryRiskPositionFinish, 1217) \
  X(UM_HeldInstruments, 1218) \
  X(UM_PriceTypeEdited, 1219) \
  X(UM_PosSelVisibleRows, 1220) \
  X(UM_PosSelExport, 1221) \
  X(UM_PosSelExportAll, 1222) \
  X(UM_RtnEvent, 1223) \
  X(UM_VirAccRatios, 1224) \
  X(UM_RspTryRiskMargin, 1225) \
  X(UM_RspTryRiskMarginFinish, 1226) \
  X(UM_RtnDeclarationFee, 1227) \
  X(UM_CloseOrderRefused, 1228) \
  X(UM_GroupPositions, 1229) \
  X(UM_RspQrySelfTrade, 1230) \
  X(UM_RspQrySelfTradeFinish, 1231) \
  X(UM_RealPosProductAdd, 1233) \
  X(UM_RealPosProductDeleted, 1234) \
  X(UM_RealPosProductChanged, 1235) \
  X(UM_VirPosProductRefresh, 1236) \
  X(UM_VirPosInstrumentRefresh, 1237) \
  X(UM_RealPosProductRefresh, 1238) \
  X(UM_HideInstrumentSearch, 1239) \
  X(UM_InstrumentPicked, 1240) \
  X(UM_VirAccDataChanged, 1241) \
  X(UM_VirAccData, 1242) \
  X(UM_PositionUnderlyingUpdate, 1243) \
  X(UM_RspDeliveryVolConfig, 1244)

// Turns X(UM_RtnOrder, 1056) into a constant UM_RtnOrder of value 1056, of the same type as
// WndMessage::message. Such constants have internal linkage, so several source files can include
// the header without clashing at link time.
#define KELVO_WND_MESSAGE_CONSTANT(name, number) constexpr uint32_t name = number;
// The list is expanded here and not where it is defined, so the helper macro must exist at this
// point and can be dropped right after. A name entered twice fails here as a redefinition, before
// the numbers are checked.
KELVO_WND_MESSAGES(KELVO_WND_MESSAGE_CONSTANT)
#undef KELVO_WND_MESSAGE_CONSTANT

// Numbers that some posting code knows by another name:
//   1070 UM_PositionRemoved: a position was emptied and removed (also called UM_PositionAdded).
//   1189 UM_PosSelPositionJoined: a position passed the stored filter and was appended to the position list (also called UM_PositionAppended and UM_PositionsCleared).
//   1199 UM_VirPosInstrumentDeleted: an operation account's position left an instrument row (also called UM_VirPosInstrumentUpdate).
//   1201 UM_VirPosInstrumentChanged: an operation account's position in an instrument row changed (also called UM_VirPosInstrumentRemove).
//   1234 UM_RealPosProductDeleted: a fund account's position left a product row (also called UM_RealPosProductUpdate).
//   1235 UM_RealPosProductChanged: a fund account's position in a product row changed (also called UM_RealPosProductRemove).
//   1243 UM_PositionUnderlyingUpdate: the two underlying values of one position (also called UM_PositionCountUpdate).

struct WndMessageName {
  // Points at a string literal made from the constant's name, so it lives as long as the program
  // and must not be freed.
  const char* name;
  uint32_t number;
};

// The # operator takes the entry's spelling as text, so X(UM_RtnOrder, 1056) yields the row
// {"UM_RtnOrder", 1056}. The comma at the end separates the rows; the one left after the last row
// is legal in an initialiser.
#define KELVO_WND_MESSAGE_ROW(name, number) {#name, number},
// The array's length follows from the list. Because of the holes, a number minus 1025 is not its
// index: 1040 stands at index 14, not 15. A lookup has to search, and may use a binary search
// since the numbers ascend.
constexpr WndMessageName kWndMessageNames[] = {KELVO_WND_MESSAGES(KELVO_WND_MESSAGE_ROW)};
#undef KELVO_WND_MESSAGE_ROW

// One name per number, in the user range, listed in ascending order.
constexpr bool WndMessageNumbersAreUnique() {
  for (size_t i = 0; i < sizeof(kWndMessageNames) / sizeof(kWndMessageNames[0]); ++i) {
    // Both ends belong to the range: 1025 and 1244 pass, 1024 and 1245 do not.
    if (kWndMessageNames[i].number < 1025 || kWndMessageNames[i].number > 1244) return false;
    // Comparing neighbours is enough to prove uniqueness, because in a strictly ascending list no
    // number can come back later. 1027 after 1027 fails, 1040 after 1038 passes. The first row has
    // no predecessor, hence the test of i.
    if (i > 0 && kWndMessageNames[i].number <= kWndMessageNames[i - 1].number) return false;
  }
  return true;
}
// The compiler evaluates the walk, so a repeated number stops the build instead of letting two
// kinds of message reach a handler as one.
static_assert(WndMessageNumbersAreUnique(), "window message numbers must be unique and in 1025..1244");
