#pragma once
// What views call on the main frame. The frame implements it; tests use a
// recording double. Each view issue adds the operations it calls, grouped
// below under the subject they serve. User-interface thread only.
#include <string>

#include "ExportAllTracker.h"
#include "FramePanes.h"
#include "LogFont.h"
#include "WndHandle.h"

class AccountOrderQueries;
class AccountRiskReceiver;
class AveragePriceView;
class CTipSoundManager;
class CMarketInfoView;
class ExportAllTracker;
class FundPositionInstruments;
class GroupFrame;
class MarketQuoteReceiver;
class PositionQueryView;
class PositionTypeAsker;
class CKelvoDockingPane;
class DockedView;
class ProxyOrderDialog;
class RealGroupPositionRules;
class TradeDetailSource;
class VirtualAccountClearing;
struct ExternalOrderRecord;
struct ForceClosePresets;

class MainFrameServices : public FramePanes {
 public:
  // The frame's registered window.
  virtual WndHandle GetMainWnd() const = 0;

  // Flashing: whether setting 2 (flash on new risk) is on, and a request to
  // flash the frame from the next tick.
  virtual bool IsFlashEnabled() const = 0;
  virtual void RequestFlash() = 0;

  // Opens the settings dialog at a start item.
  virtual void OpenSettings(int startItem) = 0;

  // An export of all panes: the view's mark is set once its files are written.
  virtual void SetExported(int mark) = 0;

  // The market view and its neighbours. The view names itself at its initial
  // update (null when it goes). The account-detail view's window receives the
  // quotes of the account it shows (0: none yet); the four position-valuing
  // views are given every quote, null while they do not exist.
  virtual void SetMarketView(CMarketInfoView* view) = 0;
  virtual CMarketInfoView* GetMarketView() const = 0;
  virtual WndHandle GetAccountInfoWnd() const = 0;
  virtual MarketQuoteReceiver* GetTotalPosSelectView() const = 0;
  virtual MarketQuoteReceiver* GetRealAccountView() const = 0;
  virtual MarketQuoteReceiver* GetRealGroupView() const = 0;
  virtual MarketQuoteReceiver* GetTotalRealPosDlg() const = 0;
  // The export of all panes in progress: where a pane lists a file it could
  // not write before it sets its mark.
  virtual ExportAllTracker& GetExportTracker() = 0;

  // The market-value checker: the operation-account view, null until it exists.
  virtual PositionQueryView* GetVirtualAccountView() const = 0;

  // The accounts-at-risk view: it registers itself at its initial update
  // (null when it goes); the account panes hand it their risk events.
  virtual void SetAccountRiskReceiver(AccountRiskReceiver* receiver) = 0;
  virtual AccountRiskReceiver* GetAccountRiskReceiver() const = 0;
  // --- The main frame's own: panes, views, export, the proxy-order dialog ---
  // Defaults do nothing, so a view's test double overrides only what it calls.
  // The docking pane of a pane id, or null.
  virtual CKelvoDockingPane* FindPane(int /*paneId*/) const { return nullptr; }
  // A view takes its pane's place in the frame while it lives (borrowed).
  virtual void RegisterView(int /*paneId*/, DockedView* /*view*/) {}
  virtual void UnregisterView(int /*paneId*/, DockedView* /*view*/) {}
  virtual DockedView* GetView(int /*paneId*/) const { return nullptr; }
  // The font of the views' buttons and labels.
  virtual LogFont GetCtrlFont() const { return LogFont(); }
  // Show panes 6, 10 and 8 (the operation-account view's menu), and the
  // near-delivery and self-trade panes floating.
  virtual void ShowAllOrdersPane() {}
  virtual void ShowTradeDetailPane() {}
  virtual void ShowPosDetailPane() {}
  virtual void ShowNearDeliveryPane() {}
  virtual void ShowSelfTradePane() {}
  // A full position query finished; the near-delivery prompt on request.
  virtual void StartNearDeliveryCheck() {}
  virtual void OpenNearDeliveryDialog(bool /*onRequest*/) {}
  // The one proxy-order dialog, made when there is none (borrowed).
  virtual ProxyOrderDialog* ShowProxyOrderDlg() { return nullptr; }
  // The same while it is open, null while it is closed (never made here).
  virtual ProxyOrderDialog* GetProxyOrderDlg() const { return nullptr; }
  // The question which part of a position to take first (borrowed); null
  // while there is none.
  virtual PositionTypeAsker* GetPositionTypeAsker() const { return nullptr; }
  // The operation-account view's clearing of an account; null while that
  // view does not exist.
  virtual VirtualAccountClearing* GetVirtualAccountClearing() const { return nullptr; }
  // Opens it with an external-order message's presets; when it is open
  // already only says so. The record is borrowed: the dialog keeps it while
  // it is open and marks it processed (the view owns it).
  virtual void OpenProxyOrderFromMessage(ExternalOrderRecord& /*record*/) {}
  // The texts last typed into the proxy-order dialog (GBK).
  virtual void SetLastProxyOrderTexts(const std::string& /*account*/, const std::string& /*instrument*/) {}
  virtual std::string GetLastProxyOrderAccount() const { return std::string(); }
  virtual std::string GetLastProxyOrderInstrument() const { return std::string(); }
  // The force-close dialog, modal, filled from the presets; the opener has
  // checked the force-close right.
  virtual void RunForceCloseDlg(const ForceClosePresets& /*presets*/) {}
  // The batch-group settings dialog, modal: mode 0 operation accounts, 1 fund accounts.
  virtual void RunBatchGroupSettingsDlg(int /*mode*/) {}
  // The export of all panes: whether one runs, its folder, a progress line.
  virtual bool IsExportingAll() const { return false; }
  virtual void SetExportingAll(bool /*exporting*/) {}
  virtual std::string GetExportDir() const { return std::string(); }
  virtual void AppendExportMessage(const char* /*text*/) {}
  virtual bool IsExportFinished() const { return false; }
  // The finishing operation of each exporting view.
  void SetVirtualAccountExported() { SetExported(ExportAllTracker::VirtualAccount); }
  void SetRealAccountExported() { SetExported(ExportAllTracker::RealAccount); }
  void SetTotalPosSelectExported() { SetExported(ExportAllTracker::TotalPosSelect); }
  void SetCheckExported() { SetExported(ExportAllTracker::Check); }
  void SetTotalVirtualPosExported() { SetExported(ExportAllTracker::TotalVirtualPos); }
  void SetTotalRealPosExported() { SetExported(ExportAllTracker::TotalRealPos); }
  void SetRealGroupExported() { SetExported(ExportAllTracker::RealGroup); }
  void SetOrderInfoExported() { SetExported(ExportAllTracker::OrderInfo); }
  void SetRiskPlanExported() { SetExported(ExportAllTracker::RiskPlan); }
  void SetAccountInfoExported() { SetExported(ExportAllTracker::AccountInfo); }
  void SetTradeDetailExported() { SetExported(ExportAllTracker::TradeDetail); }
  void SetAccountOrderExported() { SetExported(ExportAllTracker::AccountOrder); }
  void SetPosDetailExported() { SetExported(ExportAllTracker::PosDetail); }
  void SetMessageExported() { SetExported(ExportAllTracker::Message); }
  void SetMarketInfoExported() { SetExported(ExportAllTracker::MarketInfo); }
  void SetRealPosFloatMonitorExported() { SetExported(ExportAllTracker::RealPosFloatMonitor); }
  void SetRealTradeMonitorExported() { SetExported(ExportAllTracker::RealTradeMonitor); }
  void SetDeclarationFeeExported() { SetExported(ExportAllTracker::DeclarationFee); }


  // What the accounts-at-risk view reaches besides: the sound notices (null
  // without them), and the windows of the fund-account and operation-account
  // views that hear of an account's last risk going (0 while a view does not
  // exist).
  virtual CTipSoundManager* GetSoundManager() const = 0;
  virtual WndHandle GetRealAccountWnd() const = 0;
  virtual WndHandle GetVirtualAccountWnd() const = 0;

  // The operation-account view at start-up: the frame's account queries
  // (money, positions, cancel counts, broker information) once every view is
  // ready, and whether the fund-account view has its positions (the
  // near-delivery check, above, starts after both position queries ended).
  virtual void StartAccountQueries() {}
  virtual bool IsFundPositionsQueried() const { return false; }

  // The fund-account view's neighbours: the product-group view's window
  // hears of each account's money (0 while that view does not exist).
  virtual WndHandle GetRealGroupWnd() const { return 0; }
  // The detail views told of a selected account (0 while one does not exist).
  virtual WndHandle GetPosDetailWnd() const { return 0; }
  virtual WndHandle GetAccountOrderWnd() const { return 0; }
  virtual WndHandle GetTradeDetailWnd() const { return 0; }
  // The trade-detail view (pane 10) and the account-orders view (pane 6) as
  // their neighbours reach them; null while a view does not exist.
  virtual TradeDetailSource* GetTradeDetailSource() const { return nullptr; }
  virtual AveragePriceView* GetAveragePriceView() const { return nullptr; }
  virtual AccountOrderQueries* GetAccountOrderQueries() const { return nullptr; }

  // The fund-account view's positions: the total fund-position dialog's
  // window hears of each change (0 while it does not exist), and the
  // product-group view recomputes its groups (null while it does not exist).
  virtual WndHandle GetTotalRealPosWnd() const { return 0; }
  virtual RealGroupPositionRules* GetRealGroupPositionRules() const { return nullptr; }

  // The positions pane's per-trade ratio alerts: the accounts-at-risk view's
  // window hears of a fund account's alert starting and ending (0 while that
  // view does not exist), and the market view gives the positions pane every
  // quote it shows, right after the fund-account view (null while the pane
  // does not exist).
  virtual WndHandle GetRiskAccountWnd() const { return 0; }
  virtual MarketQuoteReceiver* GetAccountInfoQuoteReceiver() const { return nullptr; }
  virtual GroupFrame* GetGroupFrame() const { return nullptr; }
  virtual FundPositionInstruments* GetFundPositionInstruments() const { return nullptr; }
};
