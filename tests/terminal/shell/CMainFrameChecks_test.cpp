/*
 * Follows an account snapshot from the command that requests it to what the user sees. A
 * difference in positions becomes a notice for pane 9, which also floats; agreement only asks the
 * prompt. NoticeView collects the notice texts, while the journal shows which calls the frame
 * made. The last test covers the length limit of a notice.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AllAccountSnapshot.h"
#include "KVMonitorAccountRecords.h"
#include "MainFrameTestSupport.h"
#include "PositionInfo.h"

namespace {

// The message view's side: the notices it was given.
class NoticeView : public TestView {
 public:
  using TestView::TestView;
  // Only a message whose record is a RiskNoticeField adds a text; others pass unnoticed.
  void OnWndMessage(WndMessage& message) override {
    if (auto notice = message.record.Take<RiskNoticeField>()) texts.push_back(notice->Message);
  }
  std::vector<std::string> texts;
};

class MainFrameChecksTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    registry.Register(9, [this](MainFrameServices& frame, int) {
      auto view = std::make_unique<NoticeView>(journal, 9, frame, false);
      messages = view.get();
      return PaneViewParts{std::move(view), {}};
    });
    publicData.AddGroupName(1, "甲");
  }
  NoticeView* messages = nullptr;
};

TEST_F(MainFrameChecksTest, APositionDifferenceIsANoticeAndFloatsTheMessagePane) {
  login.m_chPositionSyncMode = 2;
  Make({9});
  // Set before the snapshot arrives, because the notice text starts with the server time.
  publicData.ServerTime = PublicData::ParseTimeOfDay("09:30:00");
  frame->OnCommand(32845);
  EXPECT_EQ(journal.back(), "ReqAllAccountToQueue ''");

  auto snapshot = std::make_unique<AllAccountSnapshot>();
  auto account = std::make_unique<VirtualAccount>(nullptr);
  // Group 1 was named in SetUp and supplies the product name in the notice. No fund account holds
  // cu2601, so all 5 lots count as surplus of the operation account.
  account->groupId = 1;
  auto position = std::make_unique<PositionInfo>();
  std::strcpy(position->InstrumentID, "cu2601");
  position->Direction = '0';
  position->Volume = 5;
  account->positions.push_back(std::move(position));
  snapshot->accounts["o1"] = std::move(account);
  ASSERT_TRUE(PostWndMessage(frame->GetMainWnd(), UM_AllAccountSnapshot, snapshot));
  PumpWindowMessages();
  // The first pump lets the frame handle the snapshot, the second lets the view handle the notice
  // that results.
  PumpWindowMessages();
  EXPECT_EQ(messages->texts,
            (std::vector<std::string>{"09:30:00|产品:甲 合约:cu2601 操作账户和资金账户仓位不一致 操作账户多出5手"}));
  EXPECT_TRUE(prompt.GetAsked().empty());
  // Screen 1000 x 840.
  EXPECT_EQ(host->Find(9)->m_floatRect, (FrameRect{100, 180, 900, 600}));

  // Consistent: only the box.
  const size_t start = journal.size();
  auto empty = std::make_unique<AllAccountSnapshot>();
  ASSERT_TRUE(PostWndMessage(frame->GetMainWnd(), UM_AllAccountSnapshot, empty));
  PumpWindowMessages();
  EXPECT_EQ(prompt.GetAsked().back().text, "所有产品操作账户和资金账户持仓量一致");
  EXPECT_TRUE(Since(start).empty());
  frame->OnCommand(32846);
  EXPECT_EQ(prompt.GetAsked().back().text, "所有产品操作账户和资金账户资金一致");
}

// The Chinese character counts as two bytes: 253 + 2 = 255 just fits, while 254 + 2 = 256 does
// not, so the character is dropped whole and 254 remain.
TEST(MainFrameNoticeTest, ANoticeKeepsAtMost255BytesOfWholeCharacters) {
  struct Case {
    std::string text;
    size_t length;
  };
  for (const Case& c : {Case{"abc", 3}, Case{std::string(300, 'a'), 255}, Case{std::string(254, 'a') + "甲", 254},
                        Case{std::string(253, 'a') + "甲", 255}}) {
    EXPECT_EQ(CMainFrame::NoticeTextLength(c.text), c.length);
  }
}

}  // namespace
