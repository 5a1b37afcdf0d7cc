// The record of the trading requests the scripted risk server receives: the
// riskserver program's --record file holds one JSON line per trading request,
// there before the request's answer or push reaches the client, and nothing
// of the other requests.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KVMoniterClient.h"
#include "MonitorTestSupport.h"
#include "TradingRequestRecord.h"

using namespace monitortest;

namespace {

namespace fs = std::filesystem;

// The riskserver program on a free loopback port, stopped by its id.
class RiskServerProgram {
 public:
  // Also ends the program when an assertion leaves the test early, so no process stays behind.
  ~RiskServerProgram() { Stop(); }
  // Starts it and reads the port from its "listening on" line.
  bool Start(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end first; only then can both
    // original descriptors be closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // The pointers are borrowed from args, which outlives the spawn call. The list must end with a
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(RISKSERVER_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, RISKSERVER_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The id is not specified after a failed spawn; -1 keeps Stop() from signalling some other
    // process.
    if (spawned != 0) m_pid = -1;
    // While the parent holds a write end, the pipe never reports its end, and fgets would hang if
    // the program exits without printing.
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256] = "";
    const bool read = output != nullptr && std::fgets(line, sizeof line, output) != nullptr;
    if (output != nullptr) std::fclose(output);
    // The port follows the last colon, so colons earlier in the line do no harm: a line ending in
    // ":40123" gives 40123, and atoi stops at the newline.
    const char* colon = std::strrchr(line, ':');
    if (!read || std::strstr(line, "riskserver listening on") == nullptr || colon == nullptr) return false;
    m_port = std::atoi(colon + 1);
    return m_port > 0;
  }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Waits for the exit, so the process is reaped and has finished when Stop() returns.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  int Port() const { return m_port; }

 private:
  pid_t m_pid = -1;
  int m_port = 0;
};

// A file that is missing gives an empty list, not an error.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(RiskServerRecord, EachTradingRequestIsALineWithEveryFieldByNameWrittenBeforeItsAnswer) {
  std::string pattern = (fs::temp_directory_path() / "riskserver_record_XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  const std::string book = (folder / "day.book").string();
  const std::string record = (folder / "requests.jsonl").string();
  // The temporary stream closes at the end of this statement, so the book is complete on disk
  // before the program starts.
  std::ofstream(book) << "order BrokerID=9999 InvestorID=80001 OrderSysID=12 ExchangeID=SHFE OrderStatus=3\n";

  RiskServerProgram program;
  ASSERT_TRUE(program.Start({"--port", "0", "--book", book, "--record", record}));
  RecordingSpi spi;
  KVMoniterClient* client = new KVMoniterClient(FastTimings());
  client->RegisterSpi(&spi);
  client->Connect("127.0.0.1", program.Port());
  ASSERT_TRUE(spi.WaitFor("OnFrontConnected", 1));

  QryOrderField query{};
  std::strcpy(query.InvestorID, "80001");
  // Not a trading request: its answer must come, but id 40 must have no line in the record.
  client->ReqQryOrder(&query, 40);
  ClosePositionField close{};
  std::strcpy(close.AccountID, "910001");
  std::strcpy(close.InstrumentID, "cu2505");
  close.Direction = '1';
  close.Volume = 3;
  close.Price = 75010.5;
  close.CombOffsetFlag = '4';
  close.HedgeFlag = '1';
  client->ReqOffsetOrder(&close, 39);
  InputOrderActionField cancel{};
  std::strcpy(cancel.BrokerID, "9999");
  std::strcpy(cancel.InvestorID, "80001");
  std::strcpy(cancel.OrderRef, "a\"b\\");
  cancel.RequestID = 5;
  cancel.FrontID = 1;
  cancel.SessionID = 1001;
  std::strcpy(cancel.ExchangeID, "SHFE");
  std::strcpy(cancel.OrderSysID, "12");
  cancel.ActionFlag = 'F';
  cancel.LimitPrice = 0.1;
  cancel.VolumeChange = -3;
  std::strcpy(cancel.UserID, "\xb2\xd9");  // two bytes of a GBK text
  std::strcpy(cancel.InstrumentID, "cu2505");
  client->ReqOrderAction(&cancel, 41);
  InputOrderActionField again = cancel;
  again.ActionFlag = '0';
  // The header carries the id unsigned, yet the line must show -1 and not 4294967295.
  client->ReqOrderAction(&again, -1);
  // These waits are the only synchronisation before the file is read. As a line is written before
  // its answer or push, no further delay is needed.
  ASSERT_TRUE(spi.WaitFor("OnRtnOrder", 1));
  ASSERT_TRUE(spi.WaitFor("OnRspOrderAction", 1));
  ASSERT_TRUE(spi.WaitFor("OnRspQryOrder", 1));

  auto expected = [](int requestId, char flag) {
    return R"({"messageId":"0x0004000F","requestId":)" + std::to_string(requestId) +
           R"(,"request":"ReqOrderAction","record":{"BrokerID":"9999","InvestorID":"80001","OrderActionRef":0,)"
           R"("OrderRef":"a\"b\\","RequestID":5,"FrontID":1,"SessionID":1001,"ExchangeID":"SHFE","OrderSysID":"12",)"
           R"("ActionFlag":")" + flag + R"(","LimitPrice":0.1,"VolumeChange":-3,"UserID":"\u00b2\u00d9",)"
           R"("InstrumentID":"cu2505"}})";
  };
  const std::string closeLine =
      R"({"messageId":"0x00040008","requestId":39,"request":"ReqOffsetOrder","record":{"AccountID":"910001",)"
      R"("SecondAccountID":"","InstrumentID":"cu2505","Direction":"1","Volume":3,"Price":75010.5,)"
      R"("CombOffsetFlag":"4","HedgeFlag":"1"}})";
  // Comparing the whole list checks the order of arrival too, and that the query added no line.
  EXPECT_EQ(Lines(record), (std::vector<std::string>{closeLine, expected(41, 'F'), expected(-1, '0')}));
  client->Release();
  program.Stop();
  fs::remove_all(folder);
}

TEST(RiskServerRecord, OnlyTradingRequestsMakeLinesAndAShortBodyReadsAsZeros) {
  riskpeer::Frame query;
  query.header.messageId = 0x4000D;
  query.body = std::string(144, '\0');
  EXPECT_EQ(riskpeer::TradingRequestLine(query), "");

  riskpeer::Frame shortAction;
  shortAction.header.messageId = 0x4000F;
  shortAction.header.requestId = 3;
  // 4 characters and 7 zeros fill the first 11 bytes, so InvestorID starts at offset 11 and the
  // body ends after its 5 characters, without a terminator. The fields beyond byte 16 must read as
  // empty text or 0.
  shortAction.body = std::string("9999\0\0\0\0\0\0\0" "80001", 16);
  EXPECT_EQ(riskpeer::TradingRequestLine(shortAction),
            R"({"messageId":"0x0004000F","requestId":3,"request":"ReqOrderAction","record":{"BrokerID":"9999",)"
            R"("InvestorID":"80001","OrderActionRef":0,"OrderRef":"","RequestID":0,"FrontID":0,"SessionID":0,)"
            R"("ExchangeID":"","OrderSysID":"","ActionFlag":"","LimitPrice":0,"VolumeChange":0,"UserID":"",)"
            R"("InstrumentID":""}})");

  riskpeer::Frame status;
  status.header.messageId = 0x40015;
  status.header.requestId = 12;
  // 4 characters and 9 zeros make 13 bytes, the empty BrokerID takes 11 and Status is byte 24, 25
  // in all. The literal is split before the 1 because \01 would be read as a single character.
  status.body = std::string("8001\0\0\0\0\0\0\0\0\0" "\0\0\0\0\0\0\0\0\0\0\0" "1", 25);
  EXPECT_EQ(riskpeer::TradingRequestLine(status),
            R"({"messageId":"0x00040015","requestId":12,"request":"ReqUpdAccountStatus","record":{"InvestorID":"8001",)"
            R"("BrokerID":"","Status":"1"}})");
}

}  // namespace
