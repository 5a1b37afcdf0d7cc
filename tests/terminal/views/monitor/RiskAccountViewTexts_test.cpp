// The texts of the accounts-at-risk pane's rows, byte for byte: an account's
// risks as first added and as rebuilt, a product's rules, a per-trade alert.
#include <gtest/gtest.h>

#include "AccountRiskState.h"
#include "CRiskAccountView.h"
#include "ProfitRatioRiskItem.h"
#include "VirtualAccount.h"

namespace {

TEST(RiskAccountViewTexts, EveryKindInBothFormsAndOrders) {
  VirtualAccount account(nullptr, nullptr);
  account.positionBalance = 1000;
  account.positionVolume = 10;
  AccountRiskState state;
  state.virtualAccount = &account;
  // Raised so that every flag holds at once: the exclusions only pair 1/16,
  // 2/17, 11/13 and 12/14.
  for (int kind : {0, 16, 17}) state.SetKind(kind, nullptr);
  const char* const ids[] = {"i3", "i4", "i5", "i6", "i7", "i8", "i9", "i10"};
  for (int kind = 3; kind <= 10; ++kind) state.SetKind(kind, ids[kind - 3]);
  state.SetKind(9, "i9b");
  state.SetKind(11, nullptr);
  state.SetKind(12, nullptr);
  const std::string lists =
      "持仓金额达到限制: i3  \r\n持仓量达到限制: i4  \r\n撤单次数达到限制: i5  \r\n行情价格涨停: i6  \r\n"
      "行情价格跌停: i7  \r\n持仓保证金总和达到限制 账户持仓保证金总限制为 1000.00\r\n"
      "持仓总量达到限制: 账户持仓总量限制为10手\r\n持仓量接近限制: i8  \r\n持仓保证金接近限制: i9  i9b  \r\n"
      "撤单接近限制: i10  \r\n";
  EXPECT_EQ(CRiskAccountView::BuildDetailText(state, false),
            "资金不足，需要追保\r\n接近追保限制;\r\n接近强平限制;\r\n" + lists);
  EXPECT_EQ(CRiskAccountView::BuildDetailText(state, true),
            "资金不足，需要追保;\r\n接近追保限制;\r\n接近强平限制;\r\n" + lists);

  // Kind 2 comes after 16 and 17 when added, ahead of them when rebuilt.
  AccountRiskState force;
  force.virtualAccount = &account;
  force.SetKind(16, nullptr);
  force.SetKind(2, nullptr);
  force.SetKind(13, nullptr);
  force.SetKind(14, nullptr);
  EXPECT_EQ(CRiskAccountView::BuildDetailText(force, false),
            "接近追保限制;\r\n资金不足，需要强平\r\n持仓保证金总和接近限制 持仓保证金总限制为 1000.00, 当前保证金为 0.00\r\n"
            "持仓总量接近限制 持仓总量限制为10手, 当前持仓总量为0手\r\n");
  EXPECT_EQ(CRiskAccountView::BuildDetailText(force, true),
            "资金不足，需要强平;\r\n接近追保限制;\r\n持仓保证金总和接近限制 持仓保证金总限制为 1000.00, 当前保证金为 0.00\r\n"
            "持仓总量接近限制 持仓总量限制为10手, 当前持仓总量为0手\r\n");

  AccountRiskState margin;
  margin.SetKind(1, nullptr);
  EXPECT_EQ(CRiskAccountView::BuildDetailText(margin, false), "资金不足，需要追保\r\n");
  EXPECT_EQ(CRiskAccountView::BuildDetailText(margin, true), "资金不足，需要追保;\r\n");
}

TEST(RiskAccountViewTexts, ProductRulesOneLinePerCodeWithText) {
  EXPECT_EQ(CRiskAccountView::BuildRuleText({18, 34, 17, 45, 44}, false),
            "持仓数量\r\n合计敞口市值占比(持仓市值/总资金)\r\n净值\r\n");
  EXPECT_EQ(CRiskAccountView::BuildRuleText({18, 44}, true), "持仓数量;\r\n净值;\r\n");
  EXPECT_EQ(CRiskAccountView::BuildRuleText({15, 50}, true), "");
  struct Case {
    int code;
    const char* text;
  };
  for (Case c : {Case{21, "市场数量比例限制（持有量/市场总量）"}, Case{33, "合计合计敞口市值"},
                 Case{43, "合计隔夜绝对敞口保证金"}}) {
    ASSERT_NE(CRiskAccountView::RuleText(c.code), nullptr);
    EXPECT_STREQ(CRiskAccountView::RuleText(c.code), c.text);
  }
  for (int code = 18; code <= 44; ++code) EXPECT_NE(CRiskAccountView::RuleText(code), nullptr) << code;
}

TEST(RiskAccountViewTexts, PerTradeAlert) {
  ProfitRatioRiskItem item;
  item.InstrumentID = "m2409-C-3000";
  item.Direction = '1';
  item.Threshold = 5;
  // The ratio is the signed fraction; the text shows it in percent beside the threshold.
  item.Ratio = -0.0625;
  EXPECT_EQ(CRiskAccountView::ProfitRatioText(item),
            "合约:m2409-C-3000|卖 超过设置的逐笔浮盈权益占比:5.000000 当前逐笔浮盈权益占比为:-6.250000");
  item.Direction = '0';
  EXPECT_EQ(CRiskAccountView::ProfitRatioText(item).rfind("合约:m2409-C-3000|买 超过", 0), 0u);
}

}  // namespace
