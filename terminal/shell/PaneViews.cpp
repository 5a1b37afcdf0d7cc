#include "PaneViews.h"

#include <memory>

#include "CKelvoServerRiskControlApp.h"
#include "CMarketInfoView.h"
#include "DataManager.h"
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

}  // namespace

void RegisterPaneViews(PaneViewRegistry& registry, CKelvoServerRiskControlApp& app, WndTimers& timers) {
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
    auto view = std::make_unique<OwnedMarketView>(context, std::move(registrar));
    CMarketInfoView* shown = view.get();
    PaneViewParts parts;
    parts.view = std::move(view);
    parts.makeWidget = [shown](QWidget* parent) -> QWidget* { return new MarketInfoWidget(shown, parent); };
    return parts;
  });
  // Every other pane shows a placeholder until its view lands.
}
