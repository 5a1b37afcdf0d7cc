#pragma once
// What the market-view tests share: config.dat as the upgrader makes it, the
// instrument store, the recording frame with a main window and an
// account-detail window, Md (with the scripted quote front when a test asks
// for it), the view made and initialised as the frame makes it, and handing
// it window messages directly.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CMarketInfoView.h"
#include "CommonHelpers.h"
#include "ConfigObject.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorPositionMap.h"
#include "Kelvo_String.h"
#include "MarketInfo.h"
#include "MarketQuoteReceiver.h"
#include "MarketWndRegistrar.h"
#include "Md.h"
#include "MdApiRecords.h"
#include "MdServerGroup.h"
#include "MdTestSupport.h"
#include "RecordingMainFrame.h"
#include "ScriptedQuoteFront.h"
#include "ServerEntry.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace markettest {

using mdtest::MdTestWindow;
using mdtest::PumpUntil;

// Passed to the view as its risk engine; keeps the window handles it is given, in call order.
class RecordingRegistrar : public MarketWndRegistrar {
 public:
  void SetMkWndToQueue(WndHandle wnd) override { windows.push_back(wnd); }
  std::vector<WndHandle> windows;
};

// A position-valuing view that notes each quote it is given under its name
// in a log the four share.
class RecordingQuoteReceiver : public MarketQuoteReceiver {
 public:
  // The log is borrowed, not owned, and must outlive the receiver. Sharing one log is what lets a
  // test check the order between receivers.
  RecordingQuoteReceiver(const char* name, std::vector<std::string>* calls) : m_name(name), m_calls(calls) {}
  void OnReciveMarket(const MarketInfo& quote) override {
    // Gives entries such as "RealGroup rb2405".
    m_calls->push_back(m_name + " " + quote.m_DepthMarketData.InstrumentID);
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_calls;
};

// The account-detail view's window: keeps the quote copies it is posted.
class AccountInfoWindow : public WndReceiver {
 public:
  AccountInfoWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    // Other messages posted to this window are ignored, so quotes holds market data alone.
    if (message.message != UM_RtnMarketData) return;
    // Take removes the record from the message, and the value is copied, so a test can read it
    // after the message is gone.
    if (auto quote = message.record.Take<DepthMarketData>()) quotes.push_back(*quote);
  }
  std::vector<DepthMarketData> quotes;

 private:
  WndRegistration m_registration;
};

// Owns everything the view works with. The view and Md hold raw pointers into these members, which
// is why the order of making and destroying them matters.
class MarketViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    // Read before the base SetUp and put back after the base TearDown, so a folder changed during
    // the test does not leak into the next one.
    m_programFolder = OsLayer::ProgramFolder();
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    SetWndMessageLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    m_frame.mainWnd = m_main.Handle();
    m_frame.accountInfoWnd = m_account.Handle();
  }
  void TearDown() override {
    // Users go before what they use: the view points to Md, the instruments and the config, and Md
    // points to the config. The front stops only once Md, its client, is gone.
    m_view.reset();
    m_md.reset();
    m_front.Stop();
    m_config.reset();
    m_instruments.reset();
    // Drops messages still queued for windows of this test, so that the next test does not pump
    // them.
    WndSystem::Queue().Clear();
    // The two global log pointers are cleared before the base TearDown, so they do not outlast the
    // test's log.
    SetWndMessageLog(nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
    OsLayer::SetProgramFolder(m_programFolder.c_str());
  }

  // The defaults describe a future with a multiple of 10. For options the tests pass type '2', the
  // underlying's id, and direction '1' for a call or '2' for a put. The returned pointer lets a
  // test set further fields, such as StrikePrice or ExpireDate.
  InstrumentInfo* AddInstrument(const char* id, const char* exchange = "SHFE", char type = '1',
                                const char* underlying = "", char direction = '5', int multiple = 10) {
    auto* instrument = new InstrumentInfo();
    std::strncpy(instrument->InstrumentID, id, sizeof instrument->InstrumentID - 1);
    std::strncpy(instrument->ExchangeID, exchange, sizeof instrument->ExchangeID - 1);
    std::strncpy(instrument->UnderlyingInstrID, underlying, sizeof instrument->UnderlyingInstrID - 1);
    instrument->InstrumentType = type;
    instrument->OPDirect = direction;
    instrument->VolumeMultiple = multiple;
    instrument->PriceTick = 1;
    // Called after the fields above are set and before the store gets the instrument.
    instrument->CompleteLoadedFields();
    m_instruments->AddInstrument(instrument);
    return instrument;
  }

  // Without a front Md has no feeds; with one, a default group serving the
  // main feed (and the global feed when asked), and the stock-index server.
  void MakeView(bool withFront = false, bool withGlobal = false) {
    if (withFront) {
      // A failed ASSERT leaves only MakeView, not the test that called it, and m_view then stays
      // null. The front must start before Server() and the update below ask for its port.
      ASSERT_TRUE(m_front.Start());
      m_config = std::make_unique<ConfigObject>(nullptr, nullptr);
      auto group = std::make_unique<MdServerGroup>();
      group->m_bDefault = 1;
      group->m_strBrokerId = "1002";
      group->AddServer(Server().release());
      m_config->m_MdServerGroups.push_back(std::move(group));
      if (withGlobal) {
        m_config->m_GLServers.push_back(Server());
        m_config->m_nMarketGl = 1;
      }
      // Sends the stock-index feed to the scripted front too, by changing the port of each row in
      // the table.
      ASSERT_EQ(m_db->ExecuteBound("update Stockaddress set port=?", {KelvoDBParam::MakeInt(m_front.Port())}), 0);
    } else {
      // An empty table leaves no stock-index server; m_config also stays null on this path.
      ASSERT_EQ(m_db->Execute("delete from Stockaddress"), 0);
    }
    m_md = std::make_unique<Md>(m_log.get(), m_config.get());
    m_md->SelectMdServerGroup();
    // The context carries plain pointers to the fixture's members, so they all have to outlive the
    // view.
    MarketViewContext context;
    context.frame = &m_frame;
    context.riskEngine = &m_registrar;
    context.db = m_db.get();
    context.log = m_log.get();
    context.md = m_md.get();
    context.instruments = m_instruments.get();
    context.config = m_config.get();
    context.timers = &m_timers;
    m_view = std::make_unique<CMarketInfoView>(context);
    m_view->OnInitialUpdate();
  }

  // Bypasses the queue, so the view's new state can be checked right after the call. The default
  // empty record serves messages without data, and also the test of a quote message that carries
  // none.
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t lParam = 0, intptr_t wParam = 0) {
    WndMessage posted;
    posted.wnd = m_view->GetWnd();
    posted.message = message;
    posted.wParam = wParam;
    posted.lParam = lParam;
    posted.record = std::move(record);
    m_view->OnWndMessage(posted);
  }
  void LoginSuccess() { Deliver(UM_MdLoginSuccess, WndPayload(std::make_unique<MdRspUserLoginField>())); }
  void Quote(const DepthMarketData& quote) {
    auto info = std::make_unique<MarketInfo>();
    info->SetDepthMarketData(&quote);
    Deliver(UM_RtnMarketData, WndPayload(std::move(info)));
  }
  // For UM_RegMDInstrument lParam is the number of ids to use: "cu2405|rb2405" with 1 keeps only
  // cu2405.
  void Text(uint32_t message, const char* text, intptr_t lParam = 0) {
    Deliver(message, WndPayload(std::make_unique<Kelvo_String>(text)), lParam);
  }
  // Pushes a map with a single position. A volume of 0 is a valid push, and the view must not
  // subscribe anything for it.
  void Position(const char* account, const char* instrument, int volume) {
    auto map = std::make_unique<InvestorPositionMap>();
    InvestorPositionField record{};
    std::strcpy(record.InvestorID, account);
    std::strcpy(record.InstrumentID, instrument);
    record.Direction = '0';
    record.HedgeFlag = '1';
    record.Volume = volume;
    map->Add(record);
    Deliver(UM_RtnInvestorPosition, WndPayload(std::move(map)));
  }
  // The row alone is not enough: an instrument added before the login has a row but no grid record
  // yet.
  bool HasGridRecord(const char* id) {
    MarketRow* row = m_view->GetMarketRow(id);
    return row != nullptr && row->gridRecord != nullptr;
  }
  // Describes the scripted front, so its port is only meaningful after m_front.Start().
  std::unique_ptr<ServerEntry> Server() const {
    auto entry = std::make_unique<ServerEntry>();
    entry->m_strProtocol = "tcp";
    entry->m_strAddress = "127.0.0.1";
    entry->m_nPort = m_front.Port();
    return entry;
  }

  // Declared before their users: members are destroyed in reverse order, so m_view and then m_md
  // would go first even without TearDown.
  quotepeer::ScriptedQuoteFront m_front;
  std::unique_ptr<ConfigObject> m_config;
  std::unique_ptr<InstrumentManager> m_instruments;
  RecordingMainFrame m_frame;
  RecordingRegistrar m_registrar;
  ManualWndTimers m_timers;
  MdTestWindow m_main;
  AccountInfoWindow m_account;
  std::unique_ptr<Md> m_md;
  std::unique_ptr<CMarketInfoView> m_view;
  std::string m_programFolder;
};

}  // namespace markettest
