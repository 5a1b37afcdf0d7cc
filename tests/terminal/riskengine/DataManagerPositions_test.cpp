// Position pushes and the answers of position queries of both stores.
#include <cstring>

#include "AccountRiskEvent.h"
#include "DataManagerTestSupport.h"
#include "KVMonitorFlags.h"
#include "MarketInfo.h"
#include "PositionLimitState.h"
#include "RealAccountManager.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// The defaults describe five fields, so a call names only what its case varies. Margin is 100 a
// lot, so 7 lots carry 700, and the day's volume equals the total.
InvestorPositionField Record(const char* accountId, const char* instrumentId, char direction, int volume,
                             double price = 3000, int frozen = 0, int32_t entryType = 0, char hedgeFlag = '1') {
  // Value-initialised, so a field not set below reads as zero or as an empty text.
  InvestorPositionField record{};
  CopyText(record.InvestorID, accountId);
  CopyText(record.InstrumentID, instrumentId);
  // Only a "cu" prefix gives product cu. Any other instrument becomes rb, even the unknown "zz01",
  // so a test that needs a third product must extend this choice.
  CopyText(record.ProductID, std::strncmp(instrumentId, "cu", 2) == 0 ? "cu" : "rb");
  record.HedgeFlag = hedgeFlag;
  record.Direction = direction;
  record.Volume = volume;
  record.Margin = 100.0 * volume;
  record.priceByVol = price;
  record.price = price;
  record.todayvol = volume;
  record.FrozenVolume = frozen;
  record.EntryType = entryType;
  return record;
}

class DataManagerPositionsTest : public DataManagerTest {
 protected:
  // The option is added before the linking call, so that it takes part when underlyings are
  // linked. Its underlying is rb2410, the future that most tests here hold.
  void SetUp() override {
    DataManagerTest::SetUp();
    m_instruments->AddInstrument(MakeOption("rb2410C3000", "rb", "SHFE", "rb2410", '1', 3000));
    m_instruments->LinkOptionUnderlyings();
  }
  // Queues the answer and drains the queue at once, so its effects can be read as soon as the call
  // returns. The three helpers below work the same way.
  void AnswerVir(const PositionQueryList& records) {
    m_dm->RspQryposToQueue(records);
    RunQueued();
  }
  void AnswerReal(const PositionQueryList& records) {
    m_dm->RspQryRealPosToQueue(records);
    RunQueued();
  }
  void Single(const InvestorPositionField& record) {
    m_dm->RspSinglePosToQueue(record);
    RunQueued();
  }
  void SingleReal(const InvestorPositionField& record) {
    m_dm->RspSingleRealPosToQueue(record);
    RunQueued();
  }
  // The account is dereferenced unchecked, so it must have been added first. A missing position
  // comes back as null, which callers check before reading fields.
  PositionInfo* Vir(const char* account, const char* instrument, char direction = '0') {
    return m_dm->GetVirAccounts()->GetVirtualAccount(account)->FindPosition(instrument, direction);
  }
  PositionInfo* Real(const char* account, const char* instrument, char direction = '0') {
    return m_dm->GetRealAccounts()->FindRealAccount(account)->GetPosition(instrument, direction);
  }
  // Keeps arrival order and skips messages whose record is not an AccountRiskEvent, so comparing
  // the result checks both the order and the number of events.
  std::vector<int> RiskKinds() {
    std::vector<int> kinds;
    for (size_t i = 0; i < m_risk.received.size(); ++i)
      if (const AccountRiskEvent* event = m_risk.Record<AccountRiskEvent>(i)) kinds.push_back(event->Kind);
    return kinds;
  }
  // Receives risk messages only in a test that passes its handle to SetRiskWndToQueue.
  RecordingWindow m_risk;
};

// Entry type FrozenVolumeOnly limits an answer to the frozen volume on three of the four routes.
// The single operation answer ignores it: it applies the volumes either way and leaves the frozen
// volume alone.
TEST_F(DataManagerPositionsTest, EachAnswerAppliesItsRecordAsItsTableSays) {
  struct Case {
    const char* name;
    // Selects the route in the switch below: 8 and 21 go to the operation account, 9 and 22 to the
    // fund account.
    int type;
    int32_t entryType;
    // Covers total, speculative and today's volume, and also open price and margin, which are
    // expected to move together.
    bool volumesChange;
    bool frozenChanges;
  };
  const Case cases[] = {
      {"full operation answer", 8, 0, true, true},
      {"full operation answer, frozen only", 8, KVPositionEntryType::FrozenVolumeOnly, false, true},
      {"full fund answer", 9, 0, true, true},
      {"full fund answer, frozen only", 9, KVPositionEntryType::FrozenVolumeOnly, false, true},
      {"single operation answer", 21, 0, true, false},
      {"single operation answer, entry type 1", 21, KVPositionEntryType::FrozenVolumeOnly, true, false},
      {"single fund answer", 22, 0, true, true},
      {"single fund answer, frozen only", 22, KVPositionEntryType::FrozenVolumeOnly, false, true},
  };
  AddOperationAccount("V1");
  AddFundAccount("F1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fund = c.type == 9 || c.type == 22;
    const InvestorPositionField first = Record(fund ? "F1" : "V1", "rb2410", '0', 5, 3000, 1);
    fund ? AnswerReal({first}) : AnswerVir({first});
    // The same pointer is read again after the next record, so an answer must update the held
    // position in place instead of replacing it.
    PositionInfo* position = fund ? Real("F1", "rb2410") : Vir("V1", "rb2410");
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->Volume, 5);
    // Differs from the first record in each checked value: 7 against 5 lots, 3100 against 3000,
    // frozen 3 against 1. A field wrongly applied or wrongly skipped therefore shows.
    const InvestorPositionField next = Record(fund ? "F1" : "V1", "rb2410", '0', 7, 3100, 3, c.entryType);
    switch (c.type) {
      case 8: AnswerVir({next}); break;
      case 9: AnswerReal({next}); break;
      case 21: Single(next); break;
      case 22: SingleReal(next); break;
    }
    EXPECT_EQ(position->Volume, c.volumesChange ? 7 : 5);
    EXPECT_EQ(position->SpecVolume, c.volumesChange ? 7 : 5);
    EXPECT_EQ(position->TodayVolume, c.volumesChange ? 7 : 5);
    EXPECT_EQ(position->OpenPrice, c.volumesChange ? 3100 : 3000);
    // At 100 a lot, 7 lots give 700 and the untouched 5 lots give 500.
    EXPECT_EQ(position->Margin, c.volumesChange ? 700 : 500);
    EXPECT_EQ(position->FrozenVolume, c.frozenChanges ? 3 : 1);
    // Fund positions' net volume follows every applied change of the total.
    if (fund) EXPECT_EQ(m_dm->GetRealAccounts()->GetNetVolume("rb"), position->Volume);
    // Back to 5 for the next case.
    const InvestorPositionField reset = Record(fund ? "F1" : "V1", "rb2410", '0', 5, 3000, 1);
    fund ? AnswerReal({reset}) : AnswerVir({reset});
  }
}

// Each record is 2 lots with a margin of 200. Direction '0' loses it in the operation answer and
// in the single fund answer, while direction '1' keeps it.
TEST_F(DataManagerPositionsTest, LongOptionMarginIsZeroedExceptInTheFullFundAnswer) {
  AddOperationAccount("V1");
  AddFundAccount("F1");
  // A second fund account keeps the two fund routes apart, since both would otherwise write to the
  // same position.
  AddFundAccount("F2");
  AnswerVir({Record("V1", "rb2410C3000", '0', 2), Record("V1", "rb2410C3000", '1', 2)});
  AnswerReal({Record("F1", "rb2410C3000", '0', 2)});
  SingleReal(Record("F2", "rb2410C3000", '0', 2));
  EXPECT_EQ(Vir("V1", "rb2410C3000")->Margin, 0);
  EXPECT_EQ(Vir("V1", "rb2410C3000", '1')->Margin, 200);
  EXPECT_EQ(Real("F1", "rb2410C3000")->Margin, 200);
  EXPECT_EQ(Real("F2", "rb2410C3000")->Margin, 0);
}

TEST_F(DataManagerPositionsTest, FullAnswerRaisesProductAndAccountKindsAndKeepsTheProductMarginWhole) {
  // The window and both percentages must be in place before the answer is run, because the limits
  // are evaluated while it is applied.
  m_dm->SetRiskWndToQueue(m_risk.Handle());
  m_dm->SetGlConfigToQueue(80, 80);
  m_dm->SetRiskConfigToQueue(80, 80);
  RunQueued();
  AddOperationAccount("V1");
  VirtualAccount* account = m_dm->GetVirAccounts()->GetVirtualAccount("V1");
  account->positionBalance = 100;  // margin limit: reached by any margin of 100
  // Both this 150 and the 900 that the records add up to lie above the limit of 100.
  account->margin = 150;
  account->positionVolume = 10;  // volume limit: near at 8 or more
  account->AddPositionLimit(new PositionLimitState());
  CopyText(account->positionLimits[0]->ProductID, "rb");
  account->positionLimits[0]->VolumeLimit = 5;
  account->positionLimits[0]->MarginLimit = 1000;
  // Opposite directions of one product are added, not netted: 4 + 5 = 9 lots and 400 + 500 = 900
  // margin. With 80 percent of 10 lots being 8, the account's 9 is near its volume limit but has
  // not reached it.
  const PositionQueryList answer = {Record("V1", "rb2410", '0', 4), Record("V1", "rb2501", '1', 5)};
  AnswerVir(answer);
  // rb: volume 9 of 5 reached; margin 900 of 1,000 near. Account: margin reached, volume near.
  EXPECT_EQ(RiskKinds(), (std::vector<int>{9, 4, 11, 14}));
  EXPECT_EQ(account->GetFlag10(), 1);
  EXPECT_EQ(account->GetFlag11(), 0);
  EXPECT_EQ(account->GetFlag8(), 1);
  EXPECT_EQ(account->GetFlag9(), 0);
  // Repeating the answer must replace the earlier figures. If it added to them, the product would
  // show 1,800 margin and 18 lots.
  AnswerVir(answer);
  EXPECT_DOUBLE_EQ(account->FindPositionLimit("rb")->Margin, 900);
  EXPECT_EQ(account->FindPositionLimit("rb")->Volume, 9);
  EXPECT_EQ(RiskKinds().size(), 8u);  // every result that holds, again

  // One answer carries three bad records: an unknown account, a negative volume and an unknown
  // instrument. Each must leave its own log line, so a rejected record must not end the loop over
  // the rest.
  AnswerVir({Record("NOPE", "rb2410", '0', 1), Record("V1", "rb2410", '0', -1), Record("V1", "zz01", '0', 1)});
  EXPECT_EQ(LogCount("<Error> adm pVirtualAccount is null[NOPE]"), 1);
  EXPECT_EQ(LogCount("[InvestorID:V1][InstrumentID:rb2410][Volume:-1]"), 1);
  EXPECT_EQ(LogCount("<Error> adm no find InstrumentInfo [V1][zz01]"), 1);
}

// The quote arrives while no position exists, so the value can only come from a price the engine
// has kept.
TEST_F(DataManagerPositionsTest, NewOperationPositionIsValuedFromTheKeptQuote) {
  AddOperationAccount("V1");
  MarketInfo quote;
  CopyText(quote.m_DepthMarketData.InstrumentID, "rb2410");
  CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
  quote.m_DepthMarketData.LastPrice = 3010;
  m_dm->RtnMarketToQueue(&quote);
  RunQueued();
  AnswerVir({Record("V1", "rb2410", '0', 10, 3000)});
  PositionInfo* position = Vir("V1", "rb2410");
  ASSERT_NE(position, nullptr);
  // The contract multiplier is 10, so 10 lots at 3010 are worth 301,000. The gain of 10 points
  // gives 10 * 10 * 10 = 1,000 over the 300,000 paid.
  EXPECT_DOUBLE_EQ(position->MarketValue, 3010 * 10 * 10);
  EXPECT_DOUBLE_EQ(position->PositionProfit, 1000);
  EXPECT_DOUBLE_EQ(position->OpenValue, 3000 * 10 * 10);
  EXPECT_DOUBLE_EQ(m_dm->GetVirAccounts()->GetVirtualAccount("V1")->netPositionCost, 300000);
}

// Dropping and querying again must neither count the lots twice, which would give 8, nor leave the
// new position out of the index that quotes use.
TEST_F(DataManagerPositionsTest, ReQueriedFundPositionIsIndexedAndCountedAgain) {
  AddFundAccount("F1");
  AnswerReal({Record("F1", "rb2410", '0', 4)});
  ASSERT_EQ(m_dm->GetRealAccounts()->GetNetVolume("rb"), 4);
  m_dm->DropAccountSelectedPosToQueue("F1");
  RunQueued();
  ASSERT_EQ(Real("F1", "rb2410"), nullptr);
  SingleReal(Record("F1", "rb2410", '0', 4));
  PositionInfo* position = Real("F1", "rb2410");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(m_dm->GetRealAccounts()->GetNetVolume("rb"), 4);
  // Sent after the position was recreated, so a value of 3010 * 4 * 10 = 120,400 shows that the
  // quote finds the new object.
  MarketInfo quote;
  CopyText(quote.m_DepthMarketData.InstrumentID, "rb2410");
  CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
  quote.m_DepthMarketData.LastPrice = 3010;
  m_dm->RtnMarketToQueue(&quote);
  RunQueued();
  EXPECT_DOUBLE_EQ(position->MarketValue, 3010 * 4 * 10);
  // A volume of zero is already logged as an error here, not only a negative one.
  SingleReal(Record("F1", "rb2410", '0', 0));
  EXPECT_EQ(LogCount("<Error>  pMonitorPosition volume <= 0"), 1);
}

}  // namespace

namespace {

// Pushed positions go through the stores, which index them, so the next quote
// revalues them; the operation-account view hears of the push (1241).
TEST_F(DataManagerPositionsTest, PushedPositionsOfBothStoresAreRevaluedByTheNextQuote) {
  RecordingWindow view;
  m_dm->SetVirAccWndToQueue(view.Handle());
  AddOperationAccount("V1");
  AddFundAccount("F1");
  // The operation push takes ownership of its map, so the pointer must not be used after the move.
  // The fund push below takes the map itself.
  auto pushed = std::make_unique<InvestorPositionMap>();
  pushed->Add(Record("V1", "rb2410", '0', 2));
  m_dm->RtnVirPosToQueue(std::move(pushed));
  InvestorPositionMap fund;
  fund.Add(Record("F1", "rb2410", '1', 3));
  m_dm->RtnRealPosToQueue(fund);
  RunQueued();
  size_t changed = 0;
  // Other messages to the view are ignored. Both pushes run in the same drain, so a count of one
  // also means that the fund push sends no such message.
  for (const WndMessage& message : view.received) changed += message.message == UM_VirAccDataChanged;
  EXPECT_EQ(changed, 1u);
  PositionInfo* vir = Vir("V1", "rb2410");
  PositionInfo* real = Real("F1", "rb2410", '1');
  ASSERT_NE(vir, nullptr);
  ASSERT_NE(real, nullptr);
  MarketInfo quote;
  CopyText(quote.m_DepthMarketData.InstrumentID, "rb2410");
  CopyText(quote.m_DepthMarketData.UpdateTime, "10:00:00");
  quote.m_DepthMarketData.LastPrice = 3010;
  m_dm->RtnMarketToQueue(&quote);
  RunQueued();
  EXPECT_DOUBLE_EQ(vir->MarketValue, 3010 * 2 * 10);
  EXPECT_DOUBLE_EQ(vir->PositionProfit, 200);
  EXPECT_DOUBLE_EQ(real->MarketValue, 3010 * 3 * 10);
  // Direction '1' loses when the price rises: 10 points on 3 lots with multiplier 10 give -300.
  EXPECT_DOUBLE_EQ(real->PositionProfit, -300);
}

}  // namespace
