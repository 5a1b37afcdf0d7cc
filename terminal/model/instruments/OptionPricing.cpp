/*
 * Computes option prices, sensitivities and implied volatilities from closed formulas. The price
 * and sensitivity functions first answer the inputs their formula cannot take, then go through a
 * d1 helper of their model and NormalCdf or NormalPdf. The implied-volatility functions wrap the
 * matching price and vega in lambdas and give them to NewtonImpliedVol, which tests the inputs and
 * runs NewtonFrom once, or twice when the first start value is unusable. The dispatchers select a
 * function by model number, and the entry points at the end fix that model to 2, except gamma,
 * which has no dispatcher and is called directly.
 */
#include "OptionPricing.h"

#include <algorithm>
#include <cmath>

namespace {

// 2 pi, as the density and the distribution have always used it.
constexpr double kTwoPi = 6.28318530717958;
// At or below this time to expiry the sensitivities take their limit values.
constexpr double kShortTime = 0.0000001;

// The price formulas divide by sqrt(T) and by sigma, so either being exactly 0 must be caught
// first. The comparison is exact: a tiny T that is not 0 still goes through the full formula.
bool IsDegenerate(double T, double sigma) { return T == 0 || sigma == 0; }

// Callers must have excluded S, K, T or sigma at 0, since nothing is tested here. With S = K =
// 100, r = 0.03, T = 0.25 and sigma = 0.2 the result is 0.25 * (0.02 + 0.03) / 0.5 / 0.2 = 0.125.
double D1BlackScholes(double S, double K, double r, double T, double sigma) {
  return (std::log(S / K) + T * (sigma * sigma / 2 + r)) / std::sqrt(T) / sigma;
}

// The yield q reduces the growth rate of the underlying: q = 0 gives the value of D1BlackScholes,
// and q = r that of D1Black76.
double D1Merton(double S, double K, double r, double T, double sigma, double q) {
  return (std::log(S / K) + T * (r - q + sigma * sigma / 2)) / std::sqrt(T) / sigma;
}

// No rate enters, because a futures price has no drift in this model; r acts only through the
// discount factor its callers apply.
double D1Black76(double F, double K, double T, double sigma) {
  return (std::log(F / K) + T * sigma * sigma / 2) / std::sqrt(T) / sigma;
}

// Must be given the d1 of the same T and sigma. In the example at D1BlackScholes, 0.125 - 0.2 *
// 0.5 = 0.025.
double D2(double d1, double T, double sigma) { return d1 - sigma * std::sqrt(T); }

// Inputs for which no sensitivity is defined.
bool NoSensitivity(double S, double K, double sigma) { return S <= 0 || sigma == 0 || K <= 0; }

// Newton-Raphson on the model's price from sigma, until a step is at most
// 0.0001. stalledAtStart tells that the search stopped with 0 because the
// vega of sigma itself was 0 or below the floor.
template <typename Price, typename Vega>
double NewtonFrom(double sigma, double P, bool isCall, double vegaFloor, Price price, Vega vega,
                  bool& stalledAtStart) {
  // Cleared on entry because the caller reuses one flag for both of its searches.
  stalledAtStart = false;
  // Not applied to sigma. It only has to exceed 0.0001, so that the first pass gets beyond the
  // convergence test and computes a real step.
  double step = isCall ? 0.5 : 1.0;
  for (int iteration = 1;; ++iteration) {
    if (std::fabs(step) <= 0.0001) return sigma;
    const double v = vega(sigma);
    // Keeps the division below from blowing up. A vega that vanishes on a later pass also ends the
    // search with 0, but leaves the flag false, so the caller does not start again.
    if (v == 0 || std::fabs(v) < vegaFloor) {
      stalledAtStart = iteration == 1;
      return 0;
    }
    // The new step is judged at the top of the next pass, after it has been applied, so the sigma
    // returned includes the last small correction.
    step = (price(sigma) - P) / v;
    sigma -= step;
    // At most 21 steps are taken; after the 21st the answer is -1, whatever the size of that step.
    if (iteration > 20) return -1;
  }
}

// The implied-volatility search of every model. price and vega are functions
// of the volatility alone; start and discounted are evaluated only when the
// inputs have passed their tests. discounted is the underlying as the model
// prices against it: S e^(-qT), S, or F e^(-rT).
template <typename Start, typename Discounted, typename Price, typename Vega>
double NewtonImpliedVol(double K, double S, double T, double P, bool isCall, double vegaFloor, Start start,
                        Discounted discounted, Price price, Vega vega) {
  // The order of these tests decides the code returned: a strike of 0 or below gives 0 even when S
  // or P is also non-positive and would give -1.
  if (K <= 0) return 0;
  if (S <= 0 || P <= 0) return -1;
  // Must come before start() and the estimate below, which both divide by T.
  if (T <= kShortTime) return 0;
  // Below what the smallest volatility gives: P is under the option's discounted intrinsic value.
  if (price(0.0001) > P) return 0;
  bool stalled = false;
  const double sigma = NewtonFrom(start(), P, isCall, vegaFloor, price, vega, stalled);
  if (!stalled) return sigma;
  // The start value has no vega to step with (it is 0 where its logarithm is 0,
  // at the money without a rate for Black-76): start once more from the
  // Brenner-Subrahmanyam estimate, which is close to the volatility near the money.
  const double estimate = std::clamp(std::sqrt(kTwoPi / T) * P / discounted(), 0.0001, 5.0);
  // For F = K = 100, r = 0, T = 0.25 and P = 4 under Black-76, the start value is 0 and the
  // estimate is sqrt(6.2832 / 0.25) * 4 / 100, about 0.2005. The flag is not read after this
  // second search, so another stall simply returns 0.
  return NewtonFrom(estimate, P, isCall, vegaFloor, price, vega, stalled);
}

}  // namespace

double NormalPdf(double x) { return std::exp(-x * x / 2) / std::sqrt(kTwoPi); }

// The polynomial is evaluated for the absolute value of x, and a negative x is answered by
// symmetry as 1 - n. NormalCdf(x) and NormalCdf(-x) therefore add up to 1, which the put formulas
// rely on to agree with the calls.
double NormalCdf(double x) {
  constexpr double p = 0.2316419;
  constexpr double b1 = 0.31938153;
  constexpr double b2 = -0.356563782;
  constexpr double b3 = 1.781477937;
  constexpr double b4 = -1.821255978;
  constexpr double b5 = 1.330274429;
  const double k = x >= 0 ? 1 / (1 + p * x) : 1 / (1 - p * x);
  const double n = 1 - NormalPdf(x) * k * (b1 + k * (b2 + k * (b3 + k * (b4 + k * b5))));
  return x >= 0 ? n : 1 - n;
}

// ---- prices ----

double BlackScholesCall(double S, double K, double r, double T, double sigma) {
  // These tests keep the logarithm and the divisions in D1BlackScholes defined, so they must stay
  // ahead of it.
  if (S <= 0 || T < 0) return 0;
  if (IsDegenerate(T, sigma)) return S > K ? std::exp(-r * T) * (S - K) : 0;
  if (K <= 0) return S;
  const double d1 = D1BlackScholes(S, K, r, T, sigma);
  const double d2 = D2(d1, T, sigma);
  return S * NormalCdf(d1) - K * std::exp(-r * T) * NormalCdf(d2);
}

double BlackScholesPut(double S, double K, double r, double T, double sigma) {
  if (S <= 0 || T < 0 || K <= 0) return 0;
  if (IsDegenerate(T, sigma)) return S >= K ? 0 : std::exp(-r * T) * (K - S);
  const double d1 = D1BlackScholes(S, K, r, T, sigma);
  const double d2 = D2(d1, T, sigma);
  // With the call above this keeps put-call parity: call minus put is S - K * exp(-r * T), within
  // the error of NormalCdf.
  return K * std::exp(-r * T) * NormalCdf(-d2) - S * NormalCdf(-d1);
}

double MertonCall(double S, double K, double r, double T, double sigma, double q) {
  // The degenerate case comes first here, before the test of S and T.
  if (IsDegenerate(T, sigma)) return S > K ? std::exp(-(r - q) * T) * (S - K) : 0;
  if (S <= 0 || T < 0) return 0;
  if (K <= 0) return S;
  const double d1 = D1Merton(S, K, r, T, sigma, q);
  const double d2 = D2(d1, T, sigma);
  // The underlying is discounted at q and the strike at r, since the holder of the option does not
  // receive the yield before expiry.
  return S * std::exp(-q * T) * NormalCdf(d1) - K * std::exp(-r * T) * NormalCdf(d2);
}

double MertonPut(double S, double K, double r, double T, double sigma, double q) {
  if (S <= 0 || T < 0) return 0;
  if (IsDegenerate(T, sigma)) return S < K ? std::exp(-(r - q) * T) * (K - S) : 0;
  if (K <= 0) return 0;
  const double d1 = D1Merton(S, K, r, T, sigma, q);
  const double d2 = D2(d1, T, sigma);
  return K * std::exp(-r * T) * NormalCdf(-d2) - S * std::exp(-q * T) * NormalCdf(-d1);
}

double Black76Call(double F, double K, double r, double T, double sigma) {
  if (F <= 0 || T < 0) return 0;
  if (IsDegenerate(T, sigma)) return F > K ? std::exp(-r * T) * (F - K) : 0;
  if (K <= 0) return F;
  const double d1 = D1Black76(F, K, T, sigma);
  const double d2 = D2(d1, T, sigma);
  // One discount factor covers both terms, as a futures position costs nothing to enter. F = K =
  // 100, r = 0, T = 0.25 and sigma = 0.2 give d1 = 0.05, d2 = -0.05 and a price of about 3.99.
  return std::exp(-r * T) * (F * NormalCdf(d1) - K * NormalCdf(d2));
}

double Black76Put(double F, double K, double r, double T, double sigma) {
  if (F <= 0 || T < 0) return 0;
  if (IsDegenerate(T, sigma)) return F >= K ? 0 : std::exp(-r * T) * (K - F);
  if (K <= 0) return 0;
  const double d1 = D1Black76(F, K, T, sigma);
  const double d2 = D2(d1, T, sigma);
  return std::exp(-r * T) * (K * NormalCdf(-d2) - F * NormalCdf(-d1));
}

// ---- deltas ----

double BlackScholesCallDelta(double S, double K, double r, double T, double sigma) {
  if (S <= 0 || sigma == 0) return 0;
  // At expiry delta becomes a step, and a spot exactly at the strike counts as in the money.
  if (T <= kShortTime) return S >= K ? 1 : 0;
  if (K <= 0) return 0;
  return NormalCdf(D1BlackScholes(S, K, r, T, sigma));
}

double BlackScholesPutDelta(double S, double K, double r, double T, double sigma) {
  if (NoSensitivity(S, K, sigma)) return 0;
  if (T <= kShortTime) return S > K ? 0 : -1;
  // Equals -NormalCdf(-d1), so it lies between -1 and 0: d1 = 0.125 gives about 0.55 - 1 = -0.45.
  return NormalCdf(D1BlackScholes(S, K, r, T, sigma)) - 1;
}

double MertonCallDelta(double S, double K, double r, double T, double sigma, double q) {
  if (NoSensitivity(S, K, sigma)) return 0;
  if (T <= kShortTime) return S >= K ? 1 : 0;
  // The yield factor caps the delta at exp(-q * T) rather than at 1.
  return std::exp(-q * T) * NormalCdf(D1Merton(S, K, r, T, sigma, q));
}

double MertonPutDelta(double S, double K, double r, double T, double sigma, double q) {
  if (NoSensitivity(S, K, sigma)) return 0;
  if (T <= kShortTime) return S > K ? 0 : -1;
  return std::exp(-q * T) * (NormalCdf(D1Merton(S, K, r, T, sigma, q)) - 1);
}

double Black76CallDeltaCore(double F, double K, double r, double T, double sigma) {
  if (NoSensitivity(F, K, sigma)) return 0;
  if (T <= kShortTime) return F >= K ? 1 : 0;
  // The derivative by the futures price, so it carries the discount factor. The short-time branch
  // leaves that factor out, as it is practically 1 there.
  return std::exp(-r * T) * NormalCdf(D1Black76(F, K, T, sigma));
}

double Black76PutDeltaCore(double F, double K, double r, double T, double sigma) {
  if (NoSensitivity(F, K, sigma)) return 0;
  if (T <= kShortTime) return F > K ? 0 : -1;
  // The call delta minus exp(-r * T), written with the opposite tail of the distribution.
  return -std::exp(-r * T) * NormalCdf(-D1Black76(F, K, T, sigma));
}

// ---- gamma ----

double Black76Gamma(double F, double K, double r, double T, double sigma) {
  // One gamma serves calls and puts, because their deltas differ by exp(-r * T), which does not
  // depend on F. F = K = 100, r = 0, T = 0.25 and sigma = 0.2 give about 0.0398, the change of
  // delta for one point of F.
  if (NoSensitivity(F, K, sigma) || T <= kShortTime) return 0;
  return std::exp(-r * T) * NormalPdf(D1Black76(F, K, T, sigma)) / F / sigma / std::sqrt(T);
}

// ---- thetas ----

double BlackScholesCallTheta(double S, double K, double r, double T, double sigma) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1BlackScholes(S, K, r, T, sigma);
  const double d2 = D2(d1, T, sigma);
  // The bracket is the loss per year, from interest on the strike and from time decay, hence the
  // minus sign. With S = K = 100, r = 0.03, T = 0.25 and sigma = 0.2 it is about 1.52 + 7.92, so
  // theta is about -9.44.
  return -(r * K * std::exp(-r * T) * NormalCdf(d2) + sigma * S * NormalPdf(d1) / std::sqrt(T) / 2);
}

double BlackScholesPutTheta(double S, double K, double r, double T, double sigma) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1BlackScholes(S, K, r, T, sigma);
  const double d2 = D2(d1, T, sigma);
  // Interest on the strike works for the holder of a put, so with a positive rate a put deep in
  // the money can have a positive theta.
  return -(sigma * S * NormalPdf(d1) / std::sqrt(T) / 2 - r * K * std::exp(-r * T) * NormalCdf(-d2));
}

double MertonCallTheta(double S, double K, double r, double T, double sigma, double q) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1Merton(S, K, r, T, sigma, q);
  const double d2 = D2(d1, T, sigma);
  const double yield = std::exp(-q * T);
  // The yield term offsets part of the loss; with q = 0 the result is that of
  // BlackScholesCallTheta.
  return -(r * K * std::exp(-r * T) * NormalCdf(d2) + yield * sigma * S * NormalPdf(d1) / std::sqrt(T) / 2 -
           q * S * yield * NormalCdf(d1));
}

double MertonPutTheta(double S, double K, double r, double T, double sigma, double q) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1Merton(S, K, r, T, sigma, q);
  const double d2 = D2(d1, T, sigma);
  const double yield = std::exp(-q * T);
  return -(q * S * yield * NormalCdf(-d1) + yield * sigma * S * NormalPdf(d1) / std::sqrt(T) / 2 -
           r * K * std::exp(-r * T) * NormalCdf(-d2));
}

double Black76CallThetaCore(double F, double K, double r, double T, double sigma) {
  if (NoSensitivity(F, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1Black76(F, K, T, sigma);
  const double d2 = D2(d1, T, sigma);
  const double discount = std::exp(-r * T);
  // The two terms in r together make r times the option's price, so this is r * price less the
  // time decay.
  return -(r * K * discount * NormalCdf(d2) + sigma * F * discount * NormalPdf(d1) / std::sqrt(T) / 2 -
           r * F * discount * NormalCdf(d1));
}

double Black76PutThetaCore(double F, double K, double r, double T, double sigma) {
  if (NoSensitivity(F, K, sigma) || T <= kShortTime) return 0;
  const double d1 = D1Black76(F, K, T, sigma);
  const double d2 = D2(d1, T, sigma);
  const double discount = std::exp(-r * T);
  // Also r * price less the time decay. The decay term is the same as the call's, so the two
  // thetas differ by r times the price difference.
  return -(r * F * discount * NormalCdf(-d1) + sigma * F * discount * NormalPdf(d1) / std::sqrt(T) / 2 -
           r * K * discount * NormalCdf(-d2));
}

// ---- vegas ----

double BlackScholesVega(double S, double K, double r, double T, double sigma) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  // Per 1.00 of volatility: S = K = 100, r = 0.03, T = 0.25 and sigma = 0.2 give about 19.8, or
  // 0.198 for one percentage point.
  return S * std::sqrt(T) * NormalPdf(D1BlackScholes(S, K, r, T, sigma));
}

double MertonVega(double S, double K, double r, double T, double sigma, double q) {
  if (NoSensitivity(S, K, sigma) || T <= kShortTime) return 0;
  return std::exp(-q * T) * S * std::sqrt(T) * NormalPdf(D1Merton(S, K, r, T, sigma, q));
}

double Black76VegaCore(double F, double K, double r, double T, double sigma) {
  if (NoSensitivity(F, K, sigma) || T <= kShortTime) return 0;
  // The 0 returned above for sigma = 0 is what tells NewtonFrom that a start value of 0 cannot be
  // used.
  return F * std::exp(-r * T) * std::sqrt(T) * NormalPdf(D1Black76(F, K, T, sigma));
}

// ---- implied volatility ----
// The start values differ as they always have: the logarithm takes S/K + r*T as
// one argument, except for the Black-76 call, which adds r*T to ln(F/K).

double BlackScholesCallImpliedVol(double S, double K, double r, double T, double P) {
  // K goes before S in this call, and all arguments are doubles, so the compiler would not notice
  // a swap. With S = K = 100, r = 0.03 and T = 0.25 the start value is sqrt(2 * ln(1.0075) /
  // 0.25), about 0.244.
  return NewtonImpliedVol(
      K, S, T, P, true, 1e-8,
      [&] { return std::sqrt(std::fabs(2 * std::log(S / K + r * T) / T)); },
      [&] { return S; },
      [&](double sigma) { return BlackScholesCall(S, K, r, T, sigma); },
      [&](double sigma) { return BlackScholesVega(S, K, r, T, sigma); });
}

double BlackScholesPutImpliedVol(double S, double K, double r, double T, double P) {
  return NewtonImpliedVol(
      K, S, T, P, false, 1e-7,
      [&] { return std::sqrt(std::fabs(2 * std::log(S / K + r * T) / T)); },
      [&] { return S; },
      [&](double sigma) { return BlackScholesPut(S, K, r, T, sigma); },
      [&](double sigma) { return BlackScholesVega(S, K, r, T, sigma); });
}

double MertonCallImpliedVol(double S, double K, double r, double T, double P, double q) {
  // q enters in three places that must agree: the start value, the discounted underlying of the
  // fallback estimate, and the price and vega.
  return NewtonImpliedVol(
      K, S, T, P, true, 1e-7,
      [&] { return std::sqrt(std::fabs(2 * std::log(S / K + (r - q) * T) / T)); },
      [&] { return S * std::exp(-q * T); },
      [&](double sigma) { return MertonCall(S, K, r, T, sigma, q); },
      [&](double sigma) { return MertonVega(S, K, r, T, sigma, q); });
}

double MertonPutImpliedVol(double S, double K, double r, double T, double P, double q) {
  return NewtonImpliedVol(
      K, S, T, P, false, 1e-7,
      [&] { return std::sqrt(std::fabs(2 * std::log(S / K + (r - q) * T) / T)); },
      [&] { return S * std::exp(-q * T); },
      [&](double sigma) { return MertonPut(S, K, r, T, sigma, q); },
      [&](double sigma) { return MertonVega(S, K, r, T, sigma, q); });
}

double Black76CallImpliedVolCore(double F, double K, double r, double T, double P) {
  // Without a rate, this start value makes d1 or d2 equal to 0, the volatility where vega is
  // largest, which gives Newton a stable first step. F = 110, K = 100, r = 0 and T = 0.25 start at
  // about 0.873.
  return NewtonImpliedVol(
      K, F, T, P, true, 1e-8,
      [&] { return std::sqrt(2 * std::fabs(std::log(F / K) + r * T) / T); },
      [&] { return F * std::exp(-r * T); },
      [&](double sigma) { return Black76Call(F, K, r, T, sigma); },
      [&](double sigma) { return Black76VegaCore(F, K, r, T, sigma); });
}

double Black76PutImpliedVolCore(double F, double K, double r, double T, double P) {
  return NewtonImpliedVol(
      K, F, T, P, false, 1e-7,
      [&] { return std::sqrt(std::fabs(2 * std::log(F / K + r * T) / T)); },
      [&] { return F * std::exp(-r * T); },
      [&](double sigma) { return Black76Put(F, K, r, T, sigma); },
      [&](double sigma) { return Black76VegaCore(F, K, r, T, sigma); });
}

// ---- dispatchers ----

double OptionImpliedVol(int isCall, double S, double K, double r, double T, double q, double P, int model) {
  // Under model 2 the parameter S carries the futures price, here and in the other dispatchers.
  // Any nonzero isCall selects the call.
  switch (model) {
    case 0:
      return isCall ? BlackScholesCallImpliedVol(S, K, r, T, P) : BlackScholesPutImpliedVol(S, K, r, T, P);
    case 1:
      return isCall ? MertonCallImpliedVol(S, K, r, T, P, q) : MertonPutImpliedVol(S, K, r, T, P, q);
    case 2:
      return isCall ? Black76CallImpliedVolCore(S, K, r, T, P) : Black76PutImpliedVolCore(S, K, r, T, P);
    default:
      return 0;
  }
}

double OptionDelta(int isCall, double S, double K, double r, double T, double sigma, double q, int model) {
  switch (model) {
    case 0:
      return isCall ? BlackScholesCallDelta(S, K, r, T, sigma) : BlackScholesPutDelta(S, K, r, T, sigma);
    case 1:
      return isCall ? MertonCallDelta(S, K, r, T, sigma, q) : MertonPutDelta(S, K, r, T, sigma, q);
    case 2:
      return isCall ? Black76CallDeltaCore(S, K, r, T, sigma) : Black76PutDeltaCore(S, K, r, T, sigma);
    default:
      return 0;
  }
}

double OptionTheta(int isCall, double S, double K, double r, double T, double sigma, double q, int model) {
  switch (model) {
    case 0:
      return isCall ? BlackScholesCallTheta(S, K, r, T, sigma) : BlackScholesPutTheta(S, K, r, T, sigma);
    case 1:
      return isCall ? MertonCallTheta(S, K, r, T, sigma, q) : MertonPutTheta(S, K, r, T, sigma, q);
    case 2:
      return isCall ? Black76CallThetaCore(S, K, r, T, sigma) : Black76PutThetaCore(S, K, r, T, sigma);
    default:
      return 0;
  }
}

double OptionVega(int /*isCall*/, double S, double K, double r, double T, double sigma, double q, int model) {
  switch (model) {
    case 0:
      return BlackScholesVega(S, K, r, T, sigma);
    case 1:
      return MertonVega(S, K, r, T, sigma, q);
    case 2:
      return Black76VegaCore(S, K, r, T, sigma);
    default:
      return 0;
  }
}

// ---- the terminal's entry points ----

double Black76CallImpliedVol(double P, double F, double K, double r, double T) {
  // P comes first in this signature, but last in the Core function and after q in the dispatcher;
  // keep the order in mind, since swapped doubles compile silently.
  return OptionImpliedVol(1, F, K, r, T, 0, P, 2);
}

double Black76PutImpliedVol(double P, double F, double K, double r, double T) {
  return OptionImpliedVol(0, F, K, r, T, 0, P, 2);
}

double Black76CallDelta(double F, double K, double r, double T, double sigma) {
  return OptionDelta(1, F, K, r, T, sigma, 0, 2);
}

double Black76PutDelta(double F, double K, double r, double T, double sigma) {
  return OptionDelta(0, F, K, r, T, sigma, 0, 2);
}

double Black76OptionGamma(double F, double K, double r, double T, double sigma) {
  return Black76Gamma(F, K, r, T, sigma);
}

double Black76CallTheta(double F, double K, double r, double T, double sigma) {
  return OptionTheta(1, F, K, r, T, sigma, 0, 2);
}

double Black76PutTheta(double F, double K, double r, double T, double sigma) {
  return OptionTheta(0, F, K, r, T, sigma, 0, 2);
}

double Black76Vega(double F, double K, double r, double T, double sigma) {
  // The 1 for isCall is only a placeholder; the result holds for puts as well.
  return OptionVega(1, F, K, r, T, sigma, 0, 2);
}
