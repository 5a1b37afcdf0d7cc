/*
 * Supplies the factories that build the views of ten panes out of the application's managers and
 * the frame's services. RegisterPaneViews stores one lambda per pane; when it runs, it fills that
 * view's context and returns the view together with a function that makes its widget. Context
 * fields are read from the application at that moment, so a manager set after registration but
 * before the factory runs is still picked up. Calls to the risk engine go through its data
 * manager, which may be absent.
 */
#include "PaneViews.h"

#include <memory>

#include "CAccountInfoView.h"
#include "CAccountInfoViewWidget.h"
#include "CAccountOrderView.h"
#include "CAccountOrderViewWidget.h"
#include "CClearPosConfirmDlg.h"
#include "CClearPosConfirmDlgWidget.h"
#include "CKelvoServerRiskControlApp.h"
#include "CMarketInfoView.h"
#include "CMessageView.h"
#include "CMessageViewWidget.h"
#include "CPosDetailView.h"
#include "CPosSyncSelectDlg.h"
#include "CPosSyncSelectDlgWidget.h"
#include "CPosDetailViewWidget.h"
#include "CRealAccountView.h"
#include "CRemarkEditDlg.h"
#include "CRemarkEditDlgWidget.h"
#include "CRealAccountViewWidget.h"
#include "CRealGroupView.h"
#include "CRealGroupViewWidget.h"
#include "CRiskAccountView.h"
#include "CRiskAccountViewWidget.h"
#include "CStopProfitDlg.h"
#include "CStopProfitDlgWidget.h"
#include "CTradeDetailView.h"
#include "CTradeDetailViewWidget.h"
#include "CVirtualAccountView.h"
#include "CVirtualAccountViewWidget.h"
#include "ConfigObject.h"
#include "DataManager.h"
#include "DataManagerAccountInfoQueue.h"
#include "DataManagerAccountQueue.h"
#include "MarketInfoWidget.h"
#include "MarketWndRegistrar.h"
#include "PaneViewRegistry.h"
#include "SessionObjects.h"

namespace {

// The market view names its window to the risk engine through this.
class RiskEngineMarketWnd : public MarketWndRegistrar {
 public:
  explicit RiskEngineMarketWnd(CKelvoServerRiskControlApp& app) : m_app(app) {}
  // Asks for the data manager at each call, so an engine that appears later is used and a call
  // without one is dropped.
  void SetMkWndToQueue(WndHandle wnd) override {
    if (DataManager* dm = m_app.GetDataManager()) dm->SetMkWndToQueue(wnd);
  }

 private:
  CKelvoServerRiskControlApp& m_app;
};

// A view with what it borrows from the shell, destroyed with the view.
template <typename View, typename Context, typename Owned>
class OwningView : public View {
 public:
  // The context already holds a raw pointer to the owned object. View is built while the parameter
  // still owns it, and moving the unique_ptr does not change the object's address, so the pointer
  // stays valid.
  OwningView(const Context& context, std::unique_ptr<Owned> owned) : View(context), m_owned(std::move(owned)) {}

 private:
  // A derived member is destroyed before the base: the borrowed object is already gone when View's
  // destructor runs, so that destructor must not use it.
  std::unique_ptr<Owned> m_owned;
};

template <typename View, typename Widget>
PaneViewParts ShowView(std::unique_ptr<View> view) {
  // Taken before the move, which leaves view empty. The widget function holds only this raw
  // pointer, so it must be called, and its widget used, while the owner of parts.view keeps the
  // view alive.
  View* shown = view.get();
  PaneViewParts parts;
  parts.view = std::move(view);
  parts.makeWidget = [shown](QWidget* parent) -> QWidget* { return new Widget(shown, parent); };
  return parts;
}

// A view whose risk-engine queue is the data manager's, made here and
// destroyed with the view; without the risk engine (a start without the risk
// server) the view queues nothing.
template <typename View, typename Widget, typename Queue, typename Context>
PaneViewParts ShowViewOverEngine(CKelvoServerRiskControlApp& app, Context& context) {
  // The choice is made once, here: a data manager that appears after the view is built does not
  // give it a queue.
  std::unique_ptr<Queue> queue;
  if (app.GetDataManager() != nullptr) queue = std::make_unique<Queue>(app.GetDataManager());
  // Has to come before the move below, after which queue.get() would be null.
  context.queue = queue.get();
  using Owning = OwningView<View, Context, Queue>;
  // The pointer is converted to View, so destroying the view through it relies on a virtual
  // destructor in View to reach m_owned.
  return ShowView<View, Widget>(std::make_unique<Owning>(context, std::move(queue)));
}

// Pane 7, "行情".
PaneViewParts MarketPane(CKelvoServerRiskControlApp& app, WndTimers& timers, MainFrameServices& frame) {
  auto registrar = std::make_unique<RiskEngineMarketWnd>(app);
  MarketViewContext context;
  context.frame = &frame;
  // The view owns the registrar in the end, but the context needs its address first, hence get()
  // here and std::move in the last line.
  context.riskEngine = registrar.get();
  context.db = app.m_pConfigDB;
  context.publicData = app.m_pPublicData;
  context.log = app.m_pLog;
  context.md = app.m_pMd;
  context.monitorApi = app.m_pMonitorApi;
  context.instruments = app.m_pInstrumentManager;
  context.cacheCenter = GetAppCacheCenter();
  context.config = app.m_pConfig;
  context.timers = &timers;
  using View = OwningView<CMarketInfoView, MarketViewContext, RiskEngineMarketWnd>;
  return ShowView<CMarketInfoView, MarketInfoWidget>(std::make_unique<View>(context, std::move(registrar)));
}

// Pane 1, "操作账户".
PaneViewParts OperationPane(CKelvoServerRiskControlApp& app, const PaneViewShell& shell, MainFrameServices& frame) {
  VirtualAccountViewContext context;
  context.frame = &frame;
  context.accounts = app.m_pVirtualAccountManager;
  context.fundAccounts = app.m_pRealAccountManager;
  context.instruments = app.m_pInstrumentManager;
  context.monitorApi = app.m_pMonitorApi;
  context.cacheCenter = GetAppCacheCenter();
  context.systemConfig = app.m_pSystemConfig;
  context.db = app.m_pConfigDB;
  context.publicData = app.m_pPublicData;
  context.log = app.m_pLog;
  // False without a configuration and for every profit way other than 1; the fund pane takes the
  // number itself, with 0 when there is no configuration.
  context.profitWayOne = app.m_pConfig != nullptr && app.m_pConfig->m_nProfitWay == 1;
  // Just the character '0' gives true; '1' or a zero byte gives false. This and orderRight are
  // copies from the moment the view is built, while context.login points at the fields themselves
  // and shows later changes.
  context.forceCloseRight = app.m_loginFields.m_chForceCloseRight == '0';
  context.findPopup = shell.findPopup;
  context.hideFindPopup = shell.hideFindPopup;
  context.login = &app.m_loginFields;
  // The view supplies the model and this function supplies the window, which lives just for the
  // call. The dialog's result is not returned here, so anything the view learns must come through
  // the model, whereas the two dialogs below return the value of exec().
  context.runClearPosDlg = [](CClearPosConfirmDlg& model) {
    CClearPosConfirmDlgWidget dialog(model);
    dialog.exec();
  };
  context.orderRight = app.m_loginFields.m_chOrderRight == '0';
  context.comReady = app.m_bComReady != 0;
  context.runStopProfitDlg = [](CStopProfitDlg& model) {
    CStopProfitDlgWidget dialog(model);
    return dialog.exec();
  };
  context.runRemarkEditDlg = [](CRemarkEditDlg& model) {
    CRemarkEditDlgWidget dialog(model);
    return dialog.exec();
  };
  // The context goes by reference since the helper writes its queue field before the view is
  // built.
  return ShowViewOverEngine<CVirtualAccountView, CVirtualAccountViewWidget, DataManagerAccountQueue>(app, context);
}

// What the fund-account and product-group panes take alike from the application.
template <typename Context>
void FillFundPaneContext(Context& context, CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  // A template serves here because the two context types use the same field names; a field renamed
  // in just one of them stops the compilation.
  context.frame = &frame;
  context.accounts = app.m_pRealAccountManager;
  context.db = app.m_pConfigDB;
  context.systemConfig = app.m_pSystemConfig;
  context.publicData = app.m_pPublicData;
  context.log = app.m_pLog;
  context.monitorApi = app.m_pMonitorApi;
  context.instruments = app.m_pInstrumentManager;
  context.cacheCenter = GetAppCacheCenter();
}

// Pane 2, "资金账户".
PaneViewParts FundPane(CKelvoServerRiskControlApp& app, const PaneViewShell& shell, MainFrameServices& frame) {
  RealAccountViewContext context;
  FillFundPaneContext(context, app, frame);
  // The reference to the application is kept, not its data manager, so each account goes to the
  // engine present at that time and is dropped when there is none.
  context.toEngine = [&app](const RealAccount& account) {
    if (DataManager* dm = app.GetDataManager()) dm->RealAccToQueue(account);
  };
  context.riskStates = app.m_pRiskAccountManager;
  context.findPopup = shell.findPopup;
  context.hideFindPopup = shell.hideFindPopup;
  context.profitWay = app.m_pConfig != nullptr ? app.m_pConfig->m_nProfitWay : 0;
  context.operationAccounts = app.m_pVirtualAccountManager;
  context.runPosSyncDlg = [](CPosSyncSelectDlg& dialog) { return CPosSyncSelectDlgWidget::Run(dialog, nullptr); };
  context.forceCloseRight = app.m_loginFields.m_chForceCloseRight == '0';
  context.orderRight = app.m_loginFields.m_chOrderRight == '0';
  context.requestAccountPositions = [&app](WndHandle wnd, const char* accountId, void* cookie) {
    if (DataManager* dm = app.GetDataManager()) dm->ReqAccountPosToQueue(wnd, accountId, cookie);
  };
  context.runRemarkEditDlg = [](CRemarkEditDlg& model) {
    CRemarkEditDlgWidget dialog(model);
    return dialog.exec();
  };
  // No OwningView is needed: the engine functions in the context capture the application itself,
  // so there is no helper object to keep alive.
  return ShowView<CRealAccountView, CRealAccountViewWidget>(std::make_unique<CRealAccountView>(context));
}

// Pane 3, "出现风险账户".
PaneViewParts RiskPane(CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  RiskAccountViewContext context;
  context.frame = &frame;
  context.db = app.m_pConfigDB;
  context.log = app.m_pLog;
  context.states = app.m_pRiskAccountManager;
  context.virtualAccounts = app.m_pVirtualAccountManager;
  context.realAccounts = app.m_pRealAccountManager;
  // Names the view's window to the engine, as RiskEngineMarketWnd does for the market pane, but
  // through a plain function instead of an interface.
  context.registerRiskWnd = [&app](WndHandle wnd) {
    if (DataManager* dm = app.GetDataManager()) dm->SetRiskWndToQueue(wnd);
  };
  return ShowView<CRiskAccountView, CRiskAccountViewWidget>(std::make_unique<CRiskAccountView>(context));
}

// Pane 10, "成交明细".
PaneViewParts TradeDetailPane(CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  TradeDetailViewContext context;
  context.frame = &frame;
  context.monitorApi = app.m_pMonitorApi;
  context.cacheCenter = GetAppCacheCenter();
  context.instruments = app.m_pInstrumentManager;
  context.accounts = app.m_pVirtualAccountManager;
  context.db = app.m_pConfigDB;
  context.log = app.m_pLog;
  return ShowView<CTradeDetailView, CTradeDetailViewWidget>(std::make_unique<CTradeDetailView>(context));
}

// Pane 8, "持仓明细".
PaneViewParts PosDetailPane(CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  PosDetailViewContext context;
  context.frame = &frame;
  context.monitorApi = app.m_pMonitorApi;
  context.instruments = app.m_pInstrumentManager;
  context.accounts = app.m_pVirtualAccountManager;
  context.db = app.m_pConfigDB;
  context.publicData = app.m_pPublicData;
  context.log = app.m_pLog;
  context.cacheCenter = GetAppCacheCenter();
  return ShowView<CPosDetailView, CPosDetailViewWidget>(std::make_unique<CPosDetailView>(context));
}

// Pane 6, "所有报单".
PaneViewParts AccountOrderPane(CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  AccountOrderViewContext context;
  context.frame = &frame;
  context.monitorApi = app.m_pMonitorApi;
  context.instruments = app.m_pInstrumentManager;
  context.db = app.m_pConfigDB;
  context.log = app.m_pLog;
  context.cacheCenter = GetAppCacheCenter();
  context.operationAccounts = app.m_pVirtualAccountManager;
  context.fundAccounts = app.m_pRealAccountManager;
  // Copied once, so a re-login does not change it in a view already built; MessagePane reads its
  // fields through functions instead.
  context.forceCloseRight = app.m_loginFields.m_chForceCloseRight == '0';
  return ShowView<CAccountOrderView, CAccountOrderViewWidget>(std::make_unique<CAccountOrderView>(context));
}

// Pane 4, "当前持仓".
PaneViewParts AccountInfoPane(CKelvoServerRiskControlApp& app, WndTimers& timers, const PaneViewShell& shell,
                              MainFrameServices& frame) {
  AccountInfoViewContext context;
  context.frame = &frame;
  context.operationAccounts = app.m_pVirtualAccountManager;
  context.fundAccounts = app.m_pRealAccountManager;
  context.instruments = app.m_pInstrumentManager;
  context.monitorApi = app.m_pMonitorApi;
  context.cacheCenter = GetAppCacheCenter();
  context.systemConfig = app.m_pSystemConfig;
  context.db = app.m_pConfigDB;
  context.publicData = app.m_pPublicData;
  context.log = app.m_pLog;
  context.timers = &timers;
  context.forceCloseRight = app.m_loginFields.m_chForceCloseRight == '0';
  context.orderRight = app.m_loginFields.m_chOrderRight == '0';
  context.makeProfitRatioAlertDlg = shell.makeProfitRatioAlertDlg;
  return ShowViewOverEngine<CAccountInfoView, CAccountInfoViewWidget, DataManagerAccountInfoQueue>(app, context);
}

// Pane 9, "异常提示"; the login's fields are read when used (they change at a re-login).
PaneViewParts MessagePane(CKelvoServerRiskControlApp& app, WndTimers& timers, MainFrameServices& frame) {
  MessageViewContext context;
  context.frame = &frame;
  context.monitorApi = app.m_pMonitorApi;
  context.cacheCenter = GetAppCacheCenter();
  context.db = app.m_pConfigDB;
  context.log = app.m_pLog;
  context.timers = &timers;
  // Returns the character itself, not a comparison with '0' as in the other panes, so the view
  // does the judging.
  context.orderRight = [&app] { return app.m_loginFields.m_chOrderRight; };
  context.userId = [&app] { return app.m_loginFields.m_strUserID; };
  return ShowView<CMessageView, CMessageViewWidget>(std::make_unique<CMessageView>(context));
}

// Pane 13, "产品".
PaneViewParts GroupPane(CKelvoServerRiskControlApp& app, MainFrameServices& frame) {
  RealGroupViewContext context;
  // Fills the fields shared with the fund pane; the configuration is the one addition made here.
  FillFundPaneContext(context, app, frame);
  context.config = app.m_pConfig;
  return ShowView<CRealGroupView, CRealGroupViewWidget>(std::make_unique<CRealGroupView>(context));
}

}  // namespace

void RegisterPaneViews(PaneViewRegistry& registry, CKelvoServerRiskControlApp& app, WndTimers& timers,
                       const PaneViewShell& shell) {
  // The factories keep references to app and timers, which must outlive their use, but a copy of
  // shell, so the caller's PaneViewShell may go after this call. The int argument is ignored since
  // each lambda serves one fixed pane.
  registry.Register(7, [&app, &timers](MainFrameServices& frame, int) { return MarketPane(app, timers, frame); });
  registry.Register(1, [&app, shell](MainFrameServices& frame, int) { return OperationPane(app, shell, frame); });
  registry.Register(2, [&app, shell](MainFrameServices& frame, int) { return FundPane(app, shell, frame); });
  registry.Register(3, [&app](MainFrameServices& frame, int) { return RiskPane(app, frame); });
  registry.Register(10, [&app](MainFrameServices& frame, int) { return TradeDetailPane(app, frame); });
  registry.Register(8, [&app](MainFrameServices& frame, int) { return PosDetailPane(app, frame); });
  registry.Register(6, [&app](MainFrameServices& frame, int) { return AccountOrderPane(app, frame); });
  registry.Register(4, [&app, &timers, shell](MainFrameServices& frame, int) {
    return AccountInfoPane(app, timers, shell, frame);
  });
  registry.Register(9, [&app, &timers](MainFrameServices& frame, int) { return MessagePane(app, timers, frame); });
  registry.Register(13, [&app](MainFrameServices& frame, int) { return GroupPane(app, frame); });
  // Every other pane shows a placeholder until its view lands.
}
