// The login's hardware address and the terminal information submitted after
// every successful login.
#include <gtest/gtest.h>


#include "ConnectedClient.h"
#include "MacAddressMap.h"
#include "TerminalInfo.h"

using namespace monitortest;

namespace {

// Covers the choices of Lookup in turn: one match, several matches, no match and an empty map.
TEST(MacAddressMapLookup, PicksTheAdapterThatCarriesTheAddressElseTheSmallest) {
  const MacAddressMap macs(MacAddressMap::Map{{"0A-00-00-00-00-02", {"10.0.0.5", "192.168.1.9"}},
                                              {"0A-00-00-00-00-01", {"192.168.1.9"}},
                                              {"00-FF-00-00-00-09", {}}});
  EXPECT_EQ(macs.Lookup("10.0.0.5"), "0A-00-00-00-00-02");
  EXPECT_EQ(macs.Lookup("192.168.1.9"), "0A-00-00-00-00-01");  // two adapters: the one that sorts first
  // "00-FF" sorts before "0A-00" since '0' comes before 'A'. An adapter without any address can
  // still be the fallback.
  EXPECT_EQ(macs.Lookup("172.16.0.1"), "00-FF-00-00-00-09");   // none: the smallest
  EXPECT_EQ(MacAddressMap().Lookup("10.0.0.5"), "");
}

// Runs on the adapters of the machine at hand; where none are found, the loop checks nothing and
// the test passes.
TEST(MacAddressMapLookup, TheSystemsAdaptersHaveSixByteAddresses) {
  for (const auto& [mac, addresses] : MacAddressMap::FromSystem()) {
    // Six pairs of digits and five dashes make 17 characters, with the dashes at positions 2, 5,
    // 8, 11 and 14, where k % 3 is 2.
    ASSERT_EQ(mac.size(), 17u) << mac;
    for (size_t k = 0; k < mac.size(); ++k) {
      const char ch = mac[k];
      if (k % 3 == 2) {
        EXPECT_EQ(ch, '-') << mac;
      } else {
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) << mac;
      }
    }
    EXPECT_NE(mac, "00-00-00-00-00-00");
  }
}

// The day gets its dashes, 20231206 becoming 2023-12-06, and the time follows unchanged after a
// space.
TEST(TerminalInfoTexts, LoginDateTime) {
  RspUserLoginField login{};
  std::strcpy(login.TradingDay, "20231206");
  std::strcpy(login.LoginTime, "09:30:00");
  EXPECT_EQ(TerminalInfo::LoginDateTime(login), "2023-12-06 09:30:00");
}

class Submissions : public ConnectedClient {
 protected:
  // Scripts the server's answer, logs in and returns once the client has reported it. The answer
  // must be set before the request goes out. An assertion that fails in here leaves only this
  // helper, so the calling test carries on.
  void Login(int32_t errorId) {
    RspUserLoginField answer{};
    std::strcpy(answer.UserID, "risk01");
    std::strcpy(answer.TradingDay, "20231206");
    std::strcpy(answer.LoginTime, "09:30:00");
    m_server.OnRequest(0x40009, [answer, errorId](const riskpeer::Frame& request) {
      riskpeer::Frame frame;
      frame.header.version = KelvoPdu::VersionMonitor;
      frame.header.messageId = 0x20040009;
      frame.header.requestId = request.header.requestId;
      frame.header.isLast = 1;
      // The body is the login record followed by the error block, and an error id of 0 makes the
      // login a success.
      frame.body = riskpeer::Bytes(answer) + riskpeer::ErrorBlock(errorId, errorId == 0 ? "" : "refused");
      return std::vector<riskpeer::Frame>{frame};
    });
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    // A value the client must replace with the address it looks up itself.
    std::strcpy(login.MacAddress, "untouched");
    m_client->ReqUserLogin(&login, 1);
    ASSERT_TRUE(m_spi.WaitFor("OnRspUserLogin", 1));
  }
  // Waits for the submitted frame and returns its body as a record. A wrong size is reported, and
  // the copy is limited to the smaller of the two sizes, so neither buffer is overrun.
  template <class T>
  T Submitted(uint32_t messageId) {
    riskpeer::Frame frame;
    EXPECT_TRUE(m_server.WaitFor(messageId, 1, 5000, &frame));
    T record{};
    EXPECT_EQ(frame.body.size(), sizeof record);
    std::memcpy(&record, frame.body.data(), std::min(frame.body.size(), sizeof record));
    return record;
  }
};

TEST_F(Submissions, WithoutCollectorsTheCtpAndHundsunRecordsGoWithLengthZero) {
  m_client->SetMacAddressMap(MacAddressMap(MacAddressMap::Map{{"0A-1B-2C-3D-4E-5F", {"127.0.0.1"}},
                                                              {"00-00-00-00-00-01", {"10.1.1.1"}}}));
  Login(0);
  riskpeer::Frame login;
  ASSERT_TRUE(m_server.WaitFor(0x40009, 1, 5000, &login));
  // The hardware address lies at byte 57 of the login body and is read up to its terminator.
  EXPECT_EQ(std::string(login.body.c_str() + 57), "0A-1B-2C-3D-4E-5F");

  const CTPUserSystemInfoField ctp = Submitted<CTPUserSystemInfoField>(0x198078);
  EXPECT_STREQ(ctp.UserID, "risk01");
  EXPECT_EQ(ctp.ClientSystemInfoLen, 0);
  EXPECT_STREQ(ctp.ClientLoginTime, "09:30:00");
  EXPECT_STREQ(ctp.ClientAppID, "Kelvo_KVTrade_5.20");
  const HSUserSystemInfoField hs = Submitted<HSUserSystemInfoField>(0x19807A);
  EXPECT_EQ(hs.InfoLen, 0);
  EXPECT_STREQ(hs.LoginTime, "2023-12-06 09:30:00");
  EXPECT_STREQ(hs.AppID, "Kelvo_KVTrade_5.20");
  // Absence cannot be waited for, so late frames get a short time to arrive before the counts are
  // checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(m_server.Count(0x198079), 0u);
  EXPECT_EQ(m_server.Count(0x19807C), 0u);
}

TEST_F(Submissions, AFailedLoginSubmitsNothing) {
  Login(3);
  // On an error the callback gets a null record, even though the server's frame contained one.
  EXPECT_FALSE(m_spi.Named("OnRspUserLogin")[0].hasRecord);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(m_server.Count(0x198078), 0u);
  EXPECT_EQ(m_server.Count(0x19807A), 0u);
}

class SubmissionsWithCollectors : public Submissions {
 protected:
  // Replaces the fixture's set-up instead of extending it, because the collector folder has to be
  // given when the client is constructed.
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_client = new KVMoniterClient(FastTimings(), COLLECTOR_FOLDER);
    m_client->RegisterSpi(&m_spi);
    m_client->Connect("127.0.0.1", m_server.Port());
    ASSERT_TRUE(m_spi.WaitFor("OnFrontConnected", 1));
    ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
  }
};

TEST_F(SubmissionsWithCollectors, EveryCollectorsDataGoesInItsRecord) {
  // The collector delivers 276 bytes, 3 more than the record's field can hold, which is what the
  // cut to 273 below depends on.
  EXPECT_EQ(m_client->Terminal().CtpLength(), 276);
  Login(0);
  const CTPUserSystemInfoField ctp = Submitted<CTPUserSystemInfoField>(0x198078);
  EXPECT_EQ(ctp.ClientSystemInfoLen, 273);  // at most what the field holds
  EXPECT_EQ(std::string(ctp.ClientSystemInfo, 3), "ABC");
  // The last byte that fits: 272 % 26 is 12, so the repeating alphabet has reached 'M'.
  EXPECT_EQ(ctp.ClientSystemInfo[272], static_cast<char>('A' + 272 % 26));
  EXPECT_EQ(ctp.ClientPublicIP[0], '\0');
  const KingStarUserSystemInfoField ks = Submitted<KingStarUserSystemInfoField>(0x19807C);
  EXPECT_EQ(ks.InfoLen, 8);
  EXPECT_EQ(std::string(ks.Info, 8), "kingstar");
  EXPECT_EQ(ks.Result, 5);
  EXPECT_STREQ(ks.UserID, "risk01");
  const CFFEXUserSystemInfoField cffex = Submitted<CFFEXUserSystemInfoField>(0x198079);
  EXPECT_EQ(cffex.InfoLen, 5);
  EXPECT_EQ(std::string(cffex.Info, 5), "cffex");
  EXPECT_STREQ(cffex.LoginTime, "2023-12-06 09:30:00");
  const HSUserSystemInfoField hs = Submitted<HSUserSystemInfoField>(0x19807A);
  EXPECT_EQ(std::string(hs.Info, hs.InfoLen), "hundsun-one");
  EXPECT_EQ(std::string(hs.Info2, hs.Info2Len), "hs-two");
  EXPECT_EQ(hs.Result, 7);
  // In the server's order: CTP, KingStar, CFFEX, Hundsun.
  std::vector<uint32_t> order;
  for (const riskpeer::Frame& frame : m_server.Received()) {
    // Dropping the low byte turns 0x198078 into 0x198000, so the submissions stay and the login's
    // 0x40009 falls out.
    if ((frame.header.messageId & 0xFFFFFF00u) == 0x00198000u) order.push_back(frame.header.messageId);
  }
  // All four frames were waited for above, so the list is complete. The comparison also fails if a
  // record was submitted twice.
  EXPECT_EQ(order, (std::vector<uint32_t>{0x198078, 0x19807C, 0x198079, 0x19807A}));
}

}  // namespace
