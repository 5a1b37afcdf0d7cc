#pragma once
// Values and sensitivities of European options under three models, and their
// implied volatility by Newton-Raphson:
//   model 0  Black-Scholes on a spot price S,
//   model 1  Black-Scholes with a continuous yield q (Merton),
//   model 2  Black-76 on a futures price F.
// Pure functions of doubles: no state, no allocation, no lock; any thread.
//
// Units: r, q and the volatility are fractions per year (0.03 for 3 %), T is in
// years. Theta is the change of value per year of passing time, vega the change
// per 1.00 of volatility. Implied volatility is a fraction; 0 marks an input no
// volatility can price, -1 a non-positive underlying or option price or a
// search that does not converge.
//
// isCall is 1 for a call, 0 for a put; a dispatcher given any model other than
// 0, 1 or 2 returns 0.

// The standard normal density, and the distribution by the polynomial
// approximation 26.2.17 of Abramowitz and Stegun (error below 7.5e-8).
double NormalPdf(double x);
double NormalCdf(double x);

// Prices.
double BlackScholesCall(double S, double K, double r, double T, double sigma);
double BlackScholesPut(double S, double K, double r, double T, double sigma);
double MertonCall(double S, double K, double r, double T, double sigma, double q);
double MertonPut(double S, double K, double r, double T, double sigma, double q);
double Black76Call(double F, double K, double r, double T, double sigma);
double Black76Put(double F, double K, double r, double T, double sigma);

// Deltas.
double BlackScholesCallDelta(double S, double K, double r, double T, double sigma);
double BlackScholesPutDelta(double S, double K, double r, double T, double sigma);
double MertonCallDelta(double S, double K, double r, double T, double sigma, double q);
double MertonPutDelta(double S, double K, double r, double T, double sigma, double q);
double Black76CallDeltaCore(double F, double K, double r, double T, double sigma);
double Black76PutDeltaCore(double F, double K, double r, double T, double sigma);

// Gamma (Black-76 only).
double Black76Gamma(double F, double K, double r, double T, double sigma);

// Thetas.
double BlackScholesCallTheta(double S, double K, double r, double T, double sigma);
double BlackScholesPutTheta(double S, double K, double r, double T, double sigma);
double MertonCallTheta(double S, double K, double r, double T, double sigma, double q);
double MertonPutTheta(double S, double K, double r, double T, double sigma, double q);
double Black76CallThetaCore(double F, double K, double r, double T, double sigma);
double Black76PutThetaCore(double F, double K, double r, double T, double sigma);

// Vegas (the same for calls and puts).
double BlackScholesVega(double S, double K, double r, double T, double sigma);
double MertonVega(double S, double K, double r, double T, double sigma, double q);
double Black76VegaCore(double F, double K, double r, double T, double sigma);

// Implied volatility of the observed option price P. A start value whose vega
// is too small to step with (0 at the money without a rate for Black-76) is
// replaced, once, by the Brenner-Subrahmanyam estimate sqrt(2 pi / T) P / D,
// D the discounted underlying, kept within 0.0001 .. 5.
double BlackScholesCallImpliedVol(double S, double K, double r, double T, double P);
double BlackScholesPutImpliedVol(double S, double K, double r, double T, double P);
double MertonCallImpliedVol(double S, double K, double r, double T, double P, double q);
double MertonPutImpliedVol(double S, double K, double r, double T, double P, double q);
double Black76CallImpliedVolCore(double F, double K, double r, double T, double P);
double Black76PutImpliedVolCore(double F, double K, double r, double T, double P);

// Dispatchers by model; q is used by model 1 only.
double OptionImpliedVol(int isCall, double S, double K, double r, double T, double q, double P, int model);
double OptionDelta(int isCall, double S, double K, double r, double T, double sigma, double q, int model);
double OptionTheta(int isCall, double S, double K, double r, double T, double sigma, double q, int model);
// isCall is not used: a call and a put share their vega.
double OptionVega(int isCall, double S, double K, double r, double T, double sigma, double q, int model);

// What the terminal's greeks use: Black-76 on the underlying futures, no yield.
double Black76CallImpliedVol(double P, double F, double K, double r, double T);
double Black76PutImpliedVol(double P, double F, double K, double r, double T);
double Black76CallDelta(double F, double K, double r, double T, double sigma);
double Black76PutDelta(double F, double K, double r, double T, double sigma);
double Black76OptionGamma(double F, double K, double r, double T, double sigma);
double Black76CallTheta(double F, double K, double r, double T, double sigma);
double Black76PutTheta(double F, double K, double r, double T, double sigma);
double Black76Vega(double F, double K, double r, double T, double sigma);
