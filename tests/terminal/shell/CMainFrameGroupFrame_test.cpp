// The frame as the product groups and the product-group pane reach it: pane
// 13's view as the group view, its window, quote receiver and position
// recomputes; pane 15's view when it is a risk-plan view; pane 3's
// accounts-at-risk view behind an adapter; pane 2's position instruments.
// Each answer is null (or 0) while the pane has no such view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "CRiskAccountView.h"
#include "FundPositionInstruments.h"
#include "GroupFrame.h"
#include "MainFrameTestSupport.h"
#include "MarketQuoteReceiver.h"
#include "RealGroupPositionRules.h"

namespace {

// Pane 13's view with every face the frame hands out.
class FakeGroupView : public TestView,
                      public MarketQuoteReceiver,
                      public RealGroupPositionRules,
                      public GroupViewHost {
 public:
  using TestView::TestView;
  void OnReciveMarket(const MarketInfo&) override { Note("OnReciveMarket"); }
  void RecheckOptionPremiumForAccount(RealAccount*) override {}
  void RecheckPositionMarginForAccount(RealAccount*) override {}
  void RecalcGroupExposureMargin(const char*, const char*) override {}
  void RecalcGroupPositionVolume(const char*, const char*) override {}
  void RecalcGroupPositionValue(const char*, const char*) override {}
  void RecalcGroupExposureCount(const char*, const char*) override {}
  void RecalcGroupFluctuationVolume(const char*, const char*) override {}
  void RecalcGroupFluctuationValue(const char*, const char*) override {}
  GroupRiskPlanManager* GetPlanStore() const override { return nullptr; }
  ProductGroupPools* GetPools() const override { return nullptr; }
  bool IsLoadingPlans() const override { return true; }
  void PostSpecialLineRiskPlan(const char*, int32_t, const char*, WndHandle) override {}
  void PostAllRiskPlanRule(const RiskPlan&, const char*, int32_t, const char*, WndHandle) override {}
};

// Pane 15's view once it lists plans; AddNetValueProduct keeps its default.
class FakeRiskPlanView : public TestView, public RiskPlanViewHost {
 public:
  using TestView::TestView;
  WndHandle GetWindow() const override { return GetViewWnd(); }
  RiskPlanItem* FindItem(const RiskPlanItem&) const override { return nullptr; }
  RiskPlanItem* FindItemTwo(const char*, int32_t, int32_t, int32_t) const override { return nullptr; }
};

// Pane 2's view: the instruments its accounts hold.
class FakeFundView : public TestView, public FundPositionInstruments {
 public:
  using TestView::TestView;
  void GetAllPositionInstruments(std::vector<std::string>& instruments) const override {
    instruments.push_back("all");
  }
  void GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& instruments) const override {
    instruments.push_back(groupName);
  }
};

class MainFrameGroupFrameTest : public MainFrameTest {
 protected:
  template <class View>
  void RegisterFake(int pane, View*& made) {
    registry.Register(pane, [this, pane, &made](MainFrameServices& frame, int) {
      auto view = std::make_unique<View>(journal, pane, frame, false);
      made = view.get();
      return PaneViewParts{std::move(view), {}};
    });
  }
  void RegisterRiskAccountView() {
    registry.Register(3, [this](MainFrameServices& frame, int) {
      RiskAccountViewContext context;
      context.frame = &frame;
      context.db = m_db.get();
      context.states = &states;
      auto view = std::make_unique<CRiskAccountView>(context);
      riskView = view.get();
      return PaneViewParts{std::move(view), {}};
    });
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    states.Clear();
  }

  AccountRiskStateList states;
  CRiskAccountView* riskView = nullptr;
};

TEST_F(MainFrameGroupFrameTest, EveryAnswerComesFromItsPanesView) {
  FakeGroupView* group = nullptr;
  FakeRiskPlanView* plans = nullptr;
  FakeFundView* funds = nullptr;
  RegisterFake(13, group);
  RegisterFake(15, plans);
  RegisterFake(2, funds);
  RegisterRiskAccountView();
  Make({2, 3, 13, 15});
  ASSERT_NE(group, nullptr);
  ASSERT_NE(plans, nullptr);
  ASSERT_NE(funds, nullptr);
  ASSERT_NE(riskView, nullptr);

  GroupFrame* groupFrame = frame->GetGroupFrame();
  EXPECT_EQ(groupFrame, static_cast<GroupFrame*>(frame.get()));
  EXPECT_EQ(groupFrame->GetGroupView(), static_cast<GroupViewHost*>(group));
  EXPECT_EQ(groupFrame->GetRiskPlanView(), static_cast<RiskPlanViewHost*>(plans));
  EXPECT_NE(frame->GetRealGroupWnd(), 0u);
  EXPECT_EQ(frame->GetRealGroupWnd(), group->GetViewWnd());
  EXPECT_EQ(frame->GetRealGroupView(), static_cast<MarketQuoteReceiver*>(group));
  EXPECT_EQ(frame->GetRealGroupPositionRules(), static_cast<RealGroupPositionRules*>(group));
  ASSERT_EQ(frame->GetFundPositionInstruments(), static_cast<FundPositionInstruments*>(funds));
  std::vector<std::string> instruments;
  frame->GetFundPositionInstruments()->GetAllPositionInstruments(instruments);
  frame->GetFundPositionInstruments()->GetGroupPositionInstruments("产品A", instruments);
  EXPECT_EQ(instruments, (std::vector<std::string>{"all", "产品A"}));

  // The adapter raises and clears the product's rule on pane 3's view.
  RiskAccountViewHost* risks = groupFrame->GetRiskAccountView();
  ASSERT_NE(risks, nullptr);
  risks->SetProductRuleRisk("产品A", 18, 2);
  AccountRiskState* product = states.FindByProductName("产品A");
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->productRules, (std::vector<int32_t>{18}));
  risks->SetProductRuleRisk("产品A", 44, 3);
  risks->SetProductRuleRisk("产品A", 18, 1);
  EXPECT_EQ(product->productRules, (std::vector<int32_t>{44}));
}

TEST_F(MainFrameGroupFrameTest, PanesWithoutSuchViewsAnswerNull) {
  // Views of the panes that implement none of the faces, and panes without a view.
  for (int pane : {2, 3, 13, 15}) RegisterTestView(pane);
  for (const std::vector<int>& panes : {std::vector<int>{2, 3, 13, 15}, std::vector<int>{}}) {
    SCOPED_TRACE(panes.size());
    Make(panes);
    EXPECT_EQ(frame->GetGroupFrame(), static_cast<GroupFrame*>(frame.get()));
    EXPECT_EQ(frame->GetGroupView(), nullptr);
    EXPECT_EQ(frame->GetRiskPlanView(), nullptr);
    EXPECT_EQ(frame->GetRiskAccountView(), nullptr);
    EXPECT_EQ(frame->GetRealGroupView(), nullptr);
    EXPECT_EQ(frame->GetRealGroupPositionRules(), nullptr);
    EXPECT_EQ(frame->GetFundPositionInstruments(), nullptr);
    // The window is the pane's view's, whatever that view is.
    EXPECT_EQ(frame->GetRealGroupWnd(), panes.empty() ? 0u : views[13]->GetViewWnd());
    frame.reset();
  }
}

TEST_F(MainFrameGroupFrameTest, TheAdapterFollowsTheViewOfTheMoment) {
  RegisterRiskAccountView();
  Make({3});
  ASSERT_NE(riskView, nullptr);
  RiskAccountViewHost* risks = frame->GetRiskAccountView();
  ASSERT_NE(risks, nullptr);
  // Once pane 3's view is gone the frame hands out nothing, and a call kept
  // from before reaches nothing.
  frame->UnregisterView(3, riskView);
  EXPECT_EQ(frame->GetRiskAccountView(), nullptr);
  risks->SetProductRuleRisk("产品B", 18, 2);
  EXPECT_EQ(states.FindByProductName("产品B"), nullptr);
}

}  // namespace
