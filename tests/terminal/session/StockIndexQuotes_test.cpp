/*
 * Checks how StockIndexQuotes starts the stock feed inside Md from the Stockaddress table, and how
 * index quotes price the instruments. Some tests run against a scripted quote front and follow the
 * login and subscription over the wire; others start the feed on an empty table, so that it exists
 * without a connection, and hand quotes straight to OnQuote(). Log lines serve as evidence for
 * steps that reach no window.
 */
#include "StockIndexQuotes.h"

#include "ConfigDB.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Md.h"
#include "MdTestSupport.h"
#include "ScriptedQuoteFront.h"
#include "SessionObjects.h"
#include "StockMdFeed.h"
#include "WndMessageIds.h"

namespace mdtest {
namespace {

constexpr int WaitMs = 10000;

// The fixture adds four instruments in a fixed order, and tests find them by that index: 0 and 1
// are the IO index entries, 2 an IO option, 3 the HO index.
class StockIndexQuotesTest : public ConfigDBFolderTest {
 protected:
  void SetUp() override {
    // The program folder is process-wide, so the value from before the base's set-up is kept and
    // put back last.
    m_programFolder = OsLayer::ProgramFolder();
    ConfigDBFolderTest::SetUp();
    SetTerminalLog(m_log.get());
    SetWndMessageLog(m_log.get());
    ASSERT_TRUE(m_front.Start());
    m_md = std::make_unique<Md>(m_log.get(), nullptr);
    m_md->SetMarketWnd(m_market.Handle());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    AddInstrument("000300", "IO", '9');
    AddInstrument("000300B", "IO", '9');
    AddInstrument("IO2403-C-3500", "IO", '2');
    AddInstrument("000016", "HO", '9');
    m_quotes = std::make_unique<StockIndexQuotes>(m_md.get(), m_db.get(), m_instruments.get(), m_log.get(), nullptr);
  }
  void TearDown() override {
    // The quotes object holds plain pointers to Md and the instruments, so it goes before them.
    m_quotes.reset();
    m_md.reset();
    m_instruments.reset();
    m_front.Stop();
    WndSystem::Queue().Clear();
    SetWndMessageLog(nullptr);
    SetTerminalLog(nullptr);
    ConfigDBFolderTest::TearDown();
    OsLayer::SetProgramFolder(m_programFolder.c_str());
  }
  void AddInstrument(const char* id, const char* product, char type) {
    // The pointer is handed to the manager and not deleted here. The id and product must fit the
    // record's fields, as strcpy checks no length.
    auto* instrument = new InstrumentInfo();
    std::strcpy(instrument->InstrumentID, id);
    std::strcpy(instrument->ProductID, product);
    instrument->InstrumentType = type;
    m_instruments->AddInstrument(instrument);
  }
  InstrumentInfo* Find(int index) { return m_instruments->GetAt(index); }
  void AddStockRow(const char* address, int port) {
    // The table appears with the first row, so a test that adds none starts without a table. A
    // test that creates the table itself must set m_table before calling this.
    if (!m_table) {
      ASSERT_EQ(m_db->Execute("create table Stockaddress(protocol text, serveraddress text, port integer)"), 0);
      m_table = true;
    }
    ASSERT_EQ(m_db->ExecuteBound("insert into Stockaddress values('tcp', ?, ?)",
                                 {KelvoDBParam::MakeText(address), KelvoDBParam::MakeInt(port)}),
              0);
  }
  // Gives each price its own value so a test can tell which one was used: for 3600 the quote is
  // built with 3605, opens at 3601 and has limits near 3960 and 3240.
  DepthMarketData IndexQuote(const char* code, double preClose) {
    DepthMarketData quote = Quote(code, preClose + 5);
    quote.PreClosePrice = preClose;
    quote.UpperLimitPrice = preClose * 1.1;
    quote.LowerLimitPrice = preClose * 0.9;
    quote.OpenPrice = preClose + 1;
    return quote;
  }

  quotepeer::ScriptedQuoteFront m_front;
  MdTestWindow m_market;
  std::unique_ptr<Md> m_md;
  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<StockIndexQuotes> m_quotes;
  bool m_table = false;
  std::string m_programFolder;
};

TEST_F(StockIndexQuotesTest, TheLastRowsServerGetsALoginAndExactlyTheTwoCodes) {
  AddStockRow("127.0.0.1", 1);  // nothing listens there
  AddStockRow("127.0.0.1", m_front.Port());
  m_quotes->StartFeed();
  ASSERT_TRUE(m_md->HasStockMdFeed());
  quotepeer::Request login;
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 1, WaitMs, &login));
  EXPECT_EQ(login.family, MdWire::FamilyKv);
  EXPECT_EQ(login.requestId, 0);
  ASSERT_EQ(login.body.size(), 452u);
  // The length is passed explicitly to keep the final zero in the comparison; a longer id
  // beginning with 1002 would fail.
  EXPECT_EQ(login.body.substr(9, 5), std::string("1002\0", 5));
  ASSERT_TRUE(m_front.WaitFor(MdWire::Subscribe, 1, WaitMs));
  // One inner list means one request carrying both codes; two separate requests would give two
  // lists.
  EXPECT_EQ(m_front.Subscriptions(), (std::vector<std::vector<std::string>>{{"SH 000300", "SH 000016"}}));
  // Subscription answers and quotes travel the ordinary road.
  ASSERT_TRUE(PumpUntil([&] { return m_market.Count(UM_MdRspSubMarketData) == 2; }));
  // The feed's own connection events and login answer reach no window.
  EXPECT_EQ(m_market.Count(UM_MdFrontConnected), 0u);
  EXPECT_EQ(m_market.Count(UM_MdLoginSuccess), 0u);
  EXPECT_EQ(LogCount("<App>[Stock] MD SubscribeMarketData. [SH 000300]"), 1);
  EXPECT_EQ(LogCount("<App>[Stock] MD SubscribeMarketData. [SH 000016]"), 1);
}

TEST_F(StockIndexQuotesTest, ALoginAnswerWithoutARecordSubscribesNothing) {
  m_front.SetLoginReply(quotepeer::ScriptedQuoteFront::LoginReply::WithoutRecord);
  AddStockRow("127.0.0.1", m_front.Port());
  m_quotes->StartFeed();
  ASSERT_TRUE(m_front.WaitFor(MdWire::Login, 1, WaitMs));
  // The front having the login does not mean its answer was handled. Waiting for this line does,
  // and without it the zero count below would prove nothing.
  ASSERT_TRUE(mdtest::Eventually([&] { return LogCount("<App>[Stock]On MDRspUserLogin()") == 1; }));
  EXPECT_EQ(m_front.Count(MdWire::Subscribe), 0u);
  EXPECT_TRUE(m_md->HasStockMdFeed());
}

TEST_F(StockIndexQuotesTest, WithoutARowTheFeedNeverConnectsAndWithoutTheTableNoneStarts) {
  m_quotes->StartFeed();
  EXPECT_EQ(LogCount("<Error>Read serveraddress fail"), 1);
  EXPECT_FALSE(m_md->HasStockMdFeed());
  ASSERT_EQ(m_db->Execute("create table Stockaddress(protocol text, serveraddress text, port integer)"), 0);
  m_table = true;
  m_quotes->StartFeed();
  EXPECT_TRUE(m_md->HasStockMdFeed());
  EXPECT_EQ(LogCount("<App>[Stock]CreateFtdcMdApi"), 1);
  // The newline is part of the search text, so only a line ending there would count.
  EXPECT_EQ(LogCount("<App>[Stock]MD Init\n"), 0);
  // A later failed read keeps the running feed.
  ASSERT_EQ(m_db->Execute("drop table Stockaddress"), 0);
  m_quotes->StartFeed();
  EXPECT_TRUE(m_md->HasStockMdFeed());
}

TEST_F(StockIndexQuotesTest, IndexQuotesPriceTheIndexInstrumentsAndBothCodesReleaseTheFeedOnce) {
  ASSERT_EQ(m_db->Execute("create table Stockaddress(protocol text, serveraddress text, port integer)"), 0);
  m_quotes->StartFeed();
  ASSERT_TRUE(m_md->HasStockMdFeed());

  EXPECT_TRUE(m_quotes->OnQuote(IndexQuote("SH 000300", 3500)));
  // A repeated code updates the prices but does not stand in for the other code, so the feed
  // stays.
  EXPECT_TRUE(m_quotes->OnQuote(IndexQuote("SH 000300", 3600)));
  EXPECT_TRUE(m_md->HasStockMdFeed());
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    InstrumentInfo* io = Find(index);
    // The last and open prices are expected to be the quote's previous close, 3600, and not its
    // 3605 or 3601. Only the limits come from their own fields.
    EXPECT_EQ(io->GetLastPrice(), 3600);
    EXPECT_EQ(io->GetPreClosePrice(), 3600);
    EXPECT_EQ(io->GetPreSettlementPrice(), 3600);
    EXPECT_EQ(io->GetOpenPrice(), 3600);
    EXPECT_DOUBLE_EQ(io->GetUpperLimitPrice(), 3960);
    EXPECT_DOUBLE_EQ(io->GetLowerLimitPrice(), 3240);
  }
  EXPECT_EQ(Find(2)->GetLastPrice(), 0);  // an option of the product, not an index
  EXPECT_EQ(Find(3)->GetLastPrice(), 0);
  // False tells the caller that the quote is not one of the index codes.
  EXPECT_FALSE(m_quotes->OnQuote(Quote("IF2403", 3500)));

  EXPECT_TRUE(m_quotes->OnQuote(IndexQuote("SH 000016", 2500)));
  EXPECT_EQ(Find(3)->GetLastPrice(), 2500);
  EXPECT_FALSE(m_md->HasStockMdFeed());
  // Both flags are cleared with the release, so the single SH 000016 quote below is still accepted
  // but does not log a second release.
  EXPECT_FALSE(m_quotes->SawCsi300());
  EXPECT_FALSE(m_quotes->SawSse50());
  EXPECT_EQ(LogCount("<App>[Stock] MDRelease"), 1);
  EXPECT_TRUE(m_quotes->OnQuote(IndexQuote("SH 000016", 2400)));
  EXPECT_EQ(LogCount("<App>[Stock] MDRelease"), 1);
}

}  // namespace
}  // namespace mdtest
