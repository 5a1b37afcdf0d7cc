#pragma once
// The main frame of the report panes' benchmarks: no neighbouring views
// unless a benchmark names them (the account-detail view's window, the
// position-valuing views), except the accounts-at-risk pane, which registers
// itself here.
#include <cstdlib>

#include "MainFrameServices.h"

class BenchFrame : public MainFrameServices {
 public:
  void ShowPane(int, bool) override {}
  void ClosePane(int) override {}
  WndHandle GetMainWnd() const override { return 0; }
  bool IsFlashEnabled() const override { return false; }
  void RequestFlash() override {}
  void OpenSettings(int) override {}
  void SetExported(int) override {}
  void SetMarketView(CMarketInfoView*) override {}
  CMarketInfoView* GetMarketView() const override { return nullptr; }
  WndHandle GetAccountInfoWnd() const override { return accountWnd; }
  MarketQuoteReceiver* GetTotalPosSelectView() const override { return receiver; }
  MarketQuoteReceiver* GetRealAccountView() const override { return receiver; }
  MarketQuoteReceiver* GetRealGroupView() const override { return receiver; }
  MarketQuoteReceiver* GetTotalRealPosDlg() const override { return receiver; }
  // No benchmark exports all panes.
  ExportAllTracker& GetExportTracker() override { std::abort(); }
  PositionQueryView* GetVirtualAccountView() const override { return nullptr; }
  void SetAccountRiskReceiver(AccountRiskReceiver* risks) override { riskReceiver = risks; }
  AccountRiskReceiver* GetAccountRiskReceiver() const override { return riskReceiver; }
  CTipSoundManager* GetSoundManager() const override { return nullptr; }
  WndHandle GetRealAccountWnd() const override { return 0; }
  WndHandle GetVirtualAccountWnd() const override { return 0; }

  WndHandle accountWnd = 0;
  MarketQuoteReceiver* receiver = nullptr;
  AccountRiskReceiver* riskReceiver = nullptr;
};
