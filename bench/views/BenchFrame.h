#pragma once
// The main frame as the pane benchmarks need it: no neighbour views, no
// windows, except the accounts-at-risk pane, which registers itself here.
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
  WndHandle GetAccountInfoWnd() const override { return 0; }
  MarketQuoteReceiver* GetTotalPosSelectView() const override { return nullptr; }
  MarketQuoteReceiver* GetRealAccountView() const override { return nullptr; }
  MarketQuoteReceiver* GetRealGroupView() const override { return nullptr; }
  MarketQuoteReceiver* GetTotalRealPosDlg() const override { return nullptr; }
  // No benchmark exports all panes.
  ExportAllTracker& GetExportTracker() override { std::abort(); }
  PositionQueryView* GetVirtualAccountView() const override { return nullptr; }
  void SetAccountRiskReceiver(AccountRiskReceiver* receiver) override { m_riskReceiver = receiver; }
  AccountRiskReceiver* GetAccountRiskReceiver() const override { return m_riskReceiver; }
  CTipSoundManager* GetSoundManager() const override { return nullptr; }
  WndHandle GetRealAccountWnd() const override { return 0; }
  WndHandle GetVirtualAccountWnd() const override { return 0; }

 private:
  AccountRiskReceiver* m_riskReceiver = nullptr;
};
