#pragma once
// The risk kind of operation accounts: one character of the server's global
// configuration answer, kept by the application for all operation accounts.
// It selects what VirtualAccount::GetRiskRatio computes.
using VirtualRiskKind = char;

// The caption the status bar shows after "风险度: ": '0' to '4', else "未知". GBK.
const char* GetVirtualRiskKindCaption(VirtualRiskKind kind);
