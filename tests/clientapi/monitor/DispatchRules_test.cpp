// Delivery rules of the dispatch table, driven straight into HandleMessage.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

#include "KVMoniterClient.h"
#include "MonitorTestSupport.h"
#include "ScriptedRiskServer.h"
#include "TcpHandler.h"

using namespace monitortest;

namespace {

// Body bytes that tell their offset apart: 1..251 repeating, never 0.
std::string Pattern(size_t n) {
  // Offset 0 holds 1, offset 250 holds 251 and offset 251 holds 1 again. The period does not
  // divide the record sizes used here, so neighbouring records differ: the second 448-byte record
  // starts with 448 % 251 + 1 = 198. With no zero in the pattern, padding can be told from copied
  // bytes.
  std::string body(n, '\0');
  for (size_t k = 0; k < n; ++k) body[k] = static_cast<char>(k % 251 + 1);
  return body;
}

// n bytes of the pattern with an error block (id, text) at offset.
std::string WithError(size_t n, size_t offset, int32_t id, const char* text) {
  // Overwrites 88 bytes in place, so the length stays n as long as offset + 88 does not exceed n.
  // With n = 88 and offset 0 the body is nothing but the error block.
  std::string body = Pattern(n);
  body.replace(offset, 88, riskpeer::ErrorBlock(id, text));
  return body;
}

class DispatchRules : public ::testing::Test {
 protected:
  void SetUp() override { m_client.RegisterSpi(&m_spi); }

  // Builds the header a server would send and calls the handler on the test's own thread, so the
  // callbacks are recorded when it returns and no waiting is needed. The body length leaves out
  // the NUL appended below.
  void Deliver(uint32_t id, const std::string& body, uint8_t isLast = 0, uint32_t requestId = 7) {
    KelvoPduHeader header{};
    header.version = KelvoPdu::VersionMonitor;
    header.messageId = id;
    header.bodyLength = static_cast<uint32_t>(body.size());
    header.requestId = requestId;
    header.isLast = isLast;
    std::string buffer = body;
    buffer.push_back('\0');  // as the receive buffer ends every body
    m_handler.HandleMessage(header, buffer.data());
  }

  Call Only(const std::string& name) {
    const std::vector<Call> calls = m_spi.Named(name);
    EXPECT_EQ(calls.size(), 1u) << name;
    // With no call recorded an empty Call is returned, so the caller's checks fail normally
    // instead of reading past an empty vector.
    return calls.empty() ? Call() : calls.front();
  }

  RecordingSpi m_spi;
  KVMoniterClient m_client;
  // Declared after m_client, whose address it takes, since members are constructed in declaration
  // order.
  TcpHandler m_handler{&m_client};
};

// The record as a copy: the first kept bytes of the body, zeros after.
void ExpectCopy(const Call& call, const std::string& body, size_t kept) {
  // A failed ASSERT leaves just this helper, and the calling test goes on. The kept count must not
  // exceed the record size, or the subtraction below would wrap around.
  ASSERT_TRUE(call.hasRecord);
  EXPECT_EQ(call.record.substr(0, kept), body.substr(0, kept));
  EXPECT_EQ(call.record.substr(kept), std::string(call.record.size() - kept, '\0'));
}

struct AnswerCase {
  const char* what;
  uint32_t id;
  const char* callback;
  // The whole body, including an error block if there is one. For a record with its block this is
  // the record size plus 88, such as 448 + 88 = 536 for money.
  size_t length;
  uint8_t isLast;
  int errorAt;     // offset of the error block put into the body, -1 none
  bool record;     // a record is delivered
  size_t kept;     // body bytes in the record (the rest is zero)
  bool info;       // an error block is delivered (the one put into the body)
};

// Test names and failure messages show the case's name.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.what; }

class AnswerRules : public DispatchRules, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerRules, DeliverRecordAndErrorBlockAsTheRuleSays) {
  const AnswerCase& c = GetParam();
  // Id 42 and the text "bad" mark the block, so a block taken from the wrong offset would yield
  // pattern bytes and fail. Without an offset the body is pure pattern, and the case states
  // whether it has to pass as a record.
  const std::string body = c.errorAt >= 0 ? WithError(c.length, c.errorAt, 42, "bad") : Pattern(c.length);
  Deliver(c.id, body, c.isLast);
  const Call call = Only(c.callback);
  EXPECT_EQ(call.hasRecord, c.record);
  if (c.record) ExpectCopy(call, body, c.kept);
  EXPECT_EQ(call.hasInfo, c.info);
  if (c.info) {
    EXPECT_EQ(call.errorId, 42);
    EXPECT_EQ(call.errorMsg, "bad");
  }
  EXPECT_EQ(call.requestId, 7);
  EXPECT_EQ(call.isLast, c.isLast != 0);
}

// The comments in the table name the rules. Plain and tolerant records take what the body offers
// up to the record size, and a longer order body has its block in the last 88 bytes: 900 - 88 =
// 812. A sized copy accepts the old or new size, with or without a block, and any other length
// delivers a zeroed record, as with 400 bytes for "trade ex odd".
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerRules,
    ::testing::Values(
        // plain with error-only (money, 448)
        AnswerCase{"money error only", 0x20040001, "OnRspQryInvestorMoney", 88, 1, 0, false, 0, true},
        AnswerCase{"money with error", 0x20040001, "OnRspQryInvestorMoney", 536, 1, 448, true, 448, true},
        AnswerCase{"money record", 0x20040001, "OnRspQryInvestorMoney", 448, 0, -1, true, 448, false},
        // plain (cancel times, 60): an 88-byte body is a record
        AnswerCase{"cancel times 88", 0x20040003, "OnRspQryCancelTimes", 88, 1, -1, true, 60, false},
        AnswerCase{"cancel times with error", 0x20040003, "OnRspQryCancelTimes", 148, 1, 60, true, 60, true},
        // plain, shorter than the record: padded
        AnswerCase{"investor short", 0x20040007, "OnRspQryInvestor", 200, 1, -1, true, 200, false},
        // tolerant with error-only (orders, 768, test text at 24)
        AnswerCase{"order with error", 0x2004000D, "OnRspQryOrder", 856, 1, 768, true, 768, true},
        AnswerCase{"order newer server", 0x2004000D, "OnRspQryOrder", 900, 1, 812, true, 768, true},
        AnswerCase{"order exact", 0x2004000D, "OnRspQryOrder", 768, 0, -1, true, 768, false},
        AnswerCase{"order error only", 0x2004000D, "OnRspQryOrder", 88, 1, 0, false, 0, true},
        AnswerCase{"order older server", 0x2004000D, "OnRspQryOrder", 600, 0, -1, true, 600, false},
        AnswerCase{"order in between not last", 0x2004000D, "OnRspQryOrder", 800, 0, -1, true, 768, false},
        AnswerCase{"trade with error", 0x20040012, "OnRspQryTrade", 544, 1, 456, true, 456, true},
        // tolerant without error-only (account groups, 288): 88 bytes are a short record
        AnswerCase{"group 88", 0x20040013, "OnRspQryAccountGroup", 88, 1, -1, true, 88, false},
        AnswerCase{"risk plan 88", 0x2004001E, "OnRspQryRiskPlan", 88, 1, -1, true, 88, false},
        // sized copy (order insert 664, old 560)
        AnswerCase{"insert 88", 0x2004000E, "OnRspOrderInsert", 88, 1, -1, true, 0, false},
        AnswerCase{"insert old", 0x2004000E, "OnRspOrderInsert", 560, 1, -1, true, 560, false},
        AnswerCase{"insert old with error", 0x2004000E, "OnRspOrderInsert", 648, 1, 560, true, 560, true},
        AnswerCase{"insert with error", 0x2004000E, "OnRspOrderInsert", 752, 1, 664, true, 664, true},
        AnswerCase{"order ex old", 0x20040044, "OnRspQryOrderEx", 680, 1, -1, true, 680, false},
        // 368 + 88 is also the new size: the whole record, no error block
        AnswerCase{"trade ex 456", 0x20040047, "OnRspQryTradeEx", 456, 1, -1, true, 456, false},
        AnswerCase{"trade ex old", 0x20040047, "OnRspQryTradeEx", 368, 1, -1, true, 368, false},
        AnswerCase{"trade ex odd", 0x20040047, "OnRspQryTradeEx", 400, 1, -1, true, 0, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
      // GoogleTest allows letters, digits and underscores in these names, so "money error only"
      // becomes money_error_only. Two cases must not end up with the same name. The cast keeps
      // isalnum defined for negative characters.
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(DispatchRules, InBetweenLastAnswerWithEmptyTestFieldCarriesItsErrorAtTheEnd) {
  // 800 lies between the record, 768, and the record with its block, 856. The block then takes the
  // last 88 bytes, from 712, and the record is cut there. The table's unflagged 800-byte case,
  // with text at 24, keeps 768 bytes and has no block.
  std::string body = WithError(800, 712, 9, "end");
  body[24] = '\0';  // no instrument: the end of the query
  Deliver(0x2004000D, body, 1);
  const Call call = Only("OnRspQryOrder");
  ExpectCopy(call, body, 712);
  EXPECT_TRUE(call.hasInfo);
  EXPECT_EQ(call.errorId, 9);
  // The logged numbers are the body length, the record size, the size of the error block and the
  // last flag.
  EXPECT_NE(LogText().find("[TcpHandler] - OnRspQryOrder, [800][768][88][1]"), std::string::npos);
}

TEST_F(DispatchRules, TolerantSizeNotesGoToTheLog) {
  // 900 exceeds 768 + 88 = 856 and is noted as a newer server. The account group body of 100 bytes
  // falls short of its 288 and is noted as an older one.
  Deliver(0x2004000D, Pattern(900), 1);
  Deliver(0x20040013, Pattern(100), 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("[TcpHandler] - OnRspQryOrder,New server,old api [900][856]"), std::string::npos);
  EXPECT_NE(log.find("[Monitor] - QryAccountGroup,old server,new api [100][288]"), std::string::npos);
}

// The expected result of one push: the first kept bytes come from the body and the rest of the
// record is zero.
struct PushCase {
  const char* what;
  uint32_t id;
  const char* callback;
  size_t length;
  size_t kept;
};

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.what; }

class PushRules : public DispatchRules, public ::testing::WithParamInterface<PushCase> {};

// Pushes carry no error block here, so bytes beyond the kept size must be dropped and not be read
// as one.
TEST_P(PushRules, HandTheRecordOnPaddedToItsSize) {
  const PushCase& c = GetParam();
  const std::string body = Pattern(c.length);
  Deliver(c.id, body);
  const Call call = Only(c.callback);
  ExpectCopy(call, body, c.kept);
  EXPECT_FALSE(call.hasInfo);
}

// Orders are known in two sizes, 680 and 768. A length in between is cut back to the older size,
// so 700 keeps 680, while a length below both keeps what is there, so 100 keeps 100. Trades follow
// the same pattern: 400 is cut to 368.
INSTANTIATE_TEST_SUITE_P(
    Table, PushRules,
    ::testing::Values(PushCase{"order", 0x40198006, "OnRtnOrder", 768, 768},
                      PushCase{"order old", 0x40198006, "OnRtnOrder", 680, 680},
                      PushCase{"order odd", 0x40198006, "OnRtnOrder", 700, 680},
                      PushCase{"order tiny", 0x40198006, "OnRtnOrder", 100, 100},
                      PushCase{"trade old", 0x40198007, "OnRtnTrade", 368, 368},
                      PushCase{"trade odd", 0x40198007, "OnRtnTrade", 400, 368},
                      PushCase{"all order", 0x40040009, "OnRtnAllOrder", 768, 768},
                      PushCase{"all order odd", 0x40040009, "OnRtnAllOrder", 700, 680},
                      PushCase{"all trade old", 0x4004000A, "OnRtnAllTrade", 368, 368},
                      PushCase{"all trade odd", 0x4004000A, "OnRtnAllTrade", 400, 368},
                      PushCase{"group money short", 0x40040008, "OnRtnAccountGroupMoney", 300, 300},
                      PushCase{"group money", 0x40040008, "OnRtnAccountGroupMoney", 368, 368},
                      PushCase{"instrument status short", 0x4004000E, "OnRtnInstrumentStatus", 60, 60},
                      PushCase{"position limit short", 0x40040015, "OnRtnInvestorPosLimit", 100, 100},
                      PushCase{"trade limit short", 0x40040016, "OnRtnInvestorTradeLimit", 80, 80},
                      PushCase{"position", 0x40040003, "OnRtnInvestorPosition", 160, 160},
                      PushCase{"check order", 0x00040018, "OnReqCheckOrder", 144, 144},
                      PushCase{"event", 0x40040017, "OnRtnEvent", 4, 4}),
    [](const ::testing::TestParamInfo<PushCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST_F(DispatchRules, OddSizedOrderPushesAreNotedInTheLog) {
  // 700 matches neither known order size. The note in the log does not stop delivery; the table
  // above expects the first 680 bytes to be handed on.
  Deliver(0x40198006, Pattern(700));
  Deliver(0x40040009, Pattern(700));
  const std::string log = LogText();
  EXPECT_NE(log.find("OnRtnOrder size error"), std::string::npos);
  EXPECT_NE(log.find("OnRtnAllOrder size error"), std::string::npos);
}

TEST_F(DispatchRules, PositionsAreLoggedFieldByField) {
  InvestorPositionField position{};
  std::strcpy(position.InvestorID, "8001");
  std::strcpy(position.BrokerID, "9999");
  std::strcpy(position.InstrumentID, "rb2405");
  position.Direction = '0';
  position.HedgeFlag = '1';
  // The numbers all differ, so a swapped pair would show in the text. The line ends with price,
  // 3610.5, followed by priceByVol, 3600.25, the reverse of the order in which they are set here.
  position.Volume = 12;
  position.todayvol = 5;
  position.FrozenVolume = 2;
  position.Margin = 1.5;
  position.priceByVol = 3600.25;
  position.price = 3610.5;
  Deliver(0x40040003, riskpeer::Bytes(position));
  Deliver(0x20040002, riskpeer::Bytes(position), 1);
  const std::string log = LogText();
  EXPECT_NE(log.find("OnRtnInvestorPosition - [8001][9999][rb2405], '0', '1', 12, 5, 2, 1.500000, 3610.500000, "
                     "3600.250000"),
            std::string::npos);
  EXPECT_NE(log.find("OnRspQryInvestorPosition - [8001][9999][rb2405]"), std::string::npos);
  EXPECT_EQ(m_spi.Count("OnRtnInvestorPosition"), 1u);
  EXPECT_EQ(m_spi.Count("OnRspQryInvestorPosition"), 1u);
}

TEST_F(DispatchRules, GenericAnswerIsATextEvenWithoutItsNul) {
  // The body ends at the brace without a NUL of its own. The byte Deliver appends, like the one in
  // the receive buffer, is what ends the text.
  Deliver(0x00040049, std::string("{\"a\":1}"), 0, 31);
  const Call call = Only("OnRspRequest");
  EXPECT_EQ(call.text, "{\"a\":1}");
  EXPECT_EQ(call.requestId, 31);
}

TEST_F(DispatchRules, LoginAnswers) {
  RspUserLoginField login{};
  std::strcpy(login.UserID, "risk01");
  std::strcpy(login.TradingDay, "20231206");
  std::strcpy(login.LoginTime, "09:30:00");
  const std::string record = riskpeer::Bytes(login);

  // Four forms of the answer: record alone, record with error id 0, record with error 3, and error
  // block alone. Id 0 counts as success and keeps the record; another id withholds the record even
  // though it was sent.
  Deliver(0x20040009, record);
  Deliver(0x20040009, record + riskpeer::ErrorBlock(0, ""));
  Deliver(0x20040009, record + riskpeer::ErrorBlock(3, "password"));
  Deliver(0x20040009, riskpeer::ErrorBlock(4, "locked"));
  const std::vector<Call> calls = m_spi.Named("OnRspUserLogin");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_TRUE(calls[0].hasRecord);
  EXPECT_FALSE(calls[0].hasInfo);
  EXPECT_EQ(calls[0].record, record);
  EXPECT_TRUE(calls[1].hasRecord);
  EXPECT_TRUE(calls[1].hasInfo);
  // Failed logins: the error, no record.
  EXPECT_FALSE(calls[2].hasRecord);
  EXPECT_EQ(calls[2].errorId, 3);
  EXPECT_FALSE(calls[3].hasRecord);
  EXPECT_EQ(calls[3].errorId, 4);
  const std::string log = LogText();
  EXPECT_NE(log.find("RspUserLogin success [risk01][20231206][09:30:00]"), std::string::npos);
}

TEST_F(DispatchRules, CompressedPushesYieldEveryWholeRecord) {
  struct Case {
    uint32_t id;
    const char* callback;
    // Size before compression. 1000 bytes hold two money records of 448 and 104 bytes over, and
    // those must not become a third callback.
    size_t bytes;
    size_t records;
  };
  const Case cases[] = {
      {0x40040012, "OnRtnInvestorMoney", 1000, 2},             // a partial third record is dropped
      {0x40040012, "OnRtnInvestorMoney", 914 * 448, 914},      // a full output buffer
      {0x40040012, "OnRtnInvestorMoney", 2500 * 448, 2500},    // more than one buffer's worth
      {0x40040013, "OnRtnAccountGroupMoney", 1113 * 368, 1113},
      {0x40040013, "OnRtnAccountGroupMoney", 3000 * 368 + 17, 3000},
  };
  for (const Case& c : cases) {
    // The first three cases share a callback, so the recorder is emptied to count each case by
    // itself.
    m_spi.Clear();
    const std::string plain = Pattern(c.bytes);
    Deliver(c.id, riskpeer::Deflate(plain));
    const std::vector<Call> calls = m_spi.Named(c.callback);
    ASSERT_EQ(calls.size(), c.records) << c.bytes;
    const size_t size = calls.front().record.size();
    for (size_t k = 0; k < calls.size(); ++k) {
      // Compares each record with its slice of the plain data, which also covers records that
      // straddle two rounds of output. ASSERT ends the test at the first difference instead of
      // reporting thousands.
      ASSERT_EQ(calls[k].record, plain.substr(k * size, size)) << "record " << k;
    }
  }
}

TEST_F(DispatchRules, ACutCompressedPushDeliversTheRecordsBeforeTheCut) {
  const std::string plain = Pattern(2000 * 448);
  const std::string packed = riskpeer::Deflate(plain);
  // Half of the compressed stream. How many records come out depends on the compression, so the
  // test asks for more than none and fewer than 2000, each of them whole and in order.
  Deliver(0x40040012, packed.substr(0, packed.size() / 2));
  const std::vector<Call> calls = m_spi.Named("OnRtnInvestorMoney");
  ASSERT_GT(calls.size(), 0u);
  ASSERT_LT(calls.size(), 2000u);
  for (size_t k = 0; k < calls.size(); ++k) ASSERT_EQ(calls[k].record, plain.substr(k * 448, 448));
  EXPECT_NE(LogText().find("OnRtnInvestorMoneyZip inflate error"), std::string::npos);

  // Garbage: nothing, and the error in the log.
  m_spi.Clear();
  // Bytes of 0xff do not form a valid compressed stream, so decompression fails before it yields a
  // record.
  Deliver(0x40040012, std::string(100, '\xff'));
  EXPECT_EQ(m_spi.Count("OnRtnInvestorMoney"), 0u);
}

TEST_F(DispatchRules, UnknownIdsAndAMissingCallbackObjectAreDroppedAndLogged) {
  Deliver(0x20040017, Pattern(32));  // the subscription answer has no callback
  Deliver(0x12345678, Pattern(32));
  EXPECT_TRUE(m_spi.Calls().empty());
  // The recorder itself still exists, so its empty list shows that the handler dropped the money
  // push once no callback object was registered.
  m_client.RegisterSpi(nullptr);
  Deliver(0x40040002, Pattern(448));
  EXPECT_TRUE(m_spi.Calls().empty());
  const std::string log = LogText();
  EXPECT_NE(log.find("HandleMessage end spi is null"), std::string::npos);
  EXPECT_NE(log.find("HandleMessage begin"), std::string::npos);
}

}  // namespace
