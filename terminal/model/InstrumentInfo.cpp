/*
 * Turns a server record into an instrument's static fields and guards its changing prices and
 * greeks with the object's lock. Loading copies the record first and then derives the missing
 * delivery dates and the price format from what was copied. The type tests read the loaded fields
 * without the lock, while the price and greek accessors go through one locked read or write
 * helper.
 */
#include "InstrumentInfo.h"

#include <cstring>

#include "CommonHelpers.h"
#include "KVMonitorTradingRecords.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_StringArray.h"

namespace {

// The leading digits of a date field ("20240915") as a number; 0 when there are
// none. Needs no locale.
int DateFieldToInt(const char* text, size_t size) {
  // Stops at the first character that is no digit or after size characters, so a field without a
  // terminator is read no further than its end; "2024-09" gives 2024.
  int value = 0;
  for (size_t i = 0; i < size && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

}  // namespace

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

// Not the opposite of IsFutures: a type outside '1', '2', 'e' and '6', such as the 0 of an
// unfilled object, makes both false.
bool InstrumentInfo::IsOption() const { return InstrumentType == '2' || InstrumentType == 'e' || InstrumentType == '6'; }

bool InstrumentInfo::IsFutures() const { return InstrumentType == '1'; }

bool InstrumentInfo::IsPut() const { return OPDirect == '2'; }

// The prefix alone does not decide, since an ordinary id may begin with the same letters:
// splitting the id at blanks must also return 2.
bool InstrumentInfo::IsCombination() const {
  if (std::strlen(InstrumentID) <= 2) return false;
  if (std::strncmp(InstrumentID, "SP", 2) != 0 && std::strncmp(InstrumentID, "IPS", 3) != 0) return false;
  Kelvo_StringArray parts;
  return parts.Split(InstrumentID, ' ') == 2;
}

void InstrumentInfo::SetMarketPrices(double lastPrice, double preClosePrice, double preSettlementPrice,
                                     double openPrice, double upperLimitPrice, double lowerLimitPrice) {
  // One lock spans the six writes, so no getter runs between them. Two getter calls lock
  // separately, though, and may return prices from different updates.
  Kelvo_AutoLock guard(&Lock);
  LastPrice = lastPrice;
  PreClosePrice = preClosePrice;
  PreSettlementPrice = preSettlementPrice;
  OpenPrice = openPrice;
  UpperLimitPrice = upperLimitPrice;
  LowerLimitPrice = lowerLimitPrice;
}

// The value comes by reference so that the member is read after the lock is taken; passed by
// value, it would be read at the call, before the lock.
double InstrumentInfo::Get(const double& value) const {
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
  // A record without a class counts as '1', which makes IsFutures true because the type is taken
  // from the class.
  ProductClass = field.ProductClass != 0 ? field.ProductClass : '1';
  InstrumentType = ProductClass;
  VolumeMultiple = field.VolumeMultiple;
  PriceTick = field.PriceTick;
  IsTrading = field.IsTrading;
  // The server's own strike, side and underlying, not CTP's fields of the same meaning.
  StrikePrice = field.StrickPrice;
  // '5' stands in for a missing side; it is not '2', so IsPut is false for it.
  OPDirect = field.OPDirect != 0 ? field.OPDirect : '5';
  CopyText(UnderlyingInstrID, field.UnderlyinginstrID, sizeof field.UnderlyinginstrID);
  ExpireDate = DateFieldToInt(field.ExpireDate, sizeof field.ExpireDate);
  StartDeliveryDate = DateFieldToInt(field.StartDelivDate, sizeof field.StartDelivDate);
  EndDeliveryDate = DateFieldToInt(field.EndDelivDate, sizeof field.EndDelivDate);
  // Must come last, as it reads the expiry date and price tick set above.
  CompleteLoadedFields();
}

// A missing delivery date falls back to the expiry date, and stays 0 when that is 0 too. The price
// format is a printf format put together from the tick's decimals: a count of 2 gives "%.2f".
void InstrumentInfo::CompleteLoadedFields() {
  if (StartDeliveryDate == 0) StartDeliveryDate = ExpireDate;
  if (EndDeliveryDate == 0) EndDeliveryDate = ExpireDate;
  Kelvo_String format("%.");
  format.sprintf_append("%d", CountDecimals(PriceTick));
  format.strcat("f");
  CopyText(PriceFormat, format.c_str());
}
