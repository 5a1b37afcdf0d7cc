#pragma once
// Flag characters and fixed numbers of the risk-monitor records.
#include <cstdint>

namespace KVDirection {
inline constexpr char Buy = '0';   // also long
inline constexpr char Sell = '1';  // also short
}  // namespace KVDirection

namespace KVHedgeFlag {
inline constexpr char Speculation = '1';
inline constexpr char Hedge = '3';
}  // namespace KVHedgeFlag

namespace KVOffsetFlag {
inline constexpr char Open = '0';
inline constexpr char Close = '1';
inline constexpr char ForceClose = '2';       // "强平"
inline constexpr char CloseToday = '3';
inline constexpr char CloseYesterday = '4';
inline constexpr char ForceOff = '5';         // "强减"
inline constexpr char LocalForceClose = '6';  // "本地强平"
}  // namespace KVOffsetFlag

// Rights of the login answer (force-close right, order right).
namespace KVUserRight {
inline constexpr char Allowed = '0';
}  // namespace KVUserRight

// Position synchronisation mode of the login answer: a byte value, not a character.
namespace KVPositionSyncMode {
inline constexpr char ByDirection = 2;  // any other value: by open and close
}  // namespace KVPositionSyncMode

namespace KVAccountType {
inline constexpr char OperationAccount = '0';
inline constexpr char ProductGroup = '2';
}  // namespace KVAccountType

namespace KVAccountStatus {
inline constexpr char OpenAllowed = '0';
}  // namespace KVAccountStatus

// Kind of a risk notice.
namespace KVRiskNoticeKind {
inline constexpr char Connected = '0';     // connection state of an account
inline constexpr char Disconnected = '1';  // connection state of an account
inline constexpr char MessageA = 'A';
inline constexpr char MessageB = 'B';
inline constexpr char MessageC = 'C';
}  // namespace KVRiskNoticeKind

namespace KVMarketRiskType {
inline constexpr char UpLimit = '0';
inline constexpr char DownLimit = '1';
inline constexpr char UpLimitCleared = '3';
inline constexpr char DownLimitCleared = '4';
}  // namespace KVMarketRiskType

// EntryType of a position record.
namespace KVPositionEntryType {
inline constexpr int32_t FrozenVolumeOnly = 1;  // only FrozenVolume changed
}  // namespace KVPositionEntryType

// Message ids whose body is one of the records without a request of its own.
namespace KVMonitorMsg {
inline constexpr uint32_t RspOptvaluationmodel = 0x20040023;   // OptValuationModel
inline constexpr uint32_t RtnInstrumentStatus = 0x4004000E;    // InstrumentStatusField
inline constexpr uint32_t RtnInvestorPosLimit = 0x40040015;    // InvestorPosLimitField
inline constexpr uint32_t RtnInvestorTradeLimit = 0x40040016;  // InvestorTradeLimitField
inline constexpr uint32_t RtnEvent = 0x40040017;               // EventField
}  // namespace KVMonitorMsg
