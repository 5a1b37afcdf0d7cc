// Money pushes leave the account rows' cells to be written when a row is
// next read: what a row shows when it is read (scrolled into view, sorted,
// exported) and the total row are the same as when every pushed row is
// written at once.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DeferredRowReads.h"
#include "FundViewTestSupport.h"
#include "InvestorMoneyList.h"
#include "KVMonitorAccountRecords.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace fundtest {
namespace {

constexpr int kAccounts = 5000;

class DeferredRowsTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
  }
  static InvestorMoneyField Money(int account, std::mt19937& random) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    std::snprintf(money.AccountID, sizeof money.AccountID, "f%05d", account);
    std::strncpy(money.BrokerID, "0001", sizeof money.BrokerID - 1);
    std::uniform_int_distribution<int> cents(-500000, 500000);
    // Some figures stay put between pushes, so only some columns are marked.
    auto maybe = [&](double value) { return random() % 3 == 0 ? 0.0 : value; };
    money.PreBalance = 1000000;
    money.CurrMargin = 200000 + maybe(cents(random) / 100.0);
    money.PositionProfit = maybe(cents(random) / 100.0);
    money.CloseProfit = maybe(cents(random) / 100.0);
    money.Commission = maybe(std::abs(cents(random)) / 1000.0);
    money.Available = 800000 + maybe(cents(random) / 100.0);
    money.FrozenMargin = maybe(std::abs(cents(random)) / 100.0);
    money.FrozenCommission = maybe(std::abs(cents(random)) / 1000.0);
    return money;
  }
  // The rows at display indexes [first, first + count) and the total row.
  std::string Read(int first, int count) {
    std::vector<CKelvoReportColumn*> columns;
    for (int column = 0; column < FundGridColumns::Count; ++column) columns.push_back(m_view->GetSlot(column));
    std::string read = ReadShownRows(*m_view->GetAccountTable(), first, count, columns) + "total:";
    for (int column = 0; column < FundGridColumns::Count; ++column)
      read.append(" ").append(FooterText(m_view->GetAccountGrid(), m_view->GetSlot(column)));
    return read;
  }
  // A fresh book and pane, then random pushes (of every account and of a
  // few), flash ends, answers and reads of a screenful of rows; what each
  // read saw.
  std::vector<std::string> Run(bool defer, bool flick) {
    m_view.reset();
    m_accounts = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "f%05d", i);
      AddAccount(id);
    }
    const std::string flash = std::string("update lists set isflick=") + (flick ? "1" : "0") +
                              ",flickcolor=65535 where listid=6";
    EXPECT_EQ(m_db->Execute(flash.c_str()), 0);
    MakeView();
    m_view->SetDeferPushedRows(defer);
    std::mt19937 random(7);
    auto step = [this](std::mt19937& random) {
      switch (random() % 5) {
        case 0:
        case 1: {
          // Every account, or a hundred from a random place on.
          const bool every = random() % 2 == 0;
          const int from = static_cast<int>(random() % kAccounts);
          auto list = std::make_unique<InvestorMoneyList>();
          for (int n = 0; n < (every ? kAccounts : 100); ++n) list->UpsertMoney(Money((from + n) % kAccounts, random));
          Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
          return true;
        }
        case 2:
          for (uint32_t owner : m_view->GetFlashOwners()) Deliver(UM_AccountTimer, WndPayload(), owner);
          return true;
        case 3:
          Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(
                                              Money(static_cast<int>(random() % kAccounts), random))));
          return true;
        default:
          return false;
      }
    };
    return RunStepsAndReads(40, kAccounts, random, step, [this](int first, int count) { return Read(first, count); });
  }
};

TEST_F(DeferredRowsTest, RowsReadAfterPushesShowWhatRowsWrittenAtOnceShow) {
  ExpectDeferredRowsReadAsWritten([this](bool defer, bool flick) { return Run(defer, flick); });
}

// A pushed row out of view is not written; reading it writes it once.
TEST_F(DeferredRowsTest, APushedRowIsWrittenWhenItIsRead) {
  RealAccount* account = AddAccount("f00000");
  MakeView();
  std::mt19937 random(3);
  auto list = std::make_unique<InvestorMoneyList>();
  InvestorMoneyField money = Money(0, random);
  money.CurrMargin = 123456.78;
  list->UpsertMoney(money);
  Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  EXPECT_TRUE(RowOf(account)->IsStale());
  EXPECT_EQ(FooterText(m_view->GetAccountGrid(), m_view->GetSlot(Margin)), "123,456.78");
  EXPECT_EQ(Text(account, Margin), "123,456.78");
  EXPECT_FALSE(RowOf(account)->IsStale());
}

}  // namespace
}  // namespace fundtest
