#include "PaneViews.h"

#include <memory>

#include "CKelvoServerRiskControlApp.h"
#include "CMarketInfoView.h"
#include "CRealAccountView.h"
#include "CRealAccountViewWidget.h"
#include "CRiskAccountView.h"
#include "CRiskAccountViewWidget.h"
#include "CVirtualAccountView.h"
#include "CVirtualAccountViewWidget.h"
#include "ConfigObject.h"
#include "DataManager.h"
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
  void SetMkWndToQueue(WndHandle wnd) override {
    if (DataManager* dm = m_app.GetDataManager()) dm->SetMkWndToQueue(wnd);
  }

 private:
  CKelvoServerRiskControlApp& m_app;
};

// The view and what it borrows, destroyed with the view.
class OwnedMarketView : public CMarketInfoView {
 public:
  OwnedMarketView(const MarketViewContext& context, std::unique_ptr<RiskEngineMarketWnd> registrar)
      : CMarketInfoView(context), m_registrar(std::move(registrar)) {}

 private:
  std::unique_ptr<RiskEngineMarketWnd> m_registrar;
};

// The frame starts views through DockedView, attaches them by their window
// and finds them by pane id; these wrappers give the three account panes
// that face, and own what each borrows.
class ShownVirtualAccountView : public CVirtualAccountView {
 public:
  ShownVirtualAccountView(VirtualAccountViewContext context, std::unique_ptr<DataManagerAccountQueue> queue)
      : CVirtualAccountView(WithQueue(context, queue.get())), m_queue(std::move(queue)) {}
  void OnInitialUpdate() override { CVirtualAccountView::OnInitialUpdate(96); }
  WndHandle GetViewWnd() const override { return GetWnd(); }

 private:
  static VirtualAccountViewContext WithQueue(VirtualAccountViewContext context, VirtualAccountQueue* queue) {
    context.queue = queue;
    return context;
  }
  std::unique_ptr<DataManagerAccountQueue> m_queue;
};

class ShownRealAccountView : public CRealAccountView {
 public:
  using CRealAccountView::CRealAccountView;
  void OnInitialUpdate() override { CRealAccountView::OnInitialUpdate(96); }
  WndHandle GetViewWnd() const override { return GetWnd(); }
};

class ShownRiskAccountView : public CRiskAccountView {
 public:
  using CRiskAccountView::CRiskAccountView;
  void OnInitialUpdate() override { CRiskAccountView::OnInitialUpdate(96); }
  WndHandle GetViewWnd() const override { return GetWnd(); }
};

template <typename View, typename Widget>
PaneViewParts ShowView(std::unique_ptr<View> view) {
  View* shown = view.get();
  PaneViewParts parts;
  parts.view = std::move(view);
  parts.makeWidget = [shown](QWidget* parent) -> QWidget* { return new Widget(shown, parent); };
  return parts;
}

}  // namespace

void RegisterPaneViews(PaneViewRegistry& registry, CKelvoServerRiskControlApp& app, WndTimers& timers,
                       const PaneViewShell& shell) {
  // Pane 7, "行情".
  registry.Register(7, [&app, &timers](MainFrameServices& frame, int) {
    auto registrar = std::make_unique<RiskEngineMarketWnd>(app);
    MarketViewContext context;
    context.frame = &frame;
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
    return ShowView<CMarketInfoView, MarketInfoWidget>(std::make_unique<OwnedMarketView>(context, std::move(registrar)));
  });
  // Pane 1, "操作账户".
  registry.Register(1, [&app, shell](MainFrameServices& frame, int) {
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
    context.profitWayOne = app.m_pConfig != nullptr && app.m_pConfig->m_nProfitWay == 1;
    context.forceCloseRight = app.m_loginFields.m_chForceCloseRight == '0';
    context.findPopup = shell.findPopup;
    context.hideFindPopup = shell.hideFindPopup;
    // Without the risk engine (a start without the risk server) the pane queues nothing.
    std::unique_ptr<DataManagerAccountQueue> queue;
    if (app.GetDataManager() != nullptr) queue = std::make_unique<DataManagerAccountQueue>(app.GetDataManager());
    return ShowView<CVirtualAccountView, CVirtualAccountViewWidget>(
        std::make_unique<ShownVirtualAccountView>(context, std::move(queue)));
  });
  // Pane 2, "资金账户".
  registry.Register(2, [&app, shell](MainFrameServices& frame, int) {
    RealAccountViewContext context;
    context.frame = &frame;
    context.accounts = app.m_pRealAccountManager;
    context.db = app.m_pConfigDB;
    context.systemConfig = app.m_pSystemConfig;
    context.publicData = app.m_pPublicData;
    context.log = app.m_pLog;
    context.monitorApi = app.m_pMonitorApi;
    context.instruments = app.m_pInstrumentManager;
    context.cacheCenter = GetAppCacheCenter();
    context.toEngine = [&app](const RealAccount& account) {
      if (DataManager* dm = app.GetDataManager()) dm->RealAccToQueue(account);
    };
    context.riskStates = app.m_pRiskAccountManager;
    context.findPopup = shell.findPopup;
    context.hideFindPopup = shell.hideFindPopup;
    context.profitWay = app.m_pConfig != nullptr ? app.m_pConfig->m_nProfitWay : 0;
    return ShowView<CRealAccountView, CRealAccountViewWidget>(std::make_unique<ShownRealAccountView>(context));
  });
  // Pane 3, "出现风险账户".
  registry.Register(3, [&app](MainFrameServices& frame, int) {
    RiskAccountViewContext context;
    context.frame = &frame;
    context.db = app.m_pConfigDB;
    context.log = app.m_pLog;
    context.states = app.m_pRiskAccountManager;
    context.virtualAccounts = app.m_pVirtualAccountManager;
    context.realAccounts = app.m_pRealAccountManager;
    context.registerRiskWnd = [&app](WndHandle wnd) {
      if (DataManager* dm = app.GetDataManager()) dm->SetRiskWndToQueue(wnd);
    };
    return ShowView<CRiskAccountView, CRiskAccountViewWidget>(std::make_unique<ShownRiskAccountView>(context));
  });
  // Every other pane shows a placeholder until its view lands.
}
