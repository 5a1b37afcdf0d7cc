// Login and logout against the scripted log server: the request records on
// the wire, the answers with and without their error block, and requests
// without a record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kelvo_Thread.h"
#include "LogClientTestSupport.h"

using namespace logtest;

namespace {

using LogClientLogin = ConnectedClientTest;

// The explicit size keeps zero bytes, which a plain C string conversion would stop at.
std::string BytesOf(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Checks each header field that has a fixed expected value. The tick is left to the caller because
// it depends on the time. The three padding bytes are joined with OR, so a single nonzero one
// fails the check.
void ExpectRequestHeader(const KelvoPduHeader& header, uint32_t messageId, uint32_t bodyLength, uint32_t requestId) {
  EXPECT_EQ(header.version, 0xFE44u);
  EXPECT_EQ(header.messageId, messageId);
  EXPECT_EQ(header.bodyLength, bodyLength);
  EXPECT_EQ(header.requestId, requestId);
  EXPECT_EQ(header.isLast, 0);
  EXPECT_EQ(header.m_pad21[0] | header.m_pad21[1] | header.m_pad21[2], 0);
}

TEST_F(LogClientLogin, LoginRecordGoesOutAsFilledAndNoLogShowsItsPassword) {
  // The capture starts before the request, so lines written while the record is built and sent are
  // searched too.
  LogCapture log;
  // The braces zero the whole record. The comparison with the expected bytes below relies on that
  // for everything outside the three texts.
  LogReqUserLoginField login{};
  std::strcpy(login.UserID, "QoraClient");
  std::strcpy(login.Password, "804971");
  std::strcpy(login.Text131, "terminal");
  const uint32_t before = Kelvo_THREAD_GetTickCount();
  EXPECT_GT(m_api->ReqUserLogin(&login, 17), 0);
  const uint32_t after = Kelvo_THREAD_GetTickCount();

  const std::vector<LogServerMessage> received = m_server.WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  ExpectRequestHeader(received[0].header, 0x00060001, 188, 17);
  // Unsigned differences stay right when the tick counter wraps: with before 0xFFFFFFF0, a tick of
  // 5 and after 0x10 this compares 21 with 32. A tick older than before would turn into a huge
  // number and fail.
  EXPECT_LE(received[0].header.tick - before, after - before);  // the tick when it was built
  // This shows that the record is sent unchanged; the comparison with the literal offsets below
  // also pins the struct's layout, which a comparison with the struct itself cannot do.
  EXPECT_EQ(received[0].body, BytesOf(&login, sizeof login));
  // The log server reads the texts at 20, 36 and 131; every other byte is zero.
  std::string expected(188, '\0');
  // Each replacement puts in as many characters as it takes out, so the string stays at 188 bytes
  // and the later offsets stay valid.
  expected.replace(20, 10, "QoraClient");
  expected.replace(36, 6, "804971");
  expected.replace(131, 8, "terminal");
  EXPECT_EQ(received[0].body, expected);

  // Waiting for the answer before the log is read also brings the lines written up to its callback
  // into the password search.
  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, 17);
  EXPECT_TRUE(answers[0].isLast);
  ASSERT_TRUE(answers[0].hasInfo);
  EXPECT_EQ(answers[0].info.ErrorID, 0);
  for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("804971"), std::string::npos) << line;
}

// The script tells the server what to answer; hasInfo is what the callback should then see, and
// follows the script's errorBlock.
struct ScriptCase {
  const char* name;
  LogLoginScript script;
  bool hasInfo;
};

TEST_F(LogClientLogin, ScriptedAnswersReachOnRspUserLogin) {
  const std::vector<ScriptCase> cases = {
      {"accepted", {.errorId = 0, .errorMsg = "", .errorBlock = true, .answer = "ANSWER"}, true},
      {"refused", {.errorId = 3, .errorMsg = "用户名或密码错误", .errorBlock = true, .answer = "REFUSED"}, true},
      {"record alone", {.errorId = 0, .errorMsg = "", .errorBlock = false, .answer = "ALONE"}, false},
  };
  int requestId = 100;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_server.SetLoginScript(c.script);
    // The recorder keeps the answers of earlier cases, so each case waits for one more than were
    // there before it.
    const size_t before = m_spi.OfKind(RecordingSpi::Login).size();
    // A null record is enough, as the script and not the request decides the answer.
    EXPECT_GT(m_api->ReqUserLogin(nullptr, ++requestId), 0);
    const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Login, before + 1);
    ASSERT_EQ(answers.size(), before + 1);
    const RecordingSpi::Event& answer = answers.back();
    EXPECT_EQ(answer.requestId, requestId);
    ASSERT_EQ(answer.record.size(), 148u);
    // The record is always 148 bytes; going through c_str() cuts it at the first zero, which
    // leaves the text to compare.
    EXPECT_EQ(std::string(answer.record.c_str()), c.script.answer);
    ASSERT_EQ(answer.hasInfo, c.hasInfo);
    if (c.hasInfo) {
      EXPECT_EQ(answer.info.ErrorID, c.script.errorId);
      EXPECT_STREQ(answer.info.ErrorMsg, c.script.errorMsg.c_str());
    }
  }
}

struct AnswerCase {
  const char* name;
  uint32_t messageId;
  size_t bodyLength;
  RecordingSpi::Kind kind;
  size_t recordSize;
  bool hasInfo;
};

// The error block is there only when the body is the record and 88 bytes.
TEST_F(LogClientLogin, BodyLengthDecidesWhetherTheErrorBlockIsPassed) {
  // Only 236 bytes for a login and 115 for a logout carry the error block. At 200 bytes the 52
  // beyond the record are ignored, and at 100 the record is still handed over at its full 148.
  const std::vector<AnswerCase> cases = {
      {"login with error block", 0x00060001, 148 + 88, RecordingSpi::Login, 148, true},
      {"login record alone", 0x00060001, 148, RecordingSpi::Login, 148, false},
      {"login of another length", 0x00060001, 200, RecordingSpi::Login, 148, false},
      {"short login", 0x00060001, 100, RecordingSpi::Login, 148, false},
      {"logout with error block", 0x00060002, 27 + 88, RecordingSpi::Logout, 27, true},
      {"logout record alone", 0x00060002, 27, RecordingSpi::Logout, 27, false},
  };
  uint32_t requestId = 200;
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes that show where the record ends and the error block starts.
    std::string body(c.bodyLength, 'r');
    // The block is written only where it fits whole. The 200-byte body stays all 'r', so an error
    // block wrongly read from it would show up.
    if (c.bodyLength >= c.recordSize + 88) {
      RspInfoField info{};
      info.ErrorID = 42;
      std::strcpy(info.ErrorMsg, "error text");
      body.replace(c.recordSize, sizeof info, BytesOf(&info, sizeof info));
    }
    const size_t before = m_spi.OfKind(c.kind).size();
    // The last flag is sent as false, unlike in the scripted answers, to show that the callback
    // gets the message's own flag and not a constant.
    ASSERT_TRUE(m_server.SendMessage(c.messageId, ++requestId, 0, body, false));
    const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(c.kind, before + 1);
    ASSERT_EQ(answers.size(), before + 1);
    const RecordingSpi::Event& answer = answers.back();
    EXPECT_EQ(answer.requestId, static_cast<int>(requestId));
    EXPECT_FALSE(answer.isLast);
    ASSERT_EQ(answer.hasInfo, c.hasInfo);
    if (c.hasInfo) {
      EXPECT_EQ(answer.info.ErrorID, 42);
      EXPECT_STREQ(answer.info.ErrorMsg, "error text");
    }
    // A body shorter than the record is followed by zeros, never by an older message.
    const size_t shown = std::min(c.recordSize, c.bodyLength);
    // For the short login this is 100 times 'r' and 48 zeros. The longer bodies before it were 'r'
    // as well, so bytes left over from them would break the zero part.
    EXPECT_EQ(answer.record, std::string(shown, 'r') + std::string(c.recordSize - shown, '\0'));
  }
}

TEST_F(LogClientLogin, LogoutRecordGoesOutAndTheAnswerComesBack) {
  LogUserLogoutField logout{};
  // The text takes 20 characters and its terminating zero, which fits the 27 bytes of the record.
  std::strcpy(logout.Bytes, "logout of QoraClient");
  EXPECT_GT(m_api->ReqUserLogout(&logout, 21), 0);
  const std::vector<LogServerMessage> received = m_server.WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  ExpectRequestHeader(received[0].header, 0x00060002, 27, 21);
  EXPECT_EQ(received[0].body, BytesOf(&logout, sizeof logout));

  const std::vector<RecordingSpi::Event> answers = m_spi.WaitFor(RecordingSpi::Logout, 1);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, 21);
  EXPECT_TRUE(answers[0].isLast);
  EXPECT_TRUE(answers[0].hasInfo);
  EXPECT_EQ(answers[0].record, BytesOf(&logout, sizeof logout));  // the server echoes the record
}

// A missing record is not an error: the call still returns a positive value and sends a header
// whose body length is 0. The message id alone tells the two requests apart.
TEST_F(LogClientLogin, RequestWithoutRecordIsTheHeaderAlone) {
  EXPECT_GT(m_api->ReqUserLogin(nullptr, 5), 0);
  EXPECT_GT(m_api->ReqUserLogout(nullptr, 6), 0);
  const std::vector<LogServerMessage> received = m_server.WaitForMessages(2);
  ASSERT_EQ(received.size(), 2u);
  ExpectRequestHeader(received[0].header, 0x00060001, 0, 5);
  ExpectRequestHeader(received[1].header, 0x00060002, 0, 6);
  EXPECT_TRUE(received[0].body.empty());
  EXPECT_TRUE(received[1].body.empty());
}

TEST_F(LogClientLogin, WithoutCallbacksAnswersAreDroppedAndTheConnectionGoesOn) {
  m_api->RegisterSpi(nullptr);
  EXPECT_GT(m_api->ReqUserLogin(nullptr, 1), 0);
  ASSERT_EQ(m_server.WaitForMessagesWithId(0x00060001, 1).size(), 1u);
  // The login answer went out before the heartbeat: the heartbeat's reply
  // shows that the connection read past it.
  ASSERT_EQ(m_server.SendHeartbeat(77), 1);
  ASSERT_EQ(m_server.WaitForMessagesWithId(0x20018001, 1).size(), 1u);
  // The callbacks come back only after the heartbeat's reply, when the answer to request 1 has
  // already been read and dropped. Registering earlier could let that answer through and make the
  // count below 2.
  m_api->RegisterSpi(&m_spi);
  LogIn(2);
  const std::vector<RecordingSpi::Event> answers = m_spi.OfKind(RecordingSpi::Login);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].requestId, 2);
}

}  // namespace
