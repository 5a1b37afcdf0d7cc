#pragma once
// The main frame of the report panes' benchmarks: no neighbouring views
// unless a benchmark names them (the account-detail view's window, the
// position-valuing views), except the accounts-at-risk pane, which registers
// itself here. An export of all panes keeps its marks on the frame's tracker.
#include "ExportAllTracker.h"
#include "MainFrameServices.h"

class BenchFrame : public MainFrameServices {
 public:
  void ShowPane(int, bool) override {}
  void ClosePane(int) override {}
  WndHandle GetMainWnd() const override { return 0; }
  bool IsFlashEnabled() const override { return false; }
  void RequestFlash() override {}
  void OpenSettings(int) override {}
  void SetExported(int mark) override { exportTracker.SetExported(mark); }
  void SetMarketView(CMarketInfoView*) override {}
  CMarketInfoView* GetMarketView() const override { return nullptr; }
  WndHandle GetAccountInfoWnd() const override { return accountWnd; }
  MarketQuoteReceiver* GetTotalPosSelectView() const override { return receiver; }
  MarketQuoteReceiver* GetRealAccountView() const override { return receiver; }
  MarketQuoteReceiver* GetRealGroupView() const override { return receiver; }
  MarketQuoteReceiver* GetTotalRealPosDlg() const override { return receiver; }
  ExportAllTracker& GetExportTracker() override { return exportTracker; }
  PositionQueryView* GetVirtualAccountView() const override { return nullptr; }
  void SetAccountRiskReceiver(AccountRiskReceiver* risks) override { riskReceiver = risks; }
  AccountRiskReceiver* GetAccountRiskReceiver() const override { return riskReceiver; }
  CTipSoundManager* GetSoundManager() const override { return nullptr; }
  WndHandle GetRealAccountWnd() const override { return 0; }
  WndHandle GetVirtualAccountWnd() const override { return 0; }

  WndHandle accountWnd = 0;
  MarketQuoteReceiver* receiver = nullptr;
  AccountRiskReceiver* riskReceiver = nullptr;
  // Without a prompt: the end of an export shows nothing.
  ExportAllTracker exportTracker{nullptr};
};
