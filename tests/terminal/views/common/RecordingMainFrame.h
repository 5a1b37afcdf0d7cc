/*
 * Stands in for the main frame: commands from a view become text entries in one list, in call
 * order and with simple arguments in the text, while plain getters return public members that the
 * test fills in. Those members start as null, 0, false or empty, and reading them leaves no entry.
 * Some calls do both: the market view and risk receiver setters record the call and keep the
 * pointer for the matching getter, and SetExported also passes its mark to the frame's tracker.
 * The view, receiver and dialog pointers are raw and not owned, so the test must keep their
 * objects alive while a view may ask for them.
 */
#pragma once
// A main frame for the views' tests: it records what views call on it and
// hands out what a test gives it (its window, the neighbouring views, the
// export tracker).
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ExportAllTracker.h"
#include "ForceClosePresets.h"
#include "MainFrameServices.h"

// The pointers handed out are never dereferenced here, only stored, compared with null and
// returned.
class RecordingMainFrame : public MainFrameServices {
 public:
  RecordingMainFrame() : m_tracker(nullptr) {}

  // What was called, in order: "ShowPane 3 1", "OpenSettings 8", "SetExported 15" ...
  const std::vector<std::string>& Calls() const { return m_calls; }
  // Compares whole entries, arguments included: after ShowPane(3, true), "ShowPane 3 1" counts 1,
  // while "ShowPane 3" and "ShowPane 3 0" count 0.
  int CountCalls(const std::string& call) const {
    int n = 0;
    for (const auto& c : m_calls) n += c == call ? 1 : 0;
    return n;
  }

  // FramePanes
  void ShowPane(int id, bool activate) override {
    m_calls.push_back("ShowPane " + std::to_string(id) + " " + std::to_string(activate ? 1 : 0));
  }
  void ClosePane(int id) override { m_calls.push_back("ClosePane " + std::to_string(id)); }

  WndHandle GetMainWnd() const override { return mainWnd; }
  bool IsFlashEnabled() const override { return flashEnabled; }
  void RequestFlash() override { m_calls.push_back("RequestFlash"); }
  void OpenSettings(int startItem) override { m_calls.push_back("OpenSettings " + std::to_string(startItem)); }
  void SetExported(int mark) override {
    // The entry is added before the tracker acts, so the list shows the mark first whatever the
    // tracker does with it.
    m_calls.push_back("SetExported " + std::to_string(mark));
    m_tracker.SetExported(mark);
  }

  // Null withdraws the view and gets its own text, so counting "SetMarketView" leaves withdrawals
  // out. Later GetMarketView calls return whatever came last, from here or from the test.
  void SetMarketView(CMarketInfoView* view) override {
    marketView = view;
    m_calls.push_back(view != nullptr ? "SetMarketView" : "SetMarketView null");
  }
  CMarketInfoView* GetMarketView() const override { return marketView; }
  WndHandle GetAccountInfoWnd() const override { return accountInfoWnd; }
  MarketQuoteReceiver* GetTotalPosSelectView() const override { return totalPosSelectView; }
  MarketQuoteReceiver* GetRealAccountView() const override { return realAccountView; }
  MarketQuoteReceiver* GetRealGroupView() const override { return realGroupView; }
  MarketQuoteReceiver* GetTotalRealPosDlg() const override { return totalRealPosDlg; }
  // Returns the same tracker that SetExported marks, by reference, so it must not be used after
  // the frame has gone.
  ExportAllTracker& GetExportTracker() override { return m_tracker; }
  PositionQueryView* GetVirtualAccountView() const override { return virtualAccountView; }
  // Keeps the receiver as well as recording it, so a view that asks for it afterwards gets the one
  // registered last, or null after a withdrawal.
  void SetAccountRiskReceiver(AccountRiskReceiver* receiver) override {
    riskReceiver = receiver;
    m_calls.push_back(receiver != nullptr ? "SetAccountRiskReceiver" : "SetAccountRiskReceiver null");
  }
  AccountRiskReceiver* GetAccountRiskReceiver() const override { return riskReceiver; }
  CTipSoundManager* GetSoundManager() const override { return soundManager; }
  WndHandle GetRealAccountWnd() const override { return realAccountWnd; }
  WndHandle GetVirtualAccountWnd() const override { return virtualAccountWnd; }
  void StartAccountQueries() override { m_calls.push_back("StartAccountQueries"); }
  bool IsFundPositionsQueried() const override { return fundPositionsQueried; }
  void StartNearDeliveryCheck() override { m_calls.push_back("StartNearDeliveryCheck"); }
  void OpenNearDeliveryDialog(bool onRequest) override {
    m_calls.push_back(std::string("OpenNearDeliveryDialog ") + (onRequest ? "1" : "0"));
  }
  void ShowAllOrdersPane() override { m_calls.push_back("ShowAllOrdersPane"); }
  void ShowTradeDetailPane() override { m_calls.push_back("ShowTradeDetailPane"); }
  void ShowPosDetailPane() override { m_calls.push_back("ShowPosDetailPane"); }
  WndHandle GetRealGroupWnd() const override { return realGroupWnd; }
  WndHandle GetPosDetailWnd() const override { return posDetailWnd; }
  WndHandle GetAccountOrderWnd() const override { return accountOrderWnd; }
  WndHandle GetTradeDetailWnd() const override { return tradeDetailWnd; }
  TradeDetailSource* GetTradeDetailSource() const override { return tradeDetailSource; }
  AveragePriceView* GetAveragePriceView() const override { return averagePriceView; }
  AccountOrderQueries* GetAccountOrderQueries() const override { return accountOrderQueries; }
  // The force-close dialog's runs with their presets; the proxy-order
  // dialog, the part question and the operation-account clearing the test gives.
  void RunForceCloseDlg(const ForceClosePresets& presets) override {
    m_calls.push_back("RunForceCloseDlg");
    forceCloseRuns.push_back(presets);
  }
  void RunBatchGroupSettingsDlg(int mode) override { m_calls.push_back("RunBatchGroupSettingsDlg " + std::to_string(mode)); }
  // Opens proxyOrderDlgToOpen when none is open.
  ProxyOrderDialog* ShowProxyOrderDlg() override {
    m_calls.push_back("ShowProxyOrderDlg");
    // A dialog that is already open is returned again and proxyOrderDlgToOpen is ignored. If both
    // are null the caller gets null, though the call is still recorded.
    if (proxyOrderDlg == nullptr) proxyOrderDlg = proxyOrderDlgToOpen;
    return proxyOrderDlg;
  }
  // Stays null until ShowProxyOrderDlg has opened a dialog or the test has set one, which lets a
  // test tell asking for an open dialog from opening it.
  ProxyOrderDialog* GetProxyOrderDlg() const override { return proxyOrderDlg; }
  PositionTypeAsker* GetPositionTypeAsker() const override { return positionTypeAsker; }
  VirtualAccountClearing* GetVirtualAccountClearing() const override { return virtualAccountClearing; }
  WndHandle GetRiskAccountWnd() const override { return riskAccountWnd; }
  MarketQuoteReceiver* GetAccountInfoQuoteReceiver() const override { return accountInfoQuoteReceiver; }
  DockedView* GetView(int paneId) const override {
    // Uses find because operator[] would insert a null entry and cannot be called in a const
    // method. An id the test did not register gives null.
    const auto found = views.find(paneId);
    return found != views.end() ? found->second : nullptr;
  }

  // Set by the test.
  WndHandle mainWnd = 0;
  bool flashEnabled = false;
  // Written by SetMarketView too, so a test can either preset it or read back what a view
  // registered.
  CMarketInfoView* marketView = nullptr;
  WndHandle accountInfoWnd = 0;
  MarketQuoteReceiver* totalPosSelectView = nullptr;
  MarketQuoteReceiver* realAccountView = nullptr;
  MarketQuoteReceiver* realGroupView = nullptr;
  MarketQuoteReceiver* totalRealPosDlg = nullptr;
  AccountRiskReceiver* riskReceiver = nullptr;
  PositionQueryView* virtualAccountView = nullptr;
  CTipSoundManager* soundManager = nullptr;
  WndHandle realAccountWnd = 0;
  WndHandle virtualAccountWnd = 0;
  // Views are told that the fund positions have not been queried until the test sets this;
  // StartAccountQueries does not change it.
  bool fundPositionsQueried = false;
  WndHandle realGroupWnd = 0;
  WndHandle posDetailWnd = 0;
  WndHandle accountOrderWnd = 0;
  WndHandle tradeDetailWnd = 0;
  TradeDetailSource* tradeDetailSource = nullptr;
  AveragePriceView* averagePriceView = nullptr;
  AccountOrderQueries* accountOrderQueries = nullptr;
  WndHandle riskAccountWnd = 0;
  MarketQuoteReceiver* accountInfoQuoteReceiver = nullptr;
  // The frame's views by pane id.
  std::map<int, DockedView*> views;
  std::vector<ForceClosePresets> forceCloseRuns;
  ProxyOrderDialog* proxyOrderDlg = nullptr;
  // Moved into proxyOrderDlg by the first ShowProxyOrderDlg call that finds none open. It keeps
  // its value, so clearing proxyOrderDlg lets the same dialog open again.
  ProxyOrderDialog* proxyOrderDlgToOpen = nullptr;
  PositionTypeAsker* positionTypeAsker = nullptr;
  VirtualAccountClearing* virtualAccountClearing = nullptr;

 private:
  std::vector<std::string> m_calls;
  // Owned by the frame, so each test's marks start fresh with its own frame.
  ExportAllTracker m_tracker;
};
