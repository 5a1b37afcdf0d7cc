// The account search drop-down over the application's stores: which ids a
// text lists and which row is marked, the 20-byte rule, the mark's moves,
// one kind of account per mode, and what a pick posts to the owner.
#include "CAccountSearchDropDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountPickedBuffer.h"
#include "AccountStoresTestSupport.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace {

using Ids = std::vector<std::string>;

const std::string kLongId = "0123456789012345678901abc";          // 25 bytes
const std::string kVeryLongId = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36 bytes

class PickedWindow : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    if (message.message != UM_AccountPicked) return;
    auto buffer = message.record.Take<AccountPickedBuffer>();
    picked.push_back(buffer ? std::string(buffer->text) : "<none>");
  }
  WndHandle Handle() const { return registration.GetHandle(); }
  std::vector<std::string> picked;
  WndRegistration registration{this};
};

class CAccountSearchDropDlgTest : public ::testing::Test {
 protected:
  CAccountSearchDropDlgTest()
      : m_stores({"abc1", "ABC2", "xabc", "abc", "zz", kLongId, kVeryLongId}, {"f-abc", "F9"}) {
    m_drop.OnInitDialog();
    m_drop.SetOwnerWnd(m_owner.Handle());
  }
  Ids Rows() {
    Ids out;
    CKelvoReportRows* rows = m_drop.GetGrid().GetRows();
    for (int i = 0; i < rows->GetCount(); ++i) out.push_back(rows->GetAt(i)->GetRecord()->GetItem(0)->GetCaption());
    return out;
  }
  void Notify(int code, int row) {
    ReportNotify notify;
    notify.code = code;
    notify.pControl = &m_drop.GetGrid();
    notify.pRow = m_drop.GetGrid().GetRows()->GetAt(row);
    m_drop.OnGridNotify(notify);
  }
  AccountStores m_stores;
  PickedWindow m_owner;
  CAccountSearchDropDlg m_drop;
};

}  // namespace

TEST_F(CAccountSearchDropDlgTest, ListsTheIdsThatContainTheTextInIdOrderWithTheFirstMarked) {
  struct Case {
    std::string text;
    Ids rows;
  };
  const std::vector<Case> cases = {
      // Every id containing it, the exact one not first and not marked.
      {"abc", {"ABC2", "abc", "abc1", kVeryLongId, "xabc"}},
      {"ABC", {"ABC2", "abc", "abc1", kVeryLongId, "xabc"}},
      {"aBc2", {"ABC2"}},
      {"bc1", {"abc1"}},
      // Only the first 20 bytes of an id are searched, but the row shows all of it.
      {"8901", {kLongId}},
      {"01abc", {}},
      {"tuvwxyz", {}},
      // A text over 20 bytes is cut to 20.
      {"0123456789012345678901abc", {kLongId}},
      {"", {}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    m_drop.Filter(0, c.text.c_str());
    EXPECT_EQ(Rows(), c.rows) << c.text;
    EXPECT_EQ(m_drop.GetMarkedRow(), c.rows.empty() ? -1 : 0) << c.text;
    std::string marked = "unchanged";
    m_drop.GetMarkedText(marked);
    EXPECT_EQ(marked, c.rows.empty() ? "unchanged" : c.rows[0]) << c.text;
  }
}

TEST_F(CAccountSearchDropDlgTest, TheMarkMovesWithinTheRowsAndFollowsClicksAndTheFocusedRow) {
  m_drop.Filter(0, "abc");
  m_drop.MoveMarkUp();  // at the top
  EXPECT_EQ(m_drop.GetMarkedRow(), 0);
  for (int i = 0; i < 6; ++i) m_drop.MoveMarkDown();  // stops at the bottom
  EXPECT_EQ(m_drop.GetMarkedRow(), 4);
  EXPECT_EQ(m_drop.GetGrid().GetFocusedRow(), m_drop.GetGrid().GetRows()->GetAt(4));
  m_drop.MoveMarkUp();
  EXPECT_EQ(m_drop.GetMarkedRow(), 3);
  Notify(NM_CLICK, 1);
  EXPECT_EQ(m_drop.GetMarkedRow(), 1);
  Notify(NM_RCLICK, 2);
  EXPECT_EQ(m_drop.GetMarkedRow(), 2);
  // One row carries the mark colour, the rest are white.
  int marked = 0;
  for (int i = 0; i < 5; ++i) {
    const int32_t color = m_drop.GetGrid().GetRows()->GetAt(i)->GetRecord()->GetItem(0)->GetBackgroundColor();
    marked += color == 0x00D78723 ? 1 : 0;
    EXPECT_TRUE(color == 0x00D78723 || color == 0x00FFFFFF);
  }
  EXPECT_EQ(marked, 1);
  m_drop.GetGrid().SetFocusedRow(m_drop.GetGrid().GetRows()->GetAt(4));
  m_drop.OnGridKeyDown();
  EXPECT_EQ(m_drop.GetMarkedRow(), 4);
  WndSystem::Queue().Pump();
  EXPECT_TRUE(m_owner.picked.empty());
}

TEST_F(CAccountSearchDropDlgTest, ListsOnlyTheModesAccountsReadOnce) {
  m_drop.Filter(1, "abc");
  EXPECT_EQ(Rows(), (Ids{"f-abc"}));
  m_drop.Filter(1, "f");
  EXPECT_EQ(Rows(), (Ids{"F9", "f-abc"}));
  m_drop.Filter(0, "f-");
  EXPECT_EQ(Rows(), Ids{});
  // Accounts the stores take later are not listed, even after a second initialisation.
  m_stores.AddOperation("f-new");
  m_drop.OnInitDialog();
  m_drop.Filter(0, "f-");
  EXPECT_EQ(Rows(), Ids{});
  EXPECT_EQ(m_drop.GetOperationAccounts().size(), 7u);
  EXPECT_EQ(m_drop.GetFundAccounts().size(), 2u);
}

TEST_F(CAccountSearchDropDlgTest, ADoubleClickPostsThatRowsIdCutTo30BytesAndHides) {
  static_assert(sizeof(AccountPickedBuffer) == 31);
  m_drop.Filter(0, "abc");
  m_drop.Show();
  Notify(NM_DBLCLK, 2);  // row 0 is marked
  EXPECT_FALSE(m_drop.IsShown());
  m_drop.Show();
  Notify(NM_DBLCLK, 3);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_owner.picked, (Ids{"abc1", kVeryLongId.substr(0, 30)}));
  EXPECT_FALSE(m_drop.IsShown());
}

TEST_F(CAccountSearchDropDlgTest, EnterWithoutASelectedRowPostsAnEmptyText) {
  m_drop.Filter(0, "abc");  // marked, but the grid selects nothing
  m_drop.Show();
  m_drop.OnEnter();
  EXPECT_FALSE(m_drop.IsShown());
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_owner.picked, Ids{""});
  // Without an owner the pick goes nowhere and nothing leaks.
  m_drop.SetOwnerWnd(0);
  Notify(NM_DBLCLK, 0);
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_owner.picked.size(), 1u);
}
