// Money pushes leave the operation-account rows' cells to be written when a
// row is next read: what a row shows when it is read (scrolled into view,
// sorted, exported) and the total row are the same as when every pushed row
// is written at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "OperationViewTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

constexpr int kAccounts = 5000;

class DeferredRowsTest : public OperationViewTest {
 protected:
  static InvestorMoneyField Money(int account, std::mt19937& random) {
    char id[16];
    std::snprintf(id, sizeof id, "v%05d", account);
    InvestorMoneyField money = OperationViewTest::Money(id);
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
  // The text and colours of every cell of the rows at display indexes
  // [first, first + count), read as a paint reads them, and the total row.
  // Not the sort keys: a column written on a marked change keeps the value
  // of that change, a row written later the value at its write, and the two
  // differ by less than the marking tolerance, never in the text.
  std::string Read(int first, int count) {
    std::ostringstream out;
    ReportTable* table = m_view->GetAccountTable();
    for (int i = first; i < first + count && i < table->GetRowCount(); ++i) {
      ReportRow* row = table->GetRow(i);
      out << "row " << i << ":";
      for (int column = 0; column < AccountGridColumns::Count; ++column) {
        CKelvoReportColumn* bound = m_view->GetColumn(column);
        const ReportCell* cell = bound != nullptr ? row->FindCell(bound) : nullptr;
        if (cell != nullptr)
          out << " [" << cell->GetText() << "|" << cell->GetForeColor() << "|" << cell->GetBackColor() << "]";
      }
      out << "\n";
    }
    out << "total:";
    for (int column = 0; column < AccountGridColumns::Count; ++column) out << " " << Total(column);
    return out.str();
  }
  // A fresh book and pane, then random pushes (of every account and of a
  // few), flash ends, answers, switches of flashing and reads of a screenful
  // of rows; what each read saw.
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
    std::vector<std::string> seen;
    for (int step = 0; step < 40; ++step) {
      switch (random() % 11) {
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
          break;
        }
        case 4:
        case 5: {
          // The flash ends armed so far.
          std::vector<std::pair<uint32_t, uint32_t>> armed;
          armed.swap(m_timers);
          for (const auto& timer : armed)
            if (timer.first == 200) Deliver(UM_AccountTimer, WndPayload(), timer.second);
          break;
        }
        case 6:
          Answer(Money(static_cast<int>(random() % kAccounts), random));
          break;
        case 7: {
          ListStyle style = m_view->GetAccountLayout().GetStyle();
          style.flick = !style.flick;
          m_view->ApplyStyle(style);
          break;
        }
        default: {
          const int first = static_cast<int>(random() % kAccounts);
          seen.push_back(Read(first, 30));
          break;
        }
      }
    }
    seen.push_back(Read(0, kAccounts));
    return seen;
  }
};

TEST_F(DeferredRowsTest, RowsReadAfterPushesShowWhatRowsWrittenAtOnceShow) {
  for (bool flick : {true, false}) {
    SCOPED_TRACE(flick ? "flashing" : "not flashing");
    const std::vector<std::string> written = Run(false, flick);
    const std::vector<std::string> deferred = Run(true, flick);
    ASSERT_EQ(deferred.size(), written.size());
    ASSERT_GT(written.size(), 2u);
    for (size_t i = 0; i < written.size(); ++i) EXPECT_EQ(deferred[i], written[i]) << "read " << i;
  }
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
