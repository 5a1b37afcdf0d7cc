/*
 * Fills one instrument from a server record, tells what kind it is, and keeps its prices and
 * greeks current. A loader sets the descriptive fields and ends with CompleteLoadedFields. Once
 * Underlying is linked, a quote goes in through SetMarketPrices, and UpdateGreeks turns the stored
 * prices into greeks. That step also reads the underlying and sometimes the twin option, so its
 * result depends on what was last stored in those objects too.
 */
#include "InstrumentInfo.h"

#include <cstring>

#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "KVMonitorTradingRecords.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_StringArray.h"
#include "OptionPricing.h"
#include "PublicData.h"
#include "TradingCalendar.h"

namespace {

// The leading digits of a date field ("20240915") as a number; 0 when there are
// none. Needs no locale.
int DateFieldToInt(const char* text, size_t size) {
  // The size bounds the scan, so a field filled to its end without a NUL is not overrun. An empty
  // field gives 0, which CompleteLoadedFields takes as "no date".
  int value = 0;
  for (size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

// ProductClass keeps this 0 in an instrument read from the cache, because the cache query does not
// fetch that column.
InstrumentInfo::InstrumentInfo()
    : InstrumentID{},
      InstrumentName{},
      ExchangeID{},
      ProductClass(0),
      ProductID{},
      VolumeMultiple(0),
      PriceTick(0),
      ExpireDate(0),
      StartDeliveryDate(0),
      EndDeliveryDate(0),
      IsTrading(1),
      StrikePrice(0),
      InstrumentType(0),
      OPDirect(0),
      UnderlyingInstrID{},
      Underlying(nullptr),
      PriceFormat{},
      Delta(0),
      Gamma(0),
      Theta(0),
      Vega(0),
      LastPrice(0),
      PreClosePrice(0),
      PreSettlementPrice(0),
      OpenPrice(0),
      UpperLimitPrice(0),
      LowerLimitPrice(0),
      m_wasRetained(false) {}

InstrumentInfo::~InstrumentInfo() = default;

bool InstrumentInfo::IsPut() const { return OPDirect == '2'; }

bool InstrumentInfo::IsCombination() const {
  if (std::strlen(InstrumentID) <= 2) return false;
  if (std::strncmp(InstrumentID, "SP", 2) != 0 && std::strncmp(InstrumentID, "IPS", 3) != 0) return false;
  // The prefix alone would also catch a plain contract: "SP2401" gives one part and is refused,
  // while "SPD RM401&RM405" gives two and is accepted. The prefix test is case-sensitive.
  Kelvo_StringArray parts;
  return parts.Split(InstrumentID, ' ') == 2;
}

void InstrumentInfo::SetMarketPrices(double lastPrice, double preClosePrice, double preSettlementPrice,
                                     double openPrice, double upperLimitPrice, double lowerLimitPrice) {
  // One lock for all six keeps a writer from being interleaved, but a reader that calls two
  // getters takes the lock twice and can get prices of two different quotes.
  Kelvo_AutoLock guard(&Lock);
  LastPrice = lastPrice;
  PreClosePrice = preClosePrice;
  PreSettlementPrice = preSettlementPrice;
  OpenPrice = openPrice;
  UpperLimitPrice = upperLimitPrice;
  LowerLimitPrice = lowerLimitPrice;
}

double InstrumentInfo::Get(const double& value) const {
  // The value comes in by reference so that it is read after Lock is taken; passed by value, it
  // would already have been read by the caller without the lock.
  Kelvo_AutoLock guard(&Lock);
  return value;
}

void InstrumentInfo::Set(double& value, double newValue) {
  Kelvo_AutoLock guard(&Lock);
  value = newValue;
}

void InstrumentInfo::SetDelta(double value) { Set(Delta, value); }
void InstrumentInfo::SetGamma(double value) { Set(Gamma, value); }
void InstrumentInfo::SetTheta(double value) { Set(Theta, value); }
void InstrumentInfo::SetVega(double value) { Set(Vega, value); }
double InstrumentInfo::GetDelta() const { return Get(Delta); }
double InstrumentInfo::GetGamma() const { return Get(Gamma); }
double InstrumentInfo::GetTheta() const { return Get(Theta); }
double InstrumentInfo::GetVega() const { return Get(Vega); }
double InstrumentInfo::GetLastPrice() const { return Get(LastPrice); }
double InstrumentInfo::GetPreClosePrice() const { return Get(PreClosePrice); }
double InstrumentInfo::GetPreSettlementPrice() const { return Get(PreSettlementPrice); }
double InstrumentInfo::GetOpenPrice() const { return Get(OpenPrice); }
double InstrumentInfo::GetUpperLimitPrice() const { return Get(UpperLimitPrice); }
double InstrumentInfo::GetLowerLimitPrice() const { return Get(LowerLimitPrice); }

void InstrumentInfo::FillFromInstrumentField(const InstrumentField& field) {
  CopyText(InstrumentID, field.InstrumentID, sizeof field.InstrumentID);
  CopyText(InstrumentName, field.InstrumentName, sizeof field.InstrumentName);
  CopyText(ExchangeID, field.ExchangeID, sizeof field.ExchangeID);
  CopyText(ProductID, field.ProductID, sizeof field.ProductID);
  // A record without a class counts as futures, so IsOption is false and UpdateGreeks leaves it
  // alone.
  ProductClass = field.ProductClass != 0 ? field.ProductClass : '1';
  InstrumentType = ProductClass;
  VolumeMultiple = field.VolumeMultiple;
  PriceTick = field.PriceTick;
  IsTrading = field.IsTrading;
  // The server's own strike, side and underlying, not CTP's fields of the same meaning.
  StrikePrice = field.StrickPrice;
  OPDirect = field.OPDirect != 0 ? field.OPDirect : '5';
  CopyText(UnderlyingInstrID, field.UnderlyinginstrID, sizeof field.UnderlyinginstrID);
  ExpireDate = DateFieldToInt(field.ExpireDate, sizeof field.ExpireDate);
  StartDeliveryDate = DateFieldToInt(field.StartDelivDate, sizeof field.StartDelivDate);
  EndDeliveryDate = DateFieldToInt(field.EndDelivDate, sizeof field.EndDelivDate);
  // Must stay last: it works from the ExpireDate, delivery dates and PriceTick set above.
  CompleteLoadedFields();
}

void InstrumentInfo::CompleteLoadedFields() {
  // ExpireDate has to be set before this call, or the delivery dates stay 0. A tick with two
  // decimals, such as 0.02, gives the format "%.2f".
  if (StartDeliveryDate == 0) StartDeliveryDate = ExpireDate;
  if (EndDeliveryDate == 0) EndDeliveryDate = ExpireDate;
  Kelvo_String format("%.");
  format.sprintf_append("%d", CountDecimals(PriceTick));
  format.strcat("f");
  CopyText(PriceFormat, format.c_str());
}

namespace {

// The price of an instrument that a price code of the valuation settings names.
double PriceByCode(const InstrumentInfo& instrument, int code) {
  switch (code) {
    case 1:
      return instrument.GetPreSettlementPrice();
    case 2:
      return instrument.GetLastPrice();
    case 3:
      return instrument.GetPreClosePrice();
    case 4:
      return instrument.GetOpenPrice();
    default:
      return 0;
  }
}

}  // namespace

void InstrumentInfo::UpdateGreeks() {
  PublicData* publicData = GetAppPublicData();
  const InstrumentManager* store = GetAppInstrumentManager();
  const TradingCalendar* calendar = GetAppTradingCalendar();
  // Returning here leaves the stored greeks as they were, while every path below overwrites all
  // four, with 0 where nothing could be computed.
  if (!IsOption() || Underlying == nullptr || publicData == nullptr || publicData->ValuationModel == nullptr ||
      store == nullptr || calendar == nullptr) {
    return;
  }
  const OptValuationModel& settings = *publicData->ValuationModel;
  const double P = PriceByCode(*this, settings.OptionPriceType);
  const double F = PriceByCode(*Underlying, settings.PriceType);
  const double K = StrikePrice;
  const double r = settings.RiskFreeRate;

  double delta = 0, gamma = 0, theta = 0, vega = 0;
  // Without days per year there is no time to expiry: the greeks stay 0.
  if (settings.YearDays != 0) {
    const int today = publicData->GetToday();
    const int days = settings.YearDaysType == 1 ? calendar->CountCalendarDays(today, ExpireDate)
                                                : calendar->CountTradingDays(today, ExpireDate);
    // The cast keeps the fraction: 73 days of a 365-day year give 0.2, not 0.
    const double T = static_cast<double>(days) / settings.YearDays;

    // The volatility comes from the out-of-the-money side, judged on the
    // underlying's last price; at the money both sides take the put's price.
    const bool call = OPDirect == '1';
    const bool put = OPDirect == '2';
    const double U = Underlying->GetLastPrice();
    double sigma = 0;
    if (PublicData::IsValidValue(0, P)) {
      // With a strike of 3000, a call uses its own price at 2900 and the put twin's at 3000 or
      // 3100; a put uses its own price at 3000 or 3100 and the call twin's at 2900.
      if (call && U < K) {
        sigma = Black76CallImpliedVol(P, F, K, r, T);
      } else if (put && U >= K) {
        sigma = Black76PutImpliedVol(P, F, K, r, T);
      } else if (call || put) {
        // In the money: the twin of the other side, with this option's time. A
        // twin whose underlying is not linked counts as none.
        const InstrumentInfo* twin = call ? store->FindPutOf(InstrumentID) : store->FindCallOf(InstrumentID);
        if (twin != nullptr && twin->Underlying != nullptr) {
          // The twin's price goes with the twin's own strike and underlying, so the volatility
          // fits the price it is derived from. The greeks below still use this option's strike and
          // underlying.
          const double twinP = PriceByCode(*twin, settings.OptionPriceType);
          const double twinF = PriceByCode(*twin->Underlying, settings.PriceType);
          sigma = call ? Black76PutImpliedVol(twinP, twinF, twin->StrikePrice, r, T)
                       : Black76CallImpliedVol(twinP, twinF, twin->StrikePrice, r, T);
        }
      }
    }
    // -1: the search failed (no convergence, or a twin without a price).
    if (sigma != -1) {
      delta = call ? Black76CallDelta(F, K, r, T, sigma) : Black76PutDelta(F, K, r, T, sigma);
      theta = call ? Black76CallTheta(F, K, r, T, sigma) : Black76PutTheta(F, K, r, T, sigma);
      gamma = Black76OptionGamma(F, K, r, T, sigma);
      vega = Black76Vega(F, K, r, T, sigma);
    }
  }
  // Four separate locked writes: another thread may briefly see a new delta beside an old theta.
  SetDelta(delta);
  SetVega(vega);
  SetGamma(gamma);
  SetTheta(theta);
}
