#pragma once
// A data manager test over the real session: the scripted risk server serves
// the test's book, the data manager's instruments hold rb2405 and m2405 (the
// books' instruments), and quotes are queued as the quote front hands them over.
#include <memory>
#include <string>

#include "DataManagerTestSupport.h"
#include "MarketInfo.h"
#include "RiskServerSessionSupport.h"

class RiskServerSessionTest : public DataManagerTest {
 protected:
  // For SetUp, after DataManagerTest::SetUp; fails the test when the session cannot start.
  void StartSession(const std::string& book) {
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("m2405", "m", "DCE"));
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), book, &m_publicData, m_instruments.get(), m_dm, &error))
        << error;
  }
  void TearDown() override {
    m_dm.reset();
    m_session.Stop();
    DataManagerTest::TearDown();
  }

  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }

  static std::unique_ptr<MarketInfo> Quote(const char* instrumentId, double price) {
    auto quote = std::make_unique<MarketInfo>();
    CopyText(quote->m_DepthMarketData.InstrumentID, instrumentId);
    CopyText(quote->m_DepthMarketData.UpdateTime, "10:00:00");
    quote->m_DepthMarketData.LastPrice = price;
    return quote;
  }

  riskserversession::RiskServerSession m_session;
};
