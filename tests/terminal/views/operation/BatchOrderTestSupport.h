/*
 * Drives the import from a picked file to the bytes on the wire. SetUp fills the instrument store,
 * starts the session and makes the view on the session's API. A test then writes a file with
 * WriteOrders, runs it with Import, reads Boxes and ListedErrors, may go on with Continue, and
 * compares what arrived through ExpectOrders. Expected orders are built as full records by
 * SentBytes, so a stray byte in a field no test names fails too. The view points to the prompt,
 * picker and instruments of the fixture, so it has to go before them.
 */
#pragma once
// The batch proxy-order import against the scripted risk server: the real
// session and client library on loopback, instruments on three exchanges,
// two operation accounts, a scripted picker and prompt, and the order
// inserts (0x4000E) the server received, as their sent bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CBatchOrderErrorDlg.h"
#include "DataManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KVMonitorRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "RiskServerSessionSupport.h"
#include "WorkbookFixtures.h"

namespace batchordertest {

constexpr uint32_t kMsgOrderInsert = 0x4000E;
constexpr uint32_t kMsgQryInvestorMoney = 0x40001;
constexpr int32_t kToday = 20250314;

// What one order insert is to hold; the rest of its 560 bytes is zero.
struct Order {
  const char* account;
  const char* instrument;
  char direction;
  char offset;
  char hedge;
  double price;
  int volume;
  int feeMode;
  const char* fee = "";
};

// Builds the record an order should arrive as. The fields taken from Order vary from test to test;
// the others are fixed for the import.
inline std::string SentBytes(const Order& o) {
  InputOrderField order;
  // Zeroes the padding and the unnamed fields as well, since the records are compared as raw
  // bytes.
  std::memset(&order, 0, sizeof order);
  CopyText(order.InvestorID, o.account);
  CopyText(order.InstrumentID, o.instrument);
  // The reference is the day as text, "20250314", the same day MakeBatchView feeds the view
  // through context.today.
  CopyText(order.OrderRef, std::to_string(kToday).c_str());
  order.OrderPriceType = '2';
  order.Direction = o.direction;
  order.CombOffsetFlag[0] = o.offset;
  order.CombHedgeFlag[0] = o.hedge;
  order.LimitPrice = o.price;
  order.VolumeTotalOriginal = o.volume;
  order.TimeCondition = '3';
  order.VolumeCondition = '1';
  order.MinVolume = 1;
  order.ContingentCondition = '1';
  order.ForceCloseReason = '0';
  // The fee mode travels in IsAutoSuspend and its text in FeeText.
  order.IsAutoSuspend = o.feeMode;
  CopyText(order.BusinessUnit, "Kelvo");
  order.UserForceClose = 5;
  CopyText(order.FeeText, o.fee);
  // Cut to the sent size, because the struct in memory may be larger than what goes over the link.
  return std::string(reinterpret_cast<const char*>(&order), InputOrderFieldSentSize);
}

// A readable form of a sent record for failure messages.
inline std::string Describe(const std::string& bytes) {
  InputOrderField order;
  std::memset(&order, 0, sizeof order);
  // Copies at most one struct, so a short or overlong body can still be described; what a short
  // one lacks stays zero.
  std::memcpy(&order, bytes.data(), std::min(bytes.size(), sizeof order));
  char text[256];
  std::snprintf(text, sizeof text, "%s %s ref=%s %c %c %c %g x%d mode=%d fee=[%s]", order.InvestorID,
                order.InstrumentID, order.OrderRef, order.Direction, order.CombOffsetFlag[0], order.CombHedgeFlag[0],
                order.LimitPrice, order.VolumeTotalOriginal, order.IsAutoSuspend, order.FeeText);
  return text;
}

class BatchOrderTest : public operationtest::OperationViewTest {
 protected:
  // The order matters: instruments are stored and published before the session starts with them,
  // and the view comes last, as it takes the session's API and the two accounts.
  void SetUp() override {
    OperationViewTest::SetUp();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    m_instruments->AddInstrument(MakeFutures("rb2505", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("sc2506", "sc", "INE"));
    m_instruments->AddInstrument(MakeFutures("m2505", "m", "DCE"));
    m_instruments->AddInstrument(MakeOption("m2505-C-3000", "m_o", "DCE", "m2505", '1', 3000));
    InstrumentInfo* putOption = MakeOption("m2505-P-3000", "m_o", "DCE", "m2505", '2', 3000);
    // Sets the put's product class by hand, so the two options on m2505 differ in more than their
    // option type.
    putOption->ProductClass = '6';
    m_instruments->AddInstrument(putOption);
    // A listed contract that is not trading, for orders that name one.
    InstrumentInfo* halted = MakeFutures("jd2505", "jd", "DCE");
    halted->IsTrading = 0;
    m_instruments->AddInstrument(halted);
    // Three instruments with product classes other than plain futures, all under product x on
    // SHFE.
    for (auto [id, cls] : {std::pair{"SP_m2505", '3'}, std::pair{"rbTAS", '7'}, std::pair{"rb_x", '9'}}) {
      InstrumentInfo* odd = MakeFutures(id, "x", "SHFE");
      odd->ProductClass = cls;
      m_instruments->AddInstrument(odd);
    }
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), "user risk01 pass01\n", &m_publicData,
                                               m_instruments.get(), m_dm, &error))
        << error;
    AddAccount("v1");
    AddAccount("v2");
    MakeBatchView(m_session.Api());
  }
  // Takes things down against the order of SetUp: the view first, since it uses the API and the
  // instruments, then the data manager, then the session. The application objects are cleared
  // while m_instruments is still alive, so no pointer to a freed store is left behind.
  void TearDown() override {
    m_view.reset();
    m_dm.reset();
    m_session.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    OperationViewTest::TearDown();
  }

  // Can be called again by a test that needs another API, such as null, or a changed m_comReady:
  // both are put into the context here, so a new value needs a new view.
  void MakeBatchView(MonitorApi* api) {
    m_view.reset();
    MakeView([&](VirtualAccountViewContext& context) {
      context.monitorApi = api;
      context.instruments = m_instruments.get();
      context.today = [] { return kToday; };
      context.comReady = m_comReady;
    });
    // The frame has to be given the new view's window each time, or it would keep the one of the
    // view just dropped.
    m_frame.virtualAccountWnd = m_view->GetWnd();
    m_view->SetPrompt(&m_prompt);
    m_view->SetFilePicker(&m_picker);
  }

  // Writes the GBK lines as a file of the path's kind (.csv as bytes, one
  // "\r\n" after each line; .xlsx and .xls one cell per field).
  void WriteOrders(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = At(name);
    // Takes what follows the last dot, so "a.b.xlsx" gives "xlsx". Any ending but xlsx and xls is
    // written as CSV bytes.
    const std::string extension = name.substr(name.rfind('.') + 1);
    if (extension == "xlsx") {
      ASSERT_TRUE(workbookfixtures::WriteXlsxRows(path, workbookfixtures::SplitLines(lines)));
    } else if (extension == "xls") {
      ASSERT_TRUE(workbookfixtures::WriteXlsRows(path, workbookfixtures::SplitLines(lines), KVTEST_XLS_SCRIPT));
    } else {
      std::string bytes;
      for (const std::string& line : lines) bytes += line + "\r\n";
      Write(name, bytes);
    }
  }
  // 32855 on a file picked from the test's folder ("" cancels).
  void Import(const std::string& name) {
    // The path is queued before the command runs, because the command asks the picker at once.
    m_picker.AddPath(name.empty() ? "" : At(name));
    m_view->OnBatchThirdOrder();
  }
  // 继续报单 of dialog 237, then the posted 1164 delivered.
  void Continue() {
    ASSERT_NE(m_view->GetBatchErrorDlg(), nullptr);
    m_view->GetBatchErrorDlg()->OnContinue();
    // OnContinue only posts its message; without the pump the remaining orders would not have been
    // handled when the test looks.
    WndSystem::Queue().Pump();
  }
  // The order inserts the server has received, once a query sent after them
  // is there too (the link keeps the order).
  std::vector<std::string> ReceivedOrders() {
    // A barrier: the number of queries is noted, one more is sent, and the wait ends when the
    // server counts it. Orders sent earlier have then arrived as well, so an order that was
    // wrongly sent is not missed by looking too soon.
    QryInvestorField query{};
    const size_t queries = m_session.Server().Count(kMsgQryInvestorMoney);
    EXPECT_EQ(m_session.Api()->ReqQryInvestorMoney(&query, m_session.Api()->GetRequestID()), 0);
    EXPECT_TRUE(m_session.RunUntil(*m_dm, [&] { return m_session.Server().Count(kMsgQryInvestorMoney) > queries; }));
    std::vector<std::string> out;
    // Goes through all that the server has received in this session, so a second call returns the
    // earlier orders again.
    for (const riskpeer::Frame& frame : m_session.Server().Received())
      if (frame.header.messageId == kMsgOrderInsert) out.push_back(frame.body);
    return out;
  }
  // Since the received orders add up over a test, expected must list those of earlier imports too.
  // The sizes are asserted first, which keeps the indexing below in range.
  void ExpectOrders(const std::vector<Order>& expected, const std::string& where) {
    const std::vector<std::string> received = ReceivedOrders();
    ASSERT_EQ(received.size(), expected.size()) << where;
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(received[i] == SentBytes(expected[i]))
          << where << " order " << i << ": got " << Describe(received[i]) << ", want " << Describe(SentBytes(expected[i]));
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& asked : m_prompt.GetAsked()) out.push_back(asked.text);
    return out;
  }
  // The rows of dialog 237 as "line:text".
  std::vector<std::string> ListedErrors() {
    std::vector<std::string> out;
    CBatchOrderErrorDlg* dialog = m_view->GetBatchErrorDlg();
    // No dialog gives the same empty list as a dialog without rows; a test that cares has to check
    // the dialog itself.
    if (dialog == nullptr) return out;
    for (int i = 0; i < dialog->GetRowCount(); ++i) out.push_back(dialog->GetLineText(i) + ":" + dialog->GetErrorText(i));
    return out;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  ScriptedPrompt m_prompt;
  ScriptedFilePicker m_picker;
  bool m_comReady = true;
};

}  // namespace batchordertest
