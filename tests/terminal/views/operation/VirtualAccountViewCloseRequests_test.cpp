// The close requests the operation-account pane makes of the risk engine's
// answers 1207 and 1208, as the scripted risk server receives them through
// the real wrapper and client library on loopback; and the share count the
// server sends outside any query (1155).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "PositionSnapshot.h"
#include "RiskServerSessionSupport.h"
#include "ServerCloseRequests.h"
#include "SessionTestSupport.h"
#include "SystemConfigItem.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

// The type number of the marker request in Received(); its arrival tells the test that every close
// sent earlier on the link has arrived too.
constexpr uint32_t kMsgUpdAccountStatus = 0x40015;
constexpr uint32_t kMsgAccountAmountAnswer = 0x20040016;

// A box of the pane may run what the test wants while it is up, as a modal box lets the world go on.
class HookedPrompt : public ScriptedPrompt {
 public:
  int Information(const char* text, const char* caption) override {
    const int answer = ScriptedPrompt::Information(text, caption);
    // The answer is fetched before the hook runs, so whatever the hook does, the pane gets the
    // scripted answer for this box.
    if (onBox) onBox(text);
    return answer;
  }
  std::function<void(const std::string&)> onBox;
};

// One part of a position as the engine's snapshot copies it.
struct Held {
  const char* instrument;
  char direction;
  // Today's lots are part of the total, not added to it: 5 with 2 today means 3 from earlier days.
  // The hedge fields below work the same way.
  int speculation, speculationToday, speculationFrozen;
  int hedge, hedgeToday, hedgeFrozen;
  // An explicit 0 lets a case claim a total of 0 while its parts still hold lots.
  int volume = -1;  // -1: speculation + hedge
};

using Sent = ReceivedClose;

// Runs the pane against a live session. Answer() hands the pane a snapshot, Received() reads what
// came out at the server's end, and TakeBoxes() reads what the user would have been told. The last
// two return only what is new since their previous call, so one test can play several answers in a
// row.
class CloseRequestsTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    // One instrument for each exchange in the cases: SHFE and INE positions are closed as today's
    // and earlier lots separately, DCE positions in one request.
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("sc2410", "sc", "INE"));
    m_instruments->AddInstrument(MakeFutures("m2409", "m", "DCE"));
    // Has to come before MakeView(), whose context takes the cache centre from
    // GetAppCacheCenter().
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), "user risk01 pass01\n", &m_publicData,
                                               m_instruments.get(), m_dm, &error))
        << error;
    m_account = AddAccount("v1");
    MakeView([this](VirtualAccountViewContext& context) {
      context.monitorApi = m_session.Api();
      context.cacheCenter = GetAppCacheCenter();
      context.instruments = m_instruments.get();
    });
    m_session.Api()->RegisterWnd(m_view->GetWnd(), SlotVirtualAccountView);
    m_view->SetPrompt(&m_prompt);
  }
  void TearDown() override {
    // The view goes first because it was given pointers to the session's API, the instruments and
    // the prompt. The application objects are cleared before the fixture frees m_instruments, so
    // no global pointer outlives it.
    m_view.reset();
    m_dm.reset();
    m_session.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    OperationViewTest::TearDown();
  }

  // The cases call this again and again on one m_system, so the value inserted last must be the
  // one in force: the case with 2 runs after cases with 1 and still expects its close to be sent.
  void SetCheckFrozen(int value) {
    auto* item = new SystemConfigItem();
    item->id = 20;
    item->value = value;
    m_system->InsertConfig(item);
  }
  // The engine's answer for v1, handled by the pane.
  void Answer(uint32_t message, const std::vector<Held>& positions) {
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = "v1";
    for (const Held& h : positions) {
      PositionInfo position;
      std::strcpy(position.AccountID, "v1");
      std::strcpy(position.InstrumentID, h.instrument);
      position.Direction = h.direction;
      position.SpecVolume = h.speculation;
      position.TodayVolume = h.speculationToday;
      position.FrozenVolume = h.speculationFrozen;
      position.HedgeVolume = h.hedge;
      position.HedgeTodayVolume = h.hedgeToday;
      position.HedgeFrozenVolume = h.hedgeFrozen;
      // Without an explicit total, 2 speculative and 6 hedge lots give 8.
      position.Volume = h.volume >= 0 ? h.volume : h.speculation + h.hedge;
      snapshot->AddCopy(position);
    }
    Deliver(message, WndPayload(std::move(snapshot)));
  }
  // The close requests the server received since the last call. A request
  // the wrapper sends at once goes after them on the same link, so all the
  // pane sent has arrived once that one has.
  std::vector<Sent> Received() {
    MonitorApi* api = m_session.Api();
    AccountStatusField marker{};
    std::strcpy(marker.InvestorID, "marker");
    // With the link down the pane can have sent nothing more either.
    if (api->IsLoggedIn() && api->ReqUpdAccountStatus(&marker, api->GetRequestID()) == 0)
      EXPECT_TRUE(m_session.Server().WaitFor(kMsgUpdAccountStatus, ++m_markers, 10000));
    std::vector<Sent> out = ReceivedCloses(m_session.Server());
    // ReceivedCloses() returns the whole session's list, so the part already handed out is cut
    // off. After a first case with 2 closes and a second with 1, the list has 3, the first 2 go
    // and 1 is returned. The min keeps the erase within the list if it is shorter than m_seen.
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, out.size())));
    m_seen += out.size();
    return out;
  }
  // Uses m_boxesSeen as a cursor into the prompt's growing list, so a box is reported once.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> texts;
    for (size_t i = m_boxesSeen; i < m_prompt.GetAsked().size(); ++i) texts.push_back(m_prompt.GetAsked()[i].text);
    m_boxesSeen = m_prompt.GetAsked().size();
    return texts;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  HookedPrompt m_prompt;
  VirtualAccount* m_account = nullptr;
  size_t m_markers = 0;
  size_t m_seen = 0;
  size_t m_boxesSeen = 0;
};

}  // namespace

TEST_F(CloseRequestsTest, TheRequestsTheServerReceivesForEachAnswer) {
  const char* const frozenSpec = CVirtualAccountView::kSpecFrozenText;
  const char* const frozenHedge = CVirtualAccountView::kHedgeFrozenText;
  struct Case {
    const char* name;
    uint32_t message;
    // Only 1 turns the frozen check on; 0 and 2 leave it off. The check covers all positions
    // before the first request goes out: a frozen lot in the second position also holds back the
    // first.
    int setting20;  // system setting 20
    std::vector<Held> positions;
    // Instrument, direction, lots, close flag, hedge flag. The direction is the opposite of the
    // one held. Flag '4' closes earlier lots, '3' today's, '1' is the undivided close; the last
    // field is '1' for speculative and '3' for hedge. Long 5 with 2 today gives 5 - 2 = 3 lots
    // with '4', then 2 with '3'. With 2 held and 5 today, today's part is capped at 2 and no
    // request for zero lots follows.
    std::vector<Sent> sent;
    // An empty part is skipped silently, but a total of 0 brings a box. The zz9999 row also has a
    // total of 0 and expects only the instrument box, so the instrument is checked before the
    // volume.
    std::vector<std::string> boxes;
  } cases[] = {
      {"SHFE 5 lots, 2 of them today: yesterday's first", UM_ClearSpecPosData, 0,
       {{"rb2410", '0', 5, 2, 0, 0, 0, 0}},
       {{"rb2410", '1', 3, '4', '1'}, {"rb2410", '1', 2, '3', '1'}}, {}},
      {"INE short, all of it today", UM_ClearSpecPosData, 0,
       {{"sc2410", '1', 4, 4, 0, 0, 0, 0}},
       {{"sc2410", '0', 4, '3', '1'}}, {}},
      {"SHFE with more today than held closes it all as today's", UM_ClearSpecPosData, 0,
       {{"rb2410", '1', 2, 5, 0, 0, 0, 0}},
       {{"rb2410", '0', 2, '3', '1'}}, {}},
      {"DCE: one close of all 5", UM_ClearSpecPosData, 0,
       {{"m2409", '0', 5, 2, 0, 0, 0, 0}},
       {{"m2409", '1', 5, '1', '1'}}, {}},
      {"the hedge clear: hedge volumes and flag 3", UM_ClearHedgePosData, 0,
       {{"rb2410", '1', 2, 0, 0, 6, 1, 0}, {"m2409", '0', 0, 0, 0, 4, 4, 0}},
       {{"rb2410", '0', 5, '4', '3'}, {"rb2410", '0', 1, '3', '3'}, {"m2409", '1', 4, '1', '3'}}, {}},
      {"no speculative lots: skipped without a word", UM_ClearSpecPosData, 0,
       {{"m2409", '0', 0, 0, 0, 3, 0, 0}, {"rb2410", '0', 1, 0, 0, 0, 0, 0}},
       {{"rb2410", '1', 1, '4', '1'}}, {}},
      {"setting 20: one frozen lot anywhere sends nothing", UM_ClearSpecPosData, 1,
       {{"rb2410", '0', 5, 0, 0, 0, 0, 0}, {"m2409", '1', 2, 0, 1, 0, 0, 0}}, {}, {frozenSpec}},
      {"setting 20: the hedge clear looks at hedge frozen lots", UM_ClearHedgePosData, 1,
       {{"m2409", '1', 0, 0, 3, 2, 0, 1}}, {}, {frozenHedge}},
      {"setting 20 on but frozen lots only in the other part", UM_ClearHedgePosData, 1,
       {{"m2409", '1', 0, 0, 3, 2, 0, 0}}, {{"m2409", '0', 2, '1', '3'}}, {}},
      {"setting 20 at 2 is off: frozen lots are closed too", UM_ClearSpecPosData, 2,
       {{"m2409", '1', 2, 0, 2, 0, 0, 0}}, {{"m2409", '0', 2, '1', '1'}}, {}},
      {"total 0: 非法数量, then the next", UM_ClearSpecPosData, 0,
       {{"rb2410", '0', 3, 0, 0, 0, 0, 0, 0}, {"m2409", '0', 2, 0, 0, 0, 0, 0}},
       {{"m2409", '1', 2, '1', '1'}}, {CVirtualAccountView::kBadVolumeText}},
      {"an instrument the store lacks: 合约非法, then the next", UM_ClearSpecPosData, 0,
       {{"zz9999", '0', 3, 0, 0, 0, 0, 0}, {"m2409", '0', 2, 0, 0, 0, 0, 0}},
       {{"m2409", '1', 2, '1', '1'}}, {CVirtualAccountView::kBadInstrumentText}},
  };
  // All cases share one fixture and session, so each round must collect both its closes and its
  // boxes, or they would turn up in the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCheckFrozen(c.setting20);
    Answer(c.message, c.positions);
    EXPECT_EQ(Received(), c.sent);
    EXPECT_EQ(TakeBoxes(), c.boxes);
  }
}

TEST_F(CloseRequestsTest, ALostConnectionStopsTheClearAfterWhatWasSent) {
  // The link drops while the box of the third position is up.
  m_prompt.onBox = [this](const std::string& text) {
    // The hook also runs for the disconnected box that follows; without this test it would try to
    // drop the link a second time.
    if (text != CVirtualAccountView::kBadVolumeText) return;
    // What was sent has arrived before the server hangs up (it would drop what it had not read).
    ASSERT_TRUE(m_session.Server().WaitFor(kMsgClosePosition, 2, 10000));
    m_session.Server().CloseClients();
    // Waits until the client has noticed the hang-up. Returning from the box earlier could let the
    // pane send the fourth close while it still counts as logged in.
    ASSERT_TRUE(sessiontest::PumpUntil([this] { return !m_session.Api()->IsLoggedIn(); }));
  };
  // The first two positions give one close each, the third has a total of 0 and brings the box
  // that drops the link. The fourth finds the link down and ends the clear, so the fifth brings no
  // second box.
  Answer(UM_ClearSpecPosData, {{"m2409", '0', 1, 0, 0, 0, 0, 0},
                               {"rb2410", '1', 2, 0, 0, 0, 0, 0},
                               {"m2409", '1', 0, 0, 0, 0, 0, 0},
                               {"sc2410", '0', 4, 0, 0, 0, 0, 0},
                               {"m2409", '1', 7, 0, 0, 0, 0, 0}});
  EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{CVirtualAccountView::kBadVolumeText,
                                                   CVirtualAccountView::kDisconnectedText}));
  EXPECT_EQ(Received(), (std::vector<Sent>{{"m2409", '1', 1, '1', '1'}, {"rb2410", '0', 2, '4', '1'}}));
  // Disconnected from the start: nothing goes, one box.
  Answer(UM_ClearHedgePosData, {{"m2409", '0', 0, 0, 0, 3, 0, 0}});
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{CVirtualAccountView::kDisconnectedText});
}

TEST_F(CloseRequestsTest, TheShareCountTheServerSendsOutsideAnyQuery) {
  m_system->InsertConfig([] {
    auto* unit = new SystemConfigItem();
    unit->id = 7;
    unit->value = 1;  // 千
    return unit;
  }());
  // The pane is already built, so it has to read the unit again after the setting is inserted.
  m_view->LoadMoneyUnit();
  // The two cells have different sources: unit value is 2500000 / 1000000 shares = 2.5000, total
  // value is 2400000 / 1000 = 2400.000 in thousands.
  m_account->marketValueEquity = 2500000;
  m_account->DanimicProfit = 2400000;
  struct Case {
    int shares;
    const char* sharesText;
    // With 0 shares there is nothing to divide by and the cell shows a dash. The row for -5
    // expects the texts the 0 row left behind, so the order of these rows matters.
    const char* unitValue;
    const char* totalValue;
  } cases[] = {
      {1000000, "1000000", "2.5000", "2400.000千"},
      {0, "0", "-", "2400.000千"},
      {-5, "0", "-", "2400.000千"},  // a negative count changes no cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shares);
    AccountAmountField amount{};
    std::strcpy(amount.AccountID, "v1");
    amount.shar = c.shares;
    ASSERT_TRUE(m_session.Server().Send(kMsgAccountAmountAnswer, riskpeer::Bytes(amount), 0xFFFFFFFFu, 1));
    // The share count is stored whatever it is.
    ASSERT_TRUE(m_session.RunUntil(*m_dm, [&] { return m_account->shares == c.shares; }));
    EXPECT_EQ(Text(m_account, C::Shares), c.sharesText);
    EXPECT_EQ(Text(m_account, C::UnitNetValue), c.unitValue);
    EXPECT_EQ(Text(m_account, C::TotalNetValue), c.totalValue);
  }
}
