#include "OptionPricing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Largest error of the polynomial normal distribution (Abramowitz and Stegun 26.2.17).
constexpr double kCdfError = 7.5e-8;

double ExactCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }
double ExactPdf(double x) { return std::exp(-x * x / 2) / std::sqrt(2 * std::numbers::pi); }

enum Model { kBlackScholes = 0, kMerton = 1, kBlack76 = 2 };

struct Market {
  double S, K, r, T, sigma, q;
};

// The textbook generalised Black-Scholes with a carry yield: Black-Scholes has
// no yield, Merton the yield q, Black-76 the yield r (the futures costs nothing
// to carry). Exact normal distribution throughout.
double CarryYield(Model model, const Market& m) {
  return model == kBlackScholes ? 0 : model == kMerton ? m.q : m.r;
}

struct Values {
  double price, delta, gamma, theta, vega;
  // Weights of the normal distribution in each value: its error times the
  // weight bounds what the polynomial distribution may move the value.
  double priceWeight, deltaWeight, thetaWeight;
};

Values Reference(Model model, bool call, const Market& m) {
  const double y = CarryYield(model, m);
  const double rootT = std::sqrt(m.T);
  const double d1 = (std::log(m.S / m.K) + (m.r - y + m.sigma * m.sigma / 2) * m.T) / (m.sigma * rootT);
  const double d2 = d1 - m.sigma * rootT;
  const double carry = std::exp(-y * m.T);
  const double discount = std::exp(-m.r * m.T);
  const double decay = -m.S * carry * ExactPdf(d1) * m.sigma / (2 * rootT);
  Values v{};
  if (call) {
    v.price = m.S * carry * ExactCdf(d1) - m.K * discount * ExactCdf(d2);
    v.delta = carry * ExactCdf(d1);
    v.theta = decay - m.r * m.K * discount * ExactCdf(d2) + y * m.S * carry * ExactCdf(d1);
  } else {
    v.price = m.K * discount * ExactCdf(-d2) - m.S * carry * ExactCdf(-d1);
    v.delta = -carry * ExactCdf(-d1);
    v.theta = decay + m.r * m.K * discount * ExactCdf(-d2) - y * m.S * carry * ExactCdf(-d1);
  }
  v.gamma = carry * ExactPdf(d1) / (m.S * m.sigma * rootT);
  v.vega = m.S * carry * rootT * ExactPdf(d1);
  v.priceWeight = m.S * carry + m.K * discount;
  v.deltaWeight = carry;
  v.thetaWeight = std::fabs(m.r) * m.K * discount + std::fabs(y) * m.S * carry;
  return v;
}

double ReferencePrice(Model model, bool call, Market m) { return Reference(model, call, m).price; }

// What the pricing code gives, through the functions of each model, checked
// against the dispatchers (and, for Black-76, the terminal's entry points).
struct Computed {
  double price, delta, gamma, theta, vega;
};

Computed Compute(Model model, bool call, const Market& m) {
  const double S = m.S, K = m.K, r = m.r, T = m.T, s = m.sigma, q = m.q;
  Computed c{};
  switch (model) {
    case kBlackScholes:
      c.price = call ? BlackScholesCall(S, K, r, T, s) : BlackScholesPut(S, K, r, T, s);
      c.delta = call ? BlackScholesCallDelta(S, K, r, T, s) : BlackScholesPutDelta(S, K, r, T, s);
      c.theta = call ? BlackScholesCallTheta(S, K, r, T, s) : BlackScholesPutTheta(S, K, r, T, s);
      c.vega = BlackScholesVega(S, K, r, T, s);
      break;
    case kMerton:
      c.price = call ? MertonCall(S, K, r, T, s, q) : MertonPut(S, K, r, T, s, q);
      c.delta = call ? MertonCallDelta(S, K, r, T, s, q) : MertonPutDelta(S, K, r, T, s, q);
      c.theta = call ? MertonCallTheta(S, K, r, T, s, q) : MertonPutTheta(S, K, r, T, s, q);
      c.vega = MertonVega(S, K, r, T, s, q);
      break;
    case kBlack76:
      c.price = call ? Black76Call(S, K, r, T, s) : Black76Put(S, K, r, T, s);
      c.delta = call ? Black76CallDelta(S, K, r, T, s) : Black76PutDelta(S, K, r, T, s);
      c.theta = call ? Black76CallTheta(S, K, r, T, s) : Black76PutTheta(S, K, r, T, s);
      c.vega = Black76Vega(S, K, r, T, s);
      c.gamma = Black76OptionGamma(S, K, r, T, s);
      EXPECT_EQ(c.delta, call ? Black76CallDeltaCore(S, K, r, T, s) : Black76PutDeltaCore(S, K, r, T, s));
      EXPECT_EQ(c.theta, call ? Black76CallThetaCore(S, K, r, T, s) : Black76PutThetaCore(S, K, r, T, s));
      EXPECT_EQ(c.vega, Black76VegaCore(S, K, r, T, s));
      EXPECT_EQ(c.gamma, Black76Gamma(S, K, r, T, s));
      break;
  }
  const int isCall = call ? 1 : 0;
  EXPECT_EQ(OptionDelta(isCall, S, K, r, T, s, q, model), c.delta);
  EXPECT_EQ(OptionTheta(isCall, S, K, r, T, s, q, model), c.theta);
  EXPECT_EQ(OptionVega(isCall, S, K, r, T, s, q, model), c.vega);
  return c;
}

std::string Describe(Model model, bool call, const Market& m) {
  const char* names[] = {"Black-Scholes", "Merton", "Black-76"};
  return std::string(names[model]) + (call ? " call" : " put") + " S=" + std::to_string(m.S) +
         " K=" + std::to_string(m.K) + " r=" + std::to_string(m.r) + " T=" + std::to_string(m.T) +
         " sigma=" + std::to_string(m.sigma);
}

TEST(OptionPricing, NormalDistributionWithinItsApproximationError) {
  for (double x = -8; x <= 8; x += 0.01) {
    ASSERT_NEAR(NormalCdf(x), ExactCdf(x), kCdfError) << x;
    ASSERT_NEAR(NormalPdf(x), ExactPdf(x), 1e-15) << x;
    // Symmetric by construction, so N(-x) and 1 - N(x) agree.
    ASSERT_NEAR(NormalCdf(-x), 1 - NormalCdf(x), 1e-15) << x;
  }
}

// In, at and out of the money for calls and puts, short to long expiries, low
// and high volatility, positive and negative rates.
TEST(OptionPricing, PricesAndSensitivitiesMatchClosedForms) {
  int checked = 0;
  for (Model model : {kBlackScholes, kMerton, kBlack76}) {
    for (bool call : {true, false}) {
      for (double K : {70.0, 95.0, 100.0, 105.0, 130.0}) {
        for (double T : {0.02, 0.5, 2.0}) {
          for (double sigma : {0.12, 0.45}) {
            for (double r : {0.03, -0.01}) {
              const Market m{100, K, r, T, sigma, 0.02};
              SCOPED_TRACE(Describe(model, call, m));
              const Values ref = Reference(model, call, m);
              const Computed got = Compute(model, call, m);
              EXPECT_NEAR(got.price, ref.price, kCdfError * ref.priceWeight + 1e-12);
              EXPECT_NEAR(got.delta, ref.delta, kCdfError * ref.deltaWeight + 1e-12);
              EXPECT_NEAR(got.theta, ref.theta, kCdfError * ref.thetaWeight + 1e-10 * std::fabs(ref.theta));
              EXPECT_NEAR(got.vega, ref.vega, 1e-12 * (1 + ref.vega));
              if (model == kBlack76) {
                EXPECT_NEAR(got.gamma, ref.gamma, 1e-12 * (1 + ref.gamma));
              }

              // Units: delta and gamma per unit of price, vega per 1.00 of
              // volatility, theta per year of passing time.
              const double hS = 1e-3, hSigma = 1e-5, hT = 1e-3 * T;
              Market up = m, down = m;
              up.S += hS;
              down.S -= hS;
              const double p = ReferencePrice(model, call, m);
              const double pUp = ReferencePrice(model, call, up), pDown = ReferencePrice(model, call, down);
              EXPECT_NEAR(got.delta, (pUp - pDown) / (2 * hS), 1e-6);
              if (model == kBlack76) {
                EXPECT_NEAR(got.gamma, (pUp - 2 * p + pDown) / (hS * hS), 1e-5);
              }
              up = down = m;
              up.sigma += hSigma;
              down.sigma -= hSigma;
              EXPECT_NEAR(got.vega,
                          (ReferencePrice(model, call, up) - ReferencePrice(model, call, down)) / (2 * hSigma),
                          1e-5 * (1 + ref.vega));
              up = down = m;
              up.T += hT;
              down.T -= hT;
              EXPECT_NEAR(got.theta,
                          -(ReferencePrice(model, call, up) - ReferencePrice(model, call, down)) / (2 * hT),
                          1e-5 * (1 + std::fabs(ref.theta)));
              ++checked;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(checked, 3 * 2 * 5 * 3 * 2 * 2);
}

TEST(OptionPricing, AtTheMoneyBlack76Call) {
  const double price = Black76Call(100, 100, 0.03, 1, 0.2);
  EXPECT_NEAR(price, std::exp(-0.03) * 100 * (ExactCdf(0.1) - ExactCdf(-0.1)), kCdfError * 200);
  EXPECT_NEAR(price, 7.73, 0.005);
  EXPECT_NEAR(Black76CallImpliedVol(price, 100, 100, 0.03, 1), 0.2, 0.0001);
}

// Every price function with the same argument list: q is ignored by the
// functions that take none.
typedef double (*PriceFunction)(double S, double K, double r, double T, double sigma, double q);

const PriceFunction kBlackScholesCall = [](double S, double K, double r, double T, double s, double) {
  return BlackScholesCall(S, K, r, T, s);
};
const PriceFunction kBlackScholesPut = [](double S, double K, double r, double T, double s, double) {
  return BlackScholesPut(S, K, r, T, s);
};
const PriceFunction kBlack76Call = [](double F, double K, double r, double T, double s, double) {
  return Black76Call(F, K, r, T, s);
};
const PriceFunction kBlack76Put = [](double F, double K, double r, double T, double s, double) {
  return Black76Put(F, K, r, T, s);
};

TEST(OptionPricing, PricesOfDegenerateAndNonPositiveInputs) {
  struct Case {
    const char* name;
    PriceFunction price;
    double S, K, T, sigma;
    double expected;
  };
  const double r = 0.03, q = 0.01;
  const double discount = std::exp(-r);        // e^(-rT) at T = 1
  const double carry = std::exp(-(r - q));     // e^(-(r-q)T) at T = 1
  const std::vector<Case> cases = {
      // Zero volatility or no time left: the (discounted) intrinsic value.
      {"BS call above, sigma 0", kBlackScholesCall, 110, 100, 1, 0, discount * 10},
      {"BS call at, sigma 0", kBlackScholesCall, 100, 100, 1, 0, 0},
      {"BS call below, sigma 0", kBlackScholesCall, 90, 100, 1, 0, 0},
      {"BS call above, T 0", kBlackScholesCall, 110, 100, 0, 0.2, 10},
      {"BS put above, sigma 0", kBlackScholesPut, 110, 100, 1, 0, 0},
      {"BS put at, sigma 0", kBlackScholesPut, 100, 100, 1, 0, 0},
      {"BS put below, sigma 0", kBlackScholesPut, 90, 100, 1, 0, discount * 10},
      {"Merton call above, sigma 0", MertonCall, 110, 100, 1, 0, carry * 10},
      {"Merton call at, sigma 0", MertonCall, 100, 100, 1, 0, 0},
      {"Merton put below, sigma 0", MertonPut, 90, 100, 1, 0, carry * 10},
      {"Merton put at, sigma 0", MertonPut, 100, 100, 1, 0, 0},
      {"B76 call above, sigma 0", kBlack76Call, 110, 100, 1, 0, discount * 10},
      {"B76 call at, sigma 0", kBlack76Call, 100, 100, 1, 0, 0},
      {"B76 call above, T 0", kBlack76Call, 110, 100, 0, 0.2, 10},
      {"B76 put below, sigma 0", kBlack76Put, 90, 100, 1, 0, discount * 10},
      {"B76 put at, sigma 0", kBlack76Put, 100, 100, 1, 0, 0},
      {"B76 put below, T 0", kBlack76Put, 90, 100, 0, 0.2, 10},
      // No strike: a call is worth the underlying, a put nothing.
      {"BS call, K 0", kBlackScholesCall, 110, 0, 1, 0.2, 110},
      {"BS call, K negative", kBlackScholesCall, 110, -5, 1, 0.2, 110},
      {"BS put, K 0", kBlackScholesPut, 110, 0, 1, 0.2, 0},
      {"Merton call, K 0", MertonCall, 110, 0, 1, 0.2, 110},
      {"Merton put, K 0", MertonPut, 110, 0, 1, 0.2, 0},
      {"B76 call, K 0", kBlack76Call, 110, 0, 1, 0.2, 110},
      {"B76 put, K 0", kBlack76Put, 110, 0, 1, 0.2, 0},
      {"BS put, K 0, sigma 0", kBlackScholesPut, 90, 0, 1, 0, 0},
      // No underlying price or a past expiry: nothing.
      {"BS call, S 0", kBlackScholesCall, 0, 100, 1, 0.2, 0},
      {"BS call, S negative, sigma 0", kBlackScholesCall, -1, -10, 1, 0, 0},
      {"BS call, T negative", kBlackScholesCall, 110, 100, -1, 0.2, 0},
      {"BS put, S 0", kBlackScholesPut, 0, 100, 1, 0.2, 0},
      {"BS put, T negative", kBlackScholesPut, 90, 100, -1, 0.2, 0},
      {"Merton call, S 0", MertonCall, 0, 100, 1, 0.2, 0},
      {"Merton call, T negative", MertonCall, 110, 100, -1, 0.2, 0},
      {"Merton put, S negative", MertonPut, -1, 100, 1, 0.2, 0},
      {"Merton put, T negative, sigma 0", MertonPut, 90, 100, -1, 0, 0},
      {"B76 call, F 0", kBlack76Call, 0, 100, 1, 0.2, 0},
      {"B76 call, F negative, sigma 0", kBlack76Call, -1, -10, 1, 0, 0},
      {"B76 call, T negative", kBlack76Call, 110, 100, -1, 0.2, 0},
      {"B76 put, F 0", kBlack76Put, 0, 100, 1, 0.2, 0},
      {"B76 put, T negative", kBlack76Put, 90, 100, -1, 0.2, 0},
      // The Merton call looks at the degenerate case before S: the intrinsic
      // value of S against K, whatever S.
      {"Merton call, S 0 over K negative, sigma 0", MertonCall, 0, -10, 1, 0, carry * 10},
      {"Merton call, S negative, sigma 0", MertonCall, -1, 100, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.price(c.S, c.K, r, c.T, c.sigma, q), c.expected, 1e-12) << c.name;
  }
}

// Every sensitivity with the same argument list (q ignored where not taken).
struct Sensitivity {
  const char* name;
  PriceFunction value;
  // Near expiry: 1 a call delta, -1 a put delta, 0 the others.
  int deltaKind;
};

const std::vector<Sensitivity>& AllSensitivities() {
  static const std::vector<Sensitivity> all = {
      {"BlackScholesCallDelta",
       [](double S, double K, double r, double T, double s, double) { return BlackScholesCallDelta(S, K, r, T, s); },
       1},
      {"BlackScholesPutDelta",
       [](double S, double K, double r, double T, double s, double) { return BlackScholesPutDelta(S, K, r, T, s); },
       -1},
      {"MertonCallDelta", MertonCallDelta, 1},
      {"MertonPutDelta", MertonPutDelta, -1},
      {"Black76CallDelta",
       [](double F, double K, double r, double T, double s, double) { return Black76CallDelta(F, K, r, T, s); }, 1},
      {"Black76PutDelta",
       [](double F, double K, double r, double T, double s, double) { return Black76PutDelta(F, K, r, T, s); }, -1},
      {"Black76OptionGamma",
       [](double F, double K, double r, double T, double s, double) { return Black76OptionGamma(F, K, r, T, s); },
       0},
      {"BlackScholesCallTheta",
       [](double S, double K, double r, double T, double s, double) { return BlackScholesCallTheta(S, K, r, T, s); },
       0},
      {"BlackScholesPutTheta",
       [](double S, double K, double r, double T, double s, double) { return BlackScholesPutTheta(S, K, r, T, s); },
       0},
      {"MertonCallTheta", MertonCallTheta, 0},
      {"MertonPutTheta", MertonPutTheta, 0},
      {"Black76CallTheta",
       [](double F, double K, double r, double T, double s, double) { return Black76CallTheta(F, K, r, T, s); }, 0},
      {"Black76PutTheta",
       [](double F, double K, double r, double T, double s, double) { return Black76PutTheta(F, K, r, T, s); }, 0},
      {"BlackScholesVega",
       [](double S, double K, double r, double T, double s, double) { return BlackScholesVega(S, K, r, T, s); }, 0},
      {"MertonVega", MertonVega, 0},
      {"Black76Vega",
       [](double F, double K, double r, double T, double s, double) { return Black76Vega(F, K, r, T, s); }, 0},
  };
  return all;
}

TEST(OptionPricing, SensitivitiesNearExpiryTakeTheirLimits) {
  struct Case {
    double S;
    double callDelta, putDelta;
  };
  // At the money the call counts as in the money and the put too.
  const Case cases[] = {{110, 1, 0}, {100, 1, -1}, {90, 0, -1}};
  for (const Sensitivity& f : AllSensitivities()) {
    for (double T : {5e-8, 1e-7, 0.0, -1.0}) {
      for (const Case& c : cases) {
        const double expected = f.deltaKind > 0 ? c.callDelta : f.deltaKind < 0 ? c.putDelta : 0;
        EXPECT_EQ(f.value(c.S, 100, 0.03, T, 0.2, 0.01), expected) << f.name << " S=" << c.S << " T=" << T;
      }
    }
    // Just past the threshold the values are the formulas' again: an
    // at-the-money call delta near one half, a put delta near minus one half.
    const double past = f.value(100, 100, 0.03, 2e-7, 0.2, 0.01);
    if (f.deltaKind != 0) EXPECT_NEAR(past, 0.5 * f.deltaKind, 0.001) << f.name;
    else EXPECT_NE(past, 0) << f.name;
  }
}

TEST(OptionPricing, NoSensitivityWithoutPriceStrikeOrVolatility) {
  struct Case {
    const char* what;
    double S, K, T, sigma;
  };
  const Case cases[] = {
      {"S 0", 0, 100, 1, 0.2},          {"S negative", -5, 100, 1, 0.2}, {"sigma 0", 100, 100, 1, 0},
      {"K 0", 100, 0, 1, 0.2},          {"K negative", 100, -5, 1, 0.2}, {"S 0 near expiry", 0, 100, 5e-8, 0.2},
      {"sigma 0 near expiry", 100, 90, 5e-8, 0},
  };
  for (const Sensitivity& f : AllSensitivities()) {
    for (const Case& c : cases) {
      EXPECT_EQ(f.value(c.S, c.K, 0.03, c.T, c.sigma, 0.01), 0) << f.name << ", " << c.what;
    }
    // Without a strike near expiry only the Black-Scholes call delta gives its
    // limit (S above K: 1); every other sensitivity stays 0.
    const double noStrike = f.value(100, 0, 0.03, 5e-8, 0.2, 0.01);
    EXPECT_EQ(noStrike, std::string(f.name) == "BlackScholesCallDelta" ? 1 : 0) << f.name;
  }
}

TEST(OptionPricing, DispatchersGiveZeroForAnUnknownModel) {
  for (int model : {-1, 3, 7}) {
    for (int isCall : {0, 1}) {
      EXPECT_EQ(OptionDelta(isCall, 100, 100, 0.03, 1, 0.2, 0, model), 0);
      EXPECT_EQ(OptionTheta(isCall, 100, 100, 0.03, 1, 0.2, 0, model), 0);
      EXPECT_EQ(OptionVega(isCall, 100, 100, 0.03, 1, 0.2, 0, model), 0);
      EXPECT_EQ(OptionImpliedVol(isCall, 100, 100, 0.03, 1, 0, 8, model), 0);
    }
  }
}

double ModelPrice(Model model, bool call, double S, double K, double r, double T, double sigma, double q) {
  switch (model) {
    case kBlackScholes:
      return call ? BlackScholesCall(S, K, r, T, sigma) : BlackScholesPut(S, K, r, T, sigma);
    case kMerton:
      return call ? MertonCall(S, K, r, T, sigma, q) : MertonPut(S, K, r, T, sigma, q);
    case kBlack76:
      return call ? Black76Call(S, K, r, T, sigma) : Black76Put(S, K, r, T, sigma);
  }
  return 0;
}

// The model's own price of each grid point is solved back to its volatility.
// A price whose time value (over the price at the smallest volatility) is lost
// in rounding carries no volatility: there only the failure values may come.
// Without a rate the Black-76 start value vanishes at the money, and the
// search starts again from its estimate.
TEST(OptionPricing, ImpliedVolatilityRecoversTheVolatilityOfAPrice) {
  int recovered = 0, failed = 0;
  for (Model model : {kBlackScholes, kMerton, kBlack76}) {
    for (bool call : {true, false}) {
      for (double S : {100.0, 3000.0}) {
        for (double moneyness : {0.5, 0.8, 0.9, 0.95, 0.99, 1.0, 1.01, 1.05, 1.1, 1.2, 1.5, 2.0}) {
          for (double T : {1.0 / 365, 7.0 / 365, 0.05, 0.25, 1.0, 2.0}) {
            for (double sigma : {0.05, 0.15, 0.3, 0.6, 1.0, 2.0}) {
              for (double r : {0.0, 0.03, 0.05}) {
                const double K = S * moneyness, q = 0.01;
                const double price = ModelPrice(model, call, S, K, r, T, sigma, q);
                const double timeValue = price - ModelPrice(model, call, S, K, r, T, 0.0001, q);
                const double iv = OptionImpliedVol(call ? 1 : 0, S, K, r, T, q, price, model);
                if (model == kBlack76) {
                  EXPECT_EQ(iv, call ? Black76CallImpliedVol(price, S, K, r, T)
                                     : Black76PutImpliedVol(price, S, K, r, T));
                }
                if (timeValue > 1e-9 * S) {
                  EXPECT_NEAR(iv, sigma, 0.0001) << Describe(model, call, {S, K, r, T, sigma, q});
                  ++recovered;
                } else if (std::fabs(iv - sigma) > 0.0001) {
                  EXPECT_TRUE(iv == 0 || iv == -1) << iv << " " << Describe(model, call, {S, K, r, T, sigma, q});
                  ++failed;
                }
              }
            }
          }
        }
      }
    }
  }
  // Most of the grid carries volatility; the far wings at short times and low
  // volatility do not.
  EXPECT_GT(recovered, 4 * failed);
}

TEST(OptionPricing, ImpliedVolatilityFailureValues) {
  struct Case {
    const char* what;
    int isCall, model;
    double S, K, r, T, P;
    double expected;
  };
  const double r = 0.03;
  // Just above what the smallest volatility gives a quarter before expiry.
  const double hairCall = Black76Call(100, 95, r, 0.25, 0.0001) + 1e-10;
  const double hairPut = Black76Put(100, 105, r, 0.25, 0.0001) + 1e-10;
  const double weekHairCall = BlackScholesCall(100, 95, r, 7.0 / 365, 0.0001) + 1e-11;
  const std::vector<Case> cases = {
      {"no strike", 1, kBlack76, 100, 0, r, 1, 5, 0},
      {"negative strike", 0, kBlackScholes, 100, -1, r, 1, 5, 0},
      {"no strike before no price", 1, kMerton, 0, 0, r, 1, 0, 0},
      {"no underlying price", 1, kBlack76, 0, 100, r, 1, 5, -1},
      {"negative underlying price", 0, kMerton, -1, 100, r, 1, 5, -1},
      {"no option price", 1, kBlackScholes, 100, 100, r, 1, 0, -1},
      {"negative option price", 0, kBlack76, 100, 100, r, 1, -2, -1},
      {"no price before no time", 1, kBlack76, 100, 100, r, 0, 0, -1},
      {"no time", 1, kBlack76, 100, 100, r, 0, 5, 0},
      {"at the short-time limit", 0, kBlack76, 100, 100, r, 1e-7, 5, 0},
      {"below the short-time limit", 1, kMerton, 100, 100, r, 5e-8, 5, 0},
      {"call below its discounted intrinsic value", 1, kBlack76, 110, 100, r, 1, 9.5, 0},
      {"put below its discounted intrinsic value", 0, kBlack76, 90, 100, r, 1, 9.5, 0},
      {"BS call below intrinsic", 1, kBlackScholes, 110, 100, r, 1, 12, 0},
      {"call at the money below the smallest volatility's price", 1, kBlack76, 100, 100, r, 1,
       Black76Call(100, 100, r, 1, 0.00005), 0},
      // The search wanders and gives up after 21 steps.
      {"call a hair above the smallest volatility's price", 1, kBlack76, 100, 95, r, 0.25, hairCall, -1},
      {"put a hair above the smallest volatility's price", 0, kBlack76, 100, 105, r, 0.25, hairPut, -1},
      {"BS call a hair above, a week out", 1, kBlackScholes, 100, 95, r, 7.0 / 365, weekHairCall, -1},
      // Far out of the money the search creeps down from a high start; its 21st
      // step would land, but only 20 steps count.
      {"put that converges only on the 21st step", 0, kBlack76, 100, 50, r, 0.05,
       Black76Put(100, 50, r, 0.05, 0.547637), -1},
      // A call priced above the discounted futures price: no volatility gives it.
      {"call above the discounted futures", 1, kBlack76, 100, 100, r, 1, 99, 0},
      // The same without a rate, priced above the futures itself: the start
      // value has no vega, and the search started again from the estimate
      // climbs until the vega vanishes.
      {"call above the futures at the money, no rate", 1, kBlack76, 100, 100, 0, 1, 100.5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionImpliedVol(c.isCall, c.S, c.K, c.r, c.T, 0.01, c.P, c.model), c.expected) << c.what;
  }
}

TEST(OptionPricing, ImpliedVolatilityAtTheEdgesOfTheSearch) {
  struct Case {
    const char* what;
    int isCall, model;
    double S, K, r, T, sigma;
    double tolerance;
  };
  const Case cases[] = {
      {"put that converges on the 20th step", 0, kBlack76, 100, 50, 0.03, 0.25, 0.255477, 0.0001},
      // Only prices below what a volatility of 0.0001 gives are refused.
      {"call at a volatility just above the smallest", 1, kBlack76, 100, 100, 0.03, 1, 0.00025, 0.00001},
      // The call's start value adds rT to the logarithm: F/K + rT = 1 leaves
      // the call a start, where the put has none.
      {"Black-76 call with F/K + rT = 1", 1, kBlack76, 95, 100, 0.05, 1, 0.3, 0.0001},
      // The start value is 0 when its logarithm is 0 (at the money without a
      // rate for Black-76; S/K + rT = 1 otherwise); its vega is 0, and the
      // search starts again from the Brenner-Subrahmanyam estimate.
      {"Black-76 call at the money, no rate", 1, kBlack76, 100, 100, 0, 1, 0.2, 0.0001},
      {"Black-76 put at the money, no rate", 0, kBlack76, 100, 100, 0, 1, 0.2, 0.0001},
      {"Black-76 put with F/K + rT = 1", 0, kBlack76, 95, 100, 0.05, 1, 0.3, 0.0001},
      {"BS call with S/K + rT = 1", 1, kBlackScholes, 100, 200, 0.1, 5, 0.3, 0.0001},
      {"BS put at the money, no rate, a week out", 0, kBlackScholes, 3000, 3000, 0, 7.0 / 365, 0.25, 0.0001},
      // Without a rate a call may be worth almost the whole futures price.
      {"Black-76 call at the money, no rate, near the futures price", 1, kBlack76, 100, 100, 0, 1, 5.15, 0.0001},
  };
  for (const Case& c : cases) {
    const double price = ModelPrice(static_cast<Model>(c.model), c.isCall != 0, c.S, c.K, c.r, c.T, c.sigma, 0);
    EXPECT_NEAR(OptionImpliedVol(c.isCall, c.S, c.K, c.r, c.T, 0, price, c.model), c.sigma, c.tolerance) << c.what;
  }
}

}  // namespace
