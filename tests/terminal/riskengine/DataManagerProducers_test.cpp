// Every producer: the one message it queues (type and fields) and the log
// line it writes first, or that it writes none.
#include <cstdio>
#include <functional>
#include <set>

#include "CommonHelpers.h"
#include "DataManagerTestSupport.h"
#include "MarketInfo.h"
#include "PositionFilter.h"

namespace {

// The widths pad on the left, so "Adm" gets five leading spaces, which the search for "[
// Adm][" below relies on. They are minimum widths: a name longer than 12 characters is written in
// full. The second bracket holds ten spaces because that field is empty.
std::string AdmLine(const char* name, const char* text) {
  char line[512];
  std::snprintf(line, sizeof(line), "<app>[%8s][%10s][%12s] - %s", "Adm", "", name, text);
  return line;
}

// One row of the table: a call, the message it must queue and the log line it must write. The test
// runs the rows in order on one DataManager, so a row must not depend on its messages having been
// applied.
struct ProducerCase {
  // Shown by SCOPED_TRACE when a check fails, which is the only way to tell which row it came
  // from.
  const char* what;
  std::function<void(DataManager&)> produce;
  AdmMsgType type;
  // Looks at the fields that this type uses. The type itself is compared by the test before this
  // runs.
  std::function<void(AdmMsg&)> check;
  const char* tag;   // null: no line
  const char* text;  // the line's message
};

// Some producers print the handle in hexadecimal, so the expected texts "0x1234abcd" in the table
// must change together with this value.
constexpr WndHandle kWnd = 0x1234abcd;

// The account is the only part that varies. Instrument rb2410 and volume 3 are fixed, and the
// single operation position row checks that 3.
InvestorPositionField PositionRecord(const char* accountId) {
  InvestorPositionField record{};
  CopyText(record.InvestorID, accountId);
  CopyText(record.InstrumentID, "rb2410");
  record.Volume = 3;
  return record;
}

// Static, so the address handed to the producers stays valid after the call returns. Each call
// refills the same object with the same values, which makes repeated use harmless.
MarketInfo& Quote() {
  static MarketInfo quote;
  // Zeroed first, so quote fields that are not set here do not hold leftover stack values.
  DepthMarketData data{};
  CopyText(data.InstrumentID, "rb2410");
  CopyText(data.UpdateTime, "10:01:02");
  data.LastPrice = 3512.5;
  quote.SetDepthMarketData(&data);
  return quote;
}

// Seven of the eight values appear in the expected log line "[acctyp:2][acc:V01]...". The sort
// mode does not, so the select row reads it from the payload instead.
PositionFilter Filter() {
  PositionFilter filter;
  filter.accountKind = 2;
  filter.account = "V01";
  filter.instrument = "rb*";
  filter.product = "rb";
  filter.side = "买";
  filter.hedge = "投机";
  filter.exchange = "全部";
  filter.sortMode = 3;
  return filter;
}

// For requests whose main content is the window to be answered. Rows with more fields call it
// first and then check the rest.
void ExpectWindow(AdmMsg& message) { EXPECT_EQ(message.ReplyWnd, kWnd); }
// For bare signals: besides the absent record, the reply window must be zero, so a handle set by
// mistake is noticed.
void ExpectNothing(AdmMsg& message) {
  EXPECT_FALSE(message.Payload.HasRecord());
  EXPECT_EQ(message.ReplyWnd, 0u);
}
// For requests that carry an account or another text together with the window that waits for the
// answer.
void ExpectText(AdmMsg& message, const char* text) {
  EXPECT_STREQ(message.Text.c_str(), text);
  EXPECT_EQ(message.ReplyWnd, kWnd);
}

// Only its address matters; the value is never read. At file scope it can be named in both lambdas
// of a row without a capture, and both see the same address.
int g_cookie = 0;

// The records below are locals, so the lambdas capture them by value. A capture by reference would
// dangle once the table is returned, because the producers run later in the test.
std::vector<ProducerCase> Cases() {
  InvestorMoneyField money{};
  CopyText(money.AccountID, "V01");
  AccountAmountField amount{};
  CopyText(amount.AccountID, "V02");
  // Used by two rows that log differently: the pool row writes this name, the end of the pools
  // only "-".
  PoolInfoField pool{};
  CopyText(pool.PoolName, "池一");
  RiskPlanField plan{};
  plan.RiskPlanId = 7;
  CopyText(plan.RiskPlanName, "方案");
  // The row's check tests only the kind of the record. That the name is passed on shows in the log
  // line, which must read "方案二".
  RiskPlanUpdateField planUpdate{};
  CopyText(planUpdate.Name, "方案二");
  QryNetValue2RiskPlanField bandUpdate{};
  CopyText(bandUpdate.InvestorID, "V03");
  // The band row logs both texts as "Inves:V04,brk:9999", while the end of the bands logs the
  // investor alone.
  NetValue2RiskPlanField band{};
  CopyText(band.InvestorID, "V04");
  CopyText(band.BrokerID, "9999");
  ProductLimitForbidField limit{};
  CopyText(limit.ProductID, "rb");
  ClosePositionField order{};
  CopyText(order.InstrumentID, "rb2410");
  GroupedPositionFilter grouped;
  grouped[0] = "全部";

  // Rows without a log line pass a null tag and an empty text. The test looks at the tag first, so
  // that empty text is never compared.
  return {
      {"quote released", [](DataManager& d) { d.RtnMarketToQueue(&Quote()); }, AdmMsgType::RtnMarket,
       [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<MarketInfo>()->m_DepthMarketData.LastPrice, 3512.5); }, nullptr, ""},
      {"quote arrived", [](DataManager& d) { d.RtnMarketPriceToQueue(&Quote()); }, AdmMsgType::RtnMarketPrice,
       [](AdmMsg& m) {
         // An arrived quote travels without the whole MarketInfo: the price sits in the message's
         // number, the update time in its text and the instrument in the payload string. The
         // released quote above carries the full record instead.
         EXPECT_EQ(m.GetDouble(), 3512.5);
         EXPECT_STREQ(m.Text.c_str(), "10:01:02");
         EXPECT_STREQ(m.Payload.Get<Kelvo_String>()->c_str(), "rb2410");
       },
       nullptr, ""},
      {"money batch",
       [money](DataManager& d) {
         // The list is local to the call and gone when the message is checked, so the message must
         // hold a list of its own.
         InvestorMoneyList list;
         list.UpsertMoney(money);
         d.RtnMonToQueue(list);
       },
       AdmMsgType::RtnMon, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<InvestorMoneyList>()->MoneyCount(), 1u); },
       "RtnMonToQueue", "-"},
      {"money answer", [money](DataManager& d) { d.SendRspQryMon(money); }, AdmMsgType::RspQryMon,
       [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<InvestorMoneyField>()->AccountID, "V01"); }, "SendRspQryMon",
       "-"},
      {"operation positions pushed",
       [](DataManager& d) {
         // Built inside the lambda because ownership moves into the producer. A map captured from
         // outside would be used up by the first call, and a unique_ptr capture could not be
         // stored in a std::function.
         auto map = std::make_unique<InvestorPositionMap>();
         map->Add(PositionRecord("V01"));
         d.RtnVirPosToQueue(std::move(map));
       },
       AdmMsgType::RtnVirPos, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<InvestorPositionMap>()->Count(), 1); },
       "RtnPosToQueue", "Rtn VirPos"},
      {"fund positions pushed",
       [](DataManager& d) {
         // Both records have the same instrument and differ only in the account, so a count of 2
         // shows that the map keeps accounts apart.
         InvestorPositionMap map;
         map.Add(PositionRecord("F01"));
         map.Add(PositionRecord("F02"));
         d.RtnRealPosToQueue(map);
       },
       AdmMsgType::RtnRealPos, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<InvestorPositionMap>()->Count(), 2); },
       "RtnPosToQueue", "Rtn RealPos"},
      {"amount", [amount](DataManager& d) { d.RtnAmoToQueue(amount); }, AdmMsgType::RtnAmo,
       [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<AccountAmountField>()->AccountID, "V02"); }, "RtnAmoToQueue",
       "V02"},
      {"operation position answer", [](DataManager& d) { d.RspQryposToQueue({PositionRecord("V01")}); },
       AdmMsgType::RspQryVirPos, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<PositionQueryList>()->size(), 1u); },
       "RspQryposToQueue", "-"},
      {"fund position answer",
       [](DataManager& d) { d.RspQryRealPosToQueue({PositionRecord("F01"), PositionRecord("F02")}); },
       AdmMsgType::RspQryRealPos, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<PositionQueryList>()->size(), 2u); },
       nullptr, ""},
      {"pool end", [pool](DataManager& d) { d.RspPoolFin(pool); }, AdmMsgType::RspPoolFin,
       [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<PoolInfoField>()); }, "RspPoolFin", "-"},
      {"pool row", [pool](DataManager& d) { d.RspPoolToQueue(pool); }, AdmMsgType::RspPool,
       [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<PoolInfoField>()->PoolName, "池一"); }, "RspPoolToQueue", "池一"},
      {"plan row", [plan](DataManager& d) { d.RspPlanToQueue(plan, 41); }, AdmMsgType::RspPlan,
       [](AdmMsg& m) {
         // The plan row sends 41 and the plan end 42, so an id that was mixed up or left at a
         // default does not pass. The id is not part of the log line.
         EXPECT_EQ(m.Id, 41);
         EXPECT_EQ(m.Payload.Get<RiskPlanField>()->RiskPlanId, 7);
       },
       "RspPlanToQueue", "7,方案"},
      {"plan end", [plan](DataManager& d) { d.RspPlanFin(plan, 42); }, AdmMsgType::RspPlanFin,
       [](AdmMsg& m) {
         // The record is sent with the end message too, though only its type is checked here.
         EXPECT_EQ(m.Id, 42);
         EXPECT_TRUE(m.Payload.Holds<RiskPlanField>());
       },
       "RspPlanFin", "-"},
      {"plan pushed", [planUpdate](DataManager& d) { d.RtnPlanUpdateToQueue(planUpdate); }, AdmMsgType::RtnPlanUpdate,
       [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<RiskPlanUpdateField>()); }, "RtnPlanUpdateToQueue", "方案二"},
      {"band pushed", [bandUpdate](DataManager& d) { d.RtnNet2PlanUpdateToQueue(bandUpdate); },
       AdmMsgType::RtnNet2PlanUpdate, [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<QryNetValue2RiskPlanField>()); },
       "RtnNet2PlanUpdateToQueue", "V03"},
      {"band row", [band](DataManager& d) { d.RspNet2PlanToQueue(band); }, AdmMsgType::RspNet2Plan,
       [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<NetValue2RiskPlanField>()); }, "RspNet2PlanToQueue",
       "Inves:V04,brk:9999"},
      {"band end", [band](DataManager& d) { d.RspNet2PlanFinToQueue(band); }, AdmMsgType::RspNet2PlanFin,
       [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<NetValue2RiskPlanField>()); }, "RspNet2PlanFinToQueue", "V04"},
      {"single operation position", [](DataManager& d) { d.RspSinglePosToQueue(PositionRecord("V05")); },
       AdmMsgType::RspSinglePos, [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<InvestorPositionField>()->Volume, 3); },
       "RspSinglePosToQueue", "V05,V05"},
      {"single fund position", [](DataManager& d) { d.RspSingleRealPosToQueue(PositionRecord("F05")); },
       AdmMsgType::RspSingleRealPos, [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<InvestorPositionField>()); },
       nullptr, ""},
      {"operation positions end", [](DataManager& d) { d.RspQryPosFinToQueue(); }, AdmMsgType::RspQryPosFin,
       ExpectNothing, "RspQryPosFinToQueue", "-"},
      {"fund positions end", [](DataManager& d) { d.RspQryRealPosFinToQueue(); }, AdmMsgType::RspQryRealPosFin,
       ExpectNothing, nullptr, ""},
      {"drop before a re-query", [](DataManager& d) { d.DropAccountSelectedPosToQueue("F06"); },
       AdmMsgType::DropAccountSelectedPos, [](AdmMsg& m) { EXPECT_STREQ(m.Text.c_str(), "F06"); }, nullptr, ""},
      {"operation account",
       [](DataManager& d) {
         // Null is enough for both constructor arguments, as only the account id is read back. The
         // account is moved into the producer, so the lambda creates a fresh one per call.
         auto account = std::make_unique<VirtualAccount>(nullptr, nullptr);
         account->accountId = "V07";
         d.VirAccToQueue(std::move(account));
       },
       AdmMsgType::VirAcc, [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<VirtualAccount>()->accountId.c_str(), "V07"); },
       "VirAccToQueue", "V07"},
      {"fund account",
       [](DataManager& d) {
         // Unlike the operation account, this one is passed as a plain object and ends with the
         // lambda, so the message needs its own account for the check to read.
         RealAccount account(nullptr);
         account.accountId = "F07";
         d.RealAccToQueue(account);
       },
       AdmMsgType::RealAcc, [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<RealAccount>()->accountId.c_str(), "F07"); },
       nullptr, ""},
      {"plan rows asked", [](DataManager& d) { d.WndQryPlanToQueue(kWnd); }, AdmMsgType::WndQryPlan, ExpectWindow,
       "WndQryPlanToQueue", "-"},
      {"plan values asked", [](DataManager& d) { d.WndQryValueToQueue(kWnd); }, AdmMsgType::WndQryValue,
       ExpectWindow, "WndQryValueToQueue", "-"},
      {"plan view", [](DataManager& d) { d.SetVirPlanWndToQueue(kWnd); }, AdmMsgType::SetVirPlanWnd, ExpectWindow,
       nullptr, ""},
      {"login again", [](DataManager& d) { d.RspLoginToQueu(); }, AdmMsgType::RspLogin, ExpectNothing,
       "RspLoginToQueu", "-"},
      {"server time of the login", [](DataManager& d) { d.ReqCuurrTm(36000); }, AdmMsgType::ReqCurrTime,
       [](AdmMsg& m) { EXPECT_EQ(*m.Payload.Get<int32_t>(), 36000); }, "ReqCuurrTm", "36000"},
      {"trading day", [](DataManager& d) { d.ReqSetTradingDay(20240606); }, AdmMsgType::ReqSetTradingDay,
       [](AdmMsg& m) { EXPECT_EQ(*m.Payload.Get<int32_t>(), 20240606); }, "ReqSetTradingDay", "20240606"},
      {"shown account", [](DataManager& d) { d.ChangeAccInfo(1, "F08"); }, AdmMsgType::ChangeAccInfo,
       [](AdmMsg& m) {
         // The number travels in Id and the account in Text, and the log line joins them as
         // "1,F08".
         EXPECT_EQ(m.Id, 1);
         EXPECT_STREQ(m.Text.c_str(), "F08");
       },
       "ChangeAccInfo", "1,F08"},
      {"account view", [](DataManager& d) { d.SetAccInfoWndToQueue(kWnd); }, AdmMsgType::SetAccInfoWnd, ExpectWindow,
       "Set AccInfo wnd", "0x1234abcd"},
      {"operation view", [](DataManager& d) { d.SetVirAccWndToQueue(kWnd); }, AdmMsgType::SetVirAccWnd, ExpectWindow,
       "set vir wnd", "0x1234abcd"},
      {"selection view", [](DataManager& d) { d.SetTotalWndToQueue(kWnd); }, AdmMsgType::SetTotalWnd, ExpectWindow,
       "Set total wnd", "0x1234abcd"},
      {"operation summary", [](DataManager& d) { d.SetVirPosWndToQueue(kWnd); }, AdmMsgType::SetVirPosWnd,
       ExpectWindow, "set vir pos wnd", "0x1234abcd"},
      {"fund summary", [](DataManager& d) { d.SetRealPosWndToQueue(kWnd); }, AdmMsgType::SetRealPosWnd, ExpectWindow,
       nullptr, ""},
      {"risk view", [](DataManager& d) { d.SetRiskWndToQueue(kWnd); }, AdmMsgType::SetRiskWnd, ExpectWindow,
       "set risk wnd", "0x1234abcd"},
      {"market view", [](DataManager& d) { d.SetMkWndToQueue(kWnd); }, AdmMsgType::SetMkWnd, ExpectWindow,
       "Req set mk wnd", "0x1234abcd"},
      {"price-limit view", [](DataManager& d) { d.SetProductLimitWndToQueue(kWnd); }, AdmMsgType::SetProductLimitWnd,
       ExpectWindow, nullptr, ""},
      {"account percents", [](DataManager& d) { d.SetGlConfigToQueue(80, 90); }, AdmMsgType::SetGlConfig,
       [](AdmMsg& m) {
         // The log line shows only the first percentage, so the 90 can be verified nowhere but in
         // Int2.
         EXPECT_EQ(m.Int1, 80);
         EXPECT_EQ(m.Int2, 90);
       },
       "set gl config", "80"},
      {"product percents", [](DataManager& d) { d.SetRiskConfigToQueue(70, 60); }, AdmMsgType::SetRiskConfig,
       [](AdmMsg& m) {
         // The order matters: the first argument belongs in Int1, the second in Int2. Different
         // values, 70 and 60, make a swap visible, and here the log line holds both.
         EXPECT_EQ(m.Int1, 70);
         EXPECT_EQ(m.Int2, 60);
       },
       "set risk config", "70,60"},
      {"global profit ratio", [](DataManager& d) { d.SetGlobalProfitRatioToQueue(-12.75); },
       AdmMsgType::SetGlobalProfitRatio,
       [](AdmMsg& m) {
         // -12.75 is 0xC029800000000000: all its set bits are high.
         EXPECT_EQ(m.Int3, 0);
         // The upper 32 bits travel in Int4 and the lower ones in Int3. The top bit is set for a
         // negative number, so the half is compared as unsigned. GetDouble must join both halves
         // back to exactly -12.75.
         EXPECT_EQ(static_cast<uint32_t>(m.Int4), 0xC0298000u);
         EXPECT_EQ(m.GetDouble(), -12.75);
       },
       nullptr, ""},
      {"product profit ratio", [](DataManager& d) { d.SetProductProfitRatioToQueue("cu", 0.1); },
       AdmMsgType::SetProductProfitRatio,
       [](AdmMsg& m) {
         // 0.1 is 0x3FB999999999999A.
         EXPECT_EQ(static_cast<uint32_t>(m.Int3), 0x9999999Au);
         // With bits set in both halves, this value catches a lost or swapped lower half, which
         // the zero half of -12.75 could not show on its own. The product goes along in Text.
         EXPECT_EQ(static_cast<uint32_t>(m.Int4), 0x3FB99999u);
         EXPECT_STREQ(m.Text.c_str(), "cu");
       },
       nullptr, ""},
      {"all accounts", [](DataManager& d) { d.ReqAllAccountToQueue(kWnd, "导出"); }, AdmMsgType::ReqAllAccount,
       [](AdmMsg& m) { ExpectText(m, "导出"); }, nullptr, ""},
      {"speculation close", [](DataManager& d) { d.ReqClearSpecPosToQueue(kWnd, "V09"); },
       AdmMsgType::ReqClearSpecPos, [](AdmMsg& m) { ExpectText(m, "V09"); }, nullptr, ""},
      {"hedge close", [](DataManager& d) { d.ReqClearHedgePosToQueue(kWnd, "V10"); }, AdmMsgType::ReqClearHedgePos,
       [](AdmMsg& m) { ExpectText(m, "V10"); }, nullptr, ""},
      {"stop-profit close", [](DataManager& d) { d.ReqStopProfitCloseToQueue(kWnd, "V11"); },
       AdmMsgType::ReqStopProfitClose, [](AdmMsg& m) { ExpectText(m, "V11"); }, nullptr, ""},
      {"account positions", [](DataManager& d) { d.ReqAccountPosToQueue(kWnd, "V12", &g_cookie); },
       AdmMsgType::ReqAccountPos,
       [](AdmMsg& m) {
         // Three things travel side by side: the account in Text, the window in ReplyWnd and the
         // caller's pointer in Cookie.
         ExpectText(m, "V12");
         EXPECT_EQ(m.Cookie, &g_cookie);
         // The cookie is handed through as a bare address and must not be packed as a record. The
         // message therefore does not own what it points to.
         EXPECT_FALSE(m.Payload.HasRecord());
       },
       nullptr, ""},
      {"held instruments", [](DataManager& d) { d.ReqHeldInstrumentsToQueue(kWnd); }, AdmMsgType::ReqHeldInstruments,
       ExpectWindow, nullptr, ""},
      {"ratios", [](DataManager& d) { d.ReqVirAccRatiosToQueue(kWnd); }, AdmMsgType::ReqVirAccRatios, ExpectWindow,
       nullptr, ""},
      {"grouped positions", [grouped](DataManager& d) { d.ReqGroupPosToQueue(kWnd, grouped); },
       AdmMsgType::ReqGroupPos,
       [](AdmMsg& m) {
         // The filter is an indexed set of texts. Only entry 0 was filled, so this is the one
         // entry compared.
         ExpectWindow(m);
         EXPECT_STREQ((*m.Payload.Get<GroupedPositionFilter>())[0].c_str(), "全部");
       },
       nullptr, ""},
      {"server time", [](DataManager& d) { d.SetServerTimeToQueue(37230); }, AdmMsgType::SetServerTime,
       [](AdmMsg& m) { EXPECT_EQ(m.Time, 37230); }, nullptr, ""},
      {"exposure", [](DataManager& d) { d.ReqVirAccDataToQueue(kWnd); }, AdmMsgType::ReqVirAccData, ExpectWindow,
       nullptr, ""},
      {"price limit", [limit](DataManager& d) { d.ProductLimitToQueue(limit); }, AdmMsgType::ProductLimit,
       [](AdmMsg& m) { EXPECT_STREQ(m.Payload.Get<ProductLimitForbidField>()->ProductID, "rb"); }, nullptr, ""},
      {"price limits again", [](DataManager& d) { d.ReCheckProductLimitToQueue(); }, AdmMsgType::ReCheckProductLimit,
       ExpectNothing, nullptr, ""},
      {"price limits cleared", [](DataManager& d) { d.ClearProductLimitToQueue(); }, AdmMsgType::ClearProductLimit,
       ExpectNothing, nullptr, ""},
      {"close order", [order](DataManager& d) { d.CloseOrderToQueue(order, 1, kWnd); }, AdmMsgType::CloseOrder,
       [](AdmMsg& m) {
         // The order itself is the payload, while the number passed beside it goes to Int2 and the
         // window to ReplyWnd.
         ExpectWindow(m);
         EXPECT_EQ(m.Int2, 1);
         EXPECT_STREQ(m.Payload.Get<ClosePositionField>()->InstrumentID, "rb2410");
       },
       nullptr, ""},
      {"instrument summary", [](DataManager& d) { d.ReqAllVirPosToQueue(kWnd, true); }, AdmMsgType::ReqAllVirPos,
       [](AdmMsg& m) {
         // The bool arrives as the number 1. The product summary further down sends false and
         // expects 0, so between them the two rows cover both values.
         ExpectWindow(m);
         EXPECT_EQ(m.Flag, 1);
       },
       "req all vir pos", "-"},
      {"select", [](DataManager& d) { d.ReqSelectPosToQueue(Filter()); }, AdmMsgType::ReqSelectPos,
       [](AdmMsg& m) { EXPECT_EQ(m.Payload.Get<PositionFilter>()->sortMode, 3); }, "req select pos",
       "[acctyp:2][acc:V01][Ins:rb*][pro:rb][dir:买][hed:投机][exg:全部]"},
      {"visible rows", [](DataManager& d) { d.ReqPosSelRowsToQueue(100, 199); }, AdmMsgType::ReqPosSelRows,
       [](AdmMsg& m) {
         // The first and last row of the visible range, 100 and 199, keep their order in Int1 and
         // Int2.
         EXPECT_EQ(m.Int1, 100);
         EXPECT_EQ(m.Int2, 199);
       },
       nullptr, ""},
      {"export", [](DataManager& d) { d.ReqPosSelExportToQueue(&g_cookie); }, AdmMsgType::ReqPosSelExport,
       [](AdmMsg& m) {
         // As with the account positions, the pointer goes through Cookie and no record is
         // attached.
         EXPECT_EQ(m.Cookie, &g_cookie);
         EXPECT_FALSE(m.Payload.HasRecord());
       },
       nullptr, ""},
      {"export of all panes", [](DataManager& d) { d.ReqPosSelExportAllToQueue("/tmp/全部"); },
       AdmMsgType::ReqPosSelExportAll, [](AdmMsg& m) { EXPECT_STREQ(m.Text.c_str(), "/tmp/全部"); }, nullptr, ""},
      {"sort", [](DataManager& d) { d.SetSelectPosFilterToQueue(Filter()); }, AdmMsgType::SetSelectPosFilter,
       [](AdmMsg& m) { EXPECT_TRUE(m.Payload.Holds<PositionFilter>()); }, "req select pos",
       "[acctyp:2][acc:V01][Ins:rb*][pro:rb][dir:买][hed:投机][exg:全部]"},
      {"product summary", [](DataManager& d) { d.ReqAllVirPosByProductToQueue(kWnd, false); },
       AdmMsgType::ReqAllVirPosByProduct,
       [](AdmMsg& m) {
         // Unlike the fund summary below, which checks only its flag, this row checks the window
         // as well.
         ExpectWindow(m);
         EXPECT_EQ(m.Flag, 0);
       },
       "req all VirPos Porduct", "-"},
      {"fund summary dropped", [](DataManager& d) { d.RefreshRealPosByProductToQueue(kWnd); },
       AdmMsgType::RefreshRealPosByProduct, ExpectWindow, nullptr, ""},
      {"fund summary", [](DataManager& d) { d.ReqRealPosByProductToQueue(kWnd, true); },
       AdmMsgType::ReqRealPosByProduct, [](AdmMsg& m) { EXPECT_EQ(m.Flag, 1); }, nullptr, ""},
      {"product rows", [](DataManager& d) { d.ReqVirPosProductRefreshToQueue(kWnd); },
       AdmMsgType::ReqVirPosProductRefresh, ExpectWindow, nullptr, ""},
      {"instrument rows", [](DataManager& d) { d.ReqVirPosInstrumentRefreshToQueue(kWnd); },
       AdmMsgType::ReqVirPosInstrumentRefresh, ExpectWindow, nullptr, ""},
      {"fund rows", [](DataManager& d) { d.PostRealPosProductRefresh(kWnd); }, AdmMsgType::ReqRealPosProductRefresh,
       ExpectWindow, nullptr, ""},
  };
}

// Messages are taken from the queue instead of being run, so the engine applies nothing and each
// row sees just what its producer queued.
TEST_F(DataManagerTest, EveryProducerQueuesOneMessageOfItsTypeAndWritesItsLine) {
  std::set<AdmMsgType> covered;
  for (const ProducerCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Counted before the call, because the log grows over the whole loop and earlier rows have
    // already written to it.
    const int admLines = LogCount("[     Adm][");
    // The same line can occur twice: the select and the sort row write an identical "req select
    // pos" line. So the test expects one more than before, not exactly one.
    const int sameLines = c.tag ? LogCount(AdmLine(c.tag, c.text)) : 0;
    c.produce(*m_dm);
    std::unique_ptr<AdmMsg> message = m_dm->TakeQueued();
    // Must stop the test here, since the checks below dereference the message.
    ASSERT_NE(message, nullptr);
    // A second take has to find the queue empty. This proves that one call queues exactly one
    // message, and it leaves nothing behind for the next row.
    EXPECT_EQ(m_dm->TakeQueued(), nullptr);
    EXPECT_EQ(message->Type, c.type);
    c.check(*message);
    if (c.tag) {
      EXPECT_EQ(LogCount(AdmLine(c.tag, c.text)), sameLines + 1);
    } else {
      // Without a tag there is no particular line to look for, so the count of lines with the
      // "Adm" field must stay the same.
      EXPECT_EQ(LogCount("[     Adm]["), admLines);
    }
    // A set, so two rows of the same type count once and cannot hide a type that has no row.
    covered.insert(c.type);
  }
  // Every type but the two reserved numbers and the engine's own slices of
  // the plans' full pass has a producer.
  EXPECT_EQ(covered.size(), static_cast<size_t>(kAdmMsgTypeCount - 3));
}

// Spot checks along the numbering: a name table that slipped by one entry would give a wrong name
// at a later number.
TEST(AdmMsgTypeNames, NamesFollowTheNumbers) {
  EXPECT_STREQ(AdmMsgTypeName(AdmMsgType::RtnMarket), "RtnMarket");
  // A reserved number still has a name of its own and does not fall back to "unknown".
  EXPECT_STREQ(AdmMsgTypeName(AdmMsgType::Reserved52), "Reserved52");
  EXPECT_STREQ(AdmMsgTypeName(AdmMsgType::ReqRealPosProductRefresh), "ReqRealPosProductRefresh");
  EXPECT_STREQ(AdmMsgTypeName(static_cast<AdmMsgType>(75)), "unknown");
  // A negative number needs its own check, because a test against the upper end alone would let it
  // index in front of the names.
  EXPECT_STREQ(AdmMsgTypeName(static_cast<AdmMsgType>(-1)), "unknown");
}

}  // namespace
