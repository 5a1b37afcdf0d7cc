#pragma once
// The main frame's panes by id (1 to 26 without 17) and what is fixed per
// pane: the mark a pane's view sets in an export of all panes.
#include <array>

#include "ExportAllTracker.h"

namespace PaneIds {

constexpr int kCount = 25;
// The order in which a new layout creates the panes and views are attached.
constexpr std::array<int, kCount> kCreationOrder = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 16, 11, 12,
                                                    13, 14, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26};

// The export mark of the pane's view, 0 when the view exports nothing.
constexpr int ExportMarkOfPane(int paneId) {
  switch (paneId) {
    case 1: return ExportAllTracker::VirtualAccount;
    case 2: return ExportAllTracker::RealAccount;
    case 16: return ExportAllTracker::TotalPosSelect;
    case 14: return ExportAllTracker::Check;
    case 11: return ExportAllTracker::TotalVirtualPos;
    case 12: return ExportAllTracker::TotalRealPos;
    case 13: return ExportAllTracker::RealGroup;
    case 5: return ExportAllTracker::OrderInfo;
    case 15: return ExportAllTracker::RiskPlan;
    case 4: return ExportAllTracker::AccountInfo;
    case 10: return ExportAllTracker::TradeDetail;
    case 6: return ExportAllTracker::AccountOrder;
    case 8: return ExportAllTracker::PosDetail;
    case 9: return ExportAllTracker::Message;
    case 7: return ExportAllTracker::MarketInfo;
    case 22: return ExportAllTracker::RealPosFloatMonitor;
    case 23: return ExportAllTracker::RealTradeMonitor;
    case 25: return ExportAllTracker::DeclarationFee;
    default: return 0;
  }
}

}  // namespace PaneIds
