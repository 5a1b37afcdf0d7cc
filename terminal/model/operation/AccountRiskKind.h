#pragma once
// The risk kinds an account risk state raises and clears. Flag kinds hold for
// the whole account; list kinds hold the instruments the risk is raised for.
namespace AccountRiskKind {
constexpr int FundMarginCall = 0;        // flag: fund account's equity below its margin
constexpr int MarginCall = 1;            // flag: operation account at its warning line
constexpr int ForceClose = 2;            // flag: operation account at its force-close line
constexpr int PositionAmountLimit = 3;   // list
constexpr int PositionVolumeLimit = 4;   // list
constexpr int CancelLimit = 5;           // list
constexpr int UpperLimitPrice = 6;       // list: instrument at its upper limit price
constexpr int LowerLimitPrice = 7;       // list: instrument at its lower limit price
constexpr int PositionVolumeNear = 8;    // list
constexpr int PositionMarginNear = 9;    // list
constexpr int CancelNear = 10;           // list
constexpr int TotalMarginLimit = 11;     // flag
constexpr int TotalVolumeLimit = 12;     // flag
constexpr int TotalMarginNear = 13;      // flag
constexpr int TotalVolumeNear = 14;      // flag
constexpr int None = 15;                 // not a kind: every operation ignores it
constexpr int MarginCallNear = 16;       // flag
constexpr int ForceCloseNear = 17;       // flag
constexpr int Count = 18;
}  // namespace AccountRiskKind
