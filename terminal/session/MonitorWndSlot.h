#pragma once
// The risk-monitor wrapper's twenty window slots: which window receives the
// answers and pushes of each kind.
#include <cstdint>

enum MonitorWndSlot : int32_t {
  SlotQryInfoDlg = 0,           // start-up query dialog, while the chain runs
  SlotVirtualAccountView = 1,   // operation accounts
  SlotRealAccountView = 2,      // fund accounts
  SlotAccountInfoView = 3,      // the selected account's positions
  SlotOrderInfoView = 4,        // local orders
  SlotLoginDlg = 5,             // login dialog, cleared after a successful login
  SlotMainFrame = 6,
  SlotAccountOrderView = 7,     // one account's orders
  SlotMarketInfoView = 8,
  SlotPosDetailView = 9,        // position details
  SlotMessageView = 10,         // exception messages
  SlotTradeDetailView = 11,
  SlotRealGroupView = 12,       // product groups
  SlotChangePasswordDlg = 13,
  SlotProductLimitView = 14,    // price-limit risk accounts
  SlotRealPosFloatMonitorView = 15,
  SlotRealTradeMonitorView = 16,
  SlotRiskTrialView = 17,
  SlotDeclarationFeeView = 18,
  SlotShowSelfTradeView = 19,
};

inline constexpr int32_t MonitorWndSlotCount = 20;
