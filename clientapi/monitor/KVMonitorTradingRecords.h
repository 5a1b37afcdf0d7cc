/*
 * Fixes the byte layouts in which instruments, account money, positions, orders and trades pass
 * between the terminal and the risk server. Reference data comes first, then the state of
 * accounts, then orders and trades, and last the requests with their answers. The records refer to
 * one another by the texts of account and instrument ids, but the place and order of these ids
 * differ between records, so reach them by name and never by a shared offset. Order and trade
 * bodies exist in two lengths, and a receiver has to cope with both.
 */
#pragma once
// Risk-monitor records of instruments, money, positions, orders and trades.
// Where a record follows the futures trading interface's record of the same
// purpose, its fields keep that record's names, order, widths and alignment.
// m_pad members are bytes of the server that the system does not read.
#include <cstddef>
#include <cstdint>

// One instrument; also the unit of the instrument cache file.
struct InstrumentField {
  // Holds 30 characters and the NUL. The other records here give an instrument id the same 31
  // bytes, so a terminated id can be copied between them without being cut.
  char InstrumentID[31];
  char ExchangeID[9];
  char InstrumentName[21];
  char ExchangeInstID[31];
  char ProductID[31];
  // The 0 meant here is the zero byte, not the digit '0'. Replace it with '1' before comparing or
  // grouping by class, or such an instrument matches no class.
  char ProductClass;  // taken as '1' when 0
  int32_t DeliveryYear;
  int32_t DeliveryMonth;
  int32_t MaxMarketOrderVolume;
  int32_t MinMarketOrderVolume;
  int32_t MaxLimitOrderVolume;
  int32_t MinLimitOrderVolume;
  int32_t VolumeMultiple;
  double PriceTick;
  // Five dates of 9 bytes fill 160 to 204 and InstLifePhase takes 205. The compiler then leaves
  // two unnamed bytes so that IsTrading starts at 208. Other records here have such gaps too.
  // Assigning the fields one by one does not clear them, so zero the whole record before it is
  // sent or stored as bytes.
  char CreateDate[9];
  char OpenDate[9];
  char ExpireDate[9];
  char StartDelivDate[9];
  char EndDelivDate[9];
  char InstLifePhase;
  int32_t IsTrading;
  char PositionType;
  char PositionDateType;
  double LongMarginRatio;
  double ShortMarginRatio;
  char MaxMarginSideAlgorithm;
  // Differs from UnderlyinginstrID further down only in the case of one letter. Both names
  // compile, so a slip here silently reads the other underlying.
  char UnderlyingInstrID[31];
  double StrikePrice;
  char OptionsType;
  double UnderlyingMultiple;
  char CombinationType;
  // The width is the distance between its neighbours: 289 + 47 = 336. To name a field inside a
  // pad, split it and keep the sum. An int32_t at 292, for example, needs 3 pad bytes before it
  // and 40 after it, since 3 + 4 + 40 = 47.
  char m_pad289[47];
  char UnderlyinginstrID[31];  // the underlying the terminal uses
  char m_pad367[1];
  // A separate value from StrikePrice at 264. Take strike and underlying from the same group of
  // fields, because nothing here says that the two groups agree.
  double StrickPrice;          // the strike price the terminal uses
  // As with ProductClass, the test is for the zero byte, so a record that was only zeroed counts
  // as '5'.
  char OPDirect;               // option direction; the terminal uses '5' when it is 0
  char m_pad377[23];
};
// QryInstrumentField embeds this record and expects its cache date at 400, so a new size breaks
// that layout as well. Records already stored in a cache file would no longer line up either.
static_assert(sizeof(InstrumentField) == 400);
// The size check alone would miss two fields of equal width trading places, such as
// LongMarginRatio and ShortMarginRatio. The offset checks catch that. The structs must stay plain
// data without virtual functions or owning members, because their bytes are copied as they are.
static_assert(offsetof(InstrumentField, InstrumentID) == 0);
static_assert(offsetof(InstrumentField, ExchangeID) == 31);
static_assert(offsetof(InstrumentField, InstrumentName) == 40);
static_assert(offsetof(InstrumentField, ExchangeInstID) == 61);
static_assert(offsetof(InstrumentField, ProductID) == 92);
static_assert(offsetof(InstrumentField, ProductClass) == 123);
static_assert(offsetof(InstrumentField, DeliveryYear) == 124);
static_assert(offsetof(InstrumentField, DeliveryMonth) == 128);
static_assert(offsetof(InstrumentField, MaxMarketOrderVolume) == 132);
static_assert(offsetof(InstrumentField, MinMarketOrderVolume) == 136);
static_assert(offsetof(InstrumentField, MaxLimitOrderVolume) == 140);
static_assert(offsetof(InstrumentField, MinLimitOrderVolume) == 144);
static_assert(offsetof(InstrumentField, VolumeMultiple) == 148);
static_assert(offsetof(InstrumentField, PriceTick) == 152);
static_assert(offsetof(InstrumentField, CreateDate) == 160);
static_assert(offsetof(InstrumentField, OpenDate) == 169);
static_assert(offsetof(InstrumentField, ExpireDate) == 178);
static_assert(offsetof(InstrumentField, StartDelivDate) == 187);
static_assert(offsetof(InstrumentField, EndDelivDate) == 196);
static_assert(offsetof(InstrumentField, InstLifePhase) == 205);
static_assert(offsetof(InstrumentField, IsTrading) == 208);
static_assert(offsetof(InstrumentField, PositionType) == 212);
static_assert(offsetof(InstrumentField, PositionDateType) == 213);
static_assert(offsetof(InstrumentField, LongMarginRatio) == 216);
static_assert(offsetof(InstrumentField, ShortMarginRatio) == 224);
static_assert(offsetof(InstrumentField, MaxMarginSideAlgorithm) == 232);
static_assert(offsetof(InstrumentField, UnderlyingInstrID) == 233);
static_assert(offsetof(InstrumentField, StrikePrice) == 264);
static_assert(offsetof(InstrumentField, OptionsType) == 272);
static_assert(offsetof(InstrumentField, UnderlyingMultiple) == 280);
static_assert(offsetof(InstrumentField, CombinationType) == 288);
static_assert(offsetof(InstrumentField, UnderlyinginstrID) == 336);
static_assert(offsetof(InstrumentField, StrickPrice) == 368);
static_assert(offsetof(InstrumentField, OPDirect) == 376);

// Trading status of an instrument (push).
struct InstrumentStatusField {
  char ExchangeID[9];
  char ExchangeInstID[31];
  char SettlementGroupID[9];
  char InstrumentID[31];
  char InstrumentStatus;
  // InstrumentStatus ends at 81, so three unnamed bytes come before this field. The fields end at
  // 98, and the int32_t alignment rounds the record up to 100. A reader that adds up the field
  // widths comes out too short.
  int32_t TradingSegmentSN;
  char EnterTime[9];
  char EnterReason;
};
static_assert(sizeof(InstrumentStatusField) == 100);
static_assert(offsetof(InstrumentStatusField, ExchangeID) == 0);
static_assert(offsetof(InstrumentStatusField, ExchangeInstID) == 9);
static_assert(offsetof(InstrumentStatusField, SettlementGroupID) == 40);
static_assert(offsetof(InstrumentStatusField, InstrumentID) == 49);
static_assert(offsetof(InstrumentStatusField, InstrumentStatus) == 80);
static_assert(offsetof(InstrumentStatusField, TradingSegmentSN) == 84);
static_assert(offsetof(InstrumentStatusField, EnterTime) == 88);
static_assert(offsetof(InstrumentStatusField, EnterReason) == 97);

// Limit-price risk of an instrument (push).
struct MarketRiskField {
  char InstrumentID[31];
  // Follows the id without a gap. An id that filled all 31 bytes would have no NUL, and reading it
  // as a string would run on into this byte.
  char MarketRiskType;  // KVMarketRiskType
};
static_assert(sizeof(MarketRiskField) == 32);
static_assert(offsetof(MarketRiskField, InstrumentID) == 0);
static_assert(offsetof(MarketRiskField, MarketRiskType) == 31);

// Money of a fund account (BrokerID set) or an operation account (BrokerID
// empty). Amounts in the account's currency.
struct InvestorMoneyField {
  // The record has no separate account-type field, so the first byte of BrokerID tells the two
  // kinds apart. Keep that distinction when storing by AccountID, since the id alone does not say
  // which kind it belongs to.
  char BrokerID[11];
  char AccountID[13];
  double PreMortgage;
  double PreCredit;
  double PreDeposit;
  double PreBalance;
  double PreMargin;
  double InterestBase;
  // Holds the place of eight bytes so that Deposit stays at 72 + 8 = 80. Without it every later
  // amount would be read eight bytes too early, giving plausible numbers under the wrong names.
  char m_pad72[8];
  double Deposit;
  double Withdraw;
  double FrozenMargin;
  char m_pad104[8];
  double FrozenCommission;
  double CurrMargin;
  double CashIn;
  double Commission;
  double CloseProfit;
  double PositionProfit;
  double Balance;
  double Available;
  double WithdrawQuota;
  // Belongs with SpecProductCloseProfit: the pair gives position and close profit marked per
  // trade. They are another measure of profit beside PositionProfit and CloseProfit, so adding
  // them to those would count the same profit twice.
  double Reserve;  // position profit marked per trade
  char m_pad192[16];
  double Credit;
  double Mortgage;
  char m_pad224[8];
  double DeliveryMargin;
  double ExchangeDeliveryMargin;  // historical maximum
  char m_pad248[104];
  double SpecProductCloseProfit;  // close profit marked per trade
  char m_pad360[64];
  double Premium;
  double MarketValue;
  char m_pad440[8];
};
// TryRiskMarginField is an alias of this type, so a change here changes the trial answer too. The
// compiler sees one type, and two overloads that differ only in these names would be the same
// function.
static_assert(sizeof(InvestorMoneyField) == 448);
static_assert(offsetof(InvestorMoneyField, BrokerID) == 0);
static_assert(offsetof(InvestorMoneyField, AccountID) == 11);
static_assert(offsetof(InvestorMoneyField, PreMortgage) == 24);
static_assert(offsetof(InvestorMoneyField, PreCredit) == 32);
static_assert(offsetof(InvestorMoneyField, PreDeposit) == 40);
static_assert(offsetof(InvestorMoneyField, PreBalance) == 48);
static_assert(offsetof(InvestorMoneyField, PreMargin) == 56);
static_assert(offsetof(InvestorMoneyField, InterestBase) == 64);
static_assert(offsetof(InvestorMoneyField, Deposit) == 80);
static_assert(offsetof(InvestorMoneyField, Withdraw) == 88);
static_assert(offsetof(InvestorMoneyField, FrozenMargin) == 96);
static_assert(offsetof(InvestorMoneyField, FrozenCommission) == 112);
static_assert(offsetof(InvestorMoneyField, CurrMargin) == 120);
static_assert(offsetof(InvestorMoneyField, CashIn) == 128);
static_assert(offsetof(InvestorMoneyField, Commission) == 136);
static_assert(offsetof(InvestorMoneyField, CloseProfit) == 144);
static_assert(offsetof(InvestorMoneyField, PositionProfit) == 152);
static_assert(offsetof(InvestorMoneyField, Balance) == 160);
static_assert(offsetof(InvestorMoneyField, Available) == 168);
static_assert(offsetof(InvestorMoneyField, WithdrawQuota) == 176);
static_assert(offsetof(InvestorMoneyField, Reserve) == 184);
static_assert(offsetof(InvestorMoneyField, Credit) == 208);
static_assert(offsetof(InvestorMoneyField, Mortgage) == 216);
static_assert(offsetof(InvestorMoneyField, DeliveryMargin) == 232);
static_assert(offsetof(InvestorMoneyField, ExchangeDeliveryMargin) == 240);
static_assert(offsetof(InvestorMoneyField, SpecProductCloseProfit) == 352);
static_assert(offsetof(InvestorMoneyField, Premium) == 424);
static_assert(offsetof(InvestorMoneyField, MarketValue) == 432);

// The trial-risk margin answer has the money record's layout.
using TryRiskMarginField = InvestorMoneyField;

// One position of an account in one instrument, direction and hedge flag.
struct InvestorPositionField {
  // InvestorID comes before BrokerID here, the reverse of the account ids in the money record.
  // Both orders fill 24 bytes, so a wrong overlay leaves the fields after them in place and only
  // the ids come out garbled.
  char InvestorID[13];
  char BrokerID[11];  // empty for operation accounts
  char ProductID[31];
  char InstrumentID[31];
  char HedgeFlag;
  char Direction;
  int32_t Volume;
  double Margin;
  double priceByVol;  // open price
  double price;       // position price
  int32_t todayvol;
  int32_t FrozenVolume;
  // Look at this before storing the record. For a FrozenVolumeOnly entry update FrozenVolume and
  // keep the volume, margin and prices already held; for other entries those fields count as well.
  int32_t EntryType;  // KVPositionEntryType::FrozenVolumeOnly: only FrozenVolume changed
  char m_pad132[12];
  int32_t TASPOS;     // TAS volume
  char m_pad148[12];
};
static_assert(sizeof(InvestorPositionField) == 160);
static_assert(offsetof(InvestorPositionField, InvestorID) == 0);
static_assert(offsetof(InvestorPositionField, BrokerID) == 13);
static_assert(offsetof(InvestorPositionField, ProductID) == 24);
static_assert(offsetof(InvestorPositionField, InstrumentID) == 55);
static_assert(offsetof(InvestorPositionField, HedgeFlag) == 86);
static_assert(offsetof(InvestorPositionField, Direction) == 87);
static_assert(offsetof(InvestorPositionField, Volume) == 88);
static_assert(offsetof(InvestorPositionField, Margin) == 96);
static_assert(offsetof(InvestorPositionField, priceByVol) == 104);
static_assert(offsetof(InvestorPositionField, price) == 112);
static_assert(offsetof(InvestorPositionField, todayvol) == 120);
static_assert(offsetof(InvestorPositionField, FrozenVolume) == 124);
static_assert(offsetof(InvestorPositionField, EntryType) == 128);
static_assert(offsetof(InvestorPositionField, TASPOS) == 144);

// One opening trade of a position still held.
struct InvestorPositionDetailField {
  // The instrument leads here and the account follows at 31 and 42. Several rows may agree in
  // account, instrument, hedge flag and direction; together they belong to one
  // InvestorPositionField.
  char InstrumentID[31];
  char BrokerID[11];
  char InvestorID[13];
  char HedgeFlag;
  char Direction;
  char OpenDate[9];  // yyyymmdd
  char TradeID[21];
  int32_t Volume;
  double OpenPrice;
  char m_pad104[48];
  char ExchangeID[9];
  char m_pad161[23];
  // Marking by date values a carried position from the last settlement price, marking by trade
  // from its open price. A long lot opened at 100, settled at 110 and now at 115 gains 5 per unit
  // by date and 15 by trade. The two are alternatives and are not to be summed.
  double PositionProfitByDate;
  double PositionProfitByTrade;
  double Margin;
  char m_pad208[24];
  double LastSettlementPrice;
  char m_pad240[79];
  // The character '0' means yes here, and a zero byte does not. Testing the flag for non-zero
  // would take other characters for TAS trades as well.
  char TASFlag;  // '0' for a TAS trade
};
static_assert(sizeof(InvestorPositionDetailField) == 320);
static_assert(offsetof(InvestorPositionDetailField, InstrumentID) == 0);
static_assert(offsetof(InvestorPositionDetailField, BrokerID) == 31);
static_assert(offsetof(InvestorPositionDetailField, InvestorID) == 42);
static_assert(offsetof(InvestorPositionDetailField, HedgeFlag) == 55);
static_assert(offsetof(InvestorPositionDetailField, Direction) == 56);
static_assert(offsetof(InvestorPositionDetailField, OpenDate) == 57);
static_assert(offsetof(InvestorPositionDetailField, TradeID) == 66);
static_assert(offsetof(InvestorPositionDetailField, Volume) == 88);
static_assert(offsetof(InvestorPositionDetailField, OpenPrice) == 96);
static_assert(offsetof(InvestorPositionDetailField, ExchangeID) == 152);
static_assert(offsetof(InvestorPositionDetailField, PositionProfitByDate) == 184);
static_assert(offsetof(InvestorPositionDetailField, PositionProfitByTrade) == 192);
static_assert(offsetof(InvestorPositionDetailField, Margin) == 200);
static_assert(offsetof(InvestorPositionDetailField, LastSettlementPrice) == 232);
static_assert(offsetof(InvestorPositionDetailField, TASFlag) == 319);

// Servers of the older version send the first 680 bytes.
struct OrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[31];
  char OrderRef[13];
  char UserID[16];
  char OrderPriceType;
  char Direction;
  // Holds up to four flags and a NUL, one flag for each leg of a combination. An order in a single
  // instrument uses element 0.
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  double LimitPrice;
  int32_t VolumeTotalOriginal;
  char TimeCondition;
  char GTDDate[9];
  char VolumeCondition;
  int32_t MinVolume;
  char ContingentCondition;
  double StopPrice;
  char ForceCloseReason;
  int32_t IsAutoSuspend;
  char BusinessUnit[21];
  int32_t RequestID;
  char OrderLocalID[13];
  char ExchangeID[9];
  char ParticipantID[11];
  char ClientID[11];
  char ExchangeInstID[31];
  char TraderID[21];
  int32_t InstallID;
  char OrderSubmitStatus;
  int32_t NotifySequence;
  char TradingDay[9];
  int32_t SettlementID;
  char OrderSysID[21];
  char OrderSource;
  char OrderStatus;
  char OrderType;
  // In the futures trading interface VolumeTotal is the quantity still open, not the size of the
  // order. An order for 10 lots with 4 traded has VolumeTotalOriginal 10, VolumeTraded 4 and
  // VolumeTotal 6.
  int32_t VolumeTraded;
  int32_t VolumeTotal;
  char InsertDate[9];
  char InsertTime[9];
  char ActiveTime[9];
  char SuspendTime[9];
  char UpdateTime[9];
  char CancelTime[9];
  char ActiveTraderID[21];
  char ClearingPartID[11];
  int32_t SequenceNo;
  // FrontID, SessionID and OrderRef together name an order from its insertion on, before the
  // exchange has given it an OrderSysID. OrderRef alone may repeat in another session.
  int32_t FrontID;
  int32_t SessionID;
  char UserProductInfo[11];
  char StatusMsg[81];
  int32_t UserForceClose;
  char ActiveUserID[16];
  int32_t BrokerOrderSeq;
  char RelativeOrderSysID[21];
  int32_t ZCETotalTradedVolume;
  int32_t IsSwapOrder;
  // A body from an older server ends 104 bytes into this pad, at 680.
  char m_pad576[192];
};
static_assert(sizeof(OrderField) == 768);
static_assert(offsetof(OrderField, BrokerID) == 0);
static_assert(offsetof(OrderField, InvestorID) == 11);
static_assert(offsetof(OrderField, InstrumentID) == 24);
static_assert(offsetof(OrderField, OrderRef) == 55);
static_assert(offsetof(OrderField, UserID) == 68);
static_assert(offsetof(OrderField, OrderPriceType) == 84);
static_assert(offsetof(OrderField, Direction) == 85);
static_assert(offsetof(OrderField, CombOffsetFlag) == 86);
static_assert(offsetof(OrderField, CombHedgeFlag) == 91);
static_assert(offsetof(OrderField, LimitPrice) == 96);
static_assert(offsetof(OrderField, VolumeTotalOriginal) == 104);
static_assert(offsetof(OrderField, TimeCondition) == 108);
static_assert(offsetof(OrderField, GTDDate) == 109);
static_assert(offsetof(OrderField, VolumeCondition) == 118);
static_assert(offsetof(OrderField, MinVolume) == 120);
static_assert(offsetof(OrderField, ContingentCondition) == 124);
static_assert(offsetof(OrderField, StopPrice) == 128);
static_assert(offsetof(OrderField, ForceCloseReason) == 136);
static_assert(offsetof(OrderField, IsAutoSuspend) == 140);
static_assert(offsetof(OrderField, BusinessUnit) == 144);
static_assert(offsetof(OrderField, RequestID) == 168);
static_assert(offsetof(OrderField, OrderLocalID) == 172);
static_assert(offsetof(OrderField, ExchangeID) == 185);
static_assert(offsetof(OrderField, ParticipantID) == 194);
static_assert(offsetof(OrderField, ClientID) == 205);
static_assert(offsetof(OrderField, ExchangeInstID) == 216);
static_assert(offsetof(OrderField, TraderID) == 247);
static_assert(offsetof(OrderField, InstallID) == 268);
static_assert(offsetof(OrderField, OrderSubmitStatus) == 272);
static_assert(offsetof(OrderField, NotifySequence) == 276);
static_assert(offsetof(OrderField, TradingDay) == 280);
static_assert(offsetof(OrderField, SettlementID) == 292);
static_assert(offsetof(OrderField, OrderSysID) == 296);
static_assert(offsetof(OrderField, OrderSource) == 317);
static_assert(offsetof(OrderField, OrderStatus) == 318);
static_assert(offsetof(OrderField, OrderType) == 319);
static_assert(offsetof(OrderField, VolumeTraded) == 320);
static_assert(offsetof(OrderField, VolumeTotal) == 324);
static_assert(offsetof(OrderField, InsertDate) == 328);
static_assert(offsetof(OrderField, InsertTime) == 337);
static_assert(offsetof(OrderField, ActiveTime) == 346);
static_assert(offsetof(OrderField, SuspendTime) == 355);
static_assert(offsetof(OrderField, UpdateTime) == 364);
static_assert(offsetof(OrderField, CancelTime) == 373);
static_assert(offsetof(OrderField, ActiveTraderID) == 382);
static_assert(offsetof(OrderField, ClearingPartID) == 403);
static_assert(offsetof(OrderField, SequenceNo) == 416);
static_assert(offsetof(OrderField, FrontID) == 420);
static_assert(offsetof(OrderField, SessionID) == 424);
static_assert(offsetof(OrderField, UserProductInfo) == 428);
static_assert(offsetof(OrderField, StatusMsg) == 439);
static_assert(offsetof(OrderField, UserForceClose) == 520);
static_assert(offsetof(OrderField, ActiveUserID) == 524);
static_assert(offsetof(OrderField, BrokerOrderSeq) == 540);
static_assert(offsetof(OrderField, RelativeOrderSysID) == 544);
static_assert(offsetof(OrderField, ZCETotalTradedVolume) == 568);
static_assert(offsetof(OrderField, IsSwapOrder) == 572);
// Accept this length as well as the full one, and copy a short body into a zeroed OrderField;
// reading 768 bytes from it would run past its end. Length alone does not settle the version: 680
// bytes plus the 88 of an RspInfoField block make 768, the size of a full record without one. Know
// first whether the message carries the error block.
inline constexpr uint32_t OrderFieldOldSize = 680;
// Ensures that the named fields, which end at 576, all lie within the short body. A field named
// later beyond byte 680 would be absent from older servers and would need a default.
static_assert(OrderFieldOldSize >= offsetof(OrderField, m_pad576));

// Servers of the older version send the first 368 bytes.
struct TradeField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[31];
  char OrderRef[13];
  // Up to this field the offsets equal those of OrderField. They part at 84, where a trade has
  // ExchangeID and an order has OrderPriceType, so the two records cannot share code that goes by
  // offset.
  char UserID[16];
  char ExchangeID[9];
  char TradeID[21];
  char Direction;
  // Links the trade to its order. Compare it together with ExchangeID, since system ids are given
  // out by each exchange.
  char OrderSysID[21];
  char ParticipantID[11];
  char ClientID[11];
  char TradingRole;
  char ExchangeInstID[31];
  char OffsetFlag;
  char HedgeFlag;
  double Price;
  int32_t Volume;
  char TradeDate[9];
  char TradeTime[9];  // hh:mm:ss
  char TradeType;
  char PriceSource;
  char TraderID[21];
  char OrderLocalID[13];
  char ClearingPartID[11];
  char BusinessUnit[21];
  // BusinessUnit ends at 290, so two unnamed bytes precede this field. Three more follow
  // TradingDay, before SettlementID at 308.
  int32_t SequenceNo;
  char TradingDay[9];
  int32_t SettlementID;
  int32_t BrokerOrderSeq;
  char TradeSource;
  char m_pad317[139];
};
static_assert(sizeof(TradeField) == 456);
static_assert(offsetof(TradeField, BrokerID) == 0);
static_assert(offsetof(TradeField, InvestorID) == 11);
static_assert(offsetof(TradeField, InstrumentID) == 24);
static_assert(offsetof(TradeField, OrderRef) == 55);
static_assert(offsetof(TradeField, UserID) == 68);
static_assert(offsetof(TradeField, ExchangeID) == 84);
static_assert(offsetof(TradeField, TradeID) == 93);
static_assert(offsetof(TradeField, Direction) == 114);
static_assert(offsetof(TradeField, OrderSysID) == 115);
static_assert(offsetof(TradeField, ParticipantID) == 136);
static_assert(offsetof(TradeField, ClientID) == 147);
static_assert(offsetof(TradeField, TradingRole) == 158);
static_assert(offsetof(TradeField, ExchangeInstID) == 159);
static_assert(offsetof(TradeField, OffsetFlag) == 190);
static_assert(offsetof(TradeField, HedgeFlag) == 191);
static_assert(offsetof(TradeField, Price) == 192);
static_assert(offsetof(TradeField, Volume) == 200);
static_assert(offsetof(TradeField, TradeDate) == 204);
static_assert(offsetof(TradeField, TradeTime) == 213);
static_assert(offsetof(TradeField, TradeType) == 222);
static_assert(offsetof(TradeField, PriceSource) == 223);
static_assert(offsetof(TradeField, TraderID) == 224);
static_assert(offsetof(TradeField, OrderLocalID) == 245);
static_assert(offsetof(TradeField, ClearingPartID) == 258);
static_assert(offsetof(TradeField, BusinessUnit) == 269);
static_assert(offsetof(TradeField, SequenceNo) == 292);
static_assert(offsetof(TradeField, TradingDay) == 296);
static_assert(offsetof(TradeField, SettlementID) == 308);
static_assert(offsetof(TradeField, BrokerOrderSeq) == 312);
static_assert(offsetof(TradeField, TradeSource) == 316);
// The short body holds the named fields, which end at 317, and 51 bytes of the pad. The lengths
// overlap as they do for orders: 368 + 88 = 456, which is also the size of a full record without
// an error block.
inline constexpr uint32_t TradeFieldOldSize = 368;
static_assert(TradeFieldOldSize >= offsetof(TradeField, m_pad317));

// Order insert request and its answer; the request sends the first 560 bytes,
// older servers answer with 560.
struct InputOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[31];
  char OrderRef[13];
  char UserID[16];
  char OrderPriceType;
  char Direction;
  char CombOffsetFlag[5];
  char CombHedgeFlag[5];
  double LimitPrice;
  int32_t VolumeTotalOriginal;
  char TimeCondition;
  char GTDDate[9];
  char VolumeCondition;
  int32_t MinVolume;
  char ContingentCondition;
  double StopPrice;
  char ForceCloseReason;
  // The modes combine as bits: 3 is 1 + 2. Test bit 1 for the fee and bit 2 for the premium. A
  // plain non-zero test, which the name invites, would treat mode 2 as if the fee took money.
  int32_t IsAutoSuspend;  // carries the fee mode: 0 none, 1 fee takes money, 2 premium, 3 both
  char BusinessUnit[21];
  int32_t RequestID;
  // Up to RequestID every offset equals that of OrderField. From 172 they differ: this number
  // here, the text OrderLocalID there. A byte copy from one record to the other must stop after
  // 172 bytes.
  int32_t UserForceClose;
  char m_pad176[13];
  // Has room for 16 characters and the NUL. It starts at the odd offset 189, so the amount must be
  // formatted into it and parsed out of it as text, not accessed as a number.
  char FeeText[17];       // the fee amount as text
  char m_pad206[458];
};
static_assert(sizeof(InputOrderField) == 664);
static_assert(offsetof(InputOrderField, BrokerID) == 0);
static_assert(offsetof(InputOrderField, InvestorID) == 11);
static_assert(offsetof(InputOrderField, InstrumentID) == 24);
static_assert(offsetof(InputOrderField, OrderRef) == 55);
static_assert(offsetof(InputOrderField, UserID) == 68);
static_assert(offsetof(InputOrderField, OrderPriceType) == 84);
static_assert(offsetof(InputOrderField, Direction) == 85);
static_assert(offsetof(InputOrderField, CombOffsetFlag) == 86);
static_assert(offsetof(InputOrderField, CombHedgeFlag) == 91);
static_assert(offsetof(InputOrderField, LimitPrice) == 96);
static_assert(offsetof(InputOrderField, VolumeTotalOriginal) == 104);
static_assert(offsetof(InputOrderField, TimeCondition) == 108);
static_assert(offsetof(InputOrderField, GTDDate) == 109);
static_assert(offsetof(InputOrderField, VolumeCondition) == 118);
static_assert(offsetof(InputOrderField, MinVolume) == 120);
static_assert(offsetof(InputOrderField, ContingentCondition) == 124);
static_assert(offsetof(InputOrderField, StopPrice) == 128);
static_assert(offsetof(InputOrderField, ForceCloseReason) == 136);
static_assert(offsetof(InputOrderField, IsAutoSuspend) == 140);
static_assert(offsetof(InputOrderField, BusinessUnit) == 144);
static_assert(offsetof(InputOrderField, RequestID) == 168);
static_assert(offsetof(InputOrderField, UserForceClose) == 172);
static_assert(offsetof(InputOrderField, FeeText) == 189);
// Use this and not sizeof as the request length, which leaves the last 104 bytes of the struct
// unsent. An answer may have this length too, so copy it into a zeroed record before reading it as
// a whole InputOrderField.
inline constexpr uint32_t InputOrderFieldSentSize = 560;
// FeeText ends at 206, well inside the 560 bytes sent. A request field named beyond that length
// would never reach the server.
static_assert(InputOrderFieldSentSize >= offsetof(InputOrderField, m_pad206));

// Order action (cancel) request and its answer.
struct InputOrderActionField {
  char BrokerID[11];
  char InvestorID[13];
  int32_t OrderActionRef;
  // The futures trading interface can find the order to cancel in two ways: by FrontID, SessionID
  // and OrderRef, or by ExchangeID and OrderSysID. Take the parts of one key from the same
  // OrderField, because a mixed key points to no order or to a different one.
  char OrderRef[13];
  int32_t RequestID;
  int32_t FrontID;
  int32_t SessionID;
  char ExchangeID[9];
  char OrderSysID[21];
  char ActionFlag;
  double LimitPrice;
  int32_t VolumeChange;
  char UserID[16];
  // Comes after the order keys, at 116, while the order and trade records have it at 24.
  char InstrumentID[31];
  char m_pad147[309];
};
static_assert(sizeof(InputOrderActionField) == 456);
static_assert(offsetof(InputOrderActionField, BrokerID) == 0);
static_assert(offsetof(InputOrderActionField, InvestorID) == 11);
static_assert(offsetof(InputOrderActionField, OrderActionRef) == 24);
static_assert(offsetof(InputOrderActionField, OrderRef) == 28);
static_assert(offsetof(InputOrderActionField, RequestID) == 44);
static_assert(offsetof(InputOrderActionField, FrontID) == 48);
static_assert(offsetof(InputOrderActionField, SessionID) == 52);
static_assert(offsetof(InputOrderActionField, ExchangeID) == 56);
static_assert(offsetof(InputOrderActionField, OrderSysID) == 65);
static_assert(offsetof(InputOrderActionField, ActionFlag) == 86);
static_assert(offsetof(InputOrderActionField, LimitPrice) == 88);
static_assert(offsetof(InputOrderActionField, VolumeChange) == 96);
static_assert(offsetof(InputOrderActionField, UserID) == 100);
static_assert(offsetof(InputOrderActionField, InstrumentID) == 116);

// Option exercise order.
struct ExecOrderField {
  char BrokerID[11];
  char InvestorID[13];
  char InstrumentID[31];
  char ExecOrderRef[13];
  char UserID[16];
  // The ids before this field lie as in OrderField, with ExecOrderRef in the place of OrderRef.
  // Volume then starts at 84, where an order has OrderPriceType.
  int32_t Volume;
  // Runs to the odd offset 113, where four one-byte flags follow. The pads here leave no hidden
  // gaps: 84 + 4 + 25 = 113 and 117 + 157 = 274.
  char m_pad88[25];
  char OffsetFlag;
  char HedgeFlag;
  char ActionType;
  char PosiDirection;
  char m_pad117[157];
  // A time with no date beside it: no named field of this record holds the day, so records of
  // different days cannot be ordered by it.
  char InsertTime[9];
  char CancelTime[9];
  char ExecResult;
  char m_pad293[34];
  char StatusMsg[81];
  char m_pad408[112];
};
static_assert(sizeof(ExecOrderField) == 520);
static_assert(offsetof(ExecOrderField, BrokerID) == 0);
static_assert(offsetof(ExecOrderField, InvestorID) == 11);
static_assert(offsetof(ExecOrderField, InstrumentID) == 24);
static_assert(offsetof(ExecOrderField, ExecOrderRef) == 55);
static_assert(offsetof(ExecOrderField, UserID) == 68);
static_assert(offsetof(ExecOrderField, Volume) == 84);
static_assert(offsetof(ExecOrderField, OffsetFlag) == 113);
static_assert(offsetof(ExecOrderField, HedgeFlag) == 114);
static_assert(offsetof(ExecOrderField, ActionType) == 115);
static_assert(offsetof(ExecOrderField, PosiDirection) == 116);
static_assert(offsetof(ExecOrderField, InsertTime) == 274);
static_assert(offsetof(ExecOrderField, CancelTime) == 283);
static_assert(offsetof(ExecOrderField, ExecResult) == 292);
static_assert(offsetof(ExecOrderField, StatusMsg) == 327);

// Force-close request, answered with the same record.
struct ClosePositionField {
  // The limits of the three texts are their widths less the NUL. Check the length before copying,
  // since a longer text would overwrite the next field; a 13-character account id would already
  // lose its NUL and run on into SecondAccountID.
  char AccountID[13];        // at most 12 characters
  char SecondAccountID[11];  // at most 10 characters
  char InstrumentID[31];     // at most 30 characters
  char Direction;
  // Four unnamed bytes follow, because Price needs an 8-byte boundary and starts at 64.
  int32_t Volume;
  double Price;
  // A single character, although OrderField and InputOrderField use this name for a 5-byte text.
  // Assign one flag; a string copy would write past the field.
  char CombOffsetFlag;       // KVOffsetFlag Close, CloseToday or CloseYesterday
  char m_pad73[4];
  // Stands at 77, after four pad bytes, and not directly behind the offset flag. Filling the two
  // flags as one run of characters would put the hedge flag into the pad.
  char HedgeFlag;
  char m_pad78[10];
};
static_assert(sizeof(ClosePositionField) == 88);
static_assert(offsetof(ClosePositionField, AccountID) == 0);
static_assert(offsetof(ClosePositionField, SecondAccountID) == 13);
static_assert(offsetof(ClosePositionField, InstrumentID) == 24);
static_assert(offsetof(ClosePositionField, Direction) == 55);
static_assert(offsetof(ClosePositionField, Volume) == 56);
static_assert(offsetof(ClosePositionField, Price) == 64);
static_assert(offsetof(ClosePositionField, CombOffsetFlag) == 72);
static_assert(offsetof(ClosePositionField, HedgeFlag) == 77);
