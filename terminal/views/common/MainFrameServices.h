#pragma once
// What views call on the main frame. The frame implements it; tests use a
// recording double. Each view issue adds the operations it calls, grouped
// below under the subject they serve. User-interface thread only.
#include "FramePanes.h"
#include "WndHandle.h"

class AccountRiskReceiver;
class CMarketInfoView;
class ExportAllTracker;
class MarketQuoteReceiver;
class PositionQueryView;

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

  // The fund-account view's neighbours: the product-group view's window
  // hears of each account's money (0 while that view does not exist).
  virtual WndHandle GetRealGroupWnd() const = 0;
  // The detail views told of a selected account (0 while one does not exist).
  virtual WndHandle GetPosDetailWnd() const = 0;
  virtual WndHandle GetAccountOrderWnd() const = 0;
  virtual WndHandle GetTradeDetailWnd() const = 0;
};
