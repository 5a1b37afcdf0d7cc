// InstrumentInfo::UpdateGreeks: which price, which side, which time to expiry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "OptionPricing.h"
#include "PublicData.h"
#include "TradingCalendar.h"

namespace {

// Monday 2 September 2024; the options expire on Friday the 13th: 12 calendar
// days counted both ends in, 10 trading days.
constexpr int kToday = 20240902;
constexpr int kExpiry = 20240913;
constexpr double kRate = 0.03;
constexpr double kCalendarT = 12.0 / 365;
constexpr double kTradingT = 10.0 / 244;
constexpr double kStrike = 3000;
// The twins are priced with different volatilities, so the greeks tell which
// price the volatility came from.
constexpr double kCallVol = 0.22;
constexpr double kPutVol = 0.31;

struct Greeks {
  double delta, gamma, theta, vega;
};

Greeks Stored(const InstrumentInfo& option) {
  return {option.GetDelta(), option.GetGamma(), option.GetTheta(), option.GetVega()};
}

Greeks Black76Greeks(bool call, double F, double K, double r, double T, double sigma) {
  return {call ? Black76CallDelta(F, K, r, T, sigma) : Black76PutDelta(F, K, r, T, sigma),
          Black76OptionGamma(F, K, r, T, sigma),
          call ? Black76CallTheta(F, K, r, T, sigma) : Black76PutTheta(F, K, r, T, sigma),
          Black76Vega(F, K, r, T, sigma)};
}

void ExpectGreeks(const Greeks& got, const Greeks& expected, double tolerance = 1e-9) {
  EXPECT_NEAR(got.delta, expected.delta, tolerance * (1 + std::fabs(expected.delta)));
  EXPECT_NEAR(got.gamma, expected.gamma, tolerance * (1 + std::fabs(expected.gamma)));
  EXPECT_NEAR(got.theta, expected.theta, tolerance * (1 + std::fabs(expected.theta)));
  EXPECT_NEAR(got.vega, expected.vega, tolerance * (1 + std::fabs(expected.vega)));
}

void ExpectZeroGreeks(const InstrumentInfo& option) {
  EXPECT_EQ(option.GetDelta(), 0);
  EXPECT_EQ(option.GetGamma(), 0);
  EXPECT_EQ(option.GetTheta(), 0);
  EXPECT_EQ(option.GetVega(), 0);
}

// A futures with a call and a put of one strike, the shared data with its
// valuation settings and the calendar, set as the application's objects for
// as long as it lives.
struct OptionChain {
  OptionChain() {
    m_futures = Add(MakeFutures("m2409", "m", "DCE"));
    m_call = Add(MakeOption("m2409-C-3000", "m", "DCE", "m2409", '1', kStrike));
    m_put = Add(MakeOption("m2409-P-3000", "m", "DCE", "m2409", '2', kStrike));
    m_futures->ExpireDate = m_call->ExpireDate = m_put->ExpireDate = kExpiry;
    m_store.LinkOptionUnderlyings();
    m_publicData.Today = kToday;
    m_settings.RiskFreeRate = kRate;
    m_settings.PriceType = 2;
    m_settings.OptionPriceType = 2;
    m_settings.YearDaysType = 1;
    m_settings.YearDays = 365;
    SetSettings();
    SetApplicationObjects(&m_store, &m_publicData, &m_calendar);
  }
  ~OptionChain() { SetApplicationObjects(nullptr, nullptr, nullptr); }
  OptionChain(const OptionChain&) = delete;
  OptionChain& operator=(const OptionChain&) = delete;

  InstrumentInfo* Add(InstrumentInfo* instrument) {
    m_store.AddInstrument(instrument);
    return instrument;
  }
  void SetSettings() { m_publicData.SetValuationModel(m_settings); }
  // The futures at F (last price), both options at their model prices there.
  void Quote(double F, double T = kCalendarT) {
    m_futures->SetMarketPrices(F, 0, 0, 0, 0, 0);
    m_call->SetMarketPrices(Black76Call(F, kStrike, kRate, T, kCallVol), 0, 0, 0, 0, 0);
    m_put->SetMarketPrices(Black76Put(F, kStrike, kRate, T, kPutVol), 0, 0, 0, 0, 0);
  }

  InstrumentManager m_store{nullptr, nullptr, nullptr};
  PublicData m_publicData;
  TradingCalendar m_calendar;
  OptValuationModel m_settings{};
  InstrumentInfo* m_futures = nullptr;
  InstrumentInfo* m_call = nullptr;
  InstrumentInfo* m_put = nullptr;
};

void PresetGreeks(InstrumentInfo& option) {
  option.SetDelta(0.5);
  option.SetGamma(0.01);
  option.SetTheta(-100);
  option.SetVega(300);
}

class UpdateGreeksTest : public ::testing::Test, public OptionChain {};

// Out of the money an option implies its volatility from its own price, in the
// money from its twin's; at the money both take the put's. Moneyness is the
// underlying's last price against the strike.
TEST_F(UpdateGreeksTest, TheOutOfTheMoneySideGivesTheVolatility) {
  struct Case {
    const char* what;
    bool call;
    double F;
    double volatility;  // of the price the search must have used
  };
  const Case cases[] = {
      {"call out of the money", true, 2950, kCallVol},
      {"call in the money: the put's price", true, 3050, kPutVol},
      {"call at the money: the put's price", true, 3000, kPutVol},
      {"put out of the money", false, 3050, kPutVol},
      {"put at the money: its own price", false, 3000, kPutVol},
      {"put in the money: the call's price", false, 2950, kCallVol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Quote(c.F);
    InstrumentInfo& option = c.call ? *m_call : *m_put;
    option.UpdateGreeks();
    // The implied volatility is within 0.0001 of the price's; the greeks are
    // taken with this option's own futures price and strike.
    ExpectGreeks(Stored(option), Black76Greeks(c.call, c.F, kStrike, kRate, kCalendarT, c.volatility), 2e-3);
    const double other = c.volatility == kCallVol ? kPutVol : kCallVol;
    EXPECT_GT(std::fabs(option.GetTheta() - Black76Greeks(c.call, c.F, kStrike, kRate, kCalendarT, other).theta),
              10);
  }
}

// Each price code names one price of the option and of its underlying.
TEST_F(UpdateGreeksTest, PriceCodes) {
  // Underlying: last 2900 (so a call of strike 3000 is out of the money), the
  // others each their own; the option's prices each from another volatility.
  const double futuresPrices[] = {2900, 2910, 2920, 2930};  // last, pre-close, pre-settlement, open
  m_futures->SetMarketPrices(futuresPrices[0], futuresPrices[1], futuresPrices[2], futuresPrices[3], 0, 0);
  auto callPrice = [](double F, double sigma) { return Black76Call(F, kStrike, kRate, kCalendarT, sigma); };
  m_call->SetMarketPrices(callPrice(2900, 0.20), callPrice(2910, 0.25), callPrice(2920, 0.30), callPrice(2930, 0.35),
                          0, 0);
  struct Case {
    int code;
    double F, P;
  };
  const Case cases[] = {
      {1, 2920, m_call->GetPreSettlementPrice()},
      {2, 2900, m_call->GetLastPrice()},
      {3, 2910, m_call->GetPreClosePrice()},
      {4, 2930, m_call->GetOpenPrice()},
  };
  for (const Case& futuresCode : cases) {
    for (const Case& optionCode : cases) {
      SCOPED_TRACE(std::to_string(futuresCode.code) + "/" + std::to_string(optionCode.code));
      m_settings.PriceType = futuresCode.code;
      m_settings.OptionPriceType = optionCode.code;
      SetSettings();
      m_call->UpdateGreeks();
      const double F = futuresCode.F;
      const double sigma = Black76CallImpliedVol(optionCode.P, F, kStrike, kRate, kCalendarT);
      ASSERT_GT(sigma, 0);
      ExpectGreeks(Stored(*m_call), Black76Greeks(true, F, kStrike, kRate, kCalendarT, sigma));
    }
  }
  // Any other code is a price of 0: an unusable option price gives volatility 0,
  // a futures price of 0 a failed search; the greeks are 0 either way.
  for (int priceType : {2, 0, 5, 9}) {
    for (int optionPriceType : {2, 0, 5, 9}) {
      if (priceType == 2 && optionPriceType == 2) continue;
      m_settings.PriceType = priceType;
      m_settings.OptionPriceType = optionPriceType;
      SetSettings();
      PresetGreeks(*m_call);
      m_call->UpdateGreeks();
      ExpectZeroGreeks(*m_call);
    }
  }
}

// Moneyness reads the last price even when F is another price.
TEST_F(UpdateGreeksTest, MoneynessFollowsTheLastPriceWhateverThePriceCode) {
  m_settings.PriceType = 1;  // pre-settlement
  SetSettings();
  // Last 2950: out of the money; pre-settlement 3050 above the strike.
  m_futures->SetMarketPrices(2950, 0, 3050, 0, 0, 0);
  const double P = Black76Call(3050, kStrike, kRate, kCalendarT, kCallVol);
  m_call->SetMarketPrices(P, 0, 0, 0, 0, 0);
  m_put->SetMarketPrices(Black76Put(3050, kStrike, kRate, kCalendarT, kPutVol), 0, 0, 0, 0, 0);
  m_call->UpdateGreeks();
  ExpectGreeks(Stored(*m_call), Black76Greeks(true, 3050, kStrike, kRate, kCalendarT,
                                              Black76CallImpliedVol(P, 3050, kStrike, kRate, kCalendarT)));
  EXPECT_NEAR(m_call->GetDelta(), Black76CallDelta(3050, kStrike, kRate, kCalendarT, kCallVol), 1e-4);
}

TEST_F(UpdateGreeksTest, CalendarOrTradingDays) {
  struct Case {
    int yearDaysType, yearDays;
    double T;
  };
  // Type 1 counts calendar days; any other type trading days.
  const Case cases[] = {{1, 365, 12.0 / 365}, {2, 244, kTradingT}, {0, 250, 10.0 / 250}, {1, 360, 12.0 / 360}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.yearDaysType) + "/" + std::to_string(c.yearDays));
    m_settings.YearDaysType = c.yearDaysType;
    m_settings.YearDays = c.yearDays;
    SetSettings();
    Quote(2950, c.T);
    m_call->UpdateGreeks();
    ExpectGreeks(Stored(*m_call), Black76Greeks(true, 2950, kStrike, kRate, c.T, kCallVol), 2e-3);
  }
}

TEST(UpdateGreeks, ZeroGreeksWithoutAVolatility) {
  struct Case {
    const char* what;
    void (*arrange)(OptionChain& t);
  };
  const Case cases[] = {
      {"own price 0, the twin priced",
       [](OptionChain& t) { t.m_call->SetMarketPrices(0, 0, 0, 0, 0, 0); }},
      {"own price at the usable limit", [](OptionChain& t) { t.m_call->SetMarketPrices(1e-7, 0, 0, 0, 0, 0); }},
      {"own price too large", [](OptionChain& t) { t.m_call->SetMarketPrices(1e7, 0, 0, 0, 0, 0); }},
      // In the money, from the twin's price of 0: the search fails with -1.
      {"the twin without a price", [](OptionChain& t) { t.m_put->SetMarketPrices(0, 0, 0, 0, 0, 0); }},
      // The store knows no put of this id.
      {"no twin", [](OptionChain& t) { CopyText(t.m_call->InstrumentID, "m2409-C-3100"); }},
      {"the twin's underlying not linked", [](OptionChain& t) { t.m_put->Underlying = nullptr; }},
      {"no days per year",
       [](OptionChain& t) {
         t.m_settings.YearDays = 0;
         t.SetSettings();
       }},
      {"no side", [](OptionChain& t) { t.m_call->OPDirect = '5'; }},
      {"expires today", [](OptionChain& t) { t.m_publicData.Today = kExpiry; }},
      {"expired", [](OptionChain& t) { t.m_publicData.Today = kExpiry + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh chain each time.
    OptionChain chain;
    chain.Quote(3050);  // the call in the money
    c.arrange(chain);
    PresetGreeks(*chain.m_call);
    chain.m_call->UpdateGreeks();
    ExpectZeroGreeks(*chain.m_call);
  }
}

TEST(UpdateGreeks, NothingChangesWithoutThePrerequisites) {
  struct Case {
    const char* what;
    void (*arrange)(OptionChain& t);
  };
  const Case cases[] = {
      {"no valuation settings",
       [](OptionChain& t) {
         delete t.m_publicData.ValuationModel;
         t.m_publicData.ValuationModel = nullptr;
       }},
      {"underlying not linked", [](OptionChain& t) { t.m_call->Underlying = nullptr; }},
      {"not an option", [](OptionChain& t) { t.m_call->InstrumentType = '1'; }},
      {"no application objects", [](OptionChain&) { SetApplicationObjects(nullptr, nullptr, nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OptionChain chain;
    chain.Quote(2950);
    c.arrange(chain);
    PresetGreeks(*chain.m_call);
    chain.m_call->UpdateGreeks();
    EXPECT_EQ(chain.m_call->GetDelta(), 0.5);
    EXPECT_EQ(chain.m_call->GetGamma(), 0.01);
    EXPECT_EQ(chain.m_call->GetTheta(), -100);
    EXPECT_EQ(chain.m_call->GetVega(), 300);
  }
}

// The twin's volatility comes from the twin's own underlying and strike, and
// this option's time.
TEST_F(UpdateGreeksTest, TheTwinIsPricedAgainstItsOwnUnderlying) {
  InstrumentInfo* other = Add(MakeFutures("m2409x", "m", "DCE"));
  other->SetMarketPrices(3200, 0, 0, 0, 0, 0);
  m_put->Underlying = other;
  m_put->StrikePrice = 3100;
  m_put->ExpireDate = 20241231;
  const double twinP = Black76Put(3200, 3100, kRate, kCalendarT, kPutVol);
  m_futures->SetMarketPrices(3050, 0, 0, 0, 0, 0);
  m_call->SetMarketPrices(Black76Call(3050, kStrike, kRate, kCalendarT, kCallVol), 0, 0, 0, 0, 0);
  m_put->SetMarketPrices(twinP, 0, 0, 0, 0, 0);
  m_call->UpdateGreeks();
  const double sigma = Black76PutImpliedVol(twinP, 3200, 3100, kRate, kCalendarT);
  EXPECT_NEAR(sigma, kPutVol, 1e-4);
  ExpectGreeks(Stored(*m_call), Black76Greeks(true, 3050, kStrike, kRate, kCalendarT, sigma));
}

// Without a rate the at-the-money put's search starts again from its estimate,
// and the option gets the greeks of the volatility in its price.
TEST_F(UpdateGreeksTest, AtTheMoneyWithoutARate) {
  m_settings.RiskFreeRate = 0;
  SetSettings();
  m_futures->SetMarketPrices(3000, 0, 0, 0, 0, 0);
  m_put->SetMarketPrices(Black76Put(3000, kStrike, 0, kCalendarT, kPutVol), 0, 0, 0, 0, 0);
  m_call->SetMarketPrices(Black76Call(3000, kStrike, 0, kCalendarT, kPutVol), 0, 0, 0, 0, 0);
  for (InstrumentInfo* option : {m_call, m_put}) {
    option->UpdateGreeks();
    ExpectGreeks(Stored(*option), Black76Greeks(option == m_call, 3000, kStrike, 0, kCalendarT, kPutVol), 1e-3);
    EXPECT_GT(option->GetVega(), 0);
  }
}

}  // namespace
