#pragma once
// Every call the main frame makes on a docked view. Each operation does
// nothing by default, so a view overrides only what it has; the frame reaches
// views through this interface only. User-interface thread only.
#include <memory>
#include <string>

#include "WndHandle.h"

class CKelvoDockingPane;
class LayoutWriter;
struct OrderField;

class DockedView {
 public:
  virtual ~DockedView() = default;

  // Stores the view's layout through the frame's writer (inside the frame's
  // transaction at close); false when a statement failed.
  virtual bool SaveLayout(LayoutWriter& /*writer*/) { return true; }
  virtual void ReloadData() {}
  virtual void AutoFitColumns() {}
  // Writes the view's files of an export of all panes into folder (GBK) and
  // then sets its export mark through the frame.
  virtual void ExportAll(const std::string& /*folder*/) {}
  virtual void ResetData() {}
  virtual void ClearData() {}
  virtual void ClearQuerying() {}
  // Whether a query of the view's own runs (its 刷新 then sends nothing).
  virtual bool IsQuerying() const { return false; }
  virtual void OnReLogin() {}
  virtual void OnFrontDisconnected() {}
  virtual void SubmitChecks() {}
  virtual void AgeNewRows() {}

  // --- The main frame: attachment, pushed orders, shown panes, re-login ---
  // Once attached to its pane; a view posts UM_ViewReady to the frame at its end.
  virtual void OnInitialUpdate() {}
  // The view's registered window (0 when it has none).
  virtual WndHandle GetViewWnd() const { return 0; }
  // The view's own docking pane (borrowed), for the views that retitle it.
  virtual void SetDockingPane(CKelvoDockingPane* /*pane*/) {}
  // A pushed order: the all-orders view copies it; then the local-orders
  // view takes it over (called in this order).
  virtual void OnRtnOrder(const OrderField& /*order*/) {}
  virtual void AddOrUpdateOrder(std::unique_ptr<OrderField> /*order*/) {}
  // The risk trial's pane was shown.
  virtual void OnShowPane() {}
  // The near-delivery pane was shown; its query once positions are loaded.
  virtual void Refresh() {}
  virtual void SendQuery() {}
  // The self-trade pane was shown.
  virtual void RefreshOnShow() {}
  // The price-limit view after a re-login.
  virtual void ReInitialData() {}
  // The product view's applied plans, reset at a re-login.
  virtual void ResetGroupApplyInfo() {}
  // The fund-account view stops forwarding position changes to the holdings
  // view; whether it has the answer of its position query.
  virtual void ClearPositionForwarding() {}
  virtual bool IsPositionsLoaded() const { return false; }
  // The operation-account view's batch proxy order.
  virtual void OnBatchThirdOrder() {}
  virtual void ReloadBatchGroups() {}
  virtual void DestroyGroupButtons() {}
  virtual void RebuildBatchView() {}
  virtual void HideBatchGroupPicker() {}
};
