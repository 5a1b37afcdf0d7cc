// The risk-monitor records against the bytes of the wire: sizes, plain-data
// properties, and fields read from and written to their byte offsets.
#include "KVMonitorRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "WireBytes.h"

namespace {

// Turns compile-time facts about one record type into runtime values, so a single loop can test
// the whole table and name the record that fails. RECORD_ROW fills the members by position, so
// their order here and in the macro must change together.
struct RecordRow {
  const char* name;
  size_t size;
  size_t wireSize;
  bool triviallyCopyable;
  bool standardLayout;
  bool aggregate;
};

// #Record turns the type's name into the text shown on failure. The size is passed by hand and not
// derived from the type, which is what makes comparing it with sizeof a real test.
#define RECORD_ROW(Record, wireSize)                                                           \
  RecordRow {                                                                                  \
    #Record, sizeof(Record), wireSize, std::is_trivially_copyable_v<Record>,                   \
        std::is_standard_layout_v<Record>, std::is_aggregate_v<Record>                         \
  }

// The loop below sees just the records listed here, so a new record needs its own row. An odd size
// such as 235 is possible only if the record's alignment is 1; an unpacked int or double added
// there would bring padding as well as its own bytes.
const std::vector<RecordRow> kRecords = {
    RECORD_ROW(KelvoPduHeader, 24),
    RECORD_ROW(RspInfoField, 88),
    RECORD_ROW(ReqUserLoginField, 78),
    RECORD_ROW(RspUserLoginField, 235),
    RECORD_ROW(QryUserField, 16),
    RECORD_ROW(ServerInfoField, 56),
    RECORD_ROW(TradingAccountPasswordUpdateField, 110),
    RECORD_ROW(QryInvestorField, 24),
    RECORD_ROW(QryInvestorInstrumentField, 55),
    RECORD_ROW(QryOrderField, 144),
    RECORD_ROW(QryTradeField, 120),
    RECORD_ROW(QryInvestorPositionDetailField, 81),
    RECORD_ROW(QryExecOrderField, 103),
    RECORD_ROW(SubPushInfoField, 32),
    RECORD_ROW(QryRiskValueField, 32),
    RECORD_ROW(QryNetValue2RiskPlanField, 76),
    RECORD_ROW(RiskPlanUpdateField, 68),
    RECORD_ROW(QryInstrumentField, 408),
    RECORD_ROW(QryOptvaluationmodelField, 20),
    RECORD_ROW(QryInvestorPositionStockField, 56),
    RECORD_ROW(InvestorPositionStockField, 144),
    RECORD_ROW(QryRateInfoField, 18),
    RECORD_ROW(RateInfoField, 64),
    RECORD_ROW(QryHkMiniPiriceField, 9),
    RECORD_ROW(HkMiniPiriceField, 24),
    RECORD_ROW(QryGroupAssetUnitField, 4),
    RECORD_ROW(GroupAssetUnitField, 200),
    RECORD_ROW(QryMultInstrumentField, 133),
    RECORD_ROW(MultInstrumentField, 488),
    RECORD_ROW(InstrumentField, 400),
    RECORD_ROW(InstrumentStatusField, 100),
    RECORD_ROW(MarketRiskField, 32),
    RECORD_ROW(InvestorMoneyField, 448),
    RECORD_ROW(TryRiskMarginField, 448),
    RECORD_ROW(InvestorPositionField, 160),
    RECORD_ROW(InvestorPositionDetailField, 320),
    RECORD_ROW(OrderField, 768),
    RECORD_ROW(TradeField, 456),
    RECORD_ROW(InputOrderField, 664),
    RECORD_ROW(InputOrderActionField, 456),
    RECORD_ROW(ExecOrderField, 520),
    RECORD_ROW(ClosePositionField, 88),
    RECORD_ROW(InvestorField, 408),
    RECORD_ROW(MonitorAccountField, 24),
    RECORD_ROW(AccountStatusField, 25),
    RECORD_ROW(AccountAmountField, 104),
    RECORD_ROW(AccountGroupField, 288),
    RECORD_ROW(AccountGroupMoneyField, 368),
    RECORD_ROW(AccountGlobleConfigField, 72),
    RECORD_ROW(RealBrokerInfoField, 114),
    RECORD_ROW(CancelTimesField, 60),
    RECORD_ROW(CancelLimitField, 40),
    RECORD_ROW(PositionLimitField, 80),
    RECORD_ROW(InvestorPosLimitField, 124),
    RECORD_ROW(InvestorTradeLimitField, 100),
    RECORD_ROW(EventField, 4),
    RECORD_ROW(InvestorOrderFeeField, 88),
    RECORD_ROW(SelfTradeField, 168),
    RECORD_ROW(RiskNoticeField, 550),
    RECORD_ROW(RiskValueField, 88),
    RECORD_ROW(NetValue2RiskPlanField, 152),
    RECORD_ROW(RiskPlanSummaryField, 248),
    RECORD_ROW(RiskPlanField, 208),
    RECORD_ROW(PoolMemberField, 36),
    RECORD_ROW(PoolInfoField, 284),
    RECORD_ROW(ProductLimitForbidField, 96),
    RECORD_ROW(OptValuationModel, 64),
    RECORD_ROW(CheckOrderField, 144),
    RECORD_ROW(CheckConditionOrderField, 1080),
    RECORD_ROW(CheckConditionOrderRspField, 84),
    RECORD_ROW(TryRiskAccountField, 408),
    RECORD_ROW(TryRiskMarginRateField, 192),
    RECORD_ROW(TryRiskPriceField, 48),
};

}  // namespace

TEST(KVMonitorRecords, EveryRecordIsPlainDataOfItsWireSize) {
  for (const RecordRow& row : kRecords) {
    // Adds the record's name to failures raised in this pass; otherwise a failure would show two
    // sizes without saying which row they came from.
    SCOPED_TRACE(row.name);
    // EXPECT and not ASSERT, so one run reports every record whose size is off.
    EXPECT_EQ(row.size, row.wireSize);
    // Copying raw bytes into a record with memcpy, as the older-order test does, is defined only
    // for trivially copyable types.
    EXPECT_TRUE(row.triviallyCopyable);
    // Standard layout keeps members in declaration order and gives them well-defined offsets,
    // which the tests below rely on.
    EXPECT_TRUE(row.standardLayout);
    // An aggregate can be cleared with empty braces, as the request tests do before they set
    // single fields.
    EXPECT_TRUE(row.aggregate);
  }
}

TEST(KVMonitorRecords, PositionFromServerBytes) {
  WireBytes wire(160);
  // The starts are 13, 11, 31 and 31 bytes apart and lead to 86, where the one-byte flags begin.
  // InvestorID comes before BrokerID here, while the money record has the broker first.
  wire.Text(0, "80010001").Text(13, "0001").Text(24, "cu").Text(55, "cu2409");
  wire.Char(86, KVHedgeFlag::Speculation).Char(87, KVDirection::Sell);
  // Volume ends at byte 92, and the next multiple of 8 is 96, where Margin starts.
  wire.Int32(88, 12).Double(96, 123456.5).Double(104, 70010.0).Double(112, 70020.0);
  wire.Int32(120, 5).Int32(124, 2).Int32(128, KVPositionEntryType::FrozenVolumeOnly).Int32(144, 3);

  const auto position = wire.As<InvestorPositionField>();
  EXPECT_STREQ(position.InvestorID, "80010001");
  EXPECT_STREQ(position.BrokerID, "0001");
  EXPECT_STREQ(position.ProductID, "cu");
  EXPECT_STREQ(position.InstrumentID, "cu2409");
  // The bytes were written through named constants but are compared with literal characters, so
  // this also pins the constants' wire values.
  EXPECT_EQ(position.HedgeFlag, '1');
  EXPECT_EQ(position.Direction, '1');
  EXPECT_EQ(position.Volume, 12);
  // Exact comparison of doubles is right in these tests: the bits are copied and no arithmetic is
  // done on them.
  EXPECT_EQ(position.Margin, 123456.5);
  EXPECT_EQ(position.priceByVol, 70010.0);
  EXPECT_EQ(position.price, 70020.0);
  EXPECT_EQ(position.todayvol, 5);
  EXPECT_EQ(position.FrozenVolume, 2);
  EXPECT_EQ(position.EntryType, 1);
  EXPECT_EQ(position.TASPOS, 3);
}

TEST(KVMonitorRecords, PositionDetailFromServerBytes) {
  WireBytes wire(320);
  // The leading texts run instrument, broker, investor here, the reverse of the order their
  // counterparts have in the position record, so offsets can't be carried over from one to the
  // other.
  wire.Text(0, "rb2410").Text(31, "0001").Text(42, "80010001").Char(55, KVHedgeFlag::Speculation);
  // An eight-digit date and its terminator take 9 bytes, so OpenDate at 57 runs right up to
  // TradeID at 66.
  wire.Char(56, KVDirection::Sell).Text(57, "20240304").Text(66, "   778899").Int32(88, 4).Double(96, 3512.5);
  wire.Text(152, "SHFE").Double(184, -120.5).Double(192, 80.25).Double(200, 14050.0).Double(232, 3498.0);
  // Byte 319 is the last of the 320, so TASFlag closes the record with no padding after it.
  wire.Char(319, '0');

  const auto detail = wire.As<InvestorPositionDetailField>();
  EXPECT_STREQ(detail.InstrumentID, "rb2410");
  EXPECT_STREQ(detail.BrokerID, "0001");
  EXPECT_STREQ(detail.InvestorID, "80010001");
  EXPECT_EQ(detail.HedgeFlag, '1');
  EXPECT_EQ(detail.Direction, '1');
  EXPECT_STREQ(detail.OpenDate, "20240304");
  // The leading blanks belong to the ID and must survive the read; a trimmed copy would not match.
  EXPECT_STREQ(detail.TradeID, "   778899");
  EXPECT_EQ(detail.Volume, 4);
  EXPECT_EQ(detail.OpenPrice, 3512.5);
  EXPECT_STREQ(detail.ExchangeID, "SHFE");
  EXPECT_EQ(detail.PositionProfitByDate, -120.5);
  EXPECT_EQ(detail.PositionProfitByTrade, 80.25);
  EXPECT_EQ(detail.Margin, 14050.0);
  EXPECT_EQ(detail.LastSettlementPrice, 3498.0);
  EXPECT_EQ(detail.TASFlag, '0');
}

TEST(KVMonitorRecords, MoneyFromServerBytes) {
  WireBytes wire(448);
  wire.Text(0, "0001").Text(11, "80010001");
  // The amounts start at 24, after texts of 11 and 13 bytes, and sit on multiples of 8. The
  // samples are spread over the record so that a double added or lost shows up: one extra before
  // PreBalance would move it from 48 to 56, and the checks after it would fail too.
  wire.Double(24, 1.0).Double(48, 1000000.0).Double(120, 250000.25).Double(160, 1000500.0);
  wire.Double(168, 750500.0).Double(184, -12.5).Double(240, 1200000.0).Double(352, 33.0);
  wire.Double(424, 4200.0).Double(432, 98765.0);

  const auto money = wire.As<InvestorMoneyField>();
  EXPECT_STREQ(money.BrokerID, "0001");
  EXPECT_STREQ(money.AccountID, "80010001");
  EXPECT_EQ(money.PreMortgage, 1.0);
  EXPECT_EQ(money.PreBalance, 1000000.0);
  EXPECT_EQ(money.CurrMargin, 250000.25);
  EXPECT_EQ(money.Balance, 1000500.0);
  EXPECT_EQ(money.Available, 750500.0);
  EXPECT_EQ(money.Reserve, -12.5);
  EXPECT_EQ(money.ExchangeDeliveryMargin, 1200000.0);
  EXPECT_EQ(money.SpecProductCloseProfit, 33.0);
  EXPECT_EQ(money.Premium, 4200.0);
  EXPECT_EQ(money.MarketValue, 98765.0);
}

TEST(KVMonitorRecords, InstrumentFromServerBytes) {
  WireBytes wire(400);
  // The Chinese name is written and compared through the same literal, so this checks its place
  // and not its encoding; TextsAreGbkBytes checks the bytes.
  wire.Text(0, "IO2409-C-3500").Text(31, "CFFEX").Text(40, "沪深300购").Text(92, "IO").Char(123, '2');
  // VolumeMultiple ends at 152, exactly where PriceTick begins, so no gap is needed between them.
  wire.Int32(148, 100).Double(152, 0.2).Text(178, "20240920").Int32(208, 1);
  wire.Text(336, "IF2409").Double(368, 3500.0).Char(376, '1');

  const auto instrument = wire.As<InstrumentField>();
  EXPECT_STREQ(instrument.InstrumentID, "IO2409-C-3500");
  EXPECT_STREQ(instrument.ExchangeID, "CFFEX");
  EXPECT_STREQ(instrument.InstrumentName, "沪深300购");
  EXPECT_STREQ(instrument.ProductID, "IO");
  EXPECT_EQ(instrument.ProductClass, '2');
  EXPECT_EQ(instrument.VolumeMultiple, 100);
  // 0.2 has no exact binary form, but both sides hold the same nearest double, so equality still
  // holds.
  EXPECT_EQ(instrument.PriceTick, 0.2);
  EXPECT_STREQ(instrument.ExpireDate, "20240920");
  EXPECT_EQ(instrument.IsTrading, 1);
  EXPECT_STREQ(instrument.UnderlyinginstrID, "IF2409");
  EXPECT_EQ(instrument.StrickPrice, 3500.0);
  EXPECT_EQ(instrument.OPDirect, '1');
}

TEST(KVMonitorRecords, OrderAndTradeFromServerBytes) {
  WireBytes order(768);
  order.Text(0, "0001").Text(11, "80010001").Text(24, "rb2410").Char(85, KVDirection::Buy);
  order.Text(86, "1").Double(96, 3512.0).Int32(104, 7).Text(296, "   123456").Char(318, '3');
  // The volumes agree with each other: 2 traded and 5 left make the 7 originally ordered. Being
  // different, they would also reveal two swapped fields.
  order.Int32(320, 2).Int32(324, 5).Text(364, "14:59:58").Int32(420, 3).Int32(424, -99);
  // Byte 572 lies inside the first 680 bytes, which is why the older-order test below can expect
  // IsSwapOrder as well.
  order.Text(439, "已报单").Int32(520, 1).Int32(572, 1);

  const auto o = order.As<OrderField>();
  EXPECT_STREQ(o.InstrumentID, "rb2410");
  EXPECT_EQ(o.Direction, '0');
  // The flag is an array holding text, and only its first character is compared, here '1' for
  // Close.
  EXPECT_EQ(o.CombOffsetFlag[0], KVOffsetFlag::Close);
  EXPECT_EQ(o.LimitPrice, 3512.0);
  EXPECT_EQ(o.VolumeTotalOriginal, 7);
  EXPECT_STREQ(o.OrderSysID, "   123456");
  EXPECT_EQ(o.OrderStatus, '3');
  EXPECT_EQ(o.VolumeTraded, 2);
  EXPECT_EQ(o.VolumeTotal, 5);
  EXPECT_STREQ(o.UpdateTime, "14:59:58");
  EXPECT_EQ(o.FrontID, 3);
  // A negative value shows that the session number is read as signed.
  EXPECT_EQ(o.SessionID, -99);
  EXPECT_STREQ(o.StatusMsg, "已报单");
  EXPECT_EQ(o.UserForceClose, 1);
  EXPECT_EQ(o.IsSwapOrder, 1);

  WireBytes trade(456);
  // TradeID has 21 bytes, from 93 to 114, followed at once by the one-byte direction and then by
  // OrderSysID at 115.
  trade.Text(11, "80010001").Text(24, "rb2410").Text(93, "  778899").Char(114, '1').Text(115, "   123456");
  // The two flags at 190 and 191 fill the bytes just before the price, which needs its multiple of
  // 8 at 192.
  trade.Char(190, KVOffsetFlag::CloseToday).Char(191, KVHedgeFlag::Hedge).Double(192, 3511.0).Int32(200, 2);
  trade.Text(213, "14:59:59").Int32(312, 17).Char(316, '0');

  const auto t = trade.As<TradeField>();
  EXPECT_STREQ(t.InvestorID, "80010001");
  EXPECT_STREQ(t.TradeID, "  778899");
  EXPECT_EQ(t.Direction, '1');
  EXPECT_STREQ(t.OrderSysID, "   123456");
  EXPECT_EQ(t.OffsetFlag, '3');
  EXPECT_EQ(t.HedgeFlag, '3');
  EXPECT_EQ(t.Price, 3511.0);
  EXPECT_EQ(t.Volume, 2);
  EXPECT_STREQ(t.TradeTime, "14:59:59");
  EXPECT_EQ(t.BrokerOrderSeq, 17);
  EXPECT_EQ(t.TradeSource, '0');
}

TEST(KVMonitorRecords, OlderOrderOf680BytesKeepsEveryNamedField) {
  // An older server's order reaches the callbacks as a zero-filled 768-byte copy.
  WireBytes old(OrderFieldOldSize);
  // The samples at 439 and 572 are chosen from beyond the middle of the record, yet both end
  // before byte 680.
  old.Text(24, "rb2410").Text(439, "全部成交").Int32(572, 1);
  OrderField order{};
  // The short order is a prefix of the current layout, so it is copied to the front. The length
  // must come from the source: copying sizeof(OrderField) would read 88 bytes past the old record.
  // New fields may therefore only be added after byte 680.
  std::memcpy(&order, old.Data(), old.Size());

  EXPECT_STREQ(order.InstrumentID, "rb2410");
  EXPECT_STREQ(order.StatusMsg, "全部成交");
  EXPECT_EQ(order.IsSwapOrder, 1);
}

TEST(KVMonitorRecords, GroupMoneyFromServerBytes) {
  WireBytes wire(368);
  // The four bytes of 0x1A2B differ enough that a wrong byte order would change the value.
  // GroupKey then has 64 bytes, from 8 up to totalnet at 72.
  wire.Int32(4, 0x1A2B).Text(8, "产品一号").Double(72, 5.5e6).Double(80, 1.0125).Double(88, 5.4e6);
  // R1 at 200 fixes the run of R values at 8 bytes a step: R6 is at 200 + 5 * 8 = 240, and R8 on
  // the next line at 200 + 7 * 8 = 256.
  wire.Double(104, 5.4e6).Double(184, 2.0e6).Double(192, -3.0e5).Double(200, 11.0).Double(240, 66.0);
  wire.Double(256, 88.0).Double(264, 7.0).Double(280, 5.0e6).Double(288, 5.6e6).Double(312, 9.0);
  wire.Double(352, 6.0e6).Double(360, 1.5);

  const auto group = wire.As<AccountGroupMoneyField>();
  EXPECT_EQ(group.GroupID, 0x1A2B);
  EXPECT_STREQ(group.GroupKey, "产品一号");
  EXPECT_EQ(group.totalnet, 5.5e6);
  EXPECT_EQ(group.Net, 1.0125);
  EXPECT_EQ(group.shares, 5.4e6);
  EXPECT_EQ(group.PreTotalNet, 5.4e6);
  EXPECT_EQ(group.totalVa, 2.0e6);
  EXPECT_EQ(group.Netting, -3.0e5);
  EXPECT_EQ(group.R1, 11.0);
  EXPECT_EQ(group.R6, 66.0);
  EXPECT_EQ(group.R8, 88.0);
  EXPECT_EQ(group.Premium, 7.0);
  EXPECT_EQ(group.GIA, 5.0e6);
  EXPECT_EQ(group.Max, 5.6e6);
  EXPECT_EQ(group.MarketValue, 9.0);
  EXPECT_EQ(group.TotalAsset, 6.0e6);
  // This member is named after its offset; it fills the last 8 of the 368 bytes.
  EXPECT_EQ(group.Double360, 1.5);
}

TEST(KVMonitorRecords, LimitPushesHoldTheirIntsInPushOrder) {
  WireBytes positionLimit(124);
  positionLimit.Text(11, "80010001").Text(24, "IO").Int32(56, 1);
  // Each int carries its own position as its value, so a misplaced member reveals where it was
  // read from. The last one is at 60 + 4 * 15 = 120 and ends at 124, the full record.
  for (int i = 0; i < 16; ++i) positionLimit.Int32(60 + 4 * i, 100 + i);
  const auto pos = positionLimit.As<InvestorPosLimitField>();
  EXPECT_STREQ(pos.Inves, "80010001");
  EXPECT_STREQ(pos.code, "IO");
  EXPECT_EQ(pos.IsOp, 1);
  // Members are listed in wire order, which is the order the test proves. GTP, for example, is
  // index 6, so it must come from byte 84 and hold 106.
  const int32_t posValues[] = {pos.Mt,  pos.ML,  pos.MS,  pos.GTF, pos.GLF, pos.GSF, pos.GTP, pos.GLP,
                               pos.GSP, pos.TCO, pos.LCO, pos.SCO, pos.LF,  pos.LP,  pos.SF,  pos.SP};
  // The streamed index tells which member of the list failed.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(posValues[i], 100 + i) << i;

  WireBytes tradeLimit(100);
  tradeLimit.Text(11, "80010001").Text(24, "IO2409-C-3500").Int32(56, 0);
  // Ten ints from byte 60 end at 100, again the full record. Starting at 200 keeps these values
  // apart from those of the first push.
  for (int i = 0; i < 10; ++i) tradeLimit.Int32(60 + 4 * i, 200 + i);
  const auto trd = tradeLimit.As<InvestorTradeLimitField>();
  EXPECT_STREQ(trd.Inves, "80010001");
  EXPECT_STREQ(trd.Ins, "IO2409-C-3500");
  // The push sends LFV, SFV, LV, SV in that order.
  const int32_t trdValues[] = {trd.L, trd.S, trd.GLF, trd.GSF, trd.GLV, trd.GSV, trd.LFV, trd.SFV, trd.LV, trd.SV};
  // At i = 6 the push holds 206 in byte 84, which must be LFV. If the struct had LV and SV ahead
  // of LFV and SFV, LFV would come from byte 92 and read 208.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(trdValues[i], 200 + i) << i;
}

TEST(KVMonitorRecords, RiskPlanRecordsFromServerBytes) {
  WireBytes band(152);
  // With the ProductGroup type, the InvestorID text holds a group's name and not an account
  // number; the query test further down pairs the same field with an account type and an account.
  band.Text(0, "产品一号").Char(64, KVAccountType::ProductGroup).Int32(76, 9).Int32(80, 1);
  // The bounds 0.8 and 1.2 are neighbours in one two-element array, lower bound first. The
  // negative plan id shows that the field is signed.
  band.Double(88, 0.8).Double(96, 1.2).Int32(104, -3).Int32(108, 2).Double(112, 100.0);
  band.Text(120, "20240101").Text(129, "20241231").Int32(140, 1);
  const auto b = band.As<NetValue2RiskPlanField>();
  EXPECT_STREQ(b.InvestorID, "产品一号");
  EXPECT_EQ(b.AccountType, '2');
  EXPECT_EQ(b.GroupObjID, 9);
  EXPECT_EQ(b.IsToAll, 1);
  EXPECT_EQ(b.NetValueArea[0], 0.8);
  EXPECT_EQ(b.NetValueArea[1], 1.2);
  EXPECT_EQ(b.RiskPlanId, -3);
  EXPECT_EQ(b.DayType, 2);
  EXPECT_EQ(b.Dis, 100.0);
  EXPECT_STREQ(b.StartDate, "20240101");
  EXPECT_STREQ(b.EndDate, "20241231");
  EXPECT_EQ(b.IntervalType, 1);

  WireBytes rule(208);
  rule.Int32(0, 31).Text(4, "期权希腊值").Int32(68, 34).Int32(72, 5).Text(76, "IO").Int32(108, 4);
  rule.Double(112, 0.9).Double(120, 1.1).Int32(128, 2).Int32(132, 7).Int32(136, 1);
  // The limits for the negative side are fields of their own and carry their sign on the wire;
  // they are not derived from the positive pair at 112 and 120.
  rule.Double(144, -0.9).Double(152, -1.1).Text(160, "2").Int32(176, 2).Int32(180, 3);
  const auto r = rule.As<RiskPlanField>();
  EXPECT_EQ(r.RiskPlanId, 31);
  EXPECT_STREQ(r.RiskPlanName, "期权希腊值");
  EXPECT_EQ(r.RiskRuleType, 34);
  EXPECT_EQ(r.RiskObjID, 5);
  EXPECT_STREQ(r.InstrumentID, "IO");
  EXPECT_EQ(r.RiskObjType, 4);
  EXPECT_EQ(r.WarningAmount, 0.9);
  EXPECT_EQ(r.ForceCloseAmount, 1.1);
  EXPECT_EQ(r.ValTyp, 2);
  EXPECT_EQ(r.ValCtr, 7);
  EXPECT_EQ(r.DirTyp, 1);
  EXPECT_EQ(r.WarningAmountMinus, -0.9);
  EXPECT_EQ(r.ForceCloseAmountMinus, -1.1);
  EXPECT_STREQ(r.ClassArray, "2");
  EXPECT_EQ(r.ModelType, 2);
  EXPECT_EQ(r.GreeksTag, 3);
}

TEST(KVMonitorRecords, PoolInfoHoldsSixNameKindPairsFromByte68) {
  WireBytes wire(284);
  wire.Int32(0, 12).Text(4, "黑色系");
  const char* names[] = {"rb", "hc", "i2409", "j", "jm", "其他池"};
  const int32_t kinds[] = {1, 1, 0, 1, 1, 2};
  // A pair takes 36 bytes: 32 for the name, then a 4-byte kind. The sixth starts at 68 + 36 * 5 =
  // 248, has its kind at 280 and ends at 284, the size of the record.
  for (int i = 0; i < 6; ++i) wire.Text(68 + 36 * i, names[i]).Int32(68 + 36 * i + 32, kinds[i]);

  const auto pool = wire.As<PoolInfoField>();
  EXPECT_EQ(pool.PoolId, 12);
  EXPECT_STREQ(pool.PoolName, "黑色系");
  // The first pair is held in two members of its own, so just the other five are in the Members
  // array.
  EXPECT_STREQ(pool.Instrument, names[0]);
  EXPECT_EQ(pool.IsProduct, kinds[0]);
  // Starts at 1 because pair 0 is checked above; wire pair i is therefore Members[i - 1].
  for (int i = 1; i < 6; ++i) {
    EXPECT_STREQ(pool.Members[i - 1].Name, names[i]) << i;
    EXPECT_EQ(pool.Members[i - 1].Kind, kinds[i]) << i;
  }
}

TEST(KVMonitorRecords, CheckRecordsFromServerBytes) {
  WireBytes check(144);
  // The two flag texts have 5 bytes each, 69 to 74 and 74 to 79, which leaves one byte before the
  // price at 80.
  check.Text(11, "80010001").Text(24, "rb2410").Text(55, "12").Char(68, '1').Text(69, "0").Text(74, "1");
  // The date and time texts take 9 bytes each with their terminators: 113 to 122 and 122 to 131,
  // then one byte up to the int at 132.
  check.Double(80, 3500.0).Int32(88, 4).Text(92, "tag-1").Text(113, "20240605").Text(122, "09:00:01");
  check.Int32(132, 6).Int32(136, 77).Int32(140, -1);
  const auto c = check.As<CheckOrderField>();
  EXPECT_STREQ(c.InvestorID, "80010001");
  EXPECT_STREQ(c.OrderRef, "12");
  EXPECT_EQ(c.Direction, '1');
  EXPECT_STREQ(c.CombOffsetFlag, "0");
  EXPECT_STREQ(c.CombHedgeFlag, "1");
  EXPECT_EQ(c.LimitPrice, 3500.0);
  EXPECT_EQ(c.VolumeTotalOriginal, 4);
  EXPECT_STREQ(c.OrderTag, "tag-1");
  EXPECT_STREQ(c.InsertDate, "20240605");
  EXPECT_STREQ(c.InsertTime, "09:00:01");
  EXPECT_EQ(c.FrontID, 6);
  EXPECT_EQ(c.SessionID, 77);
  EXPECT_EQ(c.CheckStatus, -1);

  WireBytes condition(1080);
  // Here the front and session numbers come before OrderRef, whereas the plain check record has
  // them near its end.
  condition.Text(11, "80010001").Int32(24, 6).Int32(28, 77).Text(32, "13").Text(45, "tag-2");
  // ConditionText may run from 66 up to 1068, so it takes up most of the record. CheckStatus ends
  // at 1076, four bytes short of the record's end.
  condition.Text(66, "价格>=3500").Int32(1068, 9).Int32(1072, 10);
  const auto k = condition.As<CheckConditionOrderField>();
  EXPECT_EQ(k.FrontID, 6);
  EXPECT_EQ(k.SessionID, 77);
  EXPECT_STREQ(k.OrderRef, "13");
  EXPECT_STREQ(k.OrderTag, "tag-2");
  EXPECT_STREQ(k.ConditionText, "价格>=3500");
  EXPECT_EQ(k.ConditionParam, 9);
  EXPECT_EQ(k.CheckStatus, 10);
}

TEST(KVMonitorRecords, RequestFieldsLandAtTheirWireOffsets) {
  // These checks run the other way: fields are set by name and the bytes are read by offset. The
  // empty braces matter, since fields that are not set still go into the bytes and are expected to
  // be zero.
  ClosePositionField close{};
  std::strcpy(close.AccountID, "80010001");
  std::strcpy(close.InstrumentID, "rb2410");
  close.Direction = KVDirection::Sell;
  close.Volume = 3;
  close.Price = 3498.5;
  close.CombOffsetFlag = KVOffsetFlag::CloseYesterday;
  close.HedgeFlag = KVHedgeFlag::Speculation;
  const WireBytes c = WireBytes::Of(close);
  EXPECT_EQ(c.TextAt(0), "80010001");
  // Byte 13 is the first after AccountID. The text there was not set and must read as empty, which
  // also shows that the account did not spill over.
  EXPECT_EQ(c.TextAt(13), "");
  EXPECT_EQ(c.TextAt(24), "rb2410");
  EXPECT_EQ(c.ByteAt(55), '1');
  EXPECT_EQ(c.Int32At(56), 3);
  EXPECT_EQ(c.DoubleAt(64), 3498.5);
  EXPECT_EQ(c.ByteAt(72), '4');
  EXPECT_EQ(c.ByteAt(77), '1');
  // The offset and hedge flags are single characters 5 bytes apart, at 72 and 77. The bytes around
  // them, and the record's last byte, must stay zero so that a reader of text finds one character
  // and a terminator.
  for (size_t at : {73u, 74u, 75u, 76u, 78u, 87u}) EXPECT_EQ(c.ByteAt(at), 0) << at;

  ReqUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.Password, "secret");
  // The address takes the last 21 bytes, 57 to 78; its 17 characters and terminator fit.
  std::strcpy(login.MacAddress, "00-1A-2B-3C-4D-5E");
  const WireBytes l = WireBytes::Of(login);
  EXPECT_EQ(l.TextAt(0), "risk01");
  EXPECT_EQ(l.TextAt(16), "secret");
  EXPECT_EQ(l.TextAt(57), "00-1A-2B-3C-4D-5E");

  InputOrderField insert{};
  std::strcpy(insert.InvestorID, "V0001");
  std::strcpy(insert.InstrumentID, "rb2410");
  insert.Direction = KVDirection::Buy;
  // Offset flags start at 86 and hedge flags at 91, so element 0 of the two arrays lands 5 bytes
  // apart.
  insert.CombOffsetFlag[0] = KVOffsetFlag::Open;
  insert.CombHedgeFlag[0] = KVHedgeFlag::Speculation;
  insert.LimitPrice = 3501.0;
  insert.VolumeTotalOriginal = 2;
  // Down to the volume at 104 the offsets checked here match those of OrderField, but this flag is
  // at 172 and not at 520, so the two records can't stand in for each other.
  insert.UserForceClose = 1;
  // The fee travels as text, not as a double, so it needs room for its terminator and no
  // alignment.
  std::strcpy(insert.FeeText, "12.5");
  const WireBytes i = WireBytes::Of(insert);
  EXPECT_EQ(i.TextAt(11), "V0001");
  EXPECT_EQ(i.TextAt(24), "rb2410");
  EXPECT_EQ(i.ByteAt(85), '0');
  EXPECT_EQ(i.ByteAt(86), '0');
  EXPECT_EQ(i.ByteAt(91), '1');
  EXPECT_EQ(i.DoubleAt(96), 3501.0);
  EXPECT_EQ(i.Int32At(104), 2);
  EXPECT_EQ(i.Int32At(172), 1);
  EXPECT_EQ(i.TextAt(189), "12.5");

  QryNetValue2RiskPlanField band{};
  std::strcpy(band.InvestorID, "V0001");
  band.AccountType = KVAccountType::OperationAccount;
  const WireBytes b = WireBytes::Of(band);
  EXPECT_EQ(b.TextAt(0), "V0001");
  EXPECT_EQ(b.ByteAt(64), '0');

  TryRiskMarginRateField rate{};
  std::strcpy(rate.Code, "IF2409");
  // Both rates get the same value; they are not adjacent, as the offsets 64 and 80 leave one
  // 8-byte slot between them.
  rate.MarginRate = rate.SecondMarginRate = 0.12;
  const WireBytes m = WireBytes::Of(rate);
  EXPECT_EQ(m.TextAt(0), "IF2409");
  EXPECT_EQ(m.DoubleAt(64), 0.12);
  EXPECT_EQ(m.DoubleAt(80), 0.12);

  TryRiskPriceField price{};
  std::strcpy(price.InstrumentID, "IF2409");
  price.pri = 3600.2;
  price.typ = 5;
  const WireBytes p = WireBytes::Of(price);
  EXPECT_EQ(p.DoubleAt(32), 3600.2);
  EXPECT_EQ(p.Int32At(40), 5);
}

TEST(KVMonitorRecords, ErrorBlockFollowsTheRecordInTheBody) {
  // A money answer with its error block: body length 448 + 88.
  WireBytes body(sizeof(InvestorMoneyField) + sizeof(RspInfoField));
  // Offsets here count from the start of the body: the error number is at 448, right after the
  // money record, and its message 4 bytes later.
  body.Text(11, "80010001").Int32(448, 16).Text(452, "账户不存在");

  const auto money = body.As<InvestorMoneyField>();
  // The block's position is the size of the record before it, so a wrong record size would also
  // break the reading of the error.
  const auto error = body.As<RspInfoField>(sizeof(InvestorMoneyField));
  EXPECT_STREQ(money.AccountID, "80010001");
  EXPECT_EQ(error.ErrorID, 16);
  EXPECT_STREQ(error.ErrorMsg, "账户不存在");
}

TEST(KVMonitorRecords, InflatedPushIsConsecutiveRecords) {
  WireBytes money(2 * sizeof(InvestorMoneyField));
  // The second record's fields are at its start plus their own offset, so Available is at 448 +
  // 168 = 616. Checking the second and not the first proves the stride: there is no separator or
  // padding between records.
  money.Text(11, "A1").Double(168, 1.0).Text(448 + 11, "A2").Double(448 + 168, 2.0);
  EXPECT_STREQ(money.As<InvestorMoneyField>(448).AccountID, "A2");
  EXPECT_EQ(money.As<InvestorMoneyField>(448).Available, 2.0);

  WireBytes groups(2 * sizeof(AccountGroupMoneyField));
  groups.Text(368 + 8, "G2").Double(368 + 72, 3.0);
  EXPECT_STREQ(groups.As<AccountGroupMoneyField>(368).GroupKey, "G2");
  EXPECT_EQ(groups.As<AccountGroupMoneyField>(368).totalnet, 3.0);
}

TEST(KVMonitorRecords, TextsAreGbkBytes) {
  RiskNoticeField notice{};
  std::strcpy(notice.Message, "强平");
  // The one-byte kind at 24 comes directly before the message at 25, so the text starts at an odd
  // offset.
  notice.Kind = KVRiskNoticeKind::MessageA;
  const WireBytes wire = WireBytes::Of(notice);
  EXPECT_EQ(wire.ByteAt(24), 'A');
  // Two characters of two bytes each and the terminator. This holds only if the compiler encodes
  // string literals as GBK; in UTF-8 the same text would take six bytes before its terminator.
  const unsigned char gbk[] = {0xC7, 0xBF, 0xC6, 0xBD, 0x00};
  for (size_t k = 0; k < sizeof(gbk); ++k) EXPECT_EQ(wire.ByteAt(25 + k), gbk[k]) << k;
}

TEST(KVMonitorRecords, QryInstrumentCarriesTheCacheStampAfterTheFilter) {
  QryInstrumentField request{};
  // The request embeds a whole 400-byte InstrumentField as its filter, so a change to that
  // record's size would move the stamp behind it.
  std::strcpy(request.Instrument.InstrumentID, "cu2409");
  // Date and time are plain decimal numbers, not text: 20240605 is 5 June 2024 and 153000 is
  // 15:30:00.
  request.CacheDate = 20240605;
  request.CacheTime = 153000;
  const WireBytes wire = WireBytes::Of(request);
  EXPECT_EQ(wire.TextAt(0), "cu2409");
  EXPECT_EQ(wire.UInt32At(400), 20240605u);
  EXPECT_EQ(wire.UInt32At(404), 153000u);
}
