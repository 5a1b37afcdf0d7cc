// Money pushes leave the operation-account rows' cells to be written when a
// row is next read: what a row shows when it is read (scrolled into view,
// sorted, exported) and the total row are the same as when every pushed row
// is written at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "DeferredRowReads.h"
#include "OperationViewTestSupport.h"
#include "SystemConfigItem.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

constexpr int kAccounts = 5000;

class DeferredRowsTest : public OperationViewTest {
 protected:
  static InvestorMoneyField Money(int account, std::mt19937& random) {
    InvestorMoneyField money = OperationViewTest::Money("");
    std::snprintf(money.AccountID, sizeof money.AccountID, "v%05d", account);
    std::uniform_int_distribution<int> cents(-500000, 500000);
    // Some figures stay put between pushes, so only some columns are marked.
    auto maybe = [&](double value) { return random() % 3 == 0 ? 0.0 : value; };
    money.PreBalance = 1000000;
    money.Deposit = maybe(cents(random) / 10.0);
    money.CurrMargin = 200000 + maybe(cents(random) / 100.0);
    money.PositionProfit = maybe(cents(random) / 100.0);
    money.Reserve = maybe(cents(random) / 100.0);
    money.CloseProfit = maybe(cents(random) / 100.0);
    money.SpecProductCloseProfit = maybe(cents(random) / 100.0);
    money.Commission = maybe(std::abs(cents(random)) / 1000.0);
    money.Available = 800000 + maybe(cents(random) / 100.0);
    money.FrozenMargin = maybe(std::abs(cents(random)) / 100.0);
    money.FrozenCommission = maybe(std::abs(cents(random)) / 1000.0);
    money.Premium = maybe(cents(random) / 100.0);
    money.MarketValue = maybe(cents(random) / 100.0);
    return money;
  }
  // The rows at display indexes [first, first + count) and the total row.
  std::string Read(int first, int count) {
    std::vector<CKelvoReportColumn*> columns;
    for (int column = 0; column < AccountGridColumns::Count; ++column) columns.push_back(m_view->GetColumn(column));
    std::string read = ReadShownRows(*m_view->GetAccountTable(), first, count, columns) + "total:";
    for (int column = 0; column < AccountGridColumns::Count; ++column) read.append(" ").append(Total(column));
    return read;
  }
  // A fresh book and pane, then random pushes (of every account and of a
  // few), flash ends, answers, switches of flashing and of the money unit,
  // and reads of a screenful of rows; what each read saw.
  std::vector<std::string> Run(bool defer, bool flick) {
    m_view.reset();
    m_risks.raised.clear();
    m_risks.cleared.clear();
    m_timers.clear();
    m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    char id[16];
    for (int i = 0; i < kAccounts; ++i) {
      std::snprintf(id, sizeof id, "v%05d", i);
      VirtualAccount* account = AddAccount(id);
      // Lines on some accounts, so pushes raise risks and colour rows.
      if (i % 7 == 0) {
        account->append = 1.5;
        account->forceClose = 1.2;
      }
    }
    MakeView();
    if (!flick) FlashOff();
    m_view->SetDeferPushedRows(defer);
    std::mt19937 random(11);
    auto step = [this](std::mt19937& random) {
      switch (random() % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {
          // Every account, or a hundred from a random place on.
          const bool every = random() % 2 == 0;
          const int from = static_cast<int>(random() % kAccounts);
          std::vector<InvestorMoneyField> records;
          for (int n = 0; n < (every ? kAccounts : 100); ++n) records.push_back(Money((from + n) % kAccounts, random));
          Push(records);
          return true;
        }
        case 4:
        case 5: {
          // The flash ends armed so far.
          std::vector<std::pair<uint32_t, uint32_t>> armed;
          armed.swap(m_timers);
          for (const auto& timer : armed)
            if (timer.first == 200) Deliver(UM_AccountTimer, WndPayload(), timer.second);
          return true;
        }
        case 6:
          Answer(Money(static_cast<int>(random() % kAccounts), random));
          return true;
        case 7: {
          ListStyle style = m_view->GetAccountLayout().GetStyle();
          style.flick = !style.flick;
          m_view->ApplyStyle(style);
          return true;
        }
        case 8: {
          // The next money unit, and the rows written again in it.
          SystemConfigItem* unit = m_system->GetConfig(7);
          if (unit == nullptr) {
            unit = new SystemConfigItem();
            unit->id = 7;
            unit->value = 0;
            m_system->InsertConfig(unit);
          }
          unit->value = (unit->value + 1) % 3;
          m_view->LoadMoneyUnit();
          m_view->ReloadRows();
          return true;
        }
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

// A pushed row out of view is not written; reading it writes it once, and
// the total row is summed at once.
TEST_F(DeferredRowsTest, APushedRowIsWrittenWhenItIsRead) {
  VirtualAccount* account = AddAccount("v00000");
  MakeView();
  InvestorMoneyField money = OperationViewTest::Money("v00000");
  money.CurrMargin = 123456.78;
  Push({money});
  auto* row = static_cast<ReportRow*>(account->viewRow);
  EXPECT_TRUE(row->IsStale());
  EXPECT_EQ(Total(C::Margin), "123,456.78");
  EXPECT_EQ(Text(account, C::Margin), "123,456.78");
  EXPECT_FALSE(row->IsStale());
}

}  // namespace
